// The sweep loops of the two relaxation solvers as they were written before
// the wavefront kernels: every old value taken from a full copy of the field
// made before each sweep. The tests and benchmarks hold the kernels against
// these, bit for bit and in speed.
#pragma once

#include <cmath>

#include "model/array.hpp"

namespace talwen::testing {

struct ClassicOutcome {
    int sweeps = 0;
    bool converged = false;
};

// Static pressure of rows IFP .. IFK (cavitation clip), PS a work field of at
// least IFK - IFP + 1 rows.
inline ClassicOutcome classicStatic(const Array1& DI, const Array1& EI, const Array1& F1I,
                                    const Array1& WI, int IFP, int IFK, int NZ, double omega,
                                    double TOL, int IMAX, Array2& PS, Array2& P) {
    const int NFI = IFK - IFP + 1;
    auto copyWedge = [&] {
        for (int j = 1; j <= NZ; ++j)
            for (int m = 1; m <= NFI; ++m) PS(m, j) = P(IFP + m - 1, j);
    };
    ClassicOutcome out;
    int IP = 1;
    copyWedge();
    for (;;) {
        for (int k = IFK - 1; k >= IFP + 1; --k) {
            const int m = k - IFP + 1;
            const double DIk = DI(k), EIk = EI(k), F1Ik = F1I(k), WIk = WI(k);
            for (int j = NZ - 1; j >= 1; --j) {
                const int lower = j == 1 ? 2 : j - 1;
                const double old = PS(m, j);
                const double gv = -DIk * P(k + 1, j) - EIk * P(k - 1, j) - F1Ik * P(k, j + 1) -
                                  F1Ik * P(k, lower) + WIk;
                const double v = (gv - old) * omega + old;
                P(k, j) = v >= 0.0 ? v : 0.0;
            }
        }
        ++out.sweeps;

        bool converged = true;
        for (int m = 1; m <= NFI; ++m) {
            const double old = PS(m, 1);
            if (!(std::fabs(P(IFP + m - 1, 1) - old) <= TOL * old)) {
                converged = false;
                break;
            }
        }
        if (converged) {
            out.converged = true;
            return out;
        }
        copyWedge();
        IP = IP + 1;
        if (IP == IMAX) return out;
    }
}

// Perturbation of local rows 1 .. NFI (row m is global line IFK - NFI + m),
// frozen where the static P is 0; PS1 a work field of PS's size.
inline ClassicOutcome classicPerturbation(const Array2& P, const Array1& DI, const Array1& EI,
                                          const Array1& F1I, const Array2& R, int NFI, int IFK,
                                          int NZ, double omega, double TOL, int IMAX,
                                          Array2& PS1, Array2& PS) {
    ClassicOutcome out;
    int IP = 1;
    for (int j = 1; j <= NZ; ++j)
        for (int m = 1; m <= NFI; ++m) PS1(m, j) = PS(m, j);
    for (;;) {
        for (int m = NFI - 1; m >= 2; --m) {
            const int k = IFK - NFI + m;
            const double DIk = DI(k), EIk = EI(k), F1Ik = F1I(k);
            for (int j = NZ - 1; j >= 1; --j) {
                if (P(k, j) == 0.0) {
                    PS(m, j) = 0.0;
                    continue;
                }
                const int lower = j == 1 ? 2 : j - 1;
                const double old = PS1(m, j);
                const double gv = -DIk * PS(m + 1, j) - EIk * PS(m - 1, j) -
                                  F1Ik * PS(m, j + 1) - F1Ik * PS(m, lower) + R(m, j);
                PS(m, j) = (gv - old) * omega + old;
            }
        }
        ++out.sweeps;

        bool converged = true;
        for (int m = 2; m <= NFI - 1; ++m) {
            if (!(std::fabs(PS(m, 1) - PS1(m, 1)) <= std::fabs(TOL * PS1(m, 1)))) {
                converged = false;
                break;
            }
        }
        if (converged) {
            out.converged = true;
            return out;
        }
        for (int j = 1; j <= NZ; ++j)
            for (int m = 1; m <= NFI; ++m) PS1(m, j) = PS(m, j);
        IP = IP + 1;
        if (IP == IMAX) return out;
    }
}

}  // namespace talwen::testing
