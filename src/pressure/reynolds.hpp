// The static and perturbed pressure of one wedge.
//
// The film pressure P (unit P0) obeys the dimensionless isothermal Reynolds
// equation, for a film thickness H(φ) (unit CR) constant along the axis:
//
//     ∂/∂φ (H³ ∂P/∂φ) + ∂/∂z (H³ ∂P/∂z) = 6 ∂H/∂φ,
//
// with φ the angle [rad] and z the axial position [journal radii] from the
// mid-plane (z = 0, symmetry) to the bush edge (z = ZL, P = 0). Divided by
// H³ and written with central differences of steps DFI and DZ, multiplied by
// DFI² and divided by the centre coefficient A0 = −2·(1 + (DFI/DZ)²), each
// node (k, j) obeys
//
//     P(k,j) = WI(k) − DI(k)·P(k+1,j) − EI(k)·P(k−1,j) − F1I(k)·(P(k,j+1) + P(k,j−1))
//
//     t = 3·(DHQ/H)·DFI/2,   DI = (1 + t)/A0,   EI = (1 − t)/A0,
//     F1I = (DFI/DZ)²/A0,    WI = −DHQ·DFI²/(2·H³·A0·K12),
//
// with the mirror P(k,0) = P(k,2) at the mid-plane. Cavitation: the static
// pressure is never negative (every node update is clipped at 0). The
// perturbed pressure q = ∂P/∂s of a motion s obeys the same node equation
// with a source R(m,j) in place of WI, q = 0 on the wedge boundary and at
// every node where the static pressure is 0.
//
// Rows: k is the global circumferential line (IFP .. IFK for the wedge), m
// the local line k − IFP + 1. The boundary rows IFP and IFK hold the supply
// pressure and the edge line NZ holds 0; the sweeps write neither.
#pragma once

#include <optional>

#include "model/array.hpp"
#include "model/cancel.hpp"
#include "model/derived.hpp"
#include "model/events.hpp"
#include "model/outcome.hpp"
#include "pressure/relaxation.hpp"

namespace talwen::pressure {

class Crew;

// −1/12 as held in single precision: the factors 6 and 12 of the Reynolds
// equation are written with it.
inline constexpr double K12 = -0.0833333358168602;

// The relaxation parameters of a wedge solution.
struct SolverLimits {
    double ZL = 0;   // L/D, for the relaxation factor
    int IMAX = 0;    // sweep limit of one attempt
    double TOL = 0;  // relative tolerance of the mid-plane test
    int NZ = 0;      // axial lines
    std::optional<relaxation::Path> path{};  // the kernels (none: the widest the processor runs)
};

// The coefficient vectors of the node equation, per global line.
struct NodeCoefficients {
    Array1& DI;
    Array1& EI;
    Array1& F1I;
    Array1& WI;
};

// Optimal over-relaxation factor of a wedge grid.
double relaxationFactor(const Wedge& w, double ZL, int NZ);

// Projected over-relaxation of the static pressure of wedge `w`.
//   reads   c (rows IFP+1 .. IFK−1), P (the start field, boundary rows)
//   writes  P (the wedge's rows)
// Retries with smaller factors (a SweepLimitReached event at each limit); returns
// StaticSolverLimit when even the last retry does not converge.
// `nodeUpdates`, when given, counts the node updates made. Returns Interrupted
// when the calculation of this thread is asked to stop (cancel.hpp). With a
// `crew`, its helpers sweep bands of the wedge (crew.hpp): the same bits.
Outcome SOR(const NodeCoefficients& c, const Wedge& w, const SolverLimits& lim, Array2& P, EventSink& events,
            long long* nodeUpdates = nullptr, Crew* crew = nullptr);

// Film force (WXL, WYL) of the static pressure of wedge `w` in P.
//   reads P; writes POM1 (the axial integral of each local row), WXL, WYL.
void NOSNO(const Array2& P, Array1& POM1, const Wedge& w, double DZ, int NZ, double& WXL, double& WYL);

// The same integration for a per-wedge field PS (local rows 1 .. NFI).
void NOSNO1(const Array2& PS, Array1& POM1, const Wedge& w, double DZ, int NZ, double& first,
            double& second);

// Static pressure and film force of wedge `w`.
//   reads   H, DHQ (film of the wedge's lines), P (start field)
//   writes  c (assembled for the wedge's interior rows; kept for the
//           perturbations), P, POM1, WXL, WYL
Outcome NOSREY(const Array1& H, const Array1& DHQ, const NodeCoefficients& c, Array1& POM1, const Wedge& w,
               double DZ, const SolverLimits& lim, Array2& P, double& WXL, double& WYL, EventSink& events,
               long long* nodeUpdates = nullptr, Crew* crew = nullptr);

// Over-relaxation of a pressure perturbation of wedge `w`.
//   reads   P (static field: its zeros are frozen), c, R (source, local rows)
//   writes  PS (the perturbation, local rows; zero on entry)
// Returns PerturbationSolverLimit at the sweep limit, Interrupted when the
// calculation of this thread is asked to stop (cancel.hpp).
Outcome SOR1(const Array2& P, const NodeCoefficients& c, const Array2& R, const Wedge& w, const SolverLimits& lim,
             Array2& PS, long long* nodeUpdates = nullptr, Crew* crew = nullptr);

}  // namespace talwen::pressure
