/*
 * Runs a study: every combination of values of several items, or a given list of samples, each
 * computed as one operating point on a copy of the data set. parseAxis and pointCount turn ranges
 * into axes, and combination maps a flat index to one value per axis. runPoints then computes the
 * points in parallel, dearest first, and stores each one under its own index. With a ThermalMode
 * each point comes from the heat balance, and run retries failed thermal points from converged
 * neighbours' temperatures. Every outcome ends up as a status string on the point.
 */
#include "app/study.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/operating_point.hpp"
#include "app/safety.hpp"
#include "io/memory.hpp"
#include "model/derived.hpp"
#include "app/sweep.hpp"
#include "app/thermal_point.hpp"
#include "io/checks.hpp"
#include "io/item_values.hpp"

namespace talwen::study {

std::vector<std::string> warnings(const Point& p) {
    // A thermal point reports only the heat balance's warnings; the film-at-floor warning is given
    // only for isothermal points.
    if (p.thermal) return p.thermal->warnings;
    if (p.filmAtFloor) return {std::string(kFilmAtFloor)};
    return {};
}

double attitudeAngle(double gamDeg, double loadDirectionDeg) {
    // Wrapped into (-180, 180]: γ 350 with load direction 10 gives 340, then -20; γ 10 with 200
    // gives fmod -190, then 170.
    double a = std::fmod(gamDeg - loadDirectionDeg, 360.0);
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    return a;
}

double stabilityMargin(double OMEGAGR, double OMEGA) {
    // NaN unless OMEGAGR is non-negative and OMEGA positive; OMEGAGR 600 at OMEGA 300 gives 2.
    return OMEGAGR >= 0 && OMEGA > 0 ? OMEGAGR / OMEGA : std::numeric_limits<double>::quiet_NaN();
}

namespace {

// The values of a range as the user wrote them. FROM + i*STEP carries the
// rounding of binary arithmetic (8e-5 + 3*1e-5 = 0.00011000000000000002,
// 0.3 - 3*0.1 = -5.6e-17); rounded to 15 significant digits of the largest
// number of the range, every value written with fewer digits comes back as
// the number the user means, the one a data set with that value holds.
std::vector<double> asWritten(std::vector<double> values, double from, double to, double step) {
    // Decimals come from the largest magnitude in the range: FROM 8e-5, TO 1.1e-4 and STEP 1e-5
    // give floor(log10 1.1e-4) = -4 and 18 decimals. So 0.00011000000000000002 prints as
    // 0.000110000000000000 and reads back as 0.00011.
    const double largest = std::max({std::fabs(from), std::fabs(to), std::fabs(step)});
    if (!(largest > 0) || !std::isfinite(largest)) return values;
    const int decimals = std::max(0, 14 - static_cast<int>(std::floor(std::log10(largest))));
    for (double& v : values) {
        std::array<char, 400> text{};
        const auto printed = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed, decimals);
        if (printed.ec != std::errc()) continue;
        double back = 0;
        const auto read = std::from_chars(text.data(), printed.ptr, back);
        if (read.ec == std::errc()) v = back + 0.0;  // + 0.0: no -0 from a value that rounds to 0
    }
    return values;
}

}  // namespace

Axis parseAxis(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        throw std::invalid_argument("'" + std::string(text) + "': expected ITEM=FROM:TO:STEP");
    }
    Axis axis;
    axis.item = items::parse(text.substr(0, eq));
    // The range rules (and their messages) of the speed and load sweeps.
    const sweep::Range range = sweep::parseRange(sweep::Variable::Speed, text.substr(eq + 1));
    axis.values = asWritten(sweep::values(range), range.from, range.to, range.step);
    // Each value is checked against the item's limits, with no label, before any data set is at
    // hand.
    for (double v : axis.values) input::checkItemValue("", axis.item, v);
    if (axis.item.item->integer) {
        // For an integer item, every value is set once on a throwaway data set, only so that
        // items::set refuses a fraction here rather than at run time.
        DataSet probe;
        for (double v : axis.values) items::set(probe, axis.item, v);  // refuses a fraction
    }
    return axis;
}

