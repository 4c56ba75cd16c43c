// One operating point computed in-process: from a data set to its results.
#pragma once

#include <array>

#include "analysis/diad.hpp"
#include "driver/dataset.hpp"
#include "driver/log.hpp"
#include "driver/state.hpp"

namespace talwen {

// Results in engineering units, as the reports print them.
struct ScaledResults {
    double EPS = 0;
    double GAM = 0;  // [deg]
    double FI = 0;   // [deg]
    double GM = 0;   // [kW]
    double QC = 0;   // [m3/s]
    double PMAX = 0; // [N/m2]
    double HMIN = 0; // [m]
    double WX = 0, WY = 0;  // [N]
    double SOZ = 0, SO = 0;
    // C11, C21, C12, C22 [N/m], D11, D21, D12, D22 [N s/m]
    std::array<double, 8> coefficients{};
};

struct RunResults {
    CommonRecords rec;
    DriverQuantities drv;            // EPS, GAM [rad]: the operating point
    std::array<double, 17> WYNIK{};  // dimensionless, 1-based
    WorkArrays arrays;               // P and H at the operating point
    analysis::DiadOutcome diad;      // evaluations made, dynamics
    ScaledResults scaled;
};

// Applies the viscosity law, derives the shared state, allocates the work
// arrays, runs the operating-point analysis and scales its results. Progress
// lines and messages go to `log`. Throws RunAbort when the run ends early.
RunResults computeOperatingPoint(const DataSet& ds, LogSink& log);

}  // namespace talwen
