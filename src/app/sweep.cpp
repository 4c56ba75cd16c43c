/*
 * Turns a speed or load range into a one-axis study and back. parseRange reads the text, values
 * expands the range, sampleOf makes each value an OBR or WZ change, and the study engine computes
 * the points. sweepPoint then copies each study point into a sweep point, adding the speed and
 * load it ran at.
 */
#include "app/sweep.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "app/study.hpp"
#include "model/items.hpp"

namespace talwen::sweep {

namespace {

// The whole part must read as one finite number: empty text, trailing characters ("2e3x") and
// "inf" or "nan" (which from_chars accepts) are all refused.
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
    // A single value is one point whatever STEP is, so the STEP checks below apply only to real
    // ranges.
    if (r.from == r.to) return 1;
    if (r.step == 0) refuse("STEP must not be 0");
    // The 1e-9 keeps TO when rounding falls just short. For 0:0.3:0.1, 0.3/0.1 is
    // 2.9999999999999996, and floor(3.0000000009) gives 3, so there are 4 points. For
    // 1000:3000:500, n is 4, so there are 5 points.
    const double n = std::floor((r.to - r.from) / r.step + 1e-9);
    if (n < 0) refuse(r.step > 0 ? "TO is below FROM (use a negative STEP to go down)"
                                 : "TO is above FROM with a negative STEP");
    // The limit is compared as a double, before the cast, so a huge n cannot overflow size_t.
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
        // STEP is set to 1 so the range passes pointCount; with FROM equal to TO it is never used.
        r.from = r.to = parseNumber(text, "value", text);
        r.step = 1;
    } else {
        const std::size_t c2 = text.find(':', c1 + 1);
        // Exactly two colons: "1:2" and "1:2:3:4" are both refused.
        if (c2 == std::string_view::npos || text.find(':', c2 + 1) != std::string_view::npos) {
            throw std::invalid_argument("range '" + std::string(text) + "': expected FROM:TO:STEP");
        }
        r.from = parseNumber(text.substr(0, c1), "FROM", text);
        r.to = parseNumber(text.substr(c1 + 1, c2 - c1 - 1), "TO", text);
        r.step = parseNumber(text.substr(c2 + 1), "STEP", text);
        if (r.step == 0) throw std::invalid_argument("range '" + std::string(text) + "': STEP must not be 0");
        // This repeats pointCount's direction check so the message can quote the user's text. The
        // call below then refuses too many points.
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
    // Values are not rounded: 0:0.3:0.1 gives 0.30000000000000004 as its last value.
    for (std::size_t i = 0; i < n; ++i) v[i] = range.from + static_cast<double>(i) * range.step;
    return v;
}

namespace {

// The sweep as a study of one axis: OBR or WZ.
study::Sample sampleOf(Variable variable, double value) {
    // The Refs are parsed once, on first use; static initialisation is thread-safe.
    static const items::Ref speed = items::parse("OBR");
    static const items::Ref load = items::parse("WZ");
    return {{variable == Variable::Speed ? speed : load, value}};
}

Point sweepPoint(const DataSet& ds, Variable variable, double value, study::Point&& p) {
    Point s;
    // The variable not swept keeps the data set's value.
    s.speed = variable == Variable::Speed ? value : ds.OBR;
    s.load = variable == Variable::Load ? value : ds.WZ;
    s.completed = p.completed;
    s.status = std::move(p.status);
    // Only the isothermal fields are carried over. OMEGA, the attitude angle and the thermal state
    // are dropped.
    s.results = p.results;
    s.OMOGR = p.OMOGR;
    s.OMEGAGR = p.OMEGAGR;
    s.filmAtFloor = p.filmAtFloor;
    s.nodeUpdates = p.nodeUpdates;
    s.solveUse = p.solveUse;
    return s;
}

}  // namespace

std::vector<std::size_t> dearestFirst(const DataSet& ds, const Range& range) {
    const std::vector<double> v = values(range);
    return study::dearestFirst(ds, v.size(), [&](std::size_t i) { return sampleOf(range.variable, v[i]); });
}

Point computePoint(const DataSet& input, Variable variable, double value, const analysis::ExecutionContext& exec) {
    return sweepPoint(input, variable, value, study::computeSample(input, sampleOf(variable, value), nullptr, exec));
}

std::optional<Variable> variableOf(const items::Ref& item) {
    for (const Variable v : {Variable::Speed, Variable::Load}) {
        // Only item and wedge are compared; the value 0 serves only to get the Ref.
        const items::Ref swept = sampleOf(v, 0)[0].first;
        if (item.item == swept.item && item.wedge == swept.wedge) return v;
    }
    return std::nullopt;
}

std::vector<Point> fromStudy(const DataSet& ds, Variable variable, const std::vector<double>& values,
                             std::vector<study::Point> computed) {
    std::vector<Point> points;
    points.reserve(values.size());
    // Stops at the shorter list, so a short `computed` gives fewer points rather than reading past
    // its end.
    for (std::size_t i = 0; i < values.size() && i < computed.size(); ++i)
        points.push_back(sweepPoint(ds, variable, values[i], std::move(computed[i])));
    return points;
}

std::vector<Point> run(const DataSet& ds, const Range& range, const analysis::ExecutionContext& exec) {
    const std::vector<double> v = values(range);
    // The lambda captures v by reference, which holds because runPoints returns before v goes out
    // of scope.
    return fromStudy(ds, range.variable, v,
                     study::runPoints(ds, v.size(), [&](std::size_t i) { return sampleOf(range.variable, v[i]); }, exec));
}

}  // namespace talwen::sweep