std::size_t pointCount(const std::vector<Axis>& axes) {
    if (axes.empty()) throw std::invalid_argument("a study needs at least one item to vary");
    // The product is taken in double, so many large axes cannot wrap a size_t before the limit
    // check; axes of 10, 20 and 5 values give 1000 points.
    double count = 1;
    for (std::size_t a = 0; a < axes.size(); ++a) {
        if (axes[a].values.empty()) throw std::invalid_argument("item " + axes[a].item.text() + ": no values");
        for (std::size_t b = 0; b < a; ++b) {
            // An item with the same wedge may appear on only one axis; the same item on different
            // wedges is allowed.
            if (axes[b].item.item == axes[a].item.item && axes[b].item.wedge == axes[a].item.wedge) {
                throw std::invalid_argument("item " + axes[a].item.text() + ": varied twice");
            }
        }
        count *= static_cast<double>(axes[a].values.size());
    }
    if (count > static_cast<double>(kMaxPoints)) {
        throw std::invalid_argument("the study has more than " + std::to_string(kMaxPoints) + " points");
    }
    return static_cast<std::size_t>(count);
}

ThermalMode thermalMode(const thermal::Settings& settings, const DataSet& data, const std::vector<items::Ref>& varied) {
    // When the user sets the oil, ETA and ILEP become results of the heat balance, so only then
    // are they refused as axes; TEMP is always refused.
    const bool userOil = !settings.oil.empty() || settings.nu40 || settings.nu100;
    for (const items::Ref& ref : varied) {
        const std::string_view item = ref.item->name;
        if (item == "TEMP" || (userOil && (item == "ETA" || item == "ILEP"))) {
            throw std::invalid_argument("--thermal: item " + std::string(item) +
                                        " is not varied: the heat balance finds the temperature and the "
                                        "viscosity of each point");
        }
    }
    ThermalMode mode;
    mode.options = thermal::optionsFor(settings);
    mode.lubricant = [settings](const DataSet& ds) { return thermal::lubricantFor(settings, ds); };
    thermal::checkOptions(mode.lubricant(data), mode.options);  // refuse the options once, not at every point
    return mode;
}

namespace {

bool isWedgeCount(const items::Ref& ref) { return ref.item == items::find("LKL"); }

// An item of a wedge the data set does not have.
std::string absentWedge(const DataSet& ds, const items::Ref& ref) {
    return "the data set has no wedge " + std::to_string(ref.wedge) + " (LKL = " + std::to_string(ds.LKL) + ")";
}

void checkPresent(const DataSet& ds, const items::Ref& ref, std::string_view label) {
    if (!items::present(ds, ref)) throw input::InputError(input::itemPlace(label, ref) + ": " + absentWedge(ds, ref));
}

}  // namespace

void checkItems(const DataSet& ds, const std::vector<Axis>& axes, std::string_view label) {
    // When LKL is an axis, whether a wedge is present depends on the point, so presence is not
    // checked here; computeSample checks it per point after setting the values.
    const bool wedgeCountVaried =
        std::any_of(axes.begin(), axes.end(), [](const Axis& a) { return isWedgeCount(a.item); });
    for (const Axis& a : axes) {
        for (double v : a.values) input::checkItemValue(label, a.item, v);
        if (!wedgeCountVaried) checkPresent(ds, a.item, label);
    }
}

void checkItems(const DataSet& ds, const std::vector<Sample>& samples, std::string_view label) {
    for (const Sample& s : samples) {
        const bool wedgeCountVaried =
            std::any_of(s.begin(), s.end(), [](const auto& change) { return isWedgeCount(change.first); });
        for (const auto& [ref, value] : s) {
            input::checkItemValue(label, ref, value);
            if (!wedgeCountVaried) checkPresent(ds, ref, label);
        }
    }
}

Sample combination(const std::vector<Axis>& axes, std::size_t index) {
    Sample s(axes.size());
    // Mixed-radix decoding with the last axis fastest. For axes of 2 and 3 values, index 4 gives 4
    // % 3 = 1 on the second axis; then 4 / 3 = 1 and 1 % 2 = 1 on the first.
    for (std::size_t a = axes.size(); a-- > 0;) {
        const std::size_t n = axes[a].values.size();
        s[a] = {axes[a].item, axes[a].values[index % n]};
        index /= n;
    }
    return s;
}

