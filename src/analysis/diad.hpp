// The equilibrium search of the journal centre and the evaluations at the
// equilibrium.
//
// The journal centre (XC, YC) = EPS·(cos GAM, sin GAM) moves until the film
// force (WX, WY), with the force of the supply grooves, balances the load:
//
//     |SOZ·cos ALFW + WX/AL4| < SOZ·DOKW  and  |SOZ·sin ALFW + WY/AL4| < SOZ·DOKW.
//
// Each step moves XC and YC by DXC, DYC in the direction of the residual;
// a sign change of a residual component halves that component's step.
#pragma once

#include "analysis/task_pool.hpp"
#include "model/derived.hpp"
#include "model/events.hpp"
#include "model/outcome.hpp"
#include "model/results.hpp"
#include "model/work_arrays.hpp"

namespace talwen::analysis {

// Direction in [0, 2π) of the load the film carries, opposite to the film
// force (WX, WY); FI is kept when the force is zero.
double loadDirection(double WX, double WY, double FI, double PI);

// Direction in [0, 2π) of the journal centre (XC, YC); GAM is kept at the
// bearing centre.
double centreDirection(double XC, double YC, double GAM, double DEG);

// What DIAD finds: the operating point, the film's sums there and the
// dynamics.
struct Equilibrium {
    Outcome outcome;
    double EPS = 0;              // eccentricity ratio
    double GAM = 0;              // angle of the journal centre [rad]
    double FI = 0;               // direction of the carried load [rad]
    double SO = 0;               // load number of the film force
    int ISO = 0;                 // film-force evaluations made
    EquilibriumSearch search;    // how they were made: step search, Newton, both
    long long nodeUpdates = 0;   // node updates of all pressure solutions
    bool floorInFinalFilm = false;  // the film fell below HGR in the last evaluation
    SolveUse solveUse;           // the threads its pressure solutions ran on
    FilmResults film;
    DynamicsResult dynamics;
};

// Searches the equilibrium from the start position of `d` (by the step
// search, or by Newton's method when exec.equilibrium asks for it; with
// exec.rescue, Newton's method goes on where the step search has used its
// ISOM evaluations: newton_equilibrium.hpp), then computes
// flows, friction, coefficients and dynamics there.
//   reads   d
//   writes  wa (on return P and H hold the operating point's fields)
// The wedges' pressure solutions use up to exec.threads threads; the results
// and the events are the same for every thread count.
// Stops with the outcome of the condition that ends it (a Stopped event is
// emitted first); the other results are then incomplete. An evaluation whose
// film force is not finite ends it (NonFiniteFilmForce), and a request on
// exec.cancel ends it within one solver sweep (Interrupted). The caller emits
// CalculationCompleted once it has checked the results.
Equilibrium DIAD(const Derived& d, WorkArrays& wa, EventSink& events, const ExecutionContext& exec = {});

}  // namespace talwen::analysis
