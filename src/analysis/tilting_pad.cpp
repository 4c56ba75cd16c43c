#include "analysis/tilting_pad.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/diad.hpp"
#include "analysis/wedge_solves.hpp"
#include "coefficients/coefficients.hpp"
#include "dynamics/pad_reduction.hpp"
#include "dynamics/rotor_pads.hpp"
#include "film/viscosity.hpp"
#include "model/constants.hpp"
#include "model/work_arrays.hpp"

namespace talwen::analysis {

namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// A pad whose film force is below this share of the load carries nothing
// (an unloaded pad of a bearing without preload: its film diverges).
constexpr double kUnloadedShare = 1e-9;

constexpr double kGravity = 9.81;  // [m/s²]: the rotor's mass is the load / g

double padClearance(const DataSet& ds, int pad) { return ds.CR / (1.0 - ds.PRELD[at(pad)]); }

// Lever of the tilt: the bore centre moves (R + c_p) per radian.
double lever(const DataSet& ds, int pad) { return 0.5 * ds.D + padClearance(ds, pad); }

// What one pad gives at one position.
struct PadEvaluation {
    Outcome outcome;
    double Fx = 0, Fy = 0;  // film force on the journal [N]
    Matrix2 J{};            // ∂F/∂(journal − bore centre) [N/m], the fixed bores' sign
    Matrix2 B{};            // ∂F/∂(velocity) [N·s/m]
    long long nodeUpdates = 0;
    bool unloaded = false;  // no tilt balances it with pressure: left where its pressure vanishes
    // kept for the results at the operating point
    DataSet wedgeData;
    Derived derived;
    WorkArrays wa;
};

// What the solutions of one pad came to: its evaluations (static and
// perturbed) and their node updates.
struct PadWork {
    int solves = 0;
    long long nodeUpdates = 0;
};

// Solves pad k at (x, y, T) from a cleared field, with the perturbed
// solutions when `coefficients` is set, on the calling thread with the
// solver path and the cancel token of `exec`.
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

// The pad at its tilt T, with its perturbed solutions.
bool padTiltDone(const DataSet& ds, int pad, double x, double y, double T, const ExecutionContext& exec,
                 PadEvaluation& e, PadWork& work) {
    ++work.solves;
    evaluatePad(ds, pad, x, y, T, true, exec, e);
    work.nodeUpdates += e.nodeUpdates;
    return e.outcome.completed();
}

struct Tangent {
    double x = 0, y = 0;
};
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

double wrapDeg(double a) {
    a = std::fmod(a, 360.0);
    if (a < 0.0) a += 360.0;
    return a;
}

}  // namespace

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

