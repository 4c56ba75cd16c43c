#include "frontend/json_output.hpp"

#include <cstddef>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "driver/state.hpp"

namespace talwen::frontend {

using json = nlohmann::ordered_json;

namespace {

// The data-set name without the blanks that fill it up to eight characters.
std::string trimmedName(std::string_view name8) {
    const std::size_t end = name8.find_last_not_of(' ');
    return std::string(name8.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

json orbitJson(const dynamics::Orbit& o) {
    return json{{"AEL", o.AEL},       {"BEL", o.BEL},         {"GEL_deg", o.GEL},     {"CEL", o.CEL},
                {"XA", o.XA},         {"YA", o.YA},           {"A", o.A},             {"B", o.B},
                {"C", o.C},           {"D", o.D},             {"FITALO_deg", o.FITALO},
                {"FITAL1O_deg", o.FITAL1O}, {"TALM_deg", o.TALM}, {"FIX_deg", o.FIX}, {"FIY_deg", o.FIY}};
}

json dynamicsJson(const dynamics::DynamicsResult& d) {
    json roots = json::array();
    // The report prints six roots; with a polynomial of degree 4 the last two stay zero.
    for (std::size_t i = 1; i <= 6; ++i) {
        roots.push_back({{"RR", d.RR[i]},
                         {"RI", d.RI[i]},
                         {"RR_OMEGA0", d.RR[i] * d.OMB},
                         {"RI_OMEGA0", d.RI[i] * d.OMB}});
    }
    return json{{"OMOGR", d.OMOGR},
                {"OMEGAGR_rad_s", d.OMEGAGR},
                {"OMEGA0_rad_s", d.OMEGA0},
                {"OMB", d.OMB},
                {"M", d.M},
                {"roots", roots},
                {"IER", d.IER},
                {"trajectory_data",
                 {{"RA", d.RA}, {"RB", d.RB}, {"KLA", d.KLA}, {"KOM", d.KOM}, {"FIO_deg", d.FIOdeg},
                  {"MI", d.MI}, {"RG", d.RG}}},
                {"journal_orbit", orbitJson(d.journal)},
                {"rotor_orbit", d.rotor ? orbitJson(*d.rotor) : json(nullptr)}};
}

json wedgesJson(const RunResults& r) {
    const CommonRecords& rec = r.rec;
    const int NZ = rec.b1i.NZ;
    const double P0 = rec.b4r.P0;
    const double DEG = rec.b4r.DEG;
    const double CR = rec.tra.CR;
    const double ZL = rec.b2r.ZL;
    const double halfLength = 0.5 * r.drv.L;

    json z = json::array(), zm = json::array();
    for (int j = 1; j <= NZ; ++j) {
        const double frac = NZ > 1 ? static_cast<double>(j - 1) / (NZ - 1) : 0.0;
        z.push_back(frac * ZL);
        zm.push_back(frac * halfLength);
    }

    json wedges = json::array();
    for (int NKL = 1; NKL <= rec.b1i.LKL; ++NKL) {
        const Wedge w = wedge(rec, NKL);
        json angles = json::array(), anglesRad = json::array();
        json p = json::array(), pPa = json::array(), h = json::array(), hm = json::array();
        for (int k = w.IFP; k <= w.IFK; ++k) {
            const double psi = w.FIP + (k - w.IFP) * w.DFI;
            anglesRad.push_back(psi);
            angles.push_back(psi * (1.0 / DEG));  // as the pressure report prints it
            json row = json::array(), rowPa = json::array();
            for (int j = 1; j <= NZ; ++j) {
                row.push_back(r.arrays.P(k, j));
                rowPa.push_back(P0 * r.arrays.P(k, j));
            }
            p.push_back(std::move(row));
            pPa.push_back(std::move(rowPa));
            h.push_back(r.arrays.H(k));
            hm.push_back(CR * r.arrays.H(k));
        }
        wedges.push_back({{"NKL", NKL},
                          {"FIP_deg", w.FIP / DEG},
                          {"FIK_deg", w.FIK / DEG},
                          {"lines", w.NFI},
                          {"angle_deg", angles},
                          {"angle_rad", anglesRad},
                          {"z_m", zm},
                          {"z", z},
                          {"pressure_Pa", pPa},
                          {"pressure", p},
                          {"film_m", hm},
                          {"film", h}});
    }
    return wedges;
}

}  // namespace

json dataSetJson(const DataSet& ds) {
    json wedges = json::array();
    for (int k = 1; k <= ds.LKL && k <= 4; ++k) {
        const auto K = static_cast<std::size_t>(k);
        wedges.push_back({{"FIPW_deg", ds.FIPW[K]},
                          {"FIKW_deg", ds.FIKW[K]},
                          {"XSW", ds.XSW[K]},
                          {"YSW", ds.YSW[K]},
                          {"NPFI", ds.NPFI[K]}});
    }
    return json{{"WZ_N", ds.WZ},       {"ALFW_deg", ds.ALFW}, {"EPS", ds.EPS},     {"GAM_deg", ds.GAM},
                {"TEMP_C", ds.TEMP},   {"ETA_Pa_s", ds.ETA},  {"ILEP", ds.ILEP},   {"OBR_rpm", ds.OBR},
                {"D_m", ds.D},         {"L_m", ds.L},         {"BR_m", ds.BR},     {"CR_m", ds.CR},
                {"LKL", ds.LKL},       {"wedges", wedges},    {"NPZ", ds.NPZ},     {"TOL", ds.TOL},
                {"IMAX", ds.IMAX},     {"DOKW", ds.DOKW},     {"ISOM", ds.ISOM},   {"DXY0", ds.DXY0},
                {"IDRUK", ds.IDRUK},   {"PZW_Pa", ds.PZW},    {"RO_kg_m3", ds.RO}, {"KPAR", ds.KPAR},
                {"HGRW_m", ds.HGRW},   {"RA", ds.RA},         {"RB", ds.RB},       {"KOM", ds.KOM},
                {"KLA", ds.KLA},       {"FIO_deg", ds.FIO},   {"RG", ds.RG},       {"MI", ds.MI}};
}

json runJson(std::string_view name8, const DataSet& ds, const RunResults* results, std::string_view status) {
    json j{{"data_set", trimmedName(name8)}, {"status", status}, {"input", dataSetJson(ds)}};
    if (!results) return j;
    const RunResults& r = *results;
    const auto& W = r.WYNIK;
    const ScaledResults& s = r.scaled;

    j["derived"] = {{"ETA_Pa_s", r.drv.ETA},       {"OMEGA_rad_s", r.rec.tra.OMEGA}, {"WLUZ", r.drv.WLUZ},
                    {"ZL", r.rec.b2r.ZL},          {"AL4", r.rec.b4r.AL4},           {"P0_Pa", r.rec.b4r.P0},
                    {"F0_N", r.rec.b4r.F0},        {"NZ", r.rec.b1i.NZ},             {"NFIT", r.rec.b1i.NFIT},
                    {"ISO", r.diad.ISO}};
    j["dimensionless"] = {
        {"EPS", r.drv.EPS},
        {"GAM_rad", r.drv.GAM},
        {"FI_rad", r.rec.b3r.FI},
        {"SOZ", r.rec.b2r.SOZ},
        {"SO", r.rec.b2r.SO},
        {"WYNIK",
         {{"WX", W[1]},  {"WY", W[2]},  {"GM", W[3]},  {"QC", W[4]},   {"C11", W[5]},   {"C21", W[6]},
          {"C12", W[7]}, {"C22", W[8]}, {"D11", W[9]}, {"D21", W[10]}, {"D12", W[11]}, {"D22", W[12]},
          {"PMAX", W[15]}, {"HMIN", W[16]}}}};
    const auto& c = s.coefficients;
    j["si"] = {{"EPS", s.EPS},         {"GAM_deg", s.GAM},   {"FI_deg", s.FI},   {"GM_kW", s.GM},
               {"QC_m3_s", s.QC},      {"PMAX_Pa", s.PMAX},  {"HMIN_m", s.HMIN}, {"WX_N", s.WX},
               {"WY_N", s.WY},         {"SOZ", s.SOZ},       {"SO", s.SO},
               {"C11_N_m", c[0]},      {"C21_N_m", c[1]},    {"C12_N_m", c[2]},  {"C22_N_m", c[3]},
               {"D11_Ns_m", c[4]},     {"D21_Ns_m", c[5]},   {"D12_Ns_m", c[6]}, {"D22_Ns_m", c[7]}};
    j["wedges"] = wedgesJson(r);
    j["dynamics"] = dynamicsJson(r.diad.dyn);
    return j;
}

json sweepJson(std::string_view name8, const sweep::Range& range, const std::vector<sweep::Point>& points) {
    json list = json::array();
    for (const sweep::Point& p : points) {
        json o{{"speed_rpm", p.speed}, {"load_N", p.load}, {"status", p.status}, {"completed", p.completed}};
        const ScaledResults& s = p.scaled;
        const auto& c = s.coefficients;
        const std::pair<const char*, double> items[] = {
            {"EPS", s.EPS},         {"GAM_deg", s.GAM},   {"FI_deg", s.FI},     {"SOZ", s.SOZ},
            {"SO", s.SO},           {"PMAX_Pa", s.PMAX},  {"HMIN_m", s.HMIN},   {"GM_kW", s.GM},
            {"QC_m3_s", s.QC},      {"WX_N", s.WX},       {"WY_N", s.WY},       {"C11_N_m", c[0]},
            {"C21_N_m", c[1]},      {"C12_N_m", c[2]},    {"C22_N_m", c[3]},    {"D11_Ns_m", c[4]},
            {"D21_Ns_m", c[5]},     {"D12_Ns_m", c[6]},   {"D22_Ns_m", c[7]},   {"OMOGR", p.OMOGR},
            {"OMEGAGR_rad_s", p.OMEGAGR}};
        for (const auto& [key, v] : items) o[key] = p.completed ? json(v) : json(nullptr);
        list.push_back(std::move(o));
    }
    return json{{"data_set", trimmedName(name8)},
                {"variable", sweep::name(range.variable)},
                {"from", range.from},
                {"to", range.to},
                {"step", range.step},
                {"points", std::move(list)}};
}

void writeOutput(const std::string& file, std::string_view text, std::ostream& stdoutStream) {
    if (file == "-") {
        stdoutStream << text;
        stdoutStream.flush();
        if (!stdoutStream) throw std::runtime_error("standard output: writing failed");
        return;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file + ": cannot create the file");
    out << text;
    out.flush();
    if (!out) throw std::runtime_error(file + ": writing failed");
}

}  // namespace talwen::frontend
