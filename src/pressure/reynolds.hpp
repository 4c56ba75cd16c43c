// The discrete Reynolds equation of one wedge: coefficient assembly, the
// static and perturbed over-relaxation solvers and the force integration.
#pragma once

#include "driver/array.hpp"
#include "driver/log.hpp"
#include "driver/state.hpp"

namespace talwen::pressure {

// -1/12 as held in single precision: the factors 6 and 12 of the Reynolds
// equation are written with it.
inline constexpr double K12 = -0.0833333358168602;

// Sizes of the work arrays: rows of P, rows of the per-wedge arrays, axial lines.
struct GridSize {
    int NFIT = 0;
    int NFIM = 0;
    int NZ = 0;
};

// What the solvers need besides the wedge: the axial extent of the half bush
// (relaxation factor only), the sweep limit and the relative tolerance.
struct SolverLimits {
    double ZL = 0;
    int IMAX = 0;
    double TOL = 0;
};

// Coefficients of the node equation, per global line:
// P(k,j) = WI(k) - DI(k) P(k+1,j) - EI(k) P(k-1,j) - F1I(k) (P(k,j+1) + P(k,j-1)).
struct Coefficients {
    Array1& DI;
    Array1& EI;
    Array1& F1I;
    Array1& WI;
};

// Optimal over-relaxation factor of a wedge grid.
double relaxationFactor(const Wedge& w, double ZL, int NZ);

// Projected over-relaxation of the static pressure of wedge `w` in P, with
// cavitation (no negative pressure). Retries with smaller factors; ends the
// run (RunAbort) when even the last retry does not converge.
// `nodeUpdates`, when given, counts the node updates made.
void SOR(const Coefficients& c, const Wedge& w, const GridSize& g, const SolverLimits& lim,
         Array2& PS, Array2& P, LogSink& log, long long* nodeUpdates = nullptr);

// Film force (WXL, WYL) of the static pressure of wedge `w` in P; POM1 gets
// the axial integral of each local row.
void NOSNO(const Array2& P, Array1& POM1, const Wedge& w, double DZ, int NZ, double& WXL,
           double& WYL);

// The same integration for a per-wedge field PS (local rows 1 .. NFI).
void NOSNO1(const Array2& PS, Array1& POM1, const Wedge& w, double DZ, int NZ, double& first,
            double& second);

// Static pressure of wedge `w`: assembles the coefficients from H and DHQ,
// solves and integrates.
void NOSREY(const Array1& H, const Array1& DHQ, const Coefficients& c, Array1& POM1,
            const Wedge& w, double DZ, const GridSize& g, const SolverLimits& lim, Array2& PS,
            Array2& P, double& WXL, double& WYL, LogSink& log, long long* nodeUpdates = nullptr);

// Over-relaxation of a pressure perturbation of wedge `w` with the free term
// R (local rows), the static operator and the cavitated region of P frozen.
// PS must be zero on entry. Ends the run (RunAbort) at the sweep limit.
void SOR1(const Array2& P, const Coefficients& c, const Array2& R, const Wedge& w,
          const GridSize& g, const SolverLimits& lim, Array2& PS1, Array2& PS, LogSink& log,
          long long* nodeUpdates = nullptr);

}  // namespace talwen::pressure
