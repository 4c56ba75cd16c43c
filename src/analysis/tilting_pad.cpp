#include "analysis/tilting_pad.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/pad_solve.hpp"
#include "film/viscosity.hpp"
#include "model/constants.hpp"

namespace talwen::analysis {

namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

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

// The pads at their tilts for one journal position, side by side on the
// calculation's threads; each pad's own solutions run on the thread of the
// pad, with the solver path and the cancel token of the context.
class PadSet {
public:
    PadSet(const DataSet& ds, const ExecutionContext& exec, SideBySide& pool, std::vector<PadWork>& work)
        : ds_(ds), pool_(pool), work_(work), ev_(at(ds.NPAD)), failed_(at(ds.NPAD), 0),
          firstRound_(firstRoundUpdates(ds)), tolMoment_(0.1 * ds.DOKW) {
        padExec_ = exec;
        padExec_.threads = 1;
        padExec_.budget = nullptr;
        padExec_.progress = {};
    }

    // Every pad balanced for the journal at (px, py), from the tilts and
    // pivot deflections given (updated in place). Returns the first pad
    // that could not be, 0 when none.
    //
    // A pad on a pivot of stiffness k_piv sits out along its pivot line by
    // u = P/k_piv, P the film force on it along n (outwards): its film sees
    // the journal at (x, y) − u·n/c_b. Newton's method on k_piv·u − P(u) = 0
    // with dP/du = nᵀ·J_f·n (J_f the pad's stiffness with its tilt
    // following, ≤ 0 for a pad that carries), each step a tilt search.
    int balance(double px, double py, std::vector<double>& tilts, std::vector<double>& shifts) {
        long long done = 0;
        for (const PadWork& w : work_) done += w.nodeUpdates;
        pool_.startWhenWorth(std::max(done, firstRound_));
        const double cb = ds_.CR;
        pool_.run(ev_.size(), [&](std::size_t i, unsigned) {
            const int k = static_cast<int>(i) + 1;
            failed_[i] = 0;
            const double spring = ds_.PIVK[at(k)];
            const Tangent t = tangentOf(ds_, k);
            const double nx = t.y, ny = -t.x;  // n(φ_p)
            for (int step = 0;; ++step) {
                const double u = spring > 0.0 ? shifts[i] : 0.0;
                if (!padTilt(ds_, k, px - u * nx / cb, py - u * ny / cb, tilts[i], tolMoment_, scanFirst, padExec_,
                             ev_[i], work_[i])) {
                    failed_[i] = ev_[i].outcome.completed() ? 2 : 1;
                    return;
                }
                if (!(spring > 0.0)) return;
                const PadEvaluation& e = ev_[i];
                const double P = -(nx * e.Fx + ny * e.Fy);
                const double r = spring * u - P;
                if (std::fabs(r) <= tolMoment_ * std::fabs(P) || step >= 60) return;
                const double dP = followingRadial(e.J, t, nx, ny);
                shifts[i] = u - r / (spring - std::min(dP, 0.0));
            }
        });
        for (std::size_t i = 0; i < failed_.size(); ++i)
            if (failed_[i] != 0) return static_cast<int>(i) + 1;
        return 0;
    }

    // Whether pad k failed for want of a balancing tilt (or its film reaching
    // the floor), rather than a solution that stopped.
    bool mayRetryShorter(int k) const {
        return failed_[at(k - 1)] == 2 || ev_[at(k - 1)].outcome.status == Status::StartInsideBush;
    }

    // Why the search ends at pad k, the journal at (x, y).
    void stop(int k, int iterations, double x, double y, Outcome& outcome) const {
        if (failed_[at(k - 1)] == 2) {
            outcome.status = Status::EquilibriumNotFound;
            outcome.padEquilibrium = PadEquilibrium::NoBalancingTilt;
            outcome.eps = std::hypot(x, y);
        } else {
            outcome = ev_[at(k - 1)].outcome;
        }
        outcome.pad = k;
        outcome.iterations = iterations;
    }

    // Load + film force [N].
    void imbalance(double& rx, double& ry) const {
        const bool loaded = ds_.WZ > 0.0;
        rx = loaded ? ds_.WZ * std::cos(ds_.ALFW * kDeg) : 0.0;
        ry = loaded ? ds_.WZ * std::sin(ds_.ALFW * kDeg) : 0.0;
        for (const PadEvaluation& e : ev_) {
            rx += e.Fx;
            ry += e.Fy;
        }
    }

    const std::vector<PadEvaluation>& evaluations() const { return ev_; }

