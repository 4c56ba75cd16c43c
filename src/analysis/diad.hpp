// The operating point: equilibrium search of the journal centre and the
// evaluations at the equilibrium.
#pragma once

#include <array>

#include "driver/log.hpp"
#include "driver/state.hpp"
#include "dynamics/dynamics.hpp"

namespace talwen::analysis {

struct DiadOutcome {
    int ISO = 0;  // film-force evaluations made
    long long nodeUpdates = 0;  // node updates of all pressure solutions
    dynamics::DynamicsResult dyn;
};

// Direction in [0, 2 pi) of the load the film carries, opposite to the film
// force (WX, WY); FI is kept when the force is zero.
double loadDirection(double WX, double WY, double FI, double PI);

// Direction in [0, 2 pi) of the journal centre (XC, YC); GAM is kept at the
// bearing centre.
double centreDirection(double XC, double YC, double GAM, double DEG);

// Searches the equilibrium from (EPS, GAM) [GAM in rad], then computes flows,
// friction, coefficients and dynamics there. WYNIK is 1-based (16 items).
// On return P and H hold the operating point's fields, EPS and GAM the
// operating point, rec.b2r.SO and rec.b3r.FI its load and its direction.
// Throws RunAbort when the run ends early (messages already in `log`).
DiadOutcome DIAD(CommonRecords& rec, WorkArrays& wa, std::array<double, 17>& WYNIK, double& EPS,
                 double& GAM, LogSink& log);

}  // namespace talwen::analysis