namespace {

// A first solve of every pad from a cleared field makes about as many sweeps
// as the pad has lines: the node updates of the first round of pad solves.
long long firstRoundUpdates(const DataSet& ds) {
    long long updates = 0;
    for (int k = 1; k <= ds.NPAD; ++k) {
        const long long lines = ds.NPFIP[at(k)] + 1;
        updates += (lines - 2) * ds.NPZ * lines;
    }
    return updates;
}

void solveTiltingPad(const DataSet& ds, const ExecutionContext& exec, SideBySide& pool, std::vector<PadWork>& work,
                     TiltingPadSolution& sol) {
    TiltingPadPoint& tp = sol.point;
    const int N = ds.NPAD;
    const bool loaded = ds.WZ > 0.0;
    const double cb = ds.CR;
    const Derived whole = [&] {
        DataSet b = ds;
        b.NPAD = 0;
        return derive(b);
    }();


    // Start: the journal at EPS, GAM; each pad turned so that the journal
    // lies on its pivot line (u = e − b along n(φ_p): T = −t·(x, y)).
    double x = ds.EPS * std::cos(ds.GAM * kDeg);
    double y = ds.EPS * std::sin(ds.GAM * kDeg);
    std::vector<double> T;
    for (int k = 1; k <= N; ++k) {
        const Tangent t = tangentOf(ds, k);
        T.push_back(-(t.x * x + t.y * y));
    }
    // Radial deflection of each pivot [m], outwards along n(φ_p): 0 for a
    // rigid pivot.
    std::vector<double> U(at(N), 0.0);

    // The pads at their tilts for the journal at (px, py), side by side.
    std::vector<PadEvaluation> ev(at(N));
    std::vector<int> failed(at(N), 0);  // 1: a solution stopped; 2: no tilt balances the pad
    // Each pad's solutions run on the one thread that solves the pad: the
    // pads side by side on the calculation's threads (pool).
    ExecutionContext padExec = exec;
    padExec.threads = 1;
    padExec.budget = nullptr;
    padExec.progress = {};
    const long long firstRound = firstRoundUpdates(ds);
    const double tolMoment = 0.1 * ds.DOKW;
    bool scanFirst = false;  // the search ends with every pad's root picked by the scan
    // A pad on a pivot of stiffness k_piv sits out along its pivot line by
    // u = P/k_piv, P the film force on it along n (outwards): its film sees
    // the journal at (x, y) − u·n/c_b. Newton's method on k_piv·u − P(u) = 0
    // with dP/du = nᵀ·J_f·n (J_f the pad's stiffness with its tilt
    // following, ≤ 0 for a pad that carries), each step a tilt search.
    const auto balancePads = [&](double px, double py, std::vector<double>& tilts, std::vector<double>& shifts) {
        long long done = 0;
        for (const PadWork& w : work) done += w.nodeUpdates;
        pool.startWhenWorth(std::max(done, firstRound));
        pool.run(at(N), [&](std::size_t i, unsigned) {
            const int k = static_cast<int>(i) + 1;
            failed[i] = 0;
            const double spring = ds.PIVK[at(k)];
            const Tangent t = tangentOf(ds, k);
            const double nx = t.y, ny = -t.x;  // n(φ_p)
            for (int step = 0;; ++step) {
                const double u = spring > 0.0 ? shifts[i] : 0.0;
                if (!padTilt(ds, k, px - u * nx / cb, py - u * ny / cb, tilts[i], tolMoment, scanFirst, padExec,
                             ev[i], work[i])) {
                    failed[i] = ev[i].outcome.completed() ? 2 : 1;
                    return;
                }
                if (!(spring > 0.0)) return;
                const PadEvaluation& e = ev[i];
                const double P = -(nx * e.Fx + ny * e.Fy);
                const double r = spring * u - P;
                if (std::fabs(r) <= tolMoment * std::fabs(P) || step >= 60) return;
                const double dP = followingRadial(e.J, t, nx, ny);
                shifts[i] = u - r / (spring - std::min(dP, 0.0));
            }
        });
        for (int k = 1; k <= N; ++k)
            if (failed[at(k - 1)] != 0) return k;
        return 0;
    };
    const auto padStop = [&](int k, int iterations) {
        const PadEvaluation& e = ev[at(k - 1)];
        if (failed[at(k - 1)] == 2) {
            tp.outcome.status = Status::EquilibriumNotFound;
            tp.outcome.padEquilibrium = PadEquilibrium::NoBalancingTilt;
            tp.outcome.eps = std::hypot(x, y);
        } else {
            tp.outcome = e.outcome;
        }
        tp.outcome.pad = k;
        tp.outcome.iterations = iterations;
    };
    // Load + film force [N].
    const auto imbalance = [&](double& rx, double& ry) {
        rx = loaded ? ds.WZ * std::cos(ds.ALFW * kDeg) : 0.0;
        ry = loaded ? ds.WZ * std::sin(ds.ALFW * kDeg) : 0.0;
        for (const PadEvaluation& e : ev) {
            rx += e.Fx;
            ry += e.Fy;
        }
    };

    if (const int k = balancePads(x, y, T, U)) return padStop(k, 0);
    double rx = 0, ry = 0;
    imbalance(rx, ry);
    const int limit = std::max(ds.ISOM, 1);
    int iter = 0;
    for (;;) {
    while (loaded && !(std::fabs(rx) < ds.DOKW * ds.WZ && std::fabs(ry) < ds.DOKW * ds.WZ)) {
        if (iter >= limit) {
            tp.outcome.status = Status::EquilibriumNotFound;
            tp.outcome.iterations = iter;
            tp.outcome.padEquilibrium = PadEquilibrium::WithinSteps;
            tp.outcome.imbalance = std::hypot(rx, ry) / ds.WZ;
            tp.outcome.tolerance = ds.DOKW;
            return;
        }
        ++iter;
        // The journal's stiffness with every pad following it (per c_b):
        // each pad's J less what its tilt takes back.
        double A[2][2] = {{0, 0}, {0, 0}};
        for (int k = 1; k <= N; ++k) {
            const Matrix2& J = ev[at(k - 1)].J;
            const Tangent t = tangentOf(ds, k);
            const double Jt[2] = {J[0][0] * t.x + J[0][1] * t.y, J[1][0] * t.x + J[1][1] * t.y};
            const double tJ[2] = {t.x * J[0][0] + t.y * J[1][0], t.x * J[0][1] + t.y * J[1][1]};
            const double tJt = t.x * Jt[0] + t.y * Jt[1];
            double Jf[2][2];
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) Jf[i][j] = J[at(i)][at(j)] - (tJt != 0.0 ? Jt[i] * tJ[j] / tJt : 0.0);
            // a pivot spring in series: J_f + (J_f·n)(nᵀ·J_f)/(k_piv − nᵀ·J_f·n)
            const double spring = ds.PIVK[at(k)];
            const double nx = t.y, ny = -t.x;
            const double Jn[2] = {Jf[0][0] * nx + Jf[0][1] * ny, Jf[1][0] * nx + Jf[1][1] * ny};
            const double nJ[2] = {nx * Jf[0][0] + ny * Jf[1][0], nx * Jf[0][1] + ny * Jf[1][1]};
            const double series = spring > 0.0 ? spring - (nx * Jn[0] + ny * Jn[1]) : 0.0;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) A[i][j] += cb * (Jf[i][j] + (series > 0.0 ? Jn[i] * nJ[j] / series : 0.0));
        }
        // The step solves A·d = −r in the least-squares sense, damped a
        // little (Levenberg–Marquardt): a direction in which the pads give
        // no stiffness (side pads that carry nothing) takes no step.
        const double N00 = A[0][0] * A[0][0] + A[1][0] * A[1][0];
        const double N01 = A[0][0] * A[0][1] + A[1][0] * A[1][1];
        const double N11 = A[0][1] * A[0][1] + A[1][1] * A[1][1];
        const double mu = 1e-10 * (N00 + N11);
        const double b0 = -(A[0][0] * rx + A[1][0] * ry);
        const double b1 = -(A[0][1] * rx + A[1][1] * ry);
        const double det = (N00 + mu) * (N11 + mu) - N01 * N01;
        if (!(det > 0.0) || !std::isfinite(det)) {
            tp.outcome.status = Status::EquilibriumNotFound;
            tp.outcome.iterations = iter;
            tp.outcome.padEquilibrium = PadEquilibrium::NoStiffness;
            tp.outcome.eps = std::hypot(x, y);
            return;
        }
        double dx = (b0 * (N11 + mu) - b1 * N01) / det;
        double dy = (b1 * (N00 + mu) - b0 * N01) / det;
        // At most a fifth of the clearance per step; a step that does not
        // lower the imbalance, or puts the journal into a pad, is halved.
        const double len = std::hypot(dx, dy);
        if (len > 0.2) {
            dx *= 0.2 / len;
            dy *= 0.2 / len;
        }
        const double before = std::hypot(rx, ry);
        const std::vector<double> fromT = T;
        const std::vector<double> fromU = U;
        const double fromX = x, fromY = y;
        // Armijo's test: a step of length λ (of the Newton step) must lower
        // the imbalance by a quarter of λ at least; otherwise λ is halved.
        // Near a kink of the film force (a side pad that starts to carry)
        // the full step overshoots to and fro, and the shorter ones land.
        bool accepted = false;
        double best = before, bestX = fromX, bestY = fromY;
        std::vector<double> bestT, bestU;
        bool lastIsBest = false;
        double lambda = 1.0;
        for (int tries = 0; tries < 16 && !accepted; ++tries, dx *= 0.5, dy *= 0.5, lambda *= 0.5) {
            std::vector<double> trialT = fromT;
            std::vector<double> trialU = fromU;
            const int k = balancePads(fromX + dx, fromY + dy, trialT, trialU);
            lastIsBest = false;
            if (k != 0) {
                if (failed[at(k - 1)] == 2 || ev[at(k - 1)].outcome.status == Status::StartInsideBush) continue;
                return padStop(k, iter);
            }
            double tx = 0, ty = 0;
            imbalance(tx, ty);
            const double now = std::hypot(tx, ty);
            if (now < best) {
                best = now;
                bestX = fromX + dx;
                bestY = fromY + dy;
                bestT = trialT;
                bestU = trialU;
                lastIsBest = true;
            }
            if (now <= (1.0 - 0.25 * lambda) * before) accepted = true;
        }
        if (best < before) {
            x = bestX;
            y = bestY;
            T = bestT;
            U = bestU;
            if (!lastIsBest) {
                if (const int k = balancePads(x, y, T, U)) return padStop(k, iter);
            }
            imbalance(rx, ry);
            accepted = true;
        }
        if (!accepted) {
            tp.outcome.status = Status::EquilibriumNotFound;
            tp.outcome.iterations = iter;
            tp.outcome.padEquilibrium = PadEquilibrium::NoStepLowers;
            tp.outcome.eps = std::hypot(x, y);
            tp.outcome.imbalance = before / ds.WZ;
            tp.outcome.tolerance = ds.DOKW;
            return;
        }
    }
    if (scanFirst) break;
    // Confirmed with every pad's root picked by the scan; when that moves a
    // pad to another root, the search goes on from there.
    scanFirst = true;
    if (const int k = balancePads(x, y, T, U)) return padStop(k, iter);
    imbalance(rx, ry);
    }
    tp.iterations = iter;

    // Results at the operating point (the last evaluation, with coefficients).
    tp.eps = std::hypot(x, y);
    tp.gamDeg = tp.eps > 0.0 ? wrapDeg(std::atan2(y, x) / kDeg) : wrapDeg(ds.GAM);
    double att = tp.gamDeg - ds.ALFW;
    att = std::fmod(att, 360.0);
    if (att > 180.0) att -= 360.0;
    if (att <= -180.0) att += 360.0;
    tp.attitudeDeg = att;
    tp.hmin = 1e300;
    for (int k = 1; k <= N; ++k) {
        const PadEvaluation& e = ev[at(k - 1)];
        const Derived& d = e.derived;
        const Wedge w = wedge(d, 1);
        const int NZ = d.grid.axialLines;
        const double DZ = d.geometry.lengthRatio / (NZ - 1);
        const double AL4 = d.geometry.fourLengthRatio;
        WorkArrays wa = e.wa;  // scratch of the integrals
        PadResult pr;
        pr.pad = k;
        const PadAngles a = padAngles(ds, k);
        pr.leadingEdgeDeg = a.leading;
        pr.trailingEdgeDeg = a.trailing;
        pr.pivotDeg = a.pivot;
        pr.padClearance = d.geometry.clearance;
        pr.tiltRad = tiltOf(ds, k, T[at(k - 1)]);
        pr.pivotDeflection = ds.PIVK[at(k)] > 0.0 ? U[at(k - 1)] : 0.0;
        pr.loadN = std::hypot(e.Fx, e.Fy);
        pr.loadAngleDeg = wrapDeg(std::atan2(-e.Fy, -e.Fx) / kDeg);
        pr.pivotForceX = -e.Fx;
        pr.pivotForceY = -e.Fy;
        const Tangent t = tangentOf(ds, k);
        pr.momentNm = lever(ds, k) * (t.x * e.Fx + t.y * e.Fy);
        const double arcLength = 0.5 * ds.D * ds.PADARC[at(k)] * kDeg;
        // A pad that carries (next to) nothing has no meaningful ratio: its
        // moment is as small as its load.
        pr.carriesLoad = !e.unloaded && pr.loadN > kUnloadedShare * (loaded ? ds.WZ : whole.scales.force);
        pr.momentResidual = pr.carriesLoad ? pr.momentNm / (pr.loadN * arcLength) : 0.0;
        double HMIN = 1e300, PMAX = 0.0;
        int hminLine = w.IFP;
        for (int i = w.IFP; i <= w.IFK; ++i) {
            if (wa.H(i) < HMIN) {
                HMIN = wa.H(i);
                hminLine = i;
            }
            for (int j = 1; j <= NZ; ++j) PMAX = std::max(PMAX, wa.P(i, j));
        }
        pr.hmin = HMIN * d.geometry.clearance;
        pr.hminAngleDeg = (w.FIP + (hminLine - w.IFP) * w.DFI) / kDeg;
        pr.leadingEdgeFilm = wa.H(w.IFP) * d.geometry.clearance;
        pr.trailingEdgeFilm = wa.H(w.IFK) * d.geometry.clearance;
        pr.pmax = PMAX * d.scales.pressure;
        pr.pressureUnit = d.scales.pressure;
        const double flow = coefficients::PREDKO(wa.P, wa.H, wa.POM1, wa.POM2, w, DZ, NZ);
        const coefficients::WedgeFlow flows = coefficients::wedgeFlow(wa.P, wa.H, wa.POM1, wa.POM2, w, DZ, NZ);
        pr.inflow = d.scales.flow * std::max(flows.inflow, flows.sideLeakage) / AL4;
        pr.sideLeakage = d.scales.flow * flows.sideLeakage / AL4;
        const double friction = coefficients::TARCIE(wa.P, wa.H, wa.POM2, wa.POM5, w, NZ);
        pr.oilFlow = d.scales.flow * flow / AL4;
        pr.powerLoss = friction * d.scales.powerLoss;
        pr.wedgeEps = e.wedgeData.EPS;
        pr.wedgeGamDeg = e.wedgeData.GAM;
        pr.wedgeBoreX = e.wedgeData.XSW[1];
        pr.wedgeBoreY = e.wedgeData.YSW[1];
        // the field, as the fixed bores keep theirs
        FilmField f;
        f.wedge = k;
        f.FIP = w.FIP;
        f.FIK = w.FIK;
        f.DFI = w.DFI;
        for (int j = 1; j <= NZ; ++j)
            f.z.push_back((NZ > 1 ? static_cast<double>(j - 1) / (NZ - 1) : 0.0) * d.geometry.lengthRatio);
        f.pressure = Array2(w.NFI, NZ);
        f.film = Array1(w.NFI);
        for (int i = w.IFP; i <= w.IFK; ++i) {
            const int mm = i - w.IFP + 1;
            f.angle.push_back(w.FIP + (i - w.IFP) * w.DFI);
            f.film(mm) = wa.H(i);
            for (int j = 1; j <= NZ; ++j) f.pressure(mm, j) = wa.P(i, j);
        }
        pr.field = std::move(f);
        tp.forceX += e.Fx;
        tp.forceY += e.Fy;
        tp.powerLoss += pr.powerLoss;
        tp.oilFlow += pr.oilFlow;
        tp.inflow += pr.inflow;
        tp.sideLeakage += pr.sideLeakage;
        tp.hmin = std::min(tp.hmin, pr.hmin);
        tp.pmax = std::max(tp.pmax, pr.pmax);
        tp.pads.push_back(std::move(pr));
    }
    tp.forceResidual = loaded ? std::hypot(rx, ry) / ds.WZ : 0.0;

    // Full matrices over (x, y, δ_1 .. δ_N) in metres and radians, then the
    // radial motion u [m] of each pad on a pivot spring (outwards along
    // n(φ_p); it moves the film as the journal moving by −u·n does), whose
    // rows hold the film force on the pad along n and the spring, −k_piv.
    for (int k = 1; k <= N; ++k)
        if (ds.PIVK[at(k)] > 0.0) tp.radialPads.push_back(k);
    const int size = N + 2 + static_cast<int>(tp.radialPads.size());
    tp.fullStiffness = SquareMatrix(size);
    tp.fullDamping = SquareMatrix(size);
    for (std::size_t r = 0; r < tp.radialPads.size(); ++r) {
        const int k = tp.radialPads[r];
        const PadEvaluation& e = ev[at(k - 1)];
        const Tangent t = tangentOf(ds, k);
        const double nx = t.y, ny = -t.x;
        const double Lk = lever(ds, k);
        const int p = k + 1;
        const int q = N + 2 + static_cast<int>(r);
        for (int pass = 0; pass < 2; ++pass) {
            const Matrix2& J = pass == 0 ? e.J : e.B;
            SquareMatrix& M = pass == 0 ? tp.fullStiffness : tp.fullDamping;
            const double Jn0 = J[0][0] * nx + J[0][1] * ny, Jn1 = J[1][0] * nx + J[1][1] * ny;
            const double nJ0 = nx * J[0][0] + ny * J[1][0], nJ1 = nx * J[0][1] + ny * J[1][1];
            M(0, q) = -Jn0;
            M(1, q) = -Jn1;
            M(p, q) = -Lk * (t.x * Jn0 + t.y * Jn1);
            M(q, 0) = -nJ0;
            M(q, 1) = -nJ1;
            M(q, p) = -Lk * (nJ0 * t.x + nJ1 * t.y);
            M(q, q) = nx * Jn0 + ny * Jn1 - (pass == 0 ? ds.PIVK[at(k)] : 0.0);
        }
    }
    for (int k = 1; k <= N; ++k) {
        const PadEvaluation& e = ev[at(k - 1)];
        const Tangent t = tangentOf(ds, k);
        const double Lk = lever(ds, k);
        const int p = k + 1;
        for (int pass = 0; pass < 2; ++pass) {
            const Matrix2& J = pass == 0 ? e.J : e.B;
            SquareMatrix& M = pass == 0 ? tp.fullStiffness : tp.fullDamping;
            const double Jt0 = J[0][0] * t.x + J[0][1] * t.y;
            const double Jt1 = J[1][0] * t.x + J[1][1] * t.y;
            M(0, 0) += J[0][0];
            M(0, 1) += J[0][1];
            M(1, 0) += J[1][0];
            M(1, 1) += J[1][1];
            M(0, p) = Lk * Jt0;
            M(1, p) = Lk * Jt1;
            M(p, 0) = Lk * (t.x * J[0][0] + t.y * J[1][0]);
            M(p, 1) = Lk * (t.x * J[0][1] + t.y * J[1][1]);
            M(p, p) = Lk * Lk * (t.x * Jt0 + t.y * Jt1);
        }
        tp.padInertia.push_back(ds.PADJ[at(k)]);
    }
    tp.padInertia.resize(static_cast<std::size_t>(size - 2), 0.0);  // the pads' radial motions: massless
    tp.whirlRatio = ds.WHIRL;
    const double OMEGA = kPi * ds.OBR * 0.03333333333333333;
    const dynamics::ReducedCoefficients red =
        dynamics::reduceToJournal(tp.fullStiffness, tp.fullDamping, tp.padInertia, ds.WHIRL * OMEGA);
    tp.stiffness = red.stiffness;
    tp.damping = red.damping;

    // The rigid rotor whose weight this bearing carries (m = W/g, as the
    // fixed bores' dynamics take it) on the journal, with the pads.
    std::vector<bool> keep(static_cast<std::size_t>(size), true);
    for (int k = 1; k <= N; ++k) {
        if (tp.pads[at(k - 1)].carriesLoad) continue;
        keep[at(k + 1)] = false;
        for (std::size_t r = 0; r < tp.radialPads.size(); ++r)
            if (tp.radialPads[r] == k) keep[at(N + 2) + r] = false;
    }
    tp.stability = dynamics::rotorPadStability(tp.fullStiffness, tp.fullDamping, tp.padInertia, keep,
                                               ds.WZ / kGravity, OMEGA);
    return;
}

}  // namespace

TiltingPadSolution computeTiltingPad(const DataSet& input, const ExecutionContext& exec) {
    DataSet ds = input;
    if (ds.ILEP != 0) ds.ETA = film::LEPFUN(ds.TEMP, ds.ILEP);
    ds.ILEP = 0;
    TiltingPadSolution sol;
    SideBySide pool(exec, static_cast<unsigned>(std::max(ds.NPAD, 1)));
    std::vector<PadWork> work(at(std::max(ds.NPAD, 0)));
    solveTiltingPad(ds, exec, pool, work, sol);
    TiltingPadPoint& tp = sol.point;
    for (const PadWork& w : work) {
        tp.padSolves += w.solves;
        tp.nodeUpdates += w.nodeUpdates;
    }
    tp.solveUse.threads = pool.mostThreads();
    return sol;
}

}  // namespace talwen::analysis
