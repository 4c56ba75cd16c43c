/*
 * Finds the journal-centre position at which the summed film force of all wedges, plus the groove
 * force, balances the load, and then sums the flows, friction, stiffness and damping there for the
 * rotor dynamics. DIAD alternates one static evaluation of every wedge through WedgeSolves with a
 * sign-driven step of (XC, YC). It can instead hand the search to newtonEquilibrium, through
 * closures that write EPS, GAM and ISO in `out` directly. The sums after the loop read wa.P and
 * wa.H as the last evaluation left them. Every early end goes through `stopped`, which records
 * thread use and the evaluation count and emits Stopped.
 */
#include "analysis/diad.hpp"

#include <algorithm>
#include <cmath>

#include "coefficients/coefficients.hpp"
#include "dynamics/dynamics.hpp"
#include "film/film.hpp"
#include "model/constants.hpp"
#include "analysis/newton_equilibrium.hpp"
#include "analysis/wedge_solves.hpp"

namespace talwen::analysis {

// Direction in [0, 2 pi) of the vector (-WX, -WY): where the film carries the load.
double loadDirection(double WX, double WY, double FI, double PI) {
    // a lies in [0, pi/2], the angle to the x axis; only the WX > 0 and WX < 0 branches read it,
    // so its value when WX is zero does not matter. Example: WX = 1, WY = -1 gives a = pi/4 and PI
    // - a = 3pi/4, the direction of (-1, 1).
    const double a = std::atan(std::fabs(WY / WX));
    if (WX > 0.0) return WY <= 0.0 ? PI - a : PI + a;
    if (WX < 0.0) return WY <= 0.0 ? a : 2.0 * PI - a;
    if (WY < 0.0) return 0.5 * PI;
    if (WY > 0.0) return PI * 3.0 * 0.5;
    // A zero film force has no direction, so the previous FI is kept.
    return FI;
}

// Direction in [0, 2 pi) of the journal centre (XC, YC).
double centreDirection(double XC, double YC, double GAM, double DEG) {
    // The x axis is handled first so that YC/XC below never divides by zero; at the bearing centre
    // the previous GAM is kept.
    if (XC == 0.0) {
        if (YC > 0.0) return DEG * 90.0;
        if (YC < 0.0) return DEG * 270.0;
        return GAM;
    }
    // atan gives (-pi/2, pi/2): half a turn is added on the left half-plane and a full turn below
    // the positive x axis. Example: XC = 1, YC = -1 gives b = -pi/4 and a result of 7pi/4.
    const double b = std::atan(YC / XC);
    if (XC < 0.0) return b + DEG * 180.0;
    if (YC >= 0.0) return b;
    return b + DEG * 360.0;
}

namespace {

// Copies the thread use of WedgeSolves into the result's own type.
SolveUse useOf(const WedgeSolves& solves) {
    const WedgeSolves::Use u = solves.use();
    return SolveUse{u.threads, u.largestCrew, u.crewsStopped};
}

// Ends DIAD early: it records thread use, stamps the outcome with ISO, emits Stopped and returns a
// copy of `out` holding the last position reached.
Equilibrium stopped(Equilibrium& out, const WedgeSolves& solves, Outcome o, EventSink& events) {
    out.solveUse = useOf(solves);
    o.iterations = out.ISO;
    out.outcome = o;
    events.emit(Stopped{o});
    return out;
}

}  // namespace

// Each pass of the loop below makes one evaluation at (EPS, GAM), tests it against the load and
// then either steps, stops or switches to Newton's method.
Equilibrium DIAD(const Derived& d, WorkArrays& wa, EventSink& events, const ExecutionContext& exec) {
    const Geometry& geo = d.geometry;
    const GridLayout& grid = d.grid;
    const IterationLimits& limits = d.limits;
    const Supply& supply = d.supply;
    const int LKL = geo.wedgeCount;
    const int NZ = grid.axialLines;
    const double AL4 = geo.fourLengthRatio;
    const double PI = kPi;
    const double DEG = kDeg;
    const double F0 = d.scales.force;
    const double PZ = supply.pressure;
    const double DOKW = limits.equilibriumTolerance;

    const CancelScope cancelScope(exec.cancel);
    // Built once and reused for every evaluation and for both perturbation passes, so the pressure
    // fields carry over from one point to the next.
    WedgeSolves solves(d, wa, exec);

    Equilibrium out;
    // References into `out`, so the loop and the Newton closures leave the latest position in the
    // result even when a stop returns early.
    double& EPS = out.EPS;
    double& GAM = out.GAM;
    double& FI = out.FI;
    int& ISO = out.ISO;
    EPS = d.startEps;
    GAM = d.startGam;

    // Start
    wa.P.fill(0.0);
    // ISO counts evaluations from 1; ISO == 1 marks the first static solve for solves.evaluate and
    // keeps the first step from halving.
    ISO = 1;
    double XC = EPS * std::cos(GAM);
    double YC = EPS * std::sin(GAM);
    // Both coordinates start with the same step, and each is halved on its own afterwards.
    double DXC = limits.firstStep;
    double DYC = limits.firstStep;
    const double SOZ = d.scales.loadNumber;
    // The load as a vector; the residual below adds WX/AL4 to it, so equilibrium means the film
    // force over AL4 cancels it.
    const double WZX = SOZ * std::cos(d.scales.loadDirection);
    const double WZY = SOZ * std::sin(d.scales.loadDirection);
    // Axial spacing of the grid lines; it needs NZ > 1.
    const double DZ = geo.lengthRatio / (NZ - 1);
    double SXprev = 0.0, SYprev = 0.0;
    double WX = 0.0, WY = 0.0;

    events.emit(IterationMapStarted{});

    // One evaluation of the film force at (EPS, GAM): the wedges' forces and
    // events taken in wedge order, up to the first that stopped; the outcome
    // of a stop, else Completed.
    const auto evaluate = [&]() -> Outcome {
        // The sums and the floor flag are reset each time, so after the loop they describe only
        // the last evaluation.
        WX = 0.0;
        WY = 0.0;
        out.floorInFinalFilm = false;
        // Results come back in wedge order and their events are replayed in that order. At the
        // first wedge that stopped, its outcome is returned and the events of the later wedges are
        // not replayed.
        for (const StaticWedge& r : solves.evaluate(EPS, GAM, ISO == 1)) {
            r.events.replay(events);
            out.nodeUpdates += r.nodeUpdates;
            if (r.floorReached) out.floorInFinalFilm = true;
            if (!r.outcome.completed()) return r.outcome;
            WX = WX + r.WXL;
            WY = WY + r.WYL;
        }
        // The groove force is constant and is added after all wedges.
        WX = WX + supply.grooveForceX;
        WY = WY + supply.grooveForceY;
        // FI is passed as the fallback for a zero force.
        FI = loadDirection(WX, WY, FI, PI);
        const double wxa = WX / AL4;
        const double wya = WY / AL4;
        // SO is the magnitude of the film force per AL4, in the same units as SOZ.
        out.SO = std::sqrt(wxa * wxa + wya * wya);
        // The row is emitted before the finiteness check, so a non-finite force still shows in the
        // map.
        events.emit(IterationRow{EPS, GAM / DEG, FI / DEG, F0 * WX / AL4, F0 * WY / AL4, ISO});
        if (!std::isfinite(WX) || !std::isfinite(WY)) {
            // Every later step would be taken on a NaN or an infinity.
            Outcome o;
            o.status = Status::NonFiniteFilmForce;
            return o;
        }
        return Outcome{};
    };

    EquilibriumSearch& search = out.search;
    const bool newtonFirst = exec.equilibrium == EquilibriumMethod::Newton;
    for (;;) {
        if (const Outcome o = evaluate(); !o.completed()) return stopped(out, solves, o, events);

        // Equilibrium test and step
        if (SOZ == 0.0) break;
        const double EX = WZX + WX / AL4;
        const double EY = WZY + WY / AL4;
        // The tolerance scales with the load. Example: SOZ = 2 and DOKW = 0.001 need |EX| < 0.002
        // and |EY| < 0.002.
        if (std::fabs(EX) < SOZ * DOKW && std::fabs(EY) < SOZ * DOKW) break;
        // Newton's method takes over at once when asked for. Otherwise it takes over once the step
        // search passes equilibriumLimit evaluations, and only with exec.rescue.
        if (newtonFirst || ISO > limits.equilibriumLimit) {
            if (!newtonFirst && !exec.rescue) {
                Outcome o;
                o.status = Status::EquilibriumNotFound;
                return stopped(out, solves, o, events);
            }
            // Newton's method from here: from the start position, or from the
            // last point of the step search.
            search.foundBy = newtonFirst ? EquilibriumFoundBy::Newton : EquilibriumFoundBy::Continued;
            // All evaluations so far belong to the step search; none do when Newton's method
            // starts from the start position.
            search.classicEvaluations = newtonFirst ? 0 : ISO;
            const NewtonFilm film{
                [&](double X, double Y) {
                    // Converts the trial point to polar form and counts it in ISO, so ISO stays
                    // the total of both searches.
                    EPS = std::sqrt(X * X + Y * Y);
                    GAM = centreDirection(X, Y, GAM, DEG);
                    ISO = ISO + 1;
                    ForceImbalance e;
                    e.outcome = evaluate();
                    e.EX = WZX + WX / AL4;
                    e.EY = WZY + WY / AL4;
                    return e;
                },
                [&](Matrix2& J) {
                    // Perturbs about the static solution of the latest evaluation. The wedge
                    // stiffnesses are summed over AL4, which gives the Jacobian the units of the
                    // residual.
                    const std::vector<PerturbedWedge>& perturbed = solves.perturb();
                    J = Matrix2{};
                    for (const PerturbedWedge& p : perturbed) {
                        out.nodeUpdates += p.nodeUpdates;
                        if (!p.outcome.completed()) return p.outcome;
                        for (std::size_t i = 0; i < 2; ++i)
                            for (std::size_t j = 0; j < 2; ++j) J[i][j] += p.coefficients.stiffness[i][j] / AL4;
                    }
                    return Outcome{};
                }};
            ForceImbalance here;
            here.EX = EX;
            here.EY = EY;
            // Newton's method gets at least kNewtonEvaluations evaluations, even when
            // equilibriumLimit is smaller.
            const int budget = std::max(limits.equilibriumLimit, kNewtonEvaluations);
            // Starts from the last step-search point, with the residual already evaluated there,
            // so that evaluation is not repeated.
            const NewtonEnd end = newtonEquilibrium(film, XC, YC, here, SOZ * DOKW, budget);
            // Newton's evaluations are what ISO gained beyond the step search.
            search.newtonEvaluations = ISO - search.classicEvaluations;
            search.newtonSteps = end.steps;
            if (!end.outcome.completed()) {
                Outcome o = end.outcome;
                o.newtonEvaluations = search.newtonEvaluations;
                o.classicEvaluations = search.classicEvaluations;
                return stopped(out, solves, o, events);
            }
            break;
        }
        // A zero residual counts as positive.
        const double SX = EX >= 0.0 ? 1.0 : -1.0;
        const double SY = EY >= 0.0 ? 1.0 : -1.0;
        if (ISO != 1) {
            // a sign change of a force component halves that coordinate's step
            if (SX != SXprev) DXC = 0.5 * DXC;
            if (SY != SYprev) DYC = 0.5 * DYC;
        }
        // Each coordinate moves by its full step in the sign's direction, whatever the size of the
        // residual.
        XC = XC + DXC * SX;
        YC = YC + DYC * SY;
        SXprev = SX;
        SYprev = SY;
        EPS = std::sqrt(XC * XC + YC * YC);
        GAM = centreDirection(XC, YC, GAM, DEG);
        ISO = ISO + 1;
    }
    // Reached only when the search did not hand over to Newton's method, so every evaluation was a
    // step-search one.
    if (search.foundBy == EquilibriumFoundBy::Classic) search.classicEvaluations = ISO;

    // Results at the operating point
    FilmResults& film = out.film;
    WedgeFlows flows;
    // Wedges are numbered from 1, and flows.film is indexed by that number directly.
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        const Wedge w = wedge(d, NKL);
        const coefficients::WedgeFlow f = coefficients::wedgeFlow(wa.P, wa.H, wa.POM1, wa.POM2, w, DZ, NZ);
        // The film's share is the smaller of inflow and side leakage. Example: inflow 0.3 and side
        // leakage 0.5 give 0.3 here and add 0.5 to the total inflow below.
        flows.film[static_cast<std::size_t>(NKL)] = f.inflow < f.sideLeakage ? f.inflow : f.sideLeakage;
        // The oil entering the wedge: through its first line, and through its
        // last line from the groove behind when the sides let out more.
        out.film.inflow = out.film.inflow + (f.inflow > f.sideLeakage ? f.inflow : f.sideLeakage);
        out.film.sideLeakage = out.film.sideLeakage + f.sideLeakage;
    }
    // flows.groove is handed to KIESZ and read in the loop below, so this call must come first.
    film::KIESZ(wa.H, flows.groove, geo.grooveWidth, geo.lengthRatio, geo.grooveLengthRatio, PZ,
                supply.lossCoefficient, supply.inertiaNumber, LKL, grid.lastLine);

