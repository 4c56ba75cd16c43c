/*
 * Builds the text of a data set line by line, with fixed heading lines between the value records.
 * Each record comes from walking the item registry and keeping the items of one record letter, in
 * registry order. values formats one record or one wedge's or pad's entries, entries joins every
 * wedge's or pad's entries on one line, and record adds the line ending. The pads block follows
 * only for a tilting-pad data set, and record K is written only when some pad differs from its
 * fallback.
 */
#include "io/writer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "io/text.hpp"
#include "model/bearing_type.hpp"
#include "model/items.hpp"

namespace talwen::input {

namespace {

// A real as the shortest exact text; a whole number keeps a ".0" so that the
// record reads as reals do.
std::string realText(double v, std::string_view item) {
    // Rejected before formatting, so writeDataSet throws instead of returning text that holds such
    // a value.
    if (!std::isfinite(v)) throw std::invalid_argument("item " + std::string(item) + ": the value is not finite");
    std::string t = shortestNumber(v);
    // A text without a point or exponent is a whole number: 3 becomes "3.0", while "0.1" and
    // "1e-05" stay as they are.
    if (t.find_first_of(".eE") == std::string::npos) t += ".0";
    return t;
}

// The values of one record, or of one wedge's or pad's entries of it, as
// the registry lists them.
std::string values(const DataSet& ds, char record, int entry = 0) {
    std::string line;
    for (const items::Item& item : items::all()) {
        if (item.record != record) continue;
        // entry is 0 for a plain record, and the wedge or pad number when entries or the pads loop
        // call for records C, D, E, J or K.
        const items::Ref ref{&item, entry};
        if (!line.empty()) line += ' ';
        // Integer items are written through static_cast<int>, so their text has no point; reals go
        // through realText.
        line += item.integer ? std::to_string(static_cast<int>(items::get(ds, ref)))
                             : realText(items::get(ds, ref), item.name);
    }
    return line;
}

// The entries of every wedge (pad) on one line.
std::string entries(const DataSet& ds, char record, int count) {
    std::string line;
    // With count 2 this is wedge 1's values, then wedge 2's, separated by blanks; count 0 gives an
    // empty line.
    for (int k = 1; k <= count; ++k) line += (k > 1 ? " " : "") + values(ds, record, k);
    return line;
}

std::string record(const DataSet& ds, char record) { return values(ds, record) + '\n'; }

}  // namespace

std::string writeDataSet(const DataSet& ds, std::string_view title) {
    // Checked before any text is built, since the per-wedge tables hold entries 1 .. kMaxWedges
    // only.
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
    t += record(ds, 'A');
    t += "   OBR[OBR/MIN]   D[M]   L[M]   BR[M]   CR[M]   LKL\n\n";
    t += record(ds, 'B');
    // Each per-wedge record is a heading, an empty line and then all LKL entries on a single line.
    t += "   FIPW(NKL) FIKW(NKL) [ST], NKL=1..LKL\n\n" + entries(ds, 'C', ds.LKL) + '\n';
    t += "   XSW(NKL) YSW(NKL) [CR], NKL=1..LKL\n\n" + entries(ds, 'D', ds.LKL) + '\n';
    t += "   NPFI(NKL), NKL=1..LKL\n\n" + entries(ds, 'E', ds.LKL) + '\n';
    t += "   NPZ   TOL   IMAX   DOKW   ISOM   DXY0   IDRUK\n\n";
    t += record(ds, 'F');
    t += "   PZW[PA]   RO[KG/M3]   KPAR   HGRW[M]\n\n";
    t += record(ds, 'G');
    t += "\n   DANE DO STATECZNOSCI I TRAJEKTORII\n\n\n   RA   RB   KOM   KLA   FIO[ST]   RG   MI\n";
    t += record(ds, 'H');
    if (bearingTypeOf(ds) == BearingType::TiltingPads) {
        // NPAD is checked only here, because a fixed bore writes no pads block.
        if (ds.NPAD > kMaxPads) {
            throw std::invalid_argument("item NPAD: " + std::to_string(ds.NPAD) + " pads, at most " +
                                        std::to_string(kMaxPads) + " are allowed");
        }
        t += "TILTING PADS (LKL = 0: the pads below take the place of the wedges)\n";
        t += "   NPAD   WHIRL (whirl frequency / shaft speed of the reduced coefficients)\n";
        t += record(ds, 'I');
        t += "   PADARC[ST] PIVOT[ST] POFF PRELD PADJ[KG*M2] NPFIP, one pad a line, in the direction of rotation\n";
        for (int k = 1; k <= ds.NPAD; ++k) t += values(ds, 'J', k) + '\n';
        // the optional record K only when an item of it differs from what its absence means
        bool optional = false;
        for (const items::Item& item : items::all()) {
            if (item.record != 'K') continue;
            // A single pad that differs is enough: with NPAD = 3 and only pad 2's PIVK nonzero,
            // record K is written for all three pads.
            for (int k = 1; k <= ds.NPAD; ++k) optional = optional || items::get(ds, {&item, k}) != item.fallback;
        }
        if (optional) {
            t += "PIVOT STIFFNESS PIVK[N/M] of each pad, 0 = a rigid pivot\n";
            t += entries(ds, 'K', ds.NPAD) + '\n';
        }
    }
    return t;
}

}  // namespace talwen::input
