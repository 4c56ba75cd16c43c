// Oil flow, friction and the stiffness and damping coefficients of a wedge
// at the operating point.
#pragma once

#include <array>

#include "driver/array.hpp"
#include "driver/log.hpp"
#include "driver/state.hpp"
#include "pressure/reynolds.hpp"

namespace talwen::coefficients {

// Oil flow of wedge `w` into QK(NKL) (QK 1-based): the smaller of the
// circumferential inflow at its first line and the side leakage.
void PREDKO(const Array2& P, const Array1& H, Array1& POM1, Array2& POM2, const Wedge& w,
            double DZ, int NZ, std::array<double, 17>& QK);

// Friction force of wedge `w` (full bush width), in units of F0 WLUZ.
double TARCIE(const Array2& P, const Array1& H, Array2& POM2, Array1& POM5, const Wedge& w,
              int NZ);

// The eight film coefficients of one wedge, force component first, then motion.
struct WedgeCoefficients {
    double C11 = 0, C21 = 0, C12 = 0, C22 = 0;
    double D11 = 0, D21 = 0, D12 = 0, D22 = 0;
};

// Scratch arrays of the perturbation calculation.
struct PerturbationArrays {
    Array2& PS;
    Array2& PS1;
    Array2& RX;
    Array2& RXP;
    Array2& RY;
    Array2& RYP;
    Array1& POM1;
};

// Stiffness and damping of wedge `w` from four perturbed solutions about the
// static solution in P (coefficient vectors of the last static solution).
WedgeCoefficients DYNPER(const Array2& P, const Array1& H, const Array1& DHQ,
                         const pressure::Coefficients& c, const PerturbationArrays& a,
                         const Wedge& w, double DZ, const pressure::GridSize& g,
                         const pressure::SolverLimits& lim, LogSink& log,
                         long long* nodeUpdates = nullptr);

}  // namespace talwen::coefficients
