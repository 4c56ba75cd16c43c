/*
 * Solves the static pressure of a wedge whose viscosity varies from node to node. solveViscous
 * assembles per-node coefficients once with assembleViscous. It then relaxes them with
 * relaxViscous under SOR's schedule of retry factors, and integrates the converged field with
 * NOSNO. uniformOver lets a caller find fields where the isoviscous kernels give the same result.
 */
#include "pressure/variable_viscosity.hpp"

#include <cmath>
#include <vector>

#include "model/cancel.hpp"

namespace talwen::pressure {

void assembleViscous(const Array1& H, const Array1& DHQ, const Array2& M, const Wedge& w, double DZ, int NZ,
                     ViscousCoefficients& c) {
    const double DFI = w.DFI;
    const double s = (DFI / DZ) * (DFI / DZ);
    for (int k = w.IFP + 1; k <= w.IFK - 1; ++k) {
        const double t = (3.0 * DHQ(k) / H(k)) * (0.5 * DFI);
        const double Hk = H(k);
        const double source = DHQ(k) * (-0.5) * (DFI * DFI);
        for (int j = 1; j <= NZ - 1; ++j) {
            const double Mk = M(k, j);
            const double below = j == 1 ? M(k, 2) : M(k, j - 1);  // the mirror at the mid-plane
            // Each ratio is the node's viscosity over the mean of it and one neighbour. For
            // example, Mk = 2 and M(k+1, j) = 4 give rE = 2/3, so a more viscous neighbour couples
            // more weakly, and equal values give exactly 1.
            const double rE = Mk / ((Mk + M(k + 1, j)) * 0.5);
            const double rW = Mk / ((Mk + M(k - 1, j)) * 0.5);
            const double rN = Mk / ((Mk + M(k, j + 1)) * 0.5);
            const double rS = Mk / ((Mk + below) * 0.5);
            // A is the negated sum of the four weighted couplings and takes the place of A0. The
            // node's own M also scales the source.
            const double A = -(((rE + rW) + t * (rE - rW)) + s * (rN + rS));
            c.DI(k, j) = ((t + 1.0) * rE) * (1.0 / A);
            c.EI(k, j) = ((1.0 - t) * rW) * (1.0 / A);
            c.FN(k, j) = (s * rN) / A;
            c.FS(k, j) = (s * rS) / A;
            c.WI(k, j) = (source * Mk) / (Hk * Hk * Hk * (A * K12));
        }
    }
}

bool uniformOver(const Array2& M, const Wedge& w, int NZ) {
    const double first = M(w.IFP, 1);
    for (int j = 1; j <= NZ; ++j)
        for (int k = w.IFP; k <= w.IFK; ++k)
            if (!(M(k, j) == first)) return false;
    return true;
}

relaxation::SolveStats relaxViscous(const ViscousCoefficients& c, const Wedge& w, int NZ, double omega, double TOL,
                                    int IMAX, Array2& P) {
    const int IFP = w.IFP, IFK = w.IFK;
    const int NFI = IFK - IFP + 1;
    std::vector<double> mid(static_cast<std::size_t>(NFI > 0 ? NFI : 0));
    relaxation::SolveStats out;
    int IP = 1;
    for (;;) {
        // The mid-plane line of every wedge row, boundary rows included, is saved before the sweep
        // for the convergence test.
        for (int m = 1; m <= NFI; ++m) mid[m - 1] = P(IFP + m - 1, 1);
        for (int k = IFK - 1; k >= IFP + 1; --k) {
            // right holds the value just written at line j+1, starting from the edge value at NZ.
            // At j = 1 it is the new P(k,2), which serves as the mirror P(k,0).
            double right = P(k, NZ);
            for (int j = NZ - 1; j >= 1; --j) {
                const double old = P(k, j);
                const double lower = j == 1 ? right : P(k, j - 1);
                const double gv = -c.DI(k, j) * P(k + 1, j) - c.EI(k, j) * P(k - 1, j) - c.FN(k, j) * right -
                                  c.FS(k, j) * lower + c.WI(k, j);
                const double v = (gv - old) * omega + old;
                right = v >= 0.0 ? v : 0.0;
                P(k, j) = right;
            }
        }
        ++out.sweeps;
        bool converged = true;
        for (int m = 1; m <= NFI; ++m) {
            const double old = mid[m - 1];
            // The test is relative for each row: |new − old| ≤ TOL·old. A row that stays at 0
            // passes, while a row rising from 0 fails.
            if (!(std::fabs(P(IFP + m - 1, 1) - old) <= TOL * old)) {
                converged = false;
                break;
            }
        }
        if (converged) {
            out.converged = true;
            return out;
        }
        if (cancelRequested()) {
            out.cancelled = true;
            return out;
        }
        // IP starts at 1 and rises after each unconverged sweep, so the loop gives up after IMAX −
        // 1 sweeps; IMAX = 2 allows one sweep.
        IP = IP + 1;
        if (IP == IMAX) return out;
    }
}

Outcome solveViscous(const Array1& H, const Array1& DHQ, const Array2& M, ViscousCoefficients& c, Array1& POM1,
                     const Wedge& w, double DZ, const SolverLimits& lim, Array2& P, double& WXL, double& WYL,
                     EventSink& events, long long* nodeUpdates) {
    const int NZ = lim.NZ;
    // The coefficients do not depend on ω, so they are assembled once for all the retries.
    assembleViscous(H, DHQ, M, w, DZ, NZ, c);
    double omega = relaxationFactor(w, lim.ZL, NZ);
    for (int IOMEG = 0;; ++IOMEG) {
        if (IOMEG > 0)  // a retry starts from a cleared field; the boundary rows keep the supply pressure
            for (int j = 1; j <= NZ; ++j)
                for (int k = w.IFP + 1; k <= w.IFK - 1; ++k) P(k, j) = 0.0;
        const relaxation::SolveStats run = relaxViscous(c, w, NZ, omega, lim.TOL, lim.IMAX, P);
        if (nodeUpdates) *nodeUpdates += static_cast<long long>(run.sweeps) * (w.IFK - w.IFP - 1) * (NZ - 1);
        Outcome o;
        o.wedge = w.NKL;
        if (run.converged) {
            NOSNO(P, POM1, w, DZ, NZ, WXL, WYL);
            return Outcome{};
        }
        if (run.cancelled) {
            o.status = Status::Interrupted;
            return o;
        }
        events.emit(SweepLimitReached{w.NKL, IOMEG});
        if (IOMEG >= 3) {
            o.status = Status::StaticSolverLimit;
            o.sweeps = run.sweeps;
            o.retries = IOMEG;
            return o;
        }
        // The factor becomes 0.5 after the first failure, then 0.1, then 0.02, as in SOR.
        omega = IOMEG == 0 ? 0.5 : omega * 0.2;
    }
}

}  // namespace talwen::pressure
