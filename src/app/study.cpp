#include "app/study.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/operating_point.hpp"
#include "app/parallel.hpp"
#include "app/sweep.hpp"
#include "app/thermal_point.hpp"
#include "io/checks.hpp"

namespace talwen::study {

double attitudeAngle(double gamDeg, double loadDirectionDeg) {
    double a = std::fmod(gamDeg - loadDirectionDeg, 360.0);
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    return a;
}

double stabilityMargin(double OMEGAGR, double OMEGA) {
    return OMEGAGR >= 0 && OMEGA > 0 ? OMEGAGR / OMEGA : std::numeric_limits<double>::quiet_NaN();
}

Axis parseAxis(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        throw std::invalid_argument("'" + std::string(text) + "': expected ITEM=FROM:TO:STEP");
    }
    Axis axis;
    axis.item = items::parse(text.substr(0, eq));
    // The range rules (and their messages) of the speed and load sweeps.
    axis.values = sweep::values(sweep::parseRange(sweep::Variable::Speed, text.substr(eq + 1)));
    if (axis.item.item->integer) {
        DataSet probe;
        for (double v : axis.values) items::set(probe, axis.item, v);  // refuses a fraction
    }
    return axis;
}

std::size_t pointCount(const std::vector<Axis>& axes) {
    if (axes.empty()) throw std::invalid_argument("a study needs at least one item to vary");
    double count = 1;
    for (std::size_t a = 0; a < axes.size(); ++a) {
        if (axes[a].values.empty()) throw std::invalid_argument("item " + axes[a].item.text() + ": no values");
        for (std::size_t b = 0; b < a; ++b) {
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

Sample combination(const std::vector<Axis>& axes, std::size_t index) {
    Sample s(axes.size());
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
    p.completed = true;
    p.status = sweep::kCompleted;
}

void computeIsothermal(Point& p, const DataSet& ds) {
    NullEvents events;
    const OperatingPoint op = analysis::computeOperatingPoint(ds, events);
    p.OMEGA = op.derived.scales.angularSpeed;
    if (!op.outcome.completed()) {
        p.status = "aborted: " + reason(op.outcome);
        return;
    }
    take(p, ds, op);
}

void computeThermal(Point& p, const DataSet& ds, const ThermalMode& mode) {
    thermal::ThermalRun run;
    try {
        const thermal::Lubricant lubricant = mode.lubricant(ds);
        thermal::checkOptions(lubricant, mode.options);
        run = thermal::solveOperatingPoint(ds, lubricant, mode.options);
    } catch (const std::invalid_argument& e) {
        p.status = std::string("refused: ") + e.what();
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
        t.allChecksOk = r.allChecksOk;
        take(p, r.pointData, *run.point);
    } else {
        const double NaN = std::numeric_limits<double>::quiet_NaN();
        t.effectiveC = t.outletC = t.viscosity = t.density = NaN;
        p.status = (r.completed ? "not converged: " : "aborted: ") + r.reason;
    }
    p.thermal = std::move(t);
}

}  // namespace

Point computeSample(const DataSet& input, const Sample& sample, const ThermalMode* thermal) {
    Point p;
    p.values.reserve(sample.size());
    DataSet ds = input;
    try {
        for (const auto& [ref, value] : sample) {
            p.values.push_back(value);
            items::set(ds, ref, value);
        }
        input::validate(ds, "refused");
    } catch (const std::exception& e) {
        p.status = e.what();
        if (p.status.rfind("refused", 0) != 0) p.status = "refused: " + p.status;
        return p;
    }
    try {
        if (thermal) {
            computeThermal(p, ds, *thermal);
        } else {
            computeIsothermal(p, ds);
        }
    } catch (const std::exception& e) {
        p.status = std::string("failed: ") + e.what();
    }
    return p;
}

namespace {

std::vector<Point> runIndexed(std::size_t count, int jobs, const Progress& progress,
                              const std::function<Point(std::size_t)>& compute) {
    std::vector<Point> points(count);
    std::atomic<std::size_t> done{0};
    parallelFor(count, threadCount(jobs, count), [&](std::size_t i) {
        points[i] = compute(i);
        const std::size_t n = ++done;
        if (progress) progress(n, count);
    });
    return points;
}

}  // namespace

std::vector<Point> run(const DataSet& ds, const std::vector<Axis>& axes, int jobs, const Progress& progress,
                       const ThermalMode* thermal) {
    const std::size_t count = pointCount(axes);
    std::vector<Point> points = runIndexed(
        count, jobs, progress, [&](std::size_t i) { return computeSample(ds, combination(axes, i), thermal); });
    if (thermal) startFromNeighbours(ds, axes, points, jobs, *thermal);
    return points;
}

namespace {

bool rescuable(const Point& p) {
    return !p.completed && p.thermal && p.status.rfind("refused", 0) != 0;
}

bool converged(const Point& p) { return p.completed && p.thermal && p.thermal->converged; }

}  // namespace

std::vector<std::size_t> neighbours(const std::vector<Axis>& axes, std::size_t index) {
    std::vector<std::size_t> out;
    std::size_t stride = 1;
    for (std::size_t a = axes.size(); a-- > 0;) {
        const std::size_t n = axes[a].values.size();
        const std::size_t position = (index / stride) % n;
        if (position > 0) out.push_back(index - stride);
        if (position + 1 < n) out.push_back(index + stride);
        stride *= n;
    }
    return out;
}

int startFromNeighbours(const DataSet& ds, const std::vector<Axis>& axes, std::vector<Point>& points, int jobs,
                        const ThermalMode& thermal) {
    int rescued = 0;
    std::vector<std::vector<double>> tried(points.size());
    for (;;) {
        // This round's starts, from the points as the last round left them.
        std::vector<std::pair<std::size_t, double>> retries;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!rescuable(points[i])) continue;
            for (std::size_t j : neighbours(axes, i)) {
                if (!converged(points[j])) continue;
                const double T = points[j].thermal->effectiveC;
                if (T < thermal.options.inletC || std::find(tried[i].begin(), tried[i].end(), T) != tried[i].end()) {
                    continue;
                }
                retries.emplace_back(i, T);
                tried[i].push_back(T);
                break;
            }
        }
        if (retries.empty()) return rescued;
        std::vector<Point> again = runIndexed(retries.size(), jobs, {}, [&](std::size_t k) {
            ThermalMode mode = thermal;
            mode.options.startC = retries[k].second;
            Point p = computeSample(ds, combination(axes, retries[k].first), &mode);
            if (p.thermal) p.thermal->inheritedStartC = retries[k].second;
            return p;
        });
        for (std::size_t k = 0; k < retries.size(); ++k) {
            if (converged(again[k])) {
                points[retries[k].first] = std::move(again[k]);
                ++rescued;
            }
        }
    }
}

std::vector<Point> runSamples(const DataSet& ds, const std::vector<Sample>& samples, int jobs,
                              const Progress& progress, const ThermalMode* thermal) {
    return runIndexed(samples.size(), jobs, progress,
                      [&](std::size_t i) { return computeSample(ds, samples[i], thermal); });
}

}  // namespace talwen::study