    bool scanFirst = false;  // every pad's root picked by the scan (tilting_pad.cpp: padTilt)

private:
    const DataSet& ds_;
    SideBySide& pool_;
    std::vector<PadWork>& work_;
    std::vector<PadEvaluation> ev_;
    std::vector<int> failed_;  // 1: a solution stopped; 2: no tilt balances the pad
    ExecutionContext padExec_;
    long long firstRound_ = 0;
    double tolMoment_ = 0;
};

// The journal's stiffness with every pad following it (per c_b): each pad's
// J less what its tilt takes back, a pivot spring in series.
void followingStiffness(const DataSet& ds, const std::vector<PadEvaluation>& ev, double A[2][2]) {
    const double cb = ds.CR;
    for (int k = 1; k <= ds.NPAD; ++k) {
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
}

// The step d solving A·d = −r in the least-squares sense, damped a little
// (Levenberg–Marquardt): a direction in which the pads give no stiffness
// (side pads that carry nothing) takes no step. At most a fifth of the
// clearance. False when A gives no step at all.
bool newtonStep(const double A[2][2], double rx, double ry, double& dx, double& dy) {
    const double N00 = A[0][0] * A[0][0] + A[1][0] * A[1][0];
    const double N01 = A[0][0] * A[0][1] + A[1][0] * A[1][1];
    const double N11 = A[0][1] * A[0][1] + A[1][1] * A[1][1];
    const double mu = 1e-10 * (N00 + N11);
    const double b0 = -(A[0][0] * rx + A[1][0] * ry);
    const double b1 = -(A[0][1] * rx + A[1][1] * ry);
    const double det = (N00 + mu) * (N11 + mu) - N01 * N01;
    if (!(det > 0.0) || !std::isfinite(det)) return false;
    dx = (b0 * (N11 + mu) - b1 * N01) / det;
    dy = (b1 * (N00 + mu) - b0 * N01) / det;
    const double len = std::hypot(dx, dy);
    if (len > 0.2) {
        dx *= 0.2 / len;
        dy *= 0.2 / len;
    }
    return true;
}

// The journal position, tilts and pivot deflections of the search.
struct JournalState {
    double x = 0, y = 0;
    std::vector<double> T, U;
};

// How a step along the Newton direction ended.
enum class StepEnd { Lowered, NoneLowers, PadStopped };

// Armijo's test: a step of length λ (of the Newton step) must lower the
// imbalance by a quarter of λ at least; otherwise λ is halved (16 times at
// most; a step that puts the journal into a pad, or leaves a pad without a
// balancing tilt, is halved too). Near a kink of the film force (a side pad
// that starts to carry) the full step overshoots to and fro, and the
// shorter ones land. When none passes, the best that lowered the imbalance
// is taken. `stoppedPad` names a pad whose solution stopped.
StepEnd lineSearch(PadSet& pads, JournalState& s, double dx, double dy, double before, int& stoppedPad) {
    const JournalState from = s;
    bool accepted = false;
    double best = before;
    JournalState bestState = from;
    bool lastIsBest = false;
    double lambda = 1.0;
    for (int tries = 0; tries < 16 && !accepted; ++tries, dx *= 0.5, dy *= 0.5, lambda *= 0.5) {
        JournalState trial = from;
        trial.x = from.x + dx;
        trial.y = from.y + dy;
        const int k = pads.balance(trial.x, trial.y, trial.T, trial.U);
        lastIsBest = false;
        if (k != 0) {
            if (pads.mayRetryShorter(k)) continue;
            stoppedPad = k;
            return StepEnd::PadStopped;
        }
        double tx = 0, ty = 0;
        pads.imbalance(tx, ty);
        const double now = std::hypot(tx, ty);
        if (now < best) {
            best = now;
            bestState = trial;
            lastIsBest = true;
        }
        if (now <= (1.0 - 0.25 * lambda) * before) accepted = true;
    }
    if (!(best < before)) return StepEnd::NoneLowers;
    s = bestState;
    if (!lastIsBest) {
        if (const int k = pads.balance(s.x, s.y, s.T, s.U)) {
            stoppedPad = k;
            return StepEnd::PadStopped;
        }
    }
    return StepEnd::Lowered;
}

// The equilibrium: Newton's method on the journal position with every pad
// balanced at each step (tilting_pad.hpp), confirmed with every pad's root
// picked by the scan; when that moves a pad to another root, the search goes
// on from there. Leaves the pads evaluated at the operating point. False
// when it ends without one (tp.outcome says why).
bool findEquilibrium(const DataSet& ds, PadSet& pads, JournalState& s, double& rx, double& ry, TiltingPadPoint& tp) {
    const bool loaded = ds.WZ > 0.0;
    if (const int k = pads.balance(s.x, s.y, s.T, s.U)) {
        pads.stop(k, 0, s.x, s.y, tp.outcome);
        return false;
    }
    pads.imbalance(rx, ry);
    const int limit = std::max(ds.ISOM, 1);
    int iter = 0;
    const auto fail = [&](PadEquilibrium why, double imbalance) {
        tp.outcome.status = Status::EquilibriumNotFound;
        tp.outcome.iterations = iter;
        tp.outcome.padEquilibrium = why;
        if (why != PadEquilibrium::WithinSteps) tp.outcome.eps = std::hypot(s.x, s.y);
        if (why != PadEquilibrium::NoStiffness) {
            tp.outcome.imbalance = imbalance / ds.WZ;
            tp.outcome.tolerance = ds.DOKW;
        }
        return false;
    };
    for (;;) {
        while (loaded && !(std::fabs(rx) < ds.DOKW * ds.WZ && std::fabs(ry) < ds.DOKW * ds.WZ)) {
            if (iter >= limit) return fail(PadEquilibrium::WithinSteps, std::hypot(rx, ry));
            ++iter;
            double A[2][2] = {{0, 0}, {0, 0}};
            followingStiffness(ds, pads.evaluations(), A);
            double dx = 0, dy = 0;
            if (!newtonStep(A, rx, ry, dx, dy)) return fail(PadEquilibrium::NoStiffness, 0.0);
            const double before = std::hypot(rx, ry);
            int stopped = 0;
            switch (lineSearch(pads, s, dx, dy, before, stopped)) {
                case StepEnd::PadStopped: pads.stop(stopped, iter, s.x, s.y, tp.outcome); return false;
                case StepEnd::NoneLowers: return fail(PadEquilibrium::NoStepLowers, before);
                case StepEnd::Lowered: pads.imbalance(rx, ry); break;
            }
        }
        if (pads.scanFirst) break;
        pads.scanFirst = true;
        if (const int k = pads.balance(s.x, s.y, s.T, s.U)) {
            pads.stop(k, iter, s.x, s.y, tp.outcome);
            return false;
        }
        pads.imbalance(rx, ry);
    }
    tp.iterations = iter;
    return true;
}

}  // namespace

TiltingPadSolution computeTiltingPad(const DataSet& input, const ExecutionContext& exec) {
    DataSet ds = input;
    if (ds.ILEP != 0) ds.ETA = film::LEPFUN(ds.TEMP, ds.ILEP);
    ds.ILEP = 0;
    const int N = ds.NPAD;
    TiltingPadSolution sol;
    TiltingPadPoint& tp = sol.point;
    SideBySide pool(exec, static_cast<unsigned>(std::max(N, 1)));
    std::vector<PadWork> work(at(std::max(N, 0)));
    PadSet pads(ds, exec, pool, work);

    // Start: the journal at EPS, GAM; each pad turned so that the journal
    // lies on its pivot line (u = e − b along n(φ_p): T = −t·(x, y)); every
    // pivot undeflected (U: radial deflection [m], outwards along n(φ_p), 0
    // for a rigid pivot).
    JournalState s;
    s.x = ds.EPS * std::cos(ds.GAM * kDeg);
    s.y = ds.EPS * std::sin(ds.GAM * kDeg);
    for (int k = 1; k <= N; ++k) {
        const Tangent t = tangentOf(ds, k);
        s.T.push_back(-(t.x * s.x + t.y * s.y));
    }
    s.U.assign(at(N), 0.0);

    double rx = 0, ry = 0;
    const bool found = findEquilibrium(ds, pads, s, rx, ry, tp);
    for (const PadWork& w : work) {
        tp.padSolves += w.solves;
        tp.nodeUpdates += w.nodeUpdates;
    }
    tp.solveUse.threads = pool.mostThreads();
    if (!found) return sol;

    // Results at the operating point (the last evaluation, with coefficients).
    const bool loaded = ds.WZ > 0.0;
    const double loadScale = loaded ? ds.WZ : [&] {
        DataSet b = ds;
        b.NPAD = 0;
        return derive(b).scales.force;
    }();
    padResults(ds, pads.evaluations(), s.x, s.y, s.T, s.U, loadScale, tp);
    tp.forceResidual = loaded ? std::hypot(rx, ry) / ds.WZ : 0.0;
    padDynamics(ds, pads.evaluations(), tp);
    return sol;
}

}  // namespace talwen::analysis
