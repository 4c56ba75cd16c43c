/*
 * Turns the program's results into ordered JSON documents. runJson builds one classic run from the
 * data set's items, the derived scales, the dimensionless film results, the SI result columns,
 * every wedge's pressure and film field and the dynamics. It then lets the bearing type's entry in
 * kTypeJson append what only that type has. The item helpers walk items::all() and pick items by
 * record letter, so the key order follows the item table. ordered_json keeps keys in insertion
 * order, so the order of assignments here is the order of the written document. The other
 * functions give the run record and the coefficient table, enforce at most one document on
 * standard output, and write a document to a file or a stream.
 */
#include "frontend/json_output.hpp"

#include "model/tilting_pad_results.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <system_error>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "app/classic.hpp"
#include "io/atomic_file.hpp"
#include "io/input_error.hpp"
#include "frontend/columns.hpp"
#include "model/bearing_type.hpp"
#include "model/constants.hpp"
#include "model/items.hpp"
#include "model/names.hpp"

namespace talwen::frontend {

using json = nlohmann::ordered_json;

namespace {

// Copies each orbit field under its JSON key; fields whose key ends in _deg are written as stored,
// with no conversion here.
json orbitJson(const Orbit& o) {
    return json{{"AEL", o.AEL},       {"BEL", o.BEL},         {"GEL_deg", o.GEL},     {"CEL", o.CEL},
                {"XA", o.XA},         {"YA", o.YA},           {"A", o.A},             {"B", o.B},
                {"C", o.C},           {"D", o.D},             {"FITALO_deg", o.FITALO},
                {"FITAL1O_deg", o.FITAL1O}, {"TALM_deg", o.TALM}, {"FIX_deg", o.FIX}, {"FIY_deg", o.FIY}};
}

json dynamicsJson(const DynamicsResult& d) {
    json roots = json::array();
    // The report prints six roots; with a polynomial of degree 4 the last two stay zero.
    for (std::size_t i = 1; i <= 6; ++i) {
        // Roots are read from index 1 to 6 of RR and RI, and each is also written multiplied by
        // OMB: RR = 0.5 with OMB = 200 gives RR_OMEGA0 = 100.
        roots.push_back({{"RR", d.RR[i]},
                         {"RI", d.RI[i]},
                         {"RR_OMEGA0", d.RR[i] * d.OMB},
                         {"RI_OMEGA0", d.RI[i] * d.OMB}});
    }
    // rotor_orbit is null when the dynamics hold no rotor orbit, so a reader must allow for both
    // an object and null.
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

// Each wedge gives the stored dimensionless arrays and their SI versions: pressures times the
// pressure scale P0, films times the clearance CR, angles divided by kDeg.
json wedgesJson(const OperatingPoint& op) {
    const double P0 = op.derived.scales.pressure;
    const double CR = op.derived.geometry.clearance;
    const double halfLength = 0.5 * op.derived.geometry.length;

    json wedges = json::array();
    for (const FilmField& f : op.wedges) {
        json z = json::array(), zm = json::array();
        const int NZ = f.pressure.cols();
        for (int j = 1; j <= NZ; ++j) {
            // Axial positions in metres run evenly from 0 at j = 1 to half the length at j = NZ;
            // with NZ = 17 and L = 0.1 m, j = 9 gives 0.5 * 0.05 = 0.025 m. A single axial line
            // sits at 0, which avoids dividing by zero.
            const double frac = NZ > 1 ? static_cast<double>(j - 1) / (NZ - 1) : 0.0;
            // f.z is zero-based while the pressure columns are one-based, hence j - 1.
            z.push_back(f.z[static_cast<std::size_t>(j - 1)]);
            zm.push_back(frac * halfLength);
        }
        json angles = json::array(), anglesRad = json::array();
        json p = json::array(), pPa = json::array(), h = json::array(), hm = json::array();
        // One row per circumferential line and one column per axial line, so pressure[m-1][j-1] in
        // the document is f.pressure(m, j); the film arrays hold one value per circumferential
        // line.
        for (int m = 1; m <= f.pressure.rows(); ++m) {
            const double psi = f.angle[static_cast<std::size_t>(m - 1)];
            anglesRad.push_back(psi);
            angles.push_back(psi * (1.0 / kDeg));  // as the pressure report prints it
            json row = json::array(), rowPa = json::array();
            for (int j = 1; j <= f.pressure.cols(); ++j) {
                row.push_back(f.pressure(m, j));
                rowPa.push_back(P0 * f.pressure(m, j));
            }
            p.push_back(std::move(row));
            pPa.push_back(std::move(rowPa));
            h.push_back(f.film(m));
            hm.push_back(CR * f.film(m));
        }
        // FIP and FIK are written in degrees; lines repeats the row count so a reader need not
        // measure the arrays.
        wedges.push_back({{"NKL", f.wedge},
                          {"FIP_deg", f.FIP / kDeg},
                          {"FIK_deg", f.FIK / kDeg},
                          {"lines", f.pressure.rows()},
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

json resultsJson(const OperatingResults& r) {
    json j = json::object();
    // One key per result column, in the order resultColumns() gives them.
    for (const ResultColumn& c : resultColumns()) j[std::string(c.name)] = c.value(r);
    return j;
}

json valueJson(const DataSet& ds, const items::Ref& ref) {
    const double v = items::get(ds, ref);
    // Integer items are written as JSON integers, cut toward zero by the cast (3.0 becomes 3); all
    // others are written as doubles.
    return ref.item->integer ? json(static_cast<int>(v)) : json(v);
}

// One wedge's (pad's) items of the records `records`, by their JSON keys;
// an item of an optional record only when it differs from what leaving the
// record out means.
json entryJson(const DataSet& ds, std::string_view records, int entry) {
    json o = json::object();
    for (const items::Item& item : items::all()) {
        // records is a set of record letters: an item is taken when its letter occurs anywhere in
        // it, so "JK" takes the items of records J and K.
        if (records.find(item.record) == std::string_view::npos) continue;
        const items::Ref ref{&item, entry};
        // An optional item is left out only when it compares equal to its fallback; any other
        // value is written.
        if (item.optional && items::get(ds, ref) == item.fallback) continue;
        o[std::string(item.json)] = valueJson(ds, ref);
    }
    return o;
}

json entriesJson(const DataSet& ds, std::string_view records, int count) {
    json list = json::array();
    // Entries are numbered from 1, the index items::get takes for a wedge or pad; a count of 0 or
    // less gives an empty list.
    for (int k = 1; k <= count; ++k) list.push_back(entryJson(ds, records, k));
    return list;
}

}  // namespace

// The items of the records every bearing has, in the order of the records;
// the wedges as a list where their records come.
json dataSetJson(const DataSet& ds) {
    json j = json::object();
    for (const items::Item& item : items::all()) {
        // The walk stops at the first item past record H, which relies on items::all() keeping
        // records in letter order; the pad records I, J and K are written by padsInputJson
        // instead.
        if (item.record > 'H') break;
        if (item.perWedge) {
            // The first per-wedge item met puts the whole wedges list (records C, D and E, one
            // entry per wedge) at this place in the key order; every later per-wedge item finds
            // the key and adds nothing.
            if (!j.contains("wedges")) j["wedges"] = entriesJson(ds, "CDE", items::count(ds, item));
            continue;
        }
        j[std::string(item.json)] = valueJson(ds, {&item, 0});
    }
    return j;
}

namespace {

// The inputs of a tilting-pad bearing beyond the common ones: records I,
// and the pads (records J, K) as a list.
void padsInputJson(json& input, const DataSet& ds) {
    for (const items::Item& item : items::all())
        if (item.record == 'I') input[std::string(item.json)] = valueJson(ds, {&item, 0});
    // NPAD is clamped to 0 .. kMaxPads, so a negative count gives an empty pads list and a larger
    // one stops at kMaxPads entries.
    input["pads"] = entriesJson(ds, "JK", std::clamp(ds.NPAD, 0, kMaxPads));
}

// An n by n matrix becomes a list of n rows, read with zero-based indices; n = 0 gives an empty
// list.
json matrixJson(const SquareMatrix& m) {
    json rows = json::array();
    for (int i = 0; i < m.n; ++i) {
        json row = json::array();
        for (int j = 0; j < m.n; ++j) row.push_back(m(i, j));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every pad at the operating point and the full matrices.
void addTiltingPads(json& j, const TiltingPadPoint& p) {
    json pads = json::array();
    for (const PadResult& pad : p.pads) {
        pads.push_back({{"pad", pad.pad},
                        {"leading_edge_deg", pad.leadingEdgeDeg},
                        {"pivot_deg", pad.pivotDeg},
                        {"trailing_edge_deg", pad.trailingEdgeDeg},
                        {"pad_clearance_m", pad.padClearance},
                        {"tilt_rad", pad.tiltRad},
                        {"load_N", pad.loadN},
                        {"load_direction_deg", pad.loadAngleDeg},
                        {"pivot_force_x_N", pad.pivotForceX},
                        {"pivot_force_y_N", pad.pivotForceY},
                        {"hmin_m", pad.hmin},
                        {"hmin_at_deg", pad.hminAngleDeg},
                        {"leading_edge_film_m", pad.leadingEdgeFilm},
                        {"trailing_edge_film_m", pad.trailingEdgeFilm},
                        {"pmax_Pa", pad.pmax},
                        {"moment_Nm", pad.momentNm},
                        {"moment_residual", pad.momentResidual},
                        {"carries_load", pad.carriesLoad},
                        {"power_loss_kW", pad.powerLoss},
                        {"oil_flow_m3_s", pad.oilFlow}});
        // pivot_deflection_m is added to every pad only when radial pad motion was computed at
        // this point.
        if (!p.radialPads.empty()) pads.back()["pivot_deflection_m"] = pad.pivotDeflection;
    }
    j["pads"] = std::move(pads);
    // The coordinates text describes the rows and columns of the full matrices; it is replaced
    // further down when radial pads add coordinates.
    j["tilting_pad_bearing"] = {{"eps", p.eps},
                                {"attitude_deg", p.attitudeDeg},
                                {"force_residual", p.forceResidual},
                                {"newton_steps", p.iterations},
                                {"whirl_ratio", p.whirlRatio},
                                {"coordinates", "x [m], y [m], tilt of pad 1 .. NPAD [rad]; rows: film force x, y "
                                                "[N] and film moment on each pad [N m]"},
                                {"full_stiffness", matrixJson(p.fullStiffness)},
                                {"full_damping", matrixJson(p.fullDamping)}};
    {
        const RotorPadStability& s = p.stability;
        json st{{"computed", s.computed}};
        // A stability that was not computed carries only computed = false and its reason, none of
        // the numbers.
        if (!s.computed) {
            st["reason"] = s.reason;
        } else {
            json roots = json::array();
            // Each root becomes a two-element list [real, imaginary].
            for (const std::complex<double> r : s.roots) roots.push_back({r.real(), r.imag()});
            // log_decrement is null unless the whirl frequency is positive.
            st.update({{"method", "eigenvalues of a rigid rotor (mass = load / g) with the pads, full matrices"},
                       {"stable", s.stable},
                       {"rotor_mass_kg", s.rotorMass},
                       {"second_order_coordinates", s.secondOrder},
                       {"first_order_coordinates", s.firstOrder},
                       {"growth_rate_1_s", s.growthRate},
                       {"whirl_frequency_rad_s", s.whirlFrequency},
                       {"whirl_ratio", s.whirlRatio},
                       {"damping_ratio", s.dampingRatio},
                       {"log_decrement", s.whirlFrequency > 0.0 ? json(s.logDecrement) : json(nullptr)},
                       {"roots_1_s", std::move(roots)}});
        }
        j["tilting_pad_bearing"]["stability"] = std::move(st);
    }
    if (!p.radialPads.empty()) {
        // Overwrites the coordinates text set above while keeping its place in the key order; this
        // must come after that assignment.
        j["tilting_pad_bearing"]["coordinates"] =
            "x [m], y [m], tilt of pad 1 .. NPAD [rad], radial motion of each pad in radial_pads [m]; rows: film "
            "force x, y [N], film moment on each pad [N m], force on each of those pads along its pivot line [N], "
            "the pivot spring included";
        j["tilting_pad_bearing"]["radial_pads"] = p.radialPads;
    }
}

// Hooks for a bearing type that adds nothing to a run's inputs or results.
void noInput(json&, const DataSet&) {}
void noResults(json&, const OperatingPoint&) {}
void padResults(json& j, const OperatingPoint& op) {
    // Tilting-pad results are added only when the point carries them.
    if (op.tiltingPads) addTiltingPads(j, *op.tiltingPads);
}

// What each bearing type adds to the inputs and to the results of a run.
struct TypeJson {
    void (*input)(json&, const DataSet&);
    void (*results)(json&, const OperatingPoint&);
};
// Indexed through ByBearingType by the data set in runJson: one entry adds nothing, the other adds
// the pad inputs and the pad results.
constexpr ByBearingType<TypeJson> kTypeJson{{TypeJson{noInput, noResults}, TypeJson{padsInputJson, padResults}}};

}  // namespace

json runJson(std::string_view name8, const DataSet& ds, const OperatingPoint& op) {
    const bool completed = op.outcome.completed();
    json j{{"data_set", trimName(name8)},
           {"status", completed ? std::string(sweep::kCompleted) : "aborted: " + reason(op.outcome, op.derived)},
           {"warnings", runWarnings(ds, op)},
           {"input", dataSetJson(ds)}};
    // The type's extra inputs go into the input object before the early return, so an aborted run
    // still shows every input.
    kTypeJson[ds].input(j["input"], ds);
    // An aborted run ends with data_set, status, warnings and input only; its status carries the
    // reason.
    if (!completed) return j;
    const FilmResults& W = op.film;
    const Derived& d = op.derived;

    j["derived"] = {{"ETA_Pa_s", d.scales.viscosity},
                    {"OMEGA_rad_s", d.scales.angularSpeed},
                    {"WLUZ", d.geometry.clearanceRatio},
                    {"ZL", d.geometry.lengthRatio},
                    {"AL4", d.geometry.fourLengthRatio},
                    {"P0_Pa", d.scales.pressure},
                    {"F0_N", d.scales.force},
                    {"NZ", d.grid.axialLines},
                    {"NFIT", d.grid.totalLines},
                    {"ISO", op.evaluations}};
    // Stiffness and damping keys name row then column counted from 1, so C21 is stiffness[1][0]
    // and C12 is stiffness[0][1].
    j["dimensionless"] = {
        {"EPS", op.EPS},
        {"GAM_rad", op.GAM},
        {"FI_rad", op.FI},
        {"SOZ", d.scales.loadNumber},
        {"SO", op.SO},
        {"WYNIK",
         {{"WX", W.WX},
          {"WY", W.WY},
          {"GM", W.friction},
          {"QC", W.flow},
          {"C11", W.stiffness[0][0]},
          {"C21", W.stiffness[1][0]},
          {"C12", W.stiffness[0][1]},
          {"C22", W.stiffness[1][1]},
          {"D11", W.damping[0][0]},
          {"D21", W.damping[1][0]},
          {"D12", W.damping[0][1]},
          {"D22", W.damping[1][1]},
          {"PMAX", W.PMAX},
          {"HMIN", W.HMIN}}}};
    if (op.search.foundBy != EquilibriumFoundBy::Classic) {
        // Newton's method took part (the step search alone adds nothing here)
        j["equilibrium"] = {{"found_by", name(op.search.foundBy)},
                            {"classic_evaluations", op.search.classicEvaluations},
                            {"newton_evaluations", op.search.newtonEvaluations},
                            {"newton_steps", op.search.newtonSteps}};
    }
    j["si"] = resultsJson(op.results);
    j["wedges"] = wedgesJson(op);
    j["dynamics"] = dynamicsJson(op.dynamics);
    // Type-specific results come last, after dynamics; for tilting pads these are pads and
    // tilting_pad_bearing.
    kTypeJson[ds].results(j, op);
    return j;
}

json runRecordJson(const app::RunRecord& r) {
    return json{{"version", r.version},
                {"solver_path", r.solverPath},
                {"threads", r.threads},
                {"solve_threads", r.solveUse.threads},
                {"largest_crew", r.solveUse.largestCrew},
                {"crews_stopped", r.solveUse.crewsStopped},
                {"node_updates", r.nodeUpdates},
                {"wall_time_s", r.wallSeconds}};
}

bool documentOnStandardOutput(std::initializer_list<OutputOption> outputs) {
    std::size_t onStdout = 0;
    // Each option whose value is "-" adds 1 to the count.
    for (const OutputOption& o : outputs) onStdout += o.value == "-";
    if (onStdout > 1) {
        std::string names;
        std::size_t i = 0;
        for (const OutputOption& o : outputs) {
            // The error names every option of the list, not only those set to "-": a separator
            // goes before all but the first name, " and " before the last and ", " before the
            // others, so A, B, C reads "A, B and C".
            if (i > 0) names += i + 1 == outputs.size() ? " and " : ", ";
            names += o.option;
            ++i;
        }
        throw input::InputError("only one of " + names + " can write to standard output ('-')");
    }
    // True only when exactly one option writes to standard output.
    return onStdout == 1;
}

void writeOutput(const std::string& file, std::string_view text, std::ostream& stdoutStream) {
    if (file == "-") {
        stdoutStream << text;
        // Flushing before the state check makes a failed write show up here rather than later.
        stdoutStream.flush();
        if (!stdoutStream) throw input::InputError("standard output: writing failed");
        return;
    }
    // Whole or not at all: a temporary file renamed over the file once it
    // is complete and on the disk; a failure names the file and the reason.
    files::writeFile(file, text);
}

nlohmann::ordered_json coefficientTableJson(std::string_view name8, const app::CoefficientTable& table,
                                            const std::vector<std::string>& about) {
    nlohmann::ordered_json j{{"data_set", trimName(std::string(name8))},
                             {"about", about},
                             {"frame", name(table.frame)},
                             {"axes", app::frameDescription(table.frame)},
                             {"units", {{"speed_rpm", "rpm"}, {"frequency_rad_s", "rad/s"}, {"k", "N/m"}, {"c", "N s/m"}}}};
    for (std::size_t c = 0; c < app::kCoefficientColumns.size(); ++c) {
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        // Non-finite coefficients become null because JSON has no NaN or infinity.
        for (double v : table.columns[c]) values.push_back(std::isfinite(v) ? nlohmann::ordered_json(v) : nullptr);
        // One array per coefficient column, keyed by the column's name in kCoefficientColumns
        // order; the status array follows them.
        j[std::string(app::kCoefficientColumns[c])] = std::move(values);
    }
    j[std::string(app::kStatusColumn)] = table.status;
    return j;
}

bool isJsonFile(std::string_view file) {
    // The test is case-sensitive: "a.json" and ".json" match, "a.JSON" does not.
    return file.size() >= 5 && file.substr(file.size() - 5) == ".json";
}

}  // namespace talwen::frontend
