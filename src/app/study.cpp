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
#include "io/item_values.hpp"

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
    for (double v : axis.values) input::checkItemValue("", axis.item, v);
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
        for (const auto& change : sample) {
            if (!items::present(ds, change.first)) {
                throw std::invalid_argument(input::itemPlace("", change.first) + ": " + absentWedge(ds, change.first));
            }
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
    checkItems(ds, axes);
    return runIndexed(count, jobs, progress,
                      [&](std::size_t i) { return computeSample(ds, combination(axes, i), thermal); });
}

std::vector<Point> runSamples(const DataSet& ds, const std::vector<Sample>& samples, int jobs,
                              const Progress& progress, const ThermalMode* thermal) {
    checkItems(ds, samples);
    return runIndexed(samples.size(), jobs, progress,
                      [&](std::size_t i) { return computeSample(ds, samples[i], thermal); });
}

}  // namespace talwen::study
