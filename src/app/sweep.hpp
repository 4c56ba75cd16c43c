// Speed and load sweeps: the same data set computed at a range of speeds or
// loads, every point from the data set's own start position.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/execution.hpp"
#include "app/study.hpp"
#include "model/data_set.hpp"
#include "model/results.hpp"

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
    OperatingResults results;  // valid when completed
    double OMOGR = 0;       // stability limit, dimensionless
    double OMEGAGR = 0;     // stability limit [rad/s]
    bool filmAtFloor = false;  // completed with the film below HGRW in the final evaluation
    long long nodeUpdates = 0;  // of all its pressure solutions
    SolveUse solveUse;          // the threads they ran on
};

using study::kFilmAtFloor;

// The status of a point that was not computed because of an interrupt, and
// of one that completed.
using study::kCompleted;
using study::kInterrupted;

// Most points a sweep may have.
inline constexpr std::size_t kMaxPoints = 100000;

// "speed" or "load".
std::string_view name(Variable v);

// Reads "FROM:TO:STEP" (or a single value, a sweep of one point). STEP may be
// negative for a descending range; it must not be 0, and TO must lie on its
// side of FROM. Throws std::invalid_argument with a message naming the text.
Range parseRange(Variable variable, std::string_view text);

// The values of the swept variable, FROM to TO inclusive by STEP: value i is
// FROM + i*STEP for i = 0 .. floor((TO-FROM)/STEP + 1e-9), so TO is included
// when it falls on the grid and rounding does not add or lose a point.
// Throws std::invalid_argument for a range parseRange refuses or one of more
// than kMaxPoints points.
std::vector<double> values(const Range& range);

// One point: the data set with OBR (speed) or WZ (load) set to `value`,
// checked as a data set is before a run, and computed from the data set's own
// start position, by the study engine (study.hpp). Never throws for a point
// that is refused or aborted: the status then says why ("refused: ..." or
// "aborted: ..."). `exec`: the threads of the calculation (the results do not
// depend on them), its solver path and cancel token.
Point computePoint(const DataSet& ds, Variable variable, double value,
                   const analysis::ExecutionContext& exec = {});

// The order in which run() starts the points: indices into values(range),
// the dearest first (study::dearestFirst): a speed sweep starts at its
// highest speed and a load sweep at its lowest load above 0. A point without
// load (one evaluation) or one the input checks refuse comes last. Ties keep
// the order of the values.
std::vector<std::size_t> dearestFirst(const DataSet& ds, const Range& range);

// The variable of a study axis over `item`: OBR the speed, WZ the load;
// none for any other item.
std::optional<Variable> variableOf(const items::Ref& item);

// The points of a one-axis study over `variable` at `values` (points[i] at
// values[i]) as sweep points, for the charts against speed or load.
std::vector<Point> fromStudy(const DataSet& ds, Variable variable, const std::vector<double>& values,
                             std::vector<study::Point> points);

// Every point, by the study engine as a study of one axis (OBR or WZ): on the
// threads of `exec`, dearest first, exec.progress after each point. The
// points come back in the order of values(range). A cancel request stops the
// points being computed within one solver sweep and skips the rest: their
// status is kInterrupted.
std::vector<Point> run(const DataSet& ds, const Range& range, const analysis::ExecutionContext& exec);

}  // namespace talwen::sweep
