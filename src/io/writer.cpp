#include "io/writer.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "io/text.hpp"

namespace talwen::input {

namespace {

// A real as the shortest exact text; a whole number keeps a ".0" so that the
// record reads as reals do.
std::string realText(double v, std::string_view item) {
    if (!std::isfinite(v)) throw std::invalid_argument("item " + std::string(item) + ": the value is not finite");
    std::string t = shortestNumber(v);
    if (t.find_first_of(".eE") == std::string::npos) t += ".0";
    return t;
}

struct Value {
    std::string_view item;
    double real = 0;
    int whole = 0;
    bool isInteger = false;
};
Value r(std::string_view item, double v) { return {item, v, 0, false}; }
Value i(std::string_view item, int v) { return {item, 0, v, true}; }

std::string record(std::initializer_list<Value> values) {
    std::string line;
    for (const Value& v : values) {
        if (!line.empty()) line += ' ';
        line += v.isInteger ? std::to_string(v.whole) : realText(v.real, v.item);
    }
    return line + '\n';
}

}  // namespace

std::string writeDataSet(const DataSet& ds, std::string_view title) {
    if (ds.LKL > kMaxWedges) {
        throw std::invalid_argument("item LKL: " + std::to_string(ds.LKL) + " wedges, at most " +
                                    std::to_string(kMaxWedges) + " are allowed");
    }
    std::string heading(title.substr(0, title.find_first_of("\r\n")));
    std::replace_if(heading.begin(), heading.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');

    std::string t = heading + '\n';
    t += "DANE: LOZYSKO SLIZGOWE POPRZECZNE, OBLICZENIA IZOTERMICZNE\n";
    t += "jednostki: N, STOPNIE, C, PA*S, OBR/MIN, M, PA, KG/M3\n";
    t += std::string(6, '\n');
    t += "   WZ[N]    ALFW[ST]   EPS    GAM[ST]   TEMP[C]   ETA[PA*S]  ILEP\n";
    t += record({r("WZ", ds.WZ), r("ALFW", ds.ALFW), r("EPS", ds.EPS), r("GAM", ds.GAM), r("TEMP", ds.TEMP),
                 r("ETA", ds.ETA), i("ILEP", ds.ILEP)});
    t += "   OBR[OBR/MIN]   D[M]   L[M]   BR[M]   CR[M]   LKL\n\n";
    t += record({r("OBR", ds.OBR), r("D", ds.D), r("L", ds.L), r("BR", ds.BR), r("CR", ds.CR), i("LKL", ds.LKL)});

    std::string c, d, e;
    for (int k = 1; k <= ds.LKL; ++k) {
        const auto K = static_cast<std::size_t>(k);
        const std::string sep = k > 1 ? " " : "";
        c += sep + realText(ds.FIPW[K], "FIPW") + ' ' + realText(ds.FIKW[K], "FIKW");
        d += sep + realText(ds.XSW[K], "XSW") + ' ' + realText(ds.YSW[K], "YSW");
        e += sep + std::to_string(ds.NPFI[K]);
    }
    t += "   FIPW(NKL) FIKW(NKL) [ST], NKL=1..LKL\n\n" + c + '\n';
    t += "   XSW(NKL) YSW(NKL) [CR], NKL=1..LKL\n\n" + d + '\n';
    t += "   NPFI(NKL), NKL=1..LKL\n\n" + e + '\n';
    t += "   NPZ   TOL   IMAX   DOKW   ISOM   DXY0   IDRUK\n\n";
    t += record({i("NPZ", ds.NPZ), r("TOL", ds.TOL), i("IMAX", ds.IMAX), r("DOKW", ds.DOKW), i("ISOM", ds.ISOM),
                 r("DXY0", ds.DXY0), i("IDRUK", ds.IDRUK)});
    t += "   PZW[PA]   RO[KG/M3]   KPAR   HGRW[M]\n\n";
    t += record({r("PZW", ds.PZW), r("RO", ds.RO), r("KPAR", ds.KPAR), r("HGRW", ds.HGRW)});
    t += "\n   DANE DO STATECZNOSCI I TRAJEKTORII\n\n\n   RA   RB   KOM   KLA   FIO[ST]   RG   MI\n";
    t += record({r("RA", ds.RA), r("RB", ds.RB), r("KOM", ds.KOM), r("KLA", ds.KLA), r("FIO", ds.FIO),
                 r("RG", ds.RG), r("MI", ds.MI)});
    if (ds.LKL == 0 && ds.NPAD >= 1) {
        if (ds.NPAD > kMaxPads) {
            throw std::invalid_argument("item NPAD: " + std::to_string(ds.NPAD) + " pads, at most " +
                                        std::to_string(kMaxPads) + " are allowed");
        }
        t += "TILTING PADS (LKL = 0: the pads below take the place of the wedges)\n";
        t += "   NPAD   WHIRL (whirl frequency / shaft speed of the reduced coefficients)\n";
        t += record({i("NPAD", ds.NPAD), r("WHIRL", ds.WHIRL)});
        t += "   PADARC[ST] PIVOT[ST] POFF PRELD PADJ[KG*M2] NPFIP, one pad a line, in the direction of rotation\n";
        for (int k = 1; k <= ds.NPAD; ++k) {
            const auto K = static_cast<std::size_t>(k);
            t += record({r("PADARC", ds.PADARC[K]), r("PIVOT", ds.PIVOT[K]), r("POFF", ds.POFF[K]),
                         r("PRELD", ds.PRELD[K]), r("PADJ", ds.PADJ[K]), i("NPFIP", ds.NPFIP[K])});
        }
        bool springs = false;
        for (int k = 1; k <= ds.NPAD; ++k) springs = springs || ds.PIVK[static_cast<std::size_t>(k)] != 0.0;
        if (springs) {
            t += "PIVOT STIFFNESS PIVK[N/M] of each pad, 0 = a rigid pivot\n";
            std::string line;
            for (int p = 1; p <= ds.NPAD; ++p) {
                if (!line.empty()) line += ' ';
                line += realText(ds.PIVK[static_cast<std::size_t>(p)], "PIVK");
            }
            t += line + '\n';
        }
    }
    return t;
}

}  // namespace talwen::input
