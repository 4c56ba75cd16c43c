// Speed and load sweeps: the same data set computed at a range of speeds or
// loads, every point from the data set's own start position.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "driver/dataset.hpp"
#include "driver/run.hpp"

namespace talwen::sweep {

enum class Variable { Speed, Load };

struct Range {
    Variable variable = Variable::Speed;
    double from = 0;  // rpm or N
    double to = 0;
    double step = 0;
};

// One point of a sweep.
struct Point {
    double speed = 0;  // OBR [rpm]
    double load = 0;   // WZ [N]
    bool completed = false;
    std::string status;     // "completed", or why the point ended early
    ScaledResults scaled;   // valid when completed
    double OMOGR = 0;       // stability limit, dimensionless
    double OMEGAGR = 0;     // stability limit [rad/s]
};

// The values of the swept variable, FROM to TO inclusive by STEP.
std::vector<double> values(const Range& range);

// Computes every point (in parallel on `jobs` threads, 0 = all cores).
// `progress(done, total)` is called after each point, from any thread.
std::vector<Point> run(const DataSet& ds, const Range& range, int jobs,
                       const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace talwen::sweep
