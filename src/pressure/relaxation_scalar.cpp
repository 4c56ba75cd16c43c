// The scalar path of the relaxation: the classic sweep order in the classic
// layout, for processors without wider vectors and for wedges too small for
// the wavefront.
#include <cmath>
#include <vector>

#include "model/cancel.hpp"
#include "pressure/relaxation_scalar.hpp"

namespace talwen::pressure::relaxation::detail {

// The classic order in the classic layout. Each node's old value is read from
// the field just before its update; the new value of the line beside it is
// kept in a register. Only the mid-plane line is copied for the test.
SolveStats staticScalar(const StaticProblem& p) {
    const long ld = p.ldP;
    double* const P = p.P;
    // P is column-major with 1-based row k and line j, stride ld, so at(k, j) is P[(j - 1) * ld +
    // (k - 1)].
    auto at = [&](int k, int j) -> double& { return P[(j - 1) * ld + (k - 1)]; };
    const int NFI = p.IFK - p.IFP + 1;
    std::vector<double> mid(static_cast<std::size_t>(NFI > 0 ? NFI : 0));
    const double omega = p.omega;
    SolveStats out;
    int IP = 1;
    for (;;) {
        for (int m = 1; m <= NFI; ++m) mid[m - 1] = at(p.IFP + m - 1, 1);
        // Edge rows IFK and IFP and edge line NZ are never written. Because k descends, row k + 1
        // already holds this sweep's values and row k - 1 still holds the last sweep's.
        for (int k = p.IFK - 1; k >= p.IFP + 1; --k) {
            const double DIk = p.DI[k - 1], EIk = p.EI[k - 1], F1Ik = p.F1I[k - 1],
                         WIk = p.WI[k - 1];
            // right starts as the fixed line NZ. After each node it holds that node's new value,
            // which is the upper neighbour of line j - 1.
            double right = at(k, p.NZ);
            for (int j = p.NZ - 1; j >= 1; --j) {
                const double old = at(k, j);
                const double lower = j == 1 ? right : at(k, j - 1);
                const double gv = -DIk * at(k + 1, j) - EIk * at(k - 1, j) - F1Ik * right -
                                  F1Ik * lower + WIk;
                // Over-relaxation: with omega 1.5, old 2 and gv 4, v is 5.
                const double v = (gv - old) * omega + old;
                right = v >= 0.0 ? v : 0.0;
                at(k, j) = right;
            }
        }
        ++out.sweeps;
        bool converged = true;
        for (int m = 1; m <= NFI; ++m) {
            const double old = mid[m - 1];
            // The negated test counts a NaN as not settled. Edge rows are unchanged, so they pass
            // whenever old is at least 0.
            if (!(std::fabs(at(p.IFP + m - 1, 1) - old) <= p.TOL * old)) {
                converged = false;
                break;
            }
        }
        if (converged) {
            out.converged = true;
            return out;
        }
        // Cancellation is checked only after a sweep that did not settle.
        if (cancelRequested()) {
            out.cancelled = true;
            return out;
        }
        IP = IP + 1;
        // IP starts at 1, so at most IMAX - 1 sweeps run. For example, IMAX 3 gives two sweeps.
        if (IP == p.IMAX) return out;
    }
}

SolveStats perturbationScalar(const PerturbationProblem& p) {
    auto ps = [&](int m, int j) -> double& { return p.PS[(j - 1) * long{p.ldPS} + (m - 1)]; };
    auto r = [&](int m, int j) { return p.R[(j - 1) * long{p.ldR} + (m - 1)]; };
    auto pst = [&](int k, int j) { return p.P[(j - 1) * long{p.ldP} + (k - 1)]; };
    const int NFI = p.NFI, IFK = p.IFK, NZ = p.NZ;
    std::vector<double> mid(static_cast<std::size_t>(NFI > 0 ? NFI : 0));
    const double omega = p.omega;
    SolveStats out;
    int IP = 1;
    for (;;) {
        for (int m = 1; m <= NFI; ++m) mid[m - 1] = ps(m, 1);
        for (int m = NFI - 1; m >= 2; --m) {
            // Frame row m maps to static row k. For example, m = NFI gives k = IFK.
            const int k = IFK - NFI + m;
            const double DIk = p.DI[k - 1], EIk = p.EI[k - 1], F1Ik = p.F1I[k - 1];
            double right = ps(m, NZ);
            for (int j = NZ - 1; j >= 1; --j) {
                // Where the static pressure is exactly zero, the perturbation is pinned to zero.
                // right is reset so the next line reads zero.
                if (pst(k, j) == 0.0) {
                    right = 0.0;
                    ps(m, j) = 0.0;
                    continue;
                }
                const double old = ps(m, j);
                const double lower = j == 1 ? right : ps(m, j - 1);
                const double gv = -DIk * ps(m + 1, j) - EIk * ps(m - 1, j) - F1Ik * right -
                                  F1Ik * lower + r(m, j);
                right = (gv - old) * omega + old;
                ps(m, j) = right;
            }
        }
        ++out.sweeps;
        bool converged = true;
        for (int m = 2; m <= NFI - 1; ++m) {
            // fabs is applied to the bound because perturbations may be negative. The frame's two
            // edge rows are skipped.
            if (!(std::fabs(ps(m, 1) - mid[m - 1]) <= std::fabs(p.TOL * mid[m - 1]))) {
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
        IP = IP + 1;
        if (IP == p.IMAX) return out;
    }
}

}  // namespace talwen::pressure::relaxation::detail
