#include "analysis/pad_solve.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/tilting_pad.hpp"
#include "analysis/wedge_solves.hpp"
#include "film/viscosity.hpp"
#include "model/constants.hpp"

namespace talwen::analysis {

namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// The pad at its tilt T, with its perturbed solutions.
bool padTiltDone(const DataSet& ds, int pad, double x, double y, double T, const ExecutionContext& exec,
                 PadEvaluation& e, PadWork& work) {
    ++work.solves;
    evaluatePad(ds, pad, x, y, T, true, exec, e);
    work.nodeUpdates += e.nodeUpdates;
    return e.outcome.completed();
}

// The range of T [c_b] over which the film of pad k stays thicker than
// `floor` [c_b] on every grid line, for the journal at (x, y).
void tiltRange(const DataSet& ds, int pad, double x, double y, double floor, double& lo, double& hi) {
    const double m = ds.PRELD[at(pad)];
    const double Cp = 1.0 / (1.0 - m);
    const PadAngles a = padAngles(ds, pad);
    const double phip = a.pivot * kDeg;
    const int n = ds.NPFIP[at(pad)];
    lo = -1e6;
    hi = 1e6;
    for (int i = 0; i <= n; ++i) {
        const double phi = (a.leading + (a.trailing - a.leading) * i / n) * kDeg;
        const double base = Cp - x * std::cos(phi) - y * std::sin(phi) - (Cp - 1.0) * std::cos(phi - phip) - floor;
        const double sn = std::sin(phi - phip);
        if (sn > 1e-12) hi = std::min(hi, base / sn);
        if (sn < -1e-12) lo = std::max(lo, base / sn);
    }
}

// The pad's moment per its own load, g = t·F/|F|, falling with T where the
// pad carries pressure; a pad that carries nothing (T too low: its film
// diverges everywhere) counts as g = +1, on the side of lower T.
double momentRatio(const DataSet& ds, int pad, const PadEvaluation& e) {
    const double F = std::hypot(e.Fx, e.Fy);
    if (F == 0.0) return 1.0;
    const Tangent t = tangentOf(ds, pad);
    return (t.x * e.Fx + t.y * e.Fy) / F;
}

}  // namespace

double padClearance(const DataSet& ds, int pad) { return ds.CR / (1.0 - ds.PRELD[at(pad)]); }

// Lever of the tilt: the bore centre moves (R + c_p) per radian.
double lever(const DataSet& ds, int pad) { return 0.5 * ds.D + padClearance(ds, pad); }

Tangent tangentOf(const DataSet& ds, int pad) {
    const double phi = ds.PIVOT[at(pad)] * kDeg;
    return {-std::sin(phi), std::cos(phi)};
}

// nᵀ·J_f·n: the pad's radial stiffness along its pivot line with its tilt
// following (J_f = J − (J·t)(tᵀ·J)/(tᵀ·J·t)), in the film's sign.
double followingRadial(const Matrix2& J, const Tangent& t, double nx, double ny) {
    const double Jt0 = J[0][0] * t.x + J[0][1] * t.y, Jt1 = J[1][0] * t.x + J[1][1] * t.y;
    const double tJ0 = t.x * J[0][0] + t.y * J[1][0], tJ1 = t.x * J[0][1] + t.y * J[1][1];
    const double tJt = t.x * Jt0 + t.y * Jt1;
    const double nJn = nx * (J[0][0] * nx + J[0][1] * ny) + ny * (J[1][0] * nx + J[1][1] * ny);
    if (tJt == 0.0) return nJn;
    return nJn - (nx * Jt0 + ny * Jt1) * (tJ0 * nx + tJ1 * ny) / tJt;
}

double wrapDeg(double a) {
    a = std::fmod(a, 360.0);
    if (a < 0.0) a += 360.0;
    return a;
}

void evaluatePad(const DataSet& ds, int pad, double x, double y, double T, bool coefficients,
                 const ExecutionContext& exec, PadEvaluation& e) {
    e = PadEvaluation{};
    e.wedgeData = padWedge(ds, pad, x, y, T);
    e.derived = derive(e.wedgeData);
    const Derived& d = e.derived;
    e.wa = WorkArrays(d.grid);
    e.wa.P.fill(0.0);
    WedgeSolves solves(d, e.wa, exec);
    const StaticWedge& s = solves.evaluate(d.startEps, d.startGam, true).front();
    e.nodeUpdates += s.nodeUpdates;
    if (!s.outcome.completed()) {
        e.outcome = s.outcome;
        return;
    }
    const double AL4 = d.geometry.fourLengthRatio;
    const double F0 = d.scales.force;
    const double WX = s.WXL + d.supply.grooveForceX;
    const double WY = s.WYL + d.supply.grooveForceY;
    e.Fx = F0 * WX / AL4;
    e.Fy = F0 * WY / AL4;
    if (!std::isfinite(e.Fx) || !std::isfinite(e.Fy)) {
        e.outcome.status = Status::NonFiniteFilmForce;
        return;
    }
    if (!coefficients) return;
    const PerturbedWedge& p = solves.perturb().front();
    e.nodeUpdates += p.nodeUpdates;
    if (!p.outcome.completed()) {
        e.outcome = p.outcome;
        return;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
            e.J[i][j] = d.scales.stiffness * p.coefficients.stiffness[i][j] * (1.0 / AL4);
            e.B[i][j] = d.scales.damping * p.coefficients.damping[i][j] * (1.0 / AL4);
        }
    }
}

