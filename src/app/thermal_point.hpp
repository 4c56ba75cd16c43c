// The heat balance with this program's operating point: thermal::solve fed by
// analysis::computeOperatingPoint, keeping the full operating point of the
// last calculation (the one at the effective temperature when converged).
// `talwen thermal`, `sweep --thermal` and the Python module share it.
#pragma once

#include <functional>
#include <optional>

#include "model/data_set.hpp"
#include "model/results.hpp"
#include "thermal/thermal.hpp"

namespace talwen::thermal {

// What the heat balance and the checks take from an operating point: power
// loss, oil flow, minimum film, peak pressure, the stability limit and the
// largest real part of the roots.
PointSummary pointSummary(const OperatingPoint& op);

using OperatingPointFunction = std::function<OperatingPoint(const DataSet&)>;

struct ThermalRun {
    ThermalResult result;
    // The operating point of the last calculation: at result.effectiveC when
    // result.converged (for a lubricant that does not depend on the
    // temperature, the one point computed).
    std::optional<OperatingPoint> point;
};

// Iterates the effective temperature, computing each point with `compute`
// (default: computeOperatingPoint without events). Throws what
// thermal::solve throws for refused options.
ThermalRun solveOperatingPoint(const DataSet& ds, const Lubricant& lubricant, const Options& options,
                               const OperatingPointFunction& compute = {});

}  // namespace talwen::thermal