    // Perturbs about the final static solution; this vector is indexed from 0, hence K - 1.
    const std::vector<PerturbedWedge>& perturbed = solves.perturb();
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        const auto K = static_cast<std::size_t>(NKL);
        const Wedge w = wedge(d, NKL);
        const PerturbedWedge& p = perturbed[K - 1];
        out.nodeUpdates += p.nodeUpdates;
        // A stopped perturbation ends DIAD with friction, flow and coefficients only partly
        // summed.
        if (!p.outcome.completed()) return stopped(out, solves, p.outcome, events);
        const coefficients::WedgeCoefficients& cw = p.coefficients;
        const double TR = coefficients::TARCIE(wa.P, wa.H, wa.POM2, wa.POM5, w, NZ);
        film.friction = film.friction + TR;
        film.flow = film.flow + (flows.film[K] + flows.groove[K]);
        for (std::size_t i = 0; i < 2; ++i) {
            for (std::size_t j = 0; j < 2; ++j) {
                film.stiffness[i][j] = film.stiffness[i][j] + cw.stiffness[i][j];
                film.damping[i][j] = film.damping[i][j] + cw.damping[i][j];
            }
        }
    }

    // Uses the summed coefficients and SO before any conversion to report units.
    out.dynamics = dynamics::DYNAMIKA(film.stiffness, film.damping, d.rotor, out.SO, geo.clearance,
                                      d.scales.angularSpeed, AL4, events);

    // PMAX starts at 0, so it never reports a negative pressure; the scan covers every
    // circumferential line and every axial line.
    double PMAX = 0.0;
    for (int j = 1; j <= NZ; ++j)
        for (int k = 1; k <= grid.totalLines; ++k)
            if (wa.P(k, j) > PMAX) PMAX = wa.P(k, j);
    // HMIN starts at 2.0, so a film thicker than that everywhere is reported as 2.0.
    double HMIN = 2.0;
    for (int k = 1; k <= grid.totalLines; ++k)
        if (wa.H(k) < HMIN) HMIN = wa.H(k);
    film.PMAX = PMAX;
    film.HMIN = HMIN;
    // WX and WY are the film force of the last evaluation, groove force included.
    film.WX = WX;
    film.WY = WY;
    out.solveUse = useOf(solves);
    return out;
}

}  // namespace talwen::analysis
