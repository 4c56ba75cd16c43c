#include "app/sweep.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "analysis/operating_point.hpp"
#include "app/parallel.hpp"
#include "app/safety.hpp"
#include "io/checks.hpp"
#include "model/derived.hpp"

namespace talwen::sweep {

namespace {

double parseNumber(std::string_view part, std::string_view what, std::string_view text) {
    double v = 0;
    const char* first = part.data();
    const char* last = part.data() + part.size();
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (part.empty() || ec != std::errc() || ptr != last || !std::isfinite(v)) {
        throw std::invalid_argument("range '" + std::string(text) + "': " + std::string(what) + " '" +
                                    std::string(part) + "' is not a number");
    }
    return v;
}

std::size_t pointCount(const Range& r) {
    const auto refuse = [&](const std::string& why) {
        std::ostringstream text;
        text << "range " << r.from << ':' << r.to << ':' << r.step << ": " << why;
        throw std::invalid_argument(text.str());
    };
    if (!std::isfinite(r.from) || !std::isfinite(r.to) || !std::isfinite(r.step)) refuse("not a finite number");
    if (r.from == r.to) return 1;
    if (r.step == 0) refuse("STEP must not be 0");
    const double n = std::floor((r.to - r.from) / r.step + 1e-9);
    if (n < 0) refuse(r.step > 0 ? "TO is below FROM (use a negative STEP to go down)"
                                 : "TO is above FROM with a negative STEP");
    if (n + 1 > static_cast<double>(kMaxPoints)) refuse("more than " + std::to_string(kMaxPoints) + " points");
    return static_cast<std::size_t>(n) + 1;
}

}  // namespace

std::string_view name(Variable v) { return v == Variable::Speed ? "speed" : "load"; }

Range parseRange(Variable variable, std::string_view text) {
    Range r;
    r.variable = variable;
    const std::size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) {
        r.from = r.to = parseNumber(text, "value", text);
        r.step = 1;
    } else {
        const std::size_t c2 = text.find(':', c1 + 1);
        if (c2 == std::string_view::npos || text.find(':', c2 + 1) != std::string_view::npos) {
            throw std::invalid_argument("range '" + std::string(text) + "': expected FROM:TO:STEP");
        }
        r.from = parseNumber(text.substr(0, c1), "FROM", text);
        r.to = parseNumber(text.substr(c1 + 1, c2 - c1 - 1), "TO", text);
        r.step = parseNumber(text.substr(c2 + 1), "STEP", text);
        if (r.step == 0) throw std::invalid_argument("range '" + std::string(text) + "': STEP must not be 0");
        if (r.from != r.to && (r.to - r.from) / r.step < 0) {
            throw std::invalid_argument("range '" + std::string(text) + "': " +
                                        (r.step > 0 ? "TO is below FROM (use a negative STEP to go down)"
                                                    : "TO is above FROM with a negative STEP"));
        }
    }
    pointCount(r);  // refuses a range of too many points
    return r;
}

std::vector<double> values(const Range& range) {
    const std::size_t n = pointCount(range);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = range.from + static_cast<double>(i) * range.step;
    return v;
}

namespace {

DataSet withValue(const DataSet& input, Variable variable, double value) {
    DataSet ds = input;
    if (variable == Variable::Speed) {
        ds.OBR = value;
    } else {
        ds.WZ = value;
    }
    return ds;
}

// A rough relative cost of a point: grid nodes per unit load number. 0 for a
// point the checks refuse, the grid alone for a point without load.
double estimatedCost(const DataSet& ds) {
    try {
        input::validate(ds, "estimate");
        const Derived d = derive(ds);
        const double nodes = static_cast<double>(d.grid.totalLines) * d.grid.axialLines;
        const double SOZ = d.scales.loadNumber;
        return SOZ > 0 && std::isfinite(nodes / SOZ) ? nodes * (1.0 + 1.0 / SOZ) : nodes;
    } catch (const std::exception&) {
        return 0.0;
    }
}

}  // namespace

std::vector<std::size_t> dearestFirst(const DataSet& ds, const Range& range) {
    const std::vector<double> v = values(range);
    std::vector<double> cost(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) cost[i] = estimatedCost(withValue(ds, range.variable, v[i]));
    std::vector<std::size_t> order(v.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
    return order;
}

Point computePoint(const DataSet& input, Variable variable, double value,
                   const analysis::ExecutionContext& exec) {
    const DataSet ds = withValue(input, variable, value);
    Point p;
    p.speed = ds.OBR;
    p.load = ds.WZ;
    if (safety::interrupted()) {
        p.status = kInterrupted;
        return p;
    }
    try {
        input::validate(ds, "refused");
    } catch (const input::InputError& e) {
        p.status = e.what();
        return p;
    }
    try {
        NullEvents events;  // nothing is formatted
        analysis::ExecutionContext context = exec;
        context.cancel = safety::interruptToken();
        const OperatingPoint op = analysis::computeOperatingPoint(ds, events, context);
        if (op.outcome.status == Status::Interrupted) {
            p.status = kInterrupted;
            return p;
        }
        if (!op.outcome.completed()) {
            p.status = "aborted: " + reason(op.outcome, op.derived);
            return p;
        }
        p.filmAtFloor = op.floorInFinalFilm;
        p.results = op.results;
        p.OMOGR = op.dynamics.OMOGR;
        p.OMEGAGR = op.dynamics.OMEGAGR;
        p.completed = true;
        p.status = kCompleted;
    } catch (const std::exception& e) {
        p.status = std::string("failed: ") + e.what();
    }
    return p;
}

std::vector<Point> run(const DataSet& ds, const Range& range, int jobs,
                       const std::function<void(std::size_t, std::size_t)>& progress) {
    const std::vector<double> v = values(range);
    const std::vector<std::size_t> order = dearestFirst(ds, range);
    std::vector<Point> points(v.size());
    std::atomic<std::size_t> done{0};
    analysis::ThreadBudget spare;
    analysis::ExecutionContext exec;
    exec.budget = &spare;
    parallelFor(
        v.size(), threadCount(jobs, v.size()),
        [&](std::size_t k) {
            const std::size_t i = order[k];
            points[i] = computePoint(ds, range.variable, v[i], exec);
            const std::size_t n = ++done;
            if (progress) progress(n, v.size());
            if (n == 1) safety::testPause("sweep-point");
        },
        [&] { spare.give(1); });
    return points;
}

}  // namespace talwen::sweep
