// Oil flow, friction and the stiffness and damping coefficients of a wedge
// at the operating point.
//
// Flow (dimensionless, unit L·D·OMEGA·CR/AL4): through a line of the wedge
// q = ∫ (H/2 − H³/12 ∂P/∂φ) dz (Couette and pressure flow); through the bush
// edge q = ∫ −H³/12 ∂P/∂z dφ.
// Friction: the shear force around the wedge ∫∫ (2/H + H ∂P/∂φ) dφ dz.
// Coefficients: for each motion s ∈ {X, Y, Ẋ, Ẏ} of the journal centre (unit
// CR and CR·OMEGA) the perturbation q = ∂P/∂s obeys the node equation of the
// Reynolds equation with the source of that motion (see reynolds.hpp); its
// force integral gives the derivatives of the film force:
//     C11 = ∂WX/∂X  C12 = ∂WX/∂Y  C21 = ∂WY/∂X  C22 = ∂WY/∂Y   (stiffness)
//     D11 = ∂WX/∂Ẋ  D12 = ∂WX/∂Ẏ  D21 = ∂WY/∂Ẋ  D22 = ∂WY/∂Ẏ   (damping)
#pragma once

#include "model/array.hpp"
#include "model/derived.hpp"
#include "model/outcome.hpp"
#include "model/results.hpp"
#include "pressure/reynolds.hpp"

namespace talwen::coefficients {

// The two flows of wedge `w` (both bush halves, in the units of PREDKO):
// the circumferential inflow through its first line (Couette and pressure
// parts) and the side leakage through the bush edges.
struct WedgeFlow {
    double inflow = 0;
    double sideLeakage = 0;
};
//   reads P, H; writes POM1, POM2 (scratch).
WedgeFlow wedgeFlow(const Array2& P, const Array1& H, Array1& POM1, Array2& POM2, const Wedge& w, double DZ,
                    int NZ);

// Oil flow of wedge `w`: the smaller of the circumferential inflow at its
// first line and the side leakage.
//   reads P, H; writes POM1, POM2 (scratch); returns the flow.
double PREDKO(const Array2& P, const Array1& H, Array1& POM1, Array2& POM2, const Wedge& w, double DZ,
              int NZ);

// Friction force of wedge `w` (full bush width), in units of F0·WLUZ.
//   reads P, H; writes POM2, POM5 (scratch).
double TARCIE(const Array2& P, const Array1& H, Array2& POM2, Array1& POM5, const Wedge& w, int NZ);

// The eight film coefficients of one wedge.
struct WedgeCoefficients {
    Matrix2 stiffness{};  // C11 C12 / C21 C22
    Matrix2 damping{};    // D11 D12 / D21 D22
};

// Scratch arrays of the perturbation calculation.
struct PerturbationArrays {
    Array2& PS;
    Array2& RX;
    Array2& RXP;
    Array2& RY;
    Array2& RYP;
    Array1& POM1;
};

// The motions of the journal centre, in the order DYNPER solves them: the
// displacements X, Y and the velocities Ẋ, Ẏ.
inline constexpr int kMotions = 4;

// Source R of the perturbation of motion `motion` (0 .. 3) of wedge `w`, in
// local rows; zero on the boundary rows and the edge line.
//   reads P (static field), H, DHQ, c.WI; writes R
void perturbationSource(int motion, const Array2& P, const Array1& H, const Array1& DHQ,
                        const pressure::NodeCoefficients& c, const Wedge& w, double DZ, int NZ, Array2& R);

// The perturbed solution of the source R from a cleared field and its force
// (forceX, forceY): one column of the coefficients.
//   reads P, c, R; writes PS (the perturbation), POM1 (scratch)
Outcome perturbedForce(const Array2& P, const pressure::NodeCoefficients& c, const Array2& R, const Wedge& w,
                       double DZ, const pressure::SolverLimits& lim, Array2& PS, Array1& POM1,
                       double& forceX, double& forceY, long long* nodeUpdates = nullptr,
                       pressure::Crew* crew = nullptr);

// The coefficients that the force of motion `motion` gives: stiffness
// C1n, C2n for the displacements, damping D1n, D2n for the velocities.
void storeMotion(WedgeCoefficients& out, int motion, double forceX, double forceY);

// Stiffness and damping of wedge `w` from four perturbed solutions about the
// static solution.
//   reads   P (static field), H, DHQ, c (vectors of the last static solution)
//   writes  a (scratch), out
// Returns PerturbationSolverLimit when a perturbed solution does not converge.
Outcome DYNPER(const Array2& P, const Array1& H, const Array1& DHQ, const pressure::NodeCoefficients& c,
               const PerturbationArrays& a, const Wedge& w, double DZ, const pressure::SolverLimits& lim,
               WedgeCoefficients& out, long long* nodeUpdates = nullptr);

}  // namespace talwen::coefficients
