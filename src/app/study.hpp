// The study engine: the data set computed at every combination of the values
// of one or more items (a cartesian product; a speed or load sweep is a study
// of one axis), or at a list of samples that each change some items. Every
// point is checked as a data set is before a run and computed from the data
// set's own start position. The engine owns the order of the points (the
// dearest first), the threads (the execution context's, one point per
// thread, spare threads lent to the points still running), the cancel token
// (the points running stop within one solver sweep, the rest are not
// started: status kInterrupted) and the progress callback.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/execution.hpp"
#include "model/data_set.hpp"
#include "model/items.hpp"
#include "model/results.hpp"
#include "thermal/lubricant.hpp"
#include "thermal/settings.hpp"
#include "thermal/thermal.hpp"

namespace talwen::study {

// One varied item and its values.
struct Axis {
    items::Ref item;
    std::vector<double> values;
};

// The changes that make one point: items and their values, applied in order.
using Sample = std::vector<std::pair<items::Ref, double>>;

// The heat balance of a point of a thermal study (sweep --thermal).
struct ThermalState {
    double inletC = 0;
    double effectiveC = 0;       // the results are those at this temperature (when converged)
    double outletC = 0;
    double viscosity = 0;        // [Pa s] at effectiveC
    double density = 0;          // [kg/m3] at effectiveC
    int iterations = 0;          // operating-point calculations
    bool converged = false;
    std::string reason;          // why not converged
    std::vector<thermal::Check> checks;  // when converged
    bool allChecksOk = false;
    std::vector<std::string> warnings;   // of the heat balance (thermal::ThermalResult::warnings)
    double inflow = 0, sideLeakage = 0, heatFlow = 0;  // [m3/s] at the effective temperature
    // Set when the point failed from its own start and was computed again
    // from this converged temperature of a neighbouring point.
    std::optional<double> inheritedStartC;
};

// A thermal study: every point at the temperature of its heat balance.
struct ThermalMode {
    // The lubricant of a point's data set (may depend on it: the data set's
    // own viscosity law, its RO as the default density); std::invalid_argument
    // refuses the point.
    std::function<thermal::Lubricant(const DataSet&)> lubricant;
    thermal::Options options;
};

// The thermal mode of a study whose points vary `varied`: the lubricant
// and options the settings give, refused once for the data set. The data
// set's temperature is what the heat balance finds, so TEMP is not an item
// to vary; nor are the viscosity items ETA and ILEP when the settings give
// the oil. Throws std::invalid_argument.
ThermalMode thermalMode(const thermal::Settings& settings, const DataSet& data, const std::vector<items::Ref>& varied);

// One computed point.
struct Point {
    std::vector<double> values;  // the values of the varied items, in the order of the axes (or sample)
    bool completed = false;
    std::string status;          // "completed", "refused: ...", "aborted: ..." or "failed: ..."
    OperatingResults results;    // valid when completed
    double OMOGR = 0;            // stability limit, dimensionless
    double OMEGAGR = 0;          // stability limit [rad/s]
    double OMEGA = 0;            // running speed [rad/s]
    double attitude = 0;         // attitude angle [deg] (attitudeAngle)
    // In a thermal study: the heat balance (empty when the point was refused
    // before it). A point whose temperature does not converge is not
    // completed; its status begins "not converged: ".
    std::optional<ThermalState> thermal;
    bool filmAtFloor = false;    // completed with the film below HGRW in the final evaluation
    long long nodeUpdates = 0;   // of all its pressure solutions (every heat-balance iteration)
    SolveUse solveUse;           // the threads they ran on (the most of every iteration)
};

// The status of a point that completed, and of one not computed (or stopped)
// because the calculation was cancelled.
inline constexpr std::string_view kCompleted = "completed";
inline constexpr std::string_view kInterrupted = "interrupted";

// The warning of a point whose film fell below the floor HGRW in the final
// evaluation (isothermal: its film is at the floor).
inline constexpr std::string_view kFilmAtFloor = "film at the floor HGRW";

// What the outputs show of a point's warnings: a thermal point's heat
// balance warnings; an isothermal point's kFilmAtFloor when it has it.
std::vector<std::string> warnings(const Point& p);

// The attitude angle [deg]: the angle from the direction of the load ALFW to
// the direction of the journal centre GAM, positive in the sense in which the
// program measures its angles (the sense of rotation: the grid lines of a
// wedge follow one another in it), in (-180, 180].
double attitudeAngle(double gamDeg, double loadDirectionDeg);

// The stability margin: the stability limit over the running speed,
// OMEGAGR/OMEGA (above 1: the running speed lies below the limit); NaN when
// the limit is not a real speed (OMEGAGR < 0).
double stabilityMargin(double OMEGAGR, double OMEGA);

// Most points a study may have.
inline constexpr std::size_t kMaxPoints = 100000;

// Reads "ITEM=FROM:TO:STEP" (or "ITEM=VALUE"): the item as items::parse reads
// it, the range as a sweep range, each value FROM + i*STEP rounded to the
// number the user means (15 significant digits of the largest number of the
// range: CR=8e-5:1.5e-4:1e-5 gives 1.1e-4, not 0.00011000000000000002, so a
// point is the data set with that value written in it). Throws
// std::invalid_argument naming the text; an integer item refuses values that
// are not whole numbers.
Axis parseAxis(std::string_view text);

// Refuses, before any point is computed, a value no data set may hold (NaN,
// an infinity, a fraction or a number beyond an int for an integer item) and
// an item the data set does not have (FIPW(3) of a data set of two wedges).
// An item of a wedge beyond LKL is let through when the same sample (or
// study) varies LKL: the points without that wedge are refused one by one.
// Throws input::InputError naming the item: "LABEL: record C item 5
// (FIPW(3)): the data set has no wedge 3 (LKL = 2)". run and runSamples
// check the same, so the front ends call these to refuse before they start.
void checkItems(const DataSet& ds, const std::vector<Axis>& axes, std::string_view label = {});
void checkItems(const DataSet& ds, const std::vector<Sample>& samples, std::string_view label = {});

// The number of points of the cartesian product. Throws std::invalid_argument
// for an empty list of axes, an axis without values, the same item on two
// axes, or more than kMaxPoints points.
std::size_t pointCount(const std::vector<Axis>& axes);

// Point `index` of the product: the first axis varies slowest.
Sample combination(const std::vector<Axis>& axes, std::size_t index);

// One point: the data set with the sample's changes, checked (its grid also
// against the memory budget of `exec` for `concurrent` points at once) and
// computed (with `thermal`: by the heat balance, the results at the effective
// temperature) with the threads, solver path and cancel token of `exec`.
// Never throws for a refused or aborted point: its status says why.
Point computeSample(const DataSet& ds, const Sample& sample, const ThermalMode* thermal = nullptr,
                    const analysis::ExecutionContext& exec = {}, unsigned concurrent = 1);

using SampleOf = std::function<Sample(std::size_t index)>;

// The order in which the engine starts the points 0 .. count-1: the dearest
// first, so that the longest points do not start last. A point takes longer
// the more grid nodes it has and the lighter its load is for its speed (a
// smaller load number SOZ: more equilibrium steps, slower pressure
// solutions). A point without load (one evaluation) costs its grid alone; one
// the input checks refuse comes last. Ties keep the order of the indices.
std::vector<std::size_t> dearestFirst(const DataSet& ds, std::size_t count, const SampleOf& sample);

// The points computed at once for `count` points on the threads of `exec`.
unsigned concurrentPoints(const analysis::ExecutionContext& exec, std::size_t count);

// Every point 0 .. count-1 of a study, dearest first, on the threads of
// `exec`; exec.progress is called after each point (from any thread). The
// points come back in the order of their indices.
std::vector<Point> runPoints(const DataSet& ds, std::size_t count, const SampleOf& sample,
                             const analysis::ExecutionContext& exec, const ThermalMode* thermal = nullptr);

// Every combination of the axes.
std::vector<Point> run(const DataSet& ds, const std::vector<Axis>& axes, const analysis::ExecutionContext& exec,
                       const ThermalMode* thermal = nullptr);

// The points next to point `index` of the cartesian product: one step back
// and forth along each axis, the last axis first.
std::vector<std::size_t> neighbours(const std::vector<Axis>& axes, std::size_t index);

// A thermal study's points that ended early or did not converge from their
// own start are computed again, started at the effective temperature of a
// neighbouring point that converged (the first in the order of neighbours),
// round after round while that rescues points; every round reads only the
// points as the round before left them, so the result does not depend on
// the threads. A point that converged from its own start is never touched:
// it is what `talwen thermal` gives for its data set. Returns the number of
// points rescued. run() calls it for a thermal study.
int startFromNeighbours(const DataSet& ds, const std::vector<Axis>& axes, std::vector<Point>& points,
                        const analysis::ExecutionContext& exec, const ThermalMode& thermal);

// Every sample.
std::vector<Point> runSamples(const DataSet& ds, const std::vector<Sample>& samples,
                              const analysis::ExecutionContext& exec, const ThermalMode* thermal = nullptr);

// The node updates of all points.
long long nodeUpdates(const std::vector<Point>& points);
// The most threads at once and the largest crew of any point's solutions.
SolveUse solveUse(const std::vector<Point>& points);

}  // namespace talwen::study