namespace {

// The results of a completed operating point.
void take(Point& p, const DataSet& ds, const OperatingPoint& op) {
    p.results = op.results;
    p.attitude = attitudeAngle(op.results.gamDeg, ds.ALFW);
    p.OMOGR = op.dynamics.OMOGR;
    p.OMEGAGR = op.dynamics.OMEGAGR;
    p.filmAtFloor = op.floorInFinalFilm;
    p.completed = true;
    p.status = kCompleted;
}

void computeIsothermal(Point& p, const DataSet& ds, const analysis::ExecutionContext& exec) {
    NullEvents events;
    const OperatingPoint op = analysis::computeOperatingPoint(ds, events, exec);
    // OMEGA, node updates and solver use are kept even when the point stops, so a study's totals
    // also count interrupted and aborted work.
    p.OMEGA = op.derived.scales.angularSpeed;
    p.nodeUpdates = op.nodeUpdates;
    p.solveUse = op.solveUse;
    if (op.outcome.status == Status::Interrupted) {
        p.status = kInterrupted;
        return;
    }
    if (!op.outcome.completed()) {
        p.status = "aborted: " + reason(op.outcome, op.derived);
        return;
    }
    take(p, ds, op);
}

void computeThermal(Point& p, const DataSet& ds, const ThermalMode& mode, const analysis::ExecutionContext& exec) {
    thermal::ThermalRun run;
    long long updates = 0;
    try {
        // The lubricant is built and its options checked for each point's own data set; a refusal
        // there becomes the point's status instead of an exception.
        const thermal::Lubricant lubricant = mode.lubricant(ds);
        thermal::checkOptions(lubricant, mode.options);
        // The callback runs once per heat-balance step: node updates add up over the steps, and
        // the solver use of each step is combined.
        run = thermal::solveOperatingPoint(ds, lubricant, mode.options, [&](const DataSet& d) {
            NullEvents events;
            OperatingPoint op = analysis::computeOperatingPoint(d, events, exec);
            updates += op.nodeUpdates;
            p.solveUse = combined(p.solveUse, op.solveUse);
            return op;
        });
    } catch (const std::invalid_argument& e) {
        p.status = std::string("refused: ") + e.what();
        return;
    }
    p.nodeUpdates = updates;
    // Interrupted only when the heat balance did not converge; a result that converged before the
    // cancel is kept.
    if (exec.cancel.requested() && !run.result.converged) {
        p.status = kInterrupted;
        return;
    }
    const thermal::ThermalResult& r = run.result;
    ThermalState t;
    t.inletC = r.inletC;
    t.iterations = static_cast<int>(r.iterations.size());
    t.converged = r.converged;
    t.reason = r.reason;
    if (run.point) p.OMEGA = run.point->derived.scales.angularSpeed;
    if (r.converged) {
        t.effectiveC = r.effectiveC;
        t.outletC = r.outletC;
        t.viscosity = r.viscosity;
        t.density = r.density;
        t.checks = r.checks;
        t.warnings = r.warnings;
        t.inflow = r.final.inflow_m3_s;
        t.sideLeakage = r.final.sideLeakage_m3_s;
        t.heatFlow = r.heatFlow;
        t.allChecksOk = r.allChecksOk;
        take(p, r.pointData, *run.point);
    } else {
        // An unconverged balance leaves the temperatures and properties NaN; the status says
        // whether the iteration completed unconverged or aborted.
        const double NaN = std::numeric_limits<double>::quiet_NaN();
        t.effectiveC = t.outletC = t.viscosity = t.density = NaN;
        p.status = (r.completed ? "not converged: " : "aborted: ") + r.reason;
    }
    p.thermal = std::move(t);
}

// The data set of a sample; throws for a value an item refuses.
DataSet withSample(const DataSet& input, const Sample& sample, std::vector<double>* values = nullptr) {
    DataSet ds = input;
    for (const auto& [ref, value] : sample) {
        if (values) values->push_back(value);
        items::set(ds, ref, value);
    }
    return ds;
}

// A rough relative cost of a point: grid nodes per unit load number. 0 for a
// point the checks refuse, the grid alone for a point without load.
double estimatedCost(const DataSet& input, const Sample& sample) {
    try {
        const DataSet ds = withSample(input, sample);
        input::validate(ds, "estimate");
        const Derived d = derive(ds);
        const double nodes = static_cast<double>(d.grid.totalLines) * d.grid.axialLines;
        const double SOZ = d.scales.loadNumber;
        // Nodes times (1 + 1/SOZ): 1000 nodes at SOZ 0.5 cost 3000. A non-positive SOZ, or one so
        // small that the ratio is infinite, costs the nodes alone.
        return SOZ > 0 && std::isfinite(nodes / SOZ) ? nodes * (1.0 + 1.0 / SOZ) : nodes;
    } catch (const std::exception&) {
        // A refused point costs 0 and is therefore scheduled last.
        return 0.0;
    }
}

}  // namespace