// The tilt of pad k at which its film moment vanishes, for the journal at
// (x, y). g(T) falls through zero where the pad carries pressure; where its
// film diverges everywhere the pad carries nothing (g = +1), and g jumps
// there, so a bracket can also close on that edge, which is no root.
//  1. From the start T (the pad's last tilt), the bracket g(a) > 0 > g(b)
//     and the Illinois variant of regula falsi down to |g| < tol.
//  2. When that closes on the edge instead, a scan of the film's whole range
//     (32 steps from the thinnest film) for changes of sign with pressure on
//     both sides, each refined the same way; the root of the largest load
//     is taken.
//  3. When there is none, the pad carries nothing: it is left at the edge
//     (and marked unloaded).
// A pad can have more than one tilt of zero moment (a pad that hardly
// carries anything: one at the edge where its pressure vanishes, one with a
// small load). The first step finds the one near the pad's last tilt; with
// `scanFirst` the scan alone picks the root, the same whatever the way to
// the operating point and the same for pads that mirror each other across
// the load line, which is how the equilibrium is confirmed at its end.
// Ends with the pad evaluated at its tilt, with its perturbed solutions.
// Returns false when a solution stops (e.outcome says why).
bool padTilt(const DataSet& ds, int pad, double x, double y, double& T, double tol, bool scanFirst,
             const ExecutionContext& exec, PadEvaluation& e, PadWork& work) {
    double lo = 0, hi = 0;
    const double floor = std::max(2.0 * ds.HGRW / ds.CR, 0.01);
    tiltRange(ds, pad, x, y, floor, lo, hi);
    if (!(lo < hi)) {
        e = PadEvaluation{};
        e.outcome.status = Status::StartInsideBush;
        return false;
    }
    bool loaded = false;  // the last g evaluated had pressure
    const auto g = [&](double t, double& out) {
        ++work.solves;
        evaluatePad(ds, pad, x, y, t, false, exec, e);
        work.nodeUpdates += e.nodeUpdates;
        if (!e.outcome.completed()) return false;
        out = momentRatio(ds, pad, e);
        loaded = e.Fx != 0.0 || e.Fy != 0.0;
        return true;
    };
    // Refines the bracket g(a) > 0 > g(b); true for a root, false when it
    // closes on a jump of g. Sets t; `failed` when a solution stopped.
    bool failed = false;
    const auto refine = [&](double a, double ga, double b, double gb, double& t) {
        int side = 0;
        double gt = ga;
        t = a;
        for (int it = 0; it < 200; ++it) {
            t = (a * gb - b * ga) / (gb - ga);
            if (!(t > a && t < b)) t = 0.5 * (a + b);
            if (!g(t, gt)) {
                failed = true;
                return false;
            }
            if (std::fabs(gt) < tol && loaded) return true;
            if (b - a < 1e-12 * (1.0 + std::fabs(a) + std::fabs(b))) return false;
            if (gt > 0.0) {
                a = t;
                ga = gt;
                if (side == 1) gb *= 0.5;
                side = 1;
            } else {
                b = t;
                gb = gt;
                if (side == -1) ga *= 0.5;
                side = -1;
            }
        }
        return std::fabs(gt) < tol && loaded;
    };
    const double margin = 1e-9 * (hi - lo);
    double t0 = std::clamp(T, lo + margin, hi - margin);
    double g0 = 0;
    if (!scanFirst && !g(t0, g0)) return false;
    if (!scanFirst && std::fabs(g0) < tol && loaded) {
        T = t0;
        return padTiltDone(ds, pad, x, y, T, exec, e, work);
    }
    // 1. a bracket from the start
    double a = t0, ga = g0, b = t0, gb = g0;
    double step = 0.02 * (hi - lo);
    bool bracketed = true;
    if (scanFirst) {
    } else if (g0 > 0.0) {
        while (gb > 0.0) {
            a = b;
            ga = gb;
            if (b >= hi - margin) {
                bracketed = false;
                break;
            }
            b = std::min(b + step, hi - margin);
            if (!g(b, gb)) return false;
            step *= 2.0;
        }
    } else {
        while (ga <= 0.0) {
            b = a;
            gb = ga;
            if (a <= lo + margin) {
                bracketed = false;
                break;
            }
            a = std::max(a - step, lo + margin);
            if (!g(a, ga)) return false;
            step *= 2.0;
        }
    }
    double t = t0;
    if (scanFirst) bracketed = false;
    if (bracketed) {
        if (refine(a, ga, b, gb, t)) {
            T = t;
            return padTiltDone(ds, pad, x, y, T, exec, e, work);
        }
        if (failed) return false;
    }
    // 2. a scan of the whole range, from the thinnest film down: every
    // change of sign with pressure on both sides is refined, and the root
    // with the largest load is taken (a pad that hardly carries anything has
    // roots near the edge of its pressure too)
    constexpr int kScan = 32;
    double prevT = hi - margin, prevG = 0;
    if (!g(prevT, prevG)) return false;
    bool prevLoaded = loaded;
    double edge = bracketed ? t : lo + margin;  // where the pad's pressure vanishes
    double bestT = 0.0, bestLoad = -1.0;
    for (int i = 1; i <= kScan; ++i) {
        const double ti = hi - margin - (hi - lo - 2 * margin) * i / kScan;
        double gi = 0;
        if (!g(ti, gi)) return false;
        const bool nowLoaded = loaded;
        if (prevLoaded && nowLoaded && prevG < 0.0 && gi > 0.0) {
            if (refine(ti, gi, prevT, prevG, t)) {
                const double load = std::hypot(e.Fx, e.Fy);
                if (load > bestLoad) {
                    bestLoad = load;
                    bestT = t;
                }
            }
            if (failed) return false;
        }
        if (prevLoaded && !nowLoaded) edge = prevT;
        prevT = ti;
        prevG = gi;
        prevLoaded = nowLoaded;
    }
    if (bestLoad >= 0.0) {
        T = bestT;
        return padTiltDone(ds, pad, x, y, T, exec, e, work);
    }
    // 3. the pad carries nothing
    T = edge;
    const bool ok = padTiltDone(ds, pad, x, y, T, exec, e, work);
    e.unloaded = true;
    return ok;
}

