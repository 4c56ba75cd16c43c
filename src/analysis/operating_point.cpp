/*
 * Computes the operating point of one data set by bearing type, fills a common OperatingPoint in
 * the reports' units, checks it for non-finite values and emits CalculationCompleted or Stopped.
 * computeOperatingPoint sets the viscosity first and then dispatches through a table. The
 * fixed-bore path runs DIAD on fresh work arrays and copies its fields out before they go. The
 * tilting-pad path turns the pad solution's dimensioned results back into the fixed-bore sums, so
 * the dynamics and the reports see one layout.
 */
#include "analysis/operating_point.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/diad.hpp"
#include "analysis/tilting_pad.hpp"
#include "dynamics/dynamics.hpp"
#include "model/tilting_pad_results.hpp"
#include "film/film.hpp"
#include "film/viscosity.hpp"
#include "model/bearing_type.hpp"
#include "model/constants.hpp"
#include "model/work_arrays.hpp"

namespace talwen::analysis {

namespace {

// The film of every wedge at the operating point, taken from the global
// arrays.
std::vector<FilmField> filmFields(const Derived& d, const WorkArrays& wa) {
    const int NZ = d.grid.axialLines;
    std::vector<double> z(static_cast<std::size_t>(NZ));
    for (int j = 1; j <= NZ; ++j) {
        // Spreads NZ lines evenly over the length, and NZ = 1 puts its only line at 0. Example: NZ
        // = 5 and length 1 give 0, 0.25, 0.5, 0.75, 1.
        const double frac = NZ > 1 ? static_cast<double>(j - 1) / (NZ - 1) : 0.0;
        z[static_cast<std::size_t>(j - 1)] = frac * d.geometry.lengthRatio;
    }
    std::vector<FilmField> fields;
    for (int NKL = 1; NKL <= d.geometry.wedgeCount; ++NKL) {
        const Wedge w = wedge(d, NKL);
        FilmField f;
        f.wedge = NKL;
        f.FIP = w.FIP;
        f.FIK = w.FIK;
        f.DFI = w.DFI;
        f.z = z;
        f.pressure = Array2(w.NFI, NZ);
        f.film = Array1(w.NFI);
        for (int k = w.IFP; k <= w.IFK; ++k) {
            // Local rows start at 1 for each wedge, while k indexes the global arrays.
            const int m = k - w.IFP + 1;
            f.angle.push_back(w.FIP + (k - w.IFP) * w.DFI);
            f.film(m) = wa.H(k);
            for (int j = 1; j <= NZ; ++j) f.pressure(m, j) = wa.P(k, j);
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

// The thinnest film of the bore with the journal at (EPS, GAM) [CR], as the
// geometry gives it, before the floor HGR raises it.
double geometricFilmMinimum(const Derived& d, double EPS, double GAM) {
    // Scratch arrays over all lines; only each wedge's own range is read back.
    Array1 H(d.grid.totalLines), DHQ(d.grid.totalLines);
    // The minimum starts at HUGE_VAL, so any wedge line lowers it.
    double least = HUGE_VAL;
    for (int NKL = 1; NKL <= d.geometry.wedgeCount; ++NKL) {
        const Wedge w = wedge(d, NKL);
        const auto K = static_cast<std::size_t>(NKL);
        film::SZCZEL(EPS, GAM, d.geometry.boreX[K], d.geometry.boreY[K], w, H, DHQ);
        for (int k = w.IFP; k <= w.IFK; ++k) least = std::min(least, H(k));
    }
    return least;
}

// The results in the reports' units.
OperatingResults scaled(const OperatingPoint& op) {
    const Derived& d = op.derived;
    const Scales& sc = d.scales;
    const double AL4 = d.geometry.fourLengthRatio;
    const double F0 = sc.force;
    const FilmResults& W = op.film;
    OperatingResults s;
    // Divides by AL4 as DIAD does, undoing the factor in the film sums.
    s.forceX = F0 * W.WX / AL4;
    s.forceY = F0 * W.WY / AL4;
    s.powerLoss = W.friction * sc.powerLoss;
    s.oilFlow = sc.flow * W.flow / AL4;
    s.inflow = sc.flow * W.inflow / AL4;
    s.sideLeakage = sc.flow * W.sideLeakage / AL4;
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
            s.stiffness[i][j] = sc.stiffness * W.stiffness[i][j] * (1.0 / AL4);
            s.damping[i][j] = sc.damping * W.damping[i][j] * (1.0 / AL4);
        }
    }
    s.pmax = sc.pressure * W.PMAX;
    // The film minimum is scaled by the clearance; the pressure above is scaled by the pressure
    // unit.
    s.hmin = d.geometry.clearance * W.HMIN;
    s.eps = op.EPS;
    s.gamDeg = op.GAM / kDeg;
    s.fiDeg = op.FI / kDeg;
    s.SOZ = sc.loadNumber;
    s.SO = op.SO;
    return s;
}

// The first static result of the reports (.CHA, .WSP) that is not finite, or
// none.
const char* nonFiniteResult(const OperatingPoint& op) {
    const OperatingResults& r = op.results;
    // The first non-finite entry in this order is the one reported.
    const std::pair<const char*, double> values[] = {
        {"EPS", r.eps},       {"GAM", r.gamDeg},        {"FI", r.fiDeg},
        {"GM (power loss)", r.powerLoss}, {"QC (oil flow)", r.oilFlow}, {"PMAX", r.pmax},
        {"HMIN", r.hmin},     {"WX", r.forceX},         {"WY", r.forceY},
        {"SOZ", r.SOZ},       {"SO", r.SO}};
    for (const auto& [name, v] : values)
        if (!std::isfinite(v)) return name;
    // Indexed [kind][i][j], with kind 0 for stiffness and 1 for damping.
    static constexpr const char* kCoefficients[2][2][2] = {{{"C11", "C12"}, {"C21", "C22"}},
                                                            {{"D11", "D12"}, {"D21", "D22"}}};
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
            if (!std::isfinite(r.stiffness[i][j])) return kCoefficients[0][i][j];
            if (!std::isfinite(r.damping[i][j])) return kCoefficients[1][i][j];
        }
    }
    return nullptr;
}

// A tilting-pad bearing: its equilibrium and coefficients (tilting_pad.hpp),
// as the operating point of a fixed bore holds them: the sums of the film in
// the units of the bearing (CR = c_b), the reduced coefficients where the
// fixed bores put theirs, every pad's field in the bearing's P0 and CR, the
// dynamics of the rotor on the reduced (synchronous) coefficients, and every
// pad in `tiltingPads`.
OperatingPoint tiltingPadOperatingPoint(const DataSet& ds, EventSink& events, const ExecutionContext& exec) {
    OperatingPoint op;
    op.derived = derive(ds);
    const Derived& d = op.derived;
    TiltingPadSolution sol = computeTiltingPad(ds, exec);
    op.outcome = sol.point.outcome;
    op.evaluations = sol.point.iterations;
    op.nodeUpdates = sol.point.nodeUpdates;
    op.solveUse = sol.point.solveUse;
    // On a stop, Stopped is emitted here, since this path does not go through DIAD.
    if (!op.outcome.completed()) {
        events.emit(Stopped{op.outcome});
        return op;
    }
    const TiltingPadPoint& tp = sol.point;
    const Scales& sc = d.scales;
    const double AL4 = d.geometry.fourLengthRatio;
    FilmResults& W = op.film;
    // Multiplies by AL4 and divides by the scale, the inverse of `scaled`.
    W.WX = tp.forceX * AL4 / sc.force;
    W.WY = tp.forceY * AL4 / sc.force;
    W.friction = tp.powerLoss / sc.powerLoss;
    W.flow = tp.oilFlow * AL4 / sc.flow;
    W.inflow = tp.inflow * AL4 / sc.flow;
    W.sideLeakage = tp.sideLeakage * AL4 / sc.flow;
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
            W.stiffness[i][j] = tp.stiffness[i][j] * AL4 / sc.stiffness;
            W.damping[i][j] = tp.damping[i][j] * AL4 / sc.damping;
        }
    }
    W.PMAX = tp.pmax / sc.pressure;
    W.HMIN = tp.hmin / d.geometry.clearance;
    op.EPS = tp.eps;
    op.GAM = tp.gamDeg * kDeg;
    // The data set's load direction is the fallback for a zero force.
    op.FI = loadDirection(W.WX, W.WY, d.scales.loadDirection, kPi);
    op.SO = std::hypot(tp.forceX, tp.forceY) / sc.force;
    for (const PadResult& pad : tp.pads) {
        FilmField f = pad.field;
        // Each pad has its own pressure unit and clearance, so its field is rescaled to the
        // bearing's.
        const double toPressure = pad.pressureUnit / sc.pressure;
        const double toFilm = pad.padClearance / d.geometry.clearance;
        for (int i = 1; i <= f.pressure.rows(); ++i) {
            f.film(i) = f.film(i) * toFilm;
            for (int j = 1; j <= f.pressure.cols(); ++j) f.pressure(i, j) = f.pressure(i, j) * toPressure;
        }
        op.wedges.push_back(std::move(f));
    }
    OperatingResults& r = op.results;
    r.eps = tp.eps;
    r.gamDeg = tp.gamDeg;
    r.fiDeg = op.FI / kDeg;
    r.powerLoss = tp.powerLoss;
    r.oilFlow = tp.oilFlow;
    r.inflow = tp.inflow;
    r.sideLeakage = tp.sideLeakage;
    r.pmax = tp.pmax;
    r.hmin = tp.hmin;
    r.filmMinimum = tp.hmin;  // the pads' films stay above the floor: their search keeps them there
    r.forceX = tp.forceX;
    r.forceY = tp.forceY;
    r.SOZ = sc.loadNumber;
    r.SO = op.SO;
    r.stiffness = tp.stiffness;
    r.damping = tp.damping;
    // The dynamics get the dimensionless sums, the same inputs DIAD gives them.
    op.dynamics = dynamics::DYNAMIKA(W.stiffness, W.damping, d.rotor, op.SO, d.geometry.clearance,
                                     sc.angularSpeed, AL4, events);
    // tp refers to sol.point, which is moved here, so tp must not be read after this line.
    op.tiltingPads = std::make_shared<const TiltingPadPoint>(std::move(sol.point));
    if (const char* name = nonFiniteResult(op)) {
        op.outcome.status = Status::NonFiniteResult;
        op.outcome.quantity = name;
        events.emit(Stopped{op.outcome});
        return op;
    }
    events.emit(CalculationCompleted{});
    return op;
}