Point computeSample(const DataSet& input, const Sample& sample, const ThermalMode* thermal,
                    const analysis::ExecutionContext& exec, unsigned concurrent) {
    Point p;
    p.values.reserve(sample.size());
    DataSet ds;
    try {
        // Every refusal before the calculation (a value an item refuses, an absent wedge, limits,
        // memory) becomes the point's status rather than an exception.
        ds = withSample(input, sample, &p.values);
        for (const auto& change : sample) {
            if (!items::present(ds, change.first)) {
                throw std::invalid_argument(input::itemPlace("", change.first) + ": " + absentWedge(ds, change.first));
            }
        }
        input::validate(ds, "refused");
        input::checkMemory(ds, exec.memoryLimit, "refused", concurrent, exec.threads, exec.solverPath);
    } catch (const std::exception& e) {
        p.status = e.what();
        // Messages from the checks given the label "refused" already start with it; any other
        // message gets the prefix, so every refusal reads "refused...".
        if (p.status.rfind("refused", 0) != 0) p.status = "refused: " + p.status;
        return p;
    }
    if (exec.cancel.requested()) {
        p.status = kInterrupted;
        return p;
    }
    try {
        if (thermal) {
            computeThermal(p, ds, *thermal, exec);
        } else {
            computeIsothermal(p, ds, exec);
        }
    } catch (const std::exception& e) {
        p.status = std::string("failed: ") + e.what();
    }
    return p;
}

std::vector<std::size_t> dearestFirst(const DataSet& ds, std::size_t count, const SampleOf& sample) {
    std::vector<double> cost(count);
    for (std::size_t i = 0; i < count; ++i) cost[i] = estimatedCost(ds, sample(i));
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    // Sorted by descending cost; stable_sort keeps points of equal cost, such as all refused ones
    // at 0, in index order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
    return order;
}

unsigned concurrentPoints(const analysis::ExecutionContext& exec, std::size_t count) {
    return analysis::threadCount(static_cast<int>(exec.threads), count);
}

std::vector<Point> runPoints(const DataSet& ds, std::size_t count, const SampleOf& sample,
                             const analysis::ExecutionContext& exec, const ThermalMode* thermal) {
    const std::vector<std::size_t> order = dearestFirst(ds, count, sample);
    const unsigned threads = concurrentPoints(exec, count);
    // Points are stored under their own index, so the result follows combination order whatever
    // the schedule.
    std::vector<Point> points(count);
    std::atomic<std::size_t> done{0};
    // One point per thread; a thread that finds no point left lends itself
    // to the wedges of the points still running.
    analysis::ThreadBudget spare;
    analysis::ExecutionContext one = exec;
    // Each point runs on one thread plus the shared spare budget, which idle threads add to. The
    // points report no progress themselves; only the outer callback counts finished points.
    one.threads = 1;
    one.budget = &spare;
    one.progress = {};
    analysis::parallelFor(
        count, threads,
        [&](std::size_t k) {
            const std::size_t i = order[k];
            points[i] = computeSample(ds, sample(i), thermal, one, threads);
            const std::size_t n = ++done;
            if (exec.progress) exec.progress(n, count);
            if (n == 1) safety::testPause("sweep-point", exec.cancel);
        },
        [&] { spare.give(1); });
    return points;
}

std::vector<Point> run(const DataSet& ds, const std::vector<Axis>& axes, const analysis::ExecutionContext& exec,
                       const ThermalMode* thermal) {
    const std::size_t count = pointCount(axes);
    // pointCount runs first, so empty, duplicate or too many axes are refused before the data set
    // is checked.
    checkItems(ds, axes);
    std::vector<Point> points = runPoints(ds, count, [&](std::size_t i) { return combination(axes, i); }, exec, thermal);
    if (thermal && !exec.cancel.requested()) startFromNeighbours(ds, axes, points, exec, *thermal);
    return points;
}