PadAngles padAngles(const DataSet& ds, int pad) {
    PadAngles a;
    a.pivot = ds.PIVOT[at(pad)];
    a.leading = a.pivot - ds.POFF[at(pad)] * ds.PADARC[at(pad)];
    a.trailing = a.leading + ds.PADARC[at(pad)];
    return a;
}

double tiltOf(const DataSet& ds, int pad, double T) { return T * ds.CR / lever(ds, pad); }
double displacementOf(const DataSet& ds, int pad, double tiltRad) { return tiltRad * lever(ds, pad) / ds.CR; }

DataSet padWedge(const DataSet& ds, int pad, double x, double y, double T) {
    DataSet p = ds;
    if (p.ILEP != 0) p.ETA = film::LEPFUN(p.TEMP, p.ILEP);
    p.ILEP = 0;
    const double m = ds.PRELD[at(pad)];
    const double ratio = 1.0 - m;  // c_b / c_p
    const PadAngles a = padAngles(ds, pad);
    p.NPAD = 0;
    p.LKL = 1;
    p.CR = padClearance(ds, pad);
    p.HGRW = ds.HGRW;
    p.FIPW = {};
    p.FIKW = {};
    p.XSW = {};
    p.YSW = {};
    p.NPFI = {};
    p.FIPW[1] = a.leading;
    p.FIKW[1] = a.trailing;
    p.NPFI[1] = ds.NPFIP[at(pad)];
    const double phi = a.pivot * kDeg;
    p.XSW[1] = -m * std::cos(phi) + ratio * T * std::sin(phi);
    p.YSW[1] = -m * std::sin(phi) - ratio * T * std::cos(phi);
    const double ex = ratio * x, ey = ratio * y;
    p.EPS = std::sqrt(ex * ex + ey * ey);
    p.GAM = p.EPS > 0.0 ? wrapDeg(std::atan2(ey, ex) / kDeg) : 0.0;
    p.WZ = 0.0;
    p.PZW = 0.0;
    p.BR = 0.0;
    return p;
}

bool padForcesAt(const DataSet& ds, double x, double y, const std::vector<double>& T, PadForces& out) {
    DataSet d = ds;
    if (d.ILEP != 0) d.ETA = film::LEPFUN(d.TEMP, d.ILEP);
    d.ILEP = 0;
    out = PadForces{};
    for (int k = 1; k <= ds.NPAD; ++k) {
        PadEvaluation e;
        evaluatePad(d, k, x, y, T[at(k - 1)], false, ExecutionContext{}, e);
        if (!e.outcome.completed()) return false;
        const Tangent t = tangentOf(ds, k);
        out.forceX.push_back(e.Fx);
        out.forceY.push_back(e.Fy);
        out.moment.push_back(lever(ds, k) * (t.x * e.Fx + t.y * e.Fy));
    }
    return true;
}

}  // namespace talwen::analysis