OperatingPoint fixedBoreOperatingPoint(const DataSet& ds, EventSink& events, const ExecutionContext& exec) {
    OperatingPoint op;
    op.derived = derive(ds);
    // Local work arrays: filmFields must copy the fields before this function returns.
    WorkArrays wa(op.derived.grid);
    Equilibrium eq = DIAD(op.derived, wa, events, exec);
    op.outcome = eq.outcome;
    op.EPS = eq.EPS;
    op.GAM = eq.GAM;
    op.FI = eq.FI;
    op.SO = eq.SO;
    op.evaluations = eq.ISO;
    op.search = eq.search;
    op.nodeUpdates = eq.nodeUpdates;
    op.floorInFinalFilm = eq.floorInFinalFilm;
    op.solveUse = eq.solveUse;
    // DIAD has already emitted Stopped, so nothing more is emitted here.
    if (!op.outcome.completed()) return op;
    op.film = eq.film;
    op.dynamics = std::move(eq.dynamics);
    op.wedges = filmFields(op.derived, wa);
    op.results = scaled(op);
    // The geometric minimum is recomputed from EPS and GAM, because wa.H is already raised by the
    // floor.
    op.results.filmMinimum = op.derived.geometry.clearance * geometricFilmMinimum(op.derived, op.EPS, op.GAM);
    if (const char* name = nonFiniteResult(op)) {
        op.outcome.status = Status::NonFiniteResult;
        op.outcome.quantity = name;
        op.outcome.iterations = op.evaluations;
        events.emit(Stopped{op.outcome});
        return op;
    }
    events.emit(CalculationCompleted{});
    return op;
}

// How each bearing type finds its operating point.
constexpr ByBearingType<OperatingPoint (*)(const DataSet&, EventSink&, const ExecutionContext&)> kOperatingPoint{
    {fixedBoreOperatingPoint, tiltingPadOperatingPoint}};

}  // namespace

OperatingPoint computeOperatingPoint(const DataSet& input, EventSink& events, const ExecutionContext& exec) {
    DataSet ds = input;
    // A nonzero ILEP replaces ETA with LEPFUN(TEMP, ILEP) on a copy, so the caller's data set is
    // left unchanged.
    if (ds.ILEP != 0) ds.ETA = film::LEPFUN(ds.TEMP, ds.ILEP);
    // The table picks the bearing type's function from ds.
    return kOperatingPoint[ds](ds, events, exec);
}

}  // namespace talwen::analysis
