/*
 * Solves the wedge pressure problems and integrates their film force. NOSREY builds the per-line
 * node coefficients from H and DHQ and passes them to SOR. If SOR converges, NOSREY then calls
 * NOSNO for the force. SOR1 reuses the same coefficients, with the static field P, to relax a
 * perturbation PS. SOR and SOR1 only fill a relaxation problem of raw pointers and row counts, let
 * the relaxation kernels sweep, and turn the returned statistics into an Outcome. NOSNO and NOSNO1
 * differ only in how a local row maps onto the array they read.
 */
#include "pressure/reynolds.hpp"

#include <cmath>

#include "model/constants.hpp"
#include "pressure/relaxation.hpp"

namespace talwen::pressure {

namespace {

constexpr double kThird = 1.0 / 3.0;

// Composite Simpson rule over the axial lines (doubled for the mirror half)
// and then around the wedge with cos and sin weights. `field(m, j)` is the
// pressure of local row m on axial line j.
template <class Field>
void integrateWedge(const Field& field, Array1& POM1, const Wedge& w, double DZ, int NZ,
                    double& WX, double& WY) {
    const int NFI = w.NFI;
    const int M = (NZ - 1) / 2;
    for (int m = 1; m <= NFI; ++m) {
        double s = 4.0 * field(m, 2) + field(m, 1) + field(m, NZ);
        for (int i = 1; i <= M - 1; ++i) {
            s = s + 4.0 * field(m, 2 * i + 2);
            s = s + 2.0 * field(m, 2 * i + 1);
        }
        // DZ/3 is the Simpson factor, and the 2 doubles the half from the mid-plane to the edge
        // into the whole bearing.
        POM1(m) = (2.0 * DZ) * s * kThird;
    }

    const double FIP = w.FIP, FIK = w.FIK, DFI = w.DFI;
    const int K = (NFI - 1) / 2;
    // The same Simpson weights are applied around the wedge, with row m at angle FIP + (m−1)·DFI.
    // a = 3, 5, … gives the angles of the weight-4 rows 4, 6, …, and b = 2, 4, … those of the
    // weight-2 rows 3, 5, …. The minus signs make the force the negative of the pressure
    // resultant.
    double Sx = -POM1(1) * std::cos(FIP) - 4.0 * POM1(2) * std::cos(FIP + DFI) -
                POM1(NFI) * std::cos(FIK);
    double Sy = -POM1(1) * std::sin(FIP) - 4.0 * POM1(2) * std::sin(FIP + DFI) -
                POM1(NFI) * std::sin(FIK);
    double a = 3.0;
    double b = 2.0;
    for (int i = 1; i <= K - 1; ++i) {
        Sx = Sx - 4.0 * POM1(2 * i + 2) * std::cos(a * DFI + FIP) -
             2.0 * POM1(2 * i + 1) * std::cos(b * DFI + FIP);
        Sy = Sy - 4.0 * POM1(2 * i + 2) * std::sin(a * DFI + FIP) -
             2.0 * POM1(2 * i + 1) * std::sin(b * DFI + FIP);
        a = a + 2.0;
        b = b + 2.0;
    }
    WX = Sx * DFI * kThird;
    WY = DFI * Sy * kThird;
}

Outcome interrupted(const Wedge& w) {
    Outcome o;
    o.status = Status::Interrupted;
    o.wedge = w.NKL;
    return o;
}

}  // namespace

double relaxationFactor(const Wedge& w, double ZL, int NZ) {
    const double PI = kPi;
    const double X = w.FIK - w.FIP;
    const double XN = X * NZ;
    const double ZN = ZL * w.NFI;
    // For example, q = 0.02 gives r = 0.98, 1 − r² = 0.0396 and a root of 0.199, so ω = 2/1.199 ≈
    // 1.67. More grid lines make q smaller and push ω towards 2.
    const double q = PI * PI / 2.0 * (X * X + ZL * ZL) / (XN * XN + ZN * ZN);
    const double r = 1.0 - q;
    return 2.0 / (1.0 + std::sqrt(1.0 - r * r));
}

Outcome SOR(const NodeCoefficients& c, const Wedge& w, const SolverLimits& lim, Array2& P, EventSink& events,
            long long* nodeUpdates, Crew* crew) {
    const int NZ = lim.NZ;
    const int IFP = w.IFP, IFK = w.IFK;
    double omega = relaxationFactor(w, lim.ZL, NZ);
    int IOMEG = 0;
    int sweeps = 0;  // of the last attempt

    for (;;) {
        if (IOMEG > 0) {
            // A retry starts from a cleared field; the boundary rows keep the
            // supply pressure the caller put there.
            for (int j = 1; j <= NZ; ++j)
                for (int k = IFP + 1; k <= IFK - 1; ++k) P(k, j) = 0.0;
        }

        // Rows from the last interior row down, axial lines from the edge
        // towards the mid-plane; mid-plane is a symmetry line, so the lower
        // neighbour of line 1 is line 2. Sweeps until the mid-plane line
        // settles or the sweep limit.
        relaxation::StaticProblem problem;
        // The kernels take raw pointers to element 1 of each 1-based array, with P's row count as
        // its leading dimension.
        problem.DI = &c.DI(1);
        problem.EI = &c.EI(1);
        problem.F1I = &c.F1I(1);
        problem.WI = &c.WI(1);
        problem.P = &P(1, 1);
        problem.ldP = P.rows();
        problem.IFP = IFP;
        problem.IFK = IFK;
        problem.NZ = NZ;
        problem.omega = omega;
        problem.TOL = lim.TOL;
        problem.IMAX = lim.IMAX;
        const relaxation::SolveStats outcome = relaxation::solveStatic(problem, lim.path, crew);
        // Each sweep counts the interior rows (IFK − IFP − 1) times the NZ − 1 lines, leaving out
        // the edge line. Retried attempts add to the same counter.
        if (nodeUpdates)
            *nodeUpdates += static_cast<long long>(outcome.sweeps) * (IFK - IFP - 1) * (NZ - 1);
        if (outcome.converged) return Outcome{};
        if (outcome.cancelled) return interrupted(w);
        sweeps = outcome.sweeps;

        events.emit(SweepLimitReached{w.NKL, IOMEG});
        // The factor schedule is 0.5 after the first failure, then 0.1, then 0.02. A fourth
        // failure (IOMEG = 3) ends the solve, so at most four attempts run and retries reports 3.
        // The event is emitted on every failure, the last one included.
        if (IOMEG == 0) {
            omega = 0.5;
        } else if (IOMEG < 3) {
            omega = omega * 0.2;
        } else {
            Outcome o;
            o.status = Status::StaticSolverLimit;
            o.wedge = w.NKL;
            o.sweeps = sweeps;
            o.retries = IOMEG;
            return o;
        }
        IOMEG = IOMEG + 1;
    }
}

void NOSNO(const Array2& P, Array1& POM1, const Wedge& w, double DZ, int NZ, double& WXL,
           double& WYL) {
    const int IFP = w.IFP;
    // Local row m of the integrator reads global row IFP + m − 1, so m = 1 is the boundary row
    // IFP.
    integrateWedge([&](int m, int j) { return P(IFP + m - 1, j); }, POM1, w, DZ, NZ, WXL, WYL);
}

void NOSNO1(const Array2& PS, Array1& POM1, const Wedge& w, double DZ, int NZ, double& first,
            double& second) {
    integrateWedge([&](int m, int j) { return PS(m, j); }, POM1, w, DZ, NZ, first, second);
}

Outcome NOSREY(const Array1& H, const Array1& DHQ, const NodeCoefficients& c, Array1& POM1, const Wedge& w,
               double DZ, const SolverLimits& lim, Array2& P, double& WXL, double& WYL, EventSink& events,
               long long* nodeUpdates, Crew* crew) {
    const double DFI = w.DFI;
    // s weighs the axial neighbours against the circumferential ones. A0 is written as a sum of
    // two equal terms, which keeps the doubling exact.
    const double s = (DFI / DZ) * (DFI / DZ);
    const double A0 = -((s + 1.0) + (s + 1.0));
    for (int k = w.IFP + 1; k <= w.IFK - 1; ++k) {
        const double t = (3.0 * DHQ(k) / H(k)) * (0.5 * DFI);
        // NodeCoefficients holds references, so these writes reach the caller's vectors even
        // through a const c. Only the interior rows are written.
        c.DI(k) = (t + 1.0) * (1.0 / A0);
        c.EI(k) = (1.0 - t) * (1.0 / A0);
        c.F1I(k) = s / A0;
        const double Hk = H(k);
        c.WI(k) = (DHQ(k) * (-0.5) * (DFI * DFI)) / (Hk * Hk * Hk * (A0 * K12));
    }
    const Outcome o = SOR(c, w, lim, P, events, nodeUpdates, crew);
    // The force is integrated only after convergence. On a limit or a stop the outcome is passed
    // on and WXL and WYL are left unchanged.
    if (!o.completed()) return o;
    NOSNO(P, POM1, w, DZ, lim.NZ, WXL, WYL);
    return o;
}

Outcome SOR1(const Array2& P, const NodeCoefficients& c, const Array2& R, const Wedge& w, const SolverLimits& lim,
             Array2& PS, long long* nodeUpdates, Crew* crew) {
    const int NZ = lim.NZ;
    const int NFI = w.NFI, IFK = w.IFK;
    // The perturbation runs once at the starting factor: there is no retry with smaller factors
    // and no SweepLimitReached event.
    const double omega = relaxationFactor(w, lim.ZL, NZ);

    relaxation::PerturbationProblem problem;
    problem.P = P.values().data();
    problem.ldP = P.rows();
    problem.DI = &c.DI(1);
    problem.EI = &c.EI(1);
    problem.F1I = &c.F1I(1);
    problem.R = R.values().data();
    problem.ldR = R.rows();
    problem.PS = &PS(1, 1);
    problem.ldPS = PS.rows();
    problem.NFI = NFI;
    problem.IFK = IFK;
    problem.NZ = NZ;
    problem.omega = omega;
    problem.TOL = lim.TOL;
    problem.IMAX = lim.IMAX;
    const relaxation::SolveStats outcome = relaxation::solvePerturbation(problem, lim.path, crew);
    if (nodeUpdates)
        *nodeUpdates += static_cast<long long>(outcome.sweeps) * (NFI - 2) * (NZ - 1);
    if (outcome.converged) return Outcome{};
    if (outcome.cancelled) return interrupted(w);
    const int sweeps = outcome.sweeps;

    Outcome o;
    o.status = Status::PerturbationSolverLimit;
    o.wedge = w.NKL;
    o.sweeps = sweeps;
    return o;
}

}  // namespace talwen::pressure