namespace {

bool rescuable(const Point& p) {
    // A failed thermal point may be retried unless it was refused, since a refusal does not depend
    // on the start temperature.
    return !p.completed && p.thermal && p.status.rfind("refused", 0) != 0;
}

bool converged(const Point& p) { return p.completed && p.thermal && p.thermal->converged; }

}  // namespace

std::vector<std::size_t> neighbours(const std::vector<Axis>& axes, std::size_t index) {
    std::vector<std::size_t> out;
    std::size_t stride = 1;
    // Walks the axes from the last one (stride 1) outward. For axes of 2 and 3 values, index 4
    // sits at position 1 on both, so it gets 3 and 5 along the last axis, then 1 along the first.
    for (std::size_t a = axes.size(); a-- > 0;) {
        const std::size_t n = axes[a].values.size();
        const std::size_t position = (index / stride) % n;
        if (position > 0) out.push_back(index - stride);
        if (position + 1 < n) out.push_back(index + stride);
        stride *= n;
    }
    return out;
}

int startFromNeighbours(const DataSet& ds, const std::vector<Axis>& axes, std::vector<Point>& points,
                        const analysis::ExecutionContext& exec, const ThermalMode& thermal) {
    int rescued = 0;
    // Start temperatures already tried, per point, so no point is retried twice from the same
    // temperature and a round that finds nothing new ends the loop.
    std::vector<std::vector<double>> tried(points.size());
    for (;;) {
        // This round's starts, from the points as the last round left them.
        std::vector<std::pair<std::size_t, double>> retries;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!rescuable(points[i])) continue;
            for (std::size_t j : neighbours(axes, i)) {
                if (!converged(points[j])) continue;
                const double T = points[j].thermal->effectiveC;
                // A neighbour is skipped if its effective temperature lies below the inlet
                // temperature or was already tried; each point gets at most one start per round.
                if (T < thermal.options.inletC || std::find(tried[i].begin(), tried[i].end(), T) != tried[i].end()) {
                    continue;
                }
                retries.emplace_back(i, T);
                tried[i].push_back(T);
                break;
            }
        }
        // Points rescued in one round count as converged neighbours in the next, so a chain of
        // failures can be filled in round by round.
        if (retries.empty() || exec.cancel.requested()) return rescued;
        std::vector<Point> again(retries.size());
        const unsigned threads = concurrentPoints(exec, retries.size());
        analysis::ExecutionContext one = exec;
        one.threads = 1;
        one.progress = {};
        analysis::parallelFor(retries.size(), threads, [&](std::size_t k) {
            ThermalMode mode = thermal;
            mode.options.startC = retries[k].second;
            again[k] = computeSample(ds, combination(axes, retries[k].first), &mode, one, threads);
            if (again[k].thermal) again[k].thermal->inheritedStartC = retries[k].second;
        });
        for (std::size_t k = 0; k < retries.size(); ++k) {
            // A retry replaces the point only if it converged, adding the earlier attempts' node
            // updates; otherwise the earlier result stays.
            if (converged(again[k])) {
                again[k].nodeUpdates += points[retries[k].first].nodeUpdates;
                points[retries[k].first] = std::move(again[k]);
                ++rescued;
            }
        }
    }
}

std::vector<Point> runSamples(const DataSet& ds, const std::vector<Sample>& samples,
                              const analysis::ExecutionContext& exec, const ThermalMode* thermal) {
    checkItems(ds, samples);
    return runPoints(ds, samples.size(), [&](std::size_t i) { return samples[i]; }, exec, thermal);
}

// Solver use and node updates of a study are totals over every point, whatever its status.
SolveUse solveUse(const std::vector<Point>& points) {
    SolveUse u;
    for (const Point& p : points) u = combined(u, p.solveUse);
    return u;
}

long long nodeUpdates(const std::vector<Point>& points) {
    long long n = 0;
    for (const Point& p : points) n += p.nodeUpdates;
    return n;
}

}  // namespace talwen::study
