// The charts of a sweep: the results of the completed points against the
// swept speed or load.
#include <plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/constants.hpp"
#include "model/names.hpp"
#include "plots/canvas.hpp"
#include "plots/plots.hpp"

namespace talwen::plots {


namespace {

// Size given to every Canvas in this file, so all sweep charts come out the same size.
constexpr int kChartWidth = 900, kChartHeight = 620;

// One series drawn over Sweep::x: y must hold one value per entry of x, because line() and
// markers() pair them index by index.
struct Curve {
    std::string label;
    std::vector<double> y;
    int colour = kBlue;
    int style = kSolid;
};

// Whether two curves lie within a line width of each other everywhere
// (relative to the height of the chart).
bool coincide(const std::vector<double>& a, const std::vector<double>& b, double height) {
    // Empty, mismatched or flat data never counts as coinciding; the negated test also turns a NaN
    // height into false.
    if (a.empty() || a.size() != b.size() || !(height > 0)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= 0.005 * height)) return false;
    return true;
}

// What every chart of one sweep shares.
struct Sweep {
    std::string title;    // data-set name
    std::string against;  // "speed" or "load"
    std::string xLabel;
    // Parallel to points: x[i] is the swept value of points[i], and sweepPictures sorts both
    // together.
    std::vector<double> x;  // completed points, ascending
    // These point into the caller's vector, which must outlive every chart built from this Sweep.
    std::vector<const sweep::Point*> points;
    std::string note;  // how many points did not complete, or empty
};

// The subtitle joins `extra` and the note with ";  " and is drawn only when one of them is
// non-empty.
void heading(Canvas& c, const Sweep& s, const std::string& what, const std::string& extra = {}) {
    c.edgeText("t", 3.2, 0.5, 0.5, s.title + ": " + what + " against " + s.against, kBlack, 1.25);
    std::string sub = extra;
    if (!s.note.empty()) sub += (sub.empty() ? "" : ";  ") + s.note;
    if (!sub.empty()) c.edgeText("t", 1.4, 0.5, 0.5, sub, kBlack, 0.9);
    c.edgeText("b", 3.2, 0.5, 0.5, s.xLabel);
}

// Two quantities of different units: the first on the left axis, the second
// on the right one.
std::string twoAxisChart(const Sweep& s, const std::string& what, const Curve& left, const Curve& right) {
    // Each quantity is scaled to its own range, so the two curves share the frame but not the y
    // scale.
    const Span xs = span(s.x);
    const Span ls = span(left.y), rs = span(right.y);
    Canvas c(kChartWidth, kChartHeight);
    c.frame(0.12, 0.86, 0.22, 0.85);
    c.window(xs.lo, xs.hi, ls.lo, ls.hi);
    c.line(s.x, left.y, left.colour, 2.5);
    c.markers(s.x, left.y, left.colour, 0.9);
    c.box("bcnst", "bnstv");
    c.edgeText("l", 3.8, 0.5, 0.5, left.label, left.colour);
    // The second window reuses the frame with the right curve's range; box("", "cmstv") then draws
    // only the right-hand axis, leaving the x axis as drawn.
    c.window(xs.lo, xs.hi, rs.lo, rs.hi);
    c.line(s.x, right.y, right.colour, 2.5, kDashed);
    c.markers(s.x, right.y, right.colour, 0.9);
    c.box("", "cmstv");
    c.edgeText("r", 3.8, 0.5, 0.5, right.label, right.colour);
    heading(c, s, what);
    c.legend({{left.label, left.colour, LegendEntry::Kind::Line, kSolid, 2.5},
              {right.label, right.colour, LegendEntry::Kind::Line, kDashed, 2.5}},
             0.12, 0.03, 2);
    return c.finish();
}

// Several quantities of one unit on one axis.
std::string oneAxisChart(const Sweep& s, const std::string& what, const std::string& yLabel,
                         const std::vector<Curve>& curves, const std::string& extra = {}) {
    // All curves are pooled so that one y range fits every one of them.
    std::vector<double> all;
    for (const Curve& cv : curves) all.insert(all.end(), cv.y.begin(), cv.y.end());
    const Span xs = span(s.x);
    const Span ys = span(all);
    // Curves that lie on one another would hide each other: say so.
    std::string overlap;
    // Every pair is tested once, so four curves make six comparisons; each coinciding pair is
    // named in the warning.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (std::size_t j = i + 1; j < curves.size(); ++j) {
            if (coincide(curves[i].y, curves[j].y, ys.hi - ys.lo))
                overlap += (overlap.empty() ? "" : ";  ") + curves[i].label + " and " + curves[j].label;
        }
    }
    Canvas c(kChartWidth, kChartHeight);
    c.frame(0.12, 0.95, 0.22, 0.85);
    c.window(xs.lo, xs.hi, ys.lo, ys.hi);
    // The zero line is drawn only when the range crosses zero, and before the curves so that they
    // lie on top of it.
    if (ys.lo < 0 && ys.hi > 0) c.segment(xs.lo, 0.0, xs.hi, 0.0, kLightGrey, 1.0);
    std::vector<LegendEntry> entries;
    for (const Curve& cv : curves) {
        c.line(s.x, cv.y, cv.colour, 2.5, cv.style);
        c.markers(s.x, cv.y, cv.colour, 0.9);
        entries.push_back({cv.label, cv.colour, LegendEntry::Kind::Line, cv.style, 2.5});
    }
    c.box("bcnst", "bcnstv");
    c.edgeText("l", 3.8, 0.5, 0.5, yLabel);
    heading(c, s, what, extra);
    if (!overlap.empty())
        c.edgeText("b", 5.4, 0.5, 0.5, overlap + " coincide: drawn on top of each other", kDarkRed, 0.9);
    c.legend(entries, 0.12, 0.03, 4);
    return c.finish();
}

// OMEGAGR is read as an angular speed in rad/s and converted by 30/π, so 100 rad/s plots as about
// 954.9 rpm; a non-finite or non-positive OMEGAGR means the point has no limit.
std::string stabilityChart(const Sweep& s, sweep::Variable variable) {
    // The limit where the formula gives a real speed, as a shaft speed [rpm]
    // beside the running speed.
    const double toRpm = 30.0 / kPi;
    // Only points with a real limit go in, so the red curve skips the others instead of dropping
    // to zero.
    std::vector<double> limX, limY;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const double w = s.points[i]->OMEGAGR;
        if (std::isfinite(w) && w > 0) {
            limX.push_back(s.x[i]);
            limY.push_back(w * toRpm);
        }
    }
    std::vector<double> runY;
    for (const sweep::Point* p : s.points) runY.push_back(p->speed);

    // The onset of instability: where the limit falls below the running
    // speed between two neighbouring points (no limit counts as stable).
    std::vector<double> onsetX, onsetY;
    // The reserve is the limit minus the running speed in rpm; a point without a limit gets
    // infinity, so it always counts as stable.
    const auto reserve = [&](std::size_t i) {
        const double w = s.points[i]->OMEGAGR;
        return std::isfinite(w) && w > 0 ? w * toRpm - runY[i] : std::numeric_limits<double>::infinity();
    };
    for (std::size_t i = 1; i < s.points.size(); ++i) {
        const double a = reserve(i - 1), b = reserve(i);
        // Only a change from stable to unstable is marked. With a = 100 and b = −300, t = 0.25
        // puts the onset a quarter of the way from x[i−1] to x[i]; when a is infinite, t = 1 puts
        // it at x[i].
        if (a > 0 && b <= 0) {
            const double t = std::isfinite(a) ? a / (a - b) : 1.0;
            onsetX.push_back(s.x[i - 1] + t * (s.x[i] - s.x[i - 1]));
            onsetY.push_back(runY[i - 1] + t * (runY[i] - runY[i - 1]));
        }
    }

    std::vector<double> all = limY;
    all.insert(all.end(), runY.begin(), runY.end());
    const Span xs = span(s.x);
    // The y range covers both the limit and the running speed, so the two curves can be compared
    // on one axis.
    const Span ys = span(all, true);
    Canvas c(kChartWidth, kChartHeight);
    c.frame(0.13, 0.95, 0.22, 0.85);
    c.window(xs.lo, xs.hi, ys.lo, ys.hi);
    c.line(s.x, runY, kBlack, 2.0, kDashed);
    c.line(limX, limY, kRed, 2.5);
    c.markers(limX, limY, kRed, 0.9);
    // Points whose coefficients give no real limit: stable at every speed.
    std::vector<double> noLimitX, noLimitY;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const double w = s.points[i]->OMEGAGR;
        if (!(std::isfinite(w) && w > 0)) {
            noLimitX.push_back(s.x[i]);
            // These points have no value to plot, so their markers sit 3 % below the top of the
            // axis.
            noLimitY.push_back(ys.hi - 0.03 * (ys.hi - ys.lo));
        }
    }
    if (!noLimitX.empty()) c.markers(noLimitX, noLimitY, kGreen, 1.3);
    const bool bySpeed = variable == sweep::Variable::Speed;
    for (std::size_t k = 0; k < onsetX.size(); ++k) {
        c.segment(onsetX[k], ys.lo, onsetX[k], ys.hi, kPurple, 1.5, kDotted);
        c.markers({onsetX[k]}, {onsetY[k]}, kPurple, 1.8);
        // Labels in the right 40 % of the chart are right-aligned and placed to the left of the
        // line, so they stay inside the frame.
        const double f = (onsetX[k] - xs.lo) / (xs.hi - xs.lo);
        const std::string at = bySpeed ? number(onsetX[k], 4) + " rpm" : number(onsetX[k], 4) + " kN";
        c.text(onsetX[k] + (f > 0.6 ? -0.01 : 0.01) * (xs.hi - xs.lo), ys.lo + 0.06 * (ys.hi - ys.lo),
               f > 0.6 ? 1.0 : 0.0, "onset " + at, kPurple, 0.9);
    }
    c.box("bcnst", "bcnstv");
    c.edgeText("l", 5.0, 0.5, 0.5, "shaft speed [rpm]");
    std::string extra = "stable where the running speed lies below the limit";
    // The points with no real limit are all the points not added to limX.
    const std::size_t missing = s.points.size() - limX.size();
    if (missing > 0)
        extra += ";  " + std::to_string(missing) + " point" + (missing == 1 ? " has" : "s have") +
                 " no limit: stable at all speeds (marked at the top)";
    heading(c, s, "stability limit", extra);
    const std::string running = bySpeed ? "running speed n" : "running speed n (fixed)";
    std::vector<LegendEntry> entries = {{"stability limit n#dgr#u = 30·ω#dgr#u/π", kRed, LegendEntry::Kind::Line, kSolid, 2.5},
                                        {running, kBlack, LegendEntry::Kind::Line, kDashed, 2.0}};
    if (missing > 0) entries.push_back({"no limit: stable at all speeds", kGreen, LegendEntry::Kind::Marker});
    if (!onsetX.empty())
        entries.push_back({"onset of instability", kPurple, LegendEntry::Kind::Marker});
    c.legend(entries, 0.13, 0.03, 2);
    return c.finish();
}

}  // namespace

// Keeps only completed points, sorts them by the swept value and returns six charts in a fixed
// order: position, film, losses, stiffness, damping and stability.
std::vector<Picture> sweepPictures(const std::vector<sweep::Point>& points, sweep::Variable variable,
                                   const std::string& name8) {
    const bool bySpeed = variable == sweep::Variable::Speed;
    // the load in kN, as engineers read it
    const auto value = [bySpeed](const sweep::Point& p) { return bySpeed ? p.speed : p.load * 1e-3; };

    Sweep s;
    s.title = plain(trimName(name8));
    s.against = bySpeed ? "speed" : "load";
    s.xLabel = bySpeed ? "speed n [rpm]" : "load W [kN]";
    for (const sweep::Point& p : points)
        if (p.completed) s.points.push_back(&p);
    // A stable sort keeps points with equal swept values in their input order.
    std::stable_sort(s.points.begin(), s.points.end(),
                     [&](const sweep::Point* a, const sweep::Point* b) {
                         return value(*a) < value(*b);
                     });
    for (const sweep::Point* p : s.points) s.x.push_back(value(*p));
    // The plural follows the total count, giving for example "2 of 10 points did not complete".
    const std::size_t failed = points.size() - s.points.size();
    if (failed > 0)
        s.note = std::to_string(failed) + " of " + std::to_string(points.size()) + " point" +
                 (points.size() == 1 ? "" : "s") + " did not complete";

    // Maps the sorted completed points to one y value each, so every series is parallel to s.x.
    const auto series = [&](auto get) {
        std::vector<double> y;
        for (const sweep::Point* p : s.points) y.push_back(get(p->results));
        return y;
    };

    std::vector<Picture> pictures;
    // Adding 720 keeps the argument of fmod positive for differences down to −720, so the angle
    // lands in [0, 360): with GAM 10° and FI 350°, 380 mod 360 gives 20°.
    pictures.push_back(
        {"sweep_position", "eccentricity and attitude angle against " + s.against,
         twoAxisChart(
             s, "eccentricity and attitude angle",
             {"eccentricity ratio ε [-]", series([](const OperatingResults& r) { return r.eps; }), kBlue},
             // The attitude angle from the load line to the line of centres, in the
             // direction of rotation (GAM is the absolute angle of the journal centre).
             {"attitude angle GAM − FI [deg]",
              series([](const OperatingResults& r) { return std::fmod(r.gamDeg - r.fiDeg + 720.0, 360.0); }),
              kRed})});
    // hmin is multiplied by 1e6 and pmax by 1e-6 to match the µm and MPa labels.
    pictures.push_back(
        {"sweep_film", "minimum film and peak pressure against " + s.against,
         twoAxisChart(s, "minimum film and peak pressure",
                      {"minimum film h min [µm]", series([](const OperatingResults& r) { return r.hmin * 1e6; }),
                       kBlue},
                      {"peak pressure p max [MPa]", series([](const OperatingResults& r) { return r.pmax * 1e-6; }),
                       kRed})});
    // Oil flow is multiplied by 60000, as for m³/s to l/min (1000 l per m³ times 60 s per min);
    // power loss is plotted unscaled.
    pictures.push_back(
        {"sweep_losses", "power loss and oil flow against " + s.against,
         twoAxisChart(s, "power loss and oil flow",
                      {"power loss [kW]", series([](const OperatingResults& r) { return r.powerLoss; }), kRed},
                      {"oil flow [l/min]", series([](const OperatingResults& r) { return r.oilFlow * 60000.0; }),
                       kBlue})});

    // Entry k names entry k of reportOrder's result: group 0 takes entries 0–3 as stiffness and
    // group 1 takes entries 4–7 as damping.
    static constexpr std::array<const char*, 8> kNames = {"C11", "C21", "C12", "C22",
                                                          "D11", "D21", "D12", "D22"};
    // Colour and style depend on the position within the group; the fourth curve repeats the solid
    // style but differs from the first in colour.
    static constexpr std::array<int, 4> kColours = {kBlue, kRed, kGreen, kPurple};
    static constexpr std::array<int, 4> kStyles = {kSolid, kDashed, kDotted, kSolid};
    for (int group = 0; group < 2; ++group) {
        std::vector<Curve> curves;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t item = static_cast<std::size_t>(group) * 4 + i;
            curves.push_back({kNames[item],
                              series([item](const OperatingResults& r) {
                                  // The factor 1e-6 gives the MN/m and MN·s/m units named on the y
                                  // axis.
                                  return 1e-6 * reportOrder(r.stiffness, r.damping)[item];
                              }),
                              kColours[i], kStyles[i]});
        }
        const bool stiffness = group == 0;
        pictures.push_back(
            {stiffness ? "sweep_stiffness" : "sweep_damping",
             std::string(stiffness ? "stiffness" : "damping") + " coefficients against " + s.against,
             oneAxisChart(s, stiffness ? "stiffness coefficients" : "damping coefficients",
                          stiffness ? "stiffness [MN/m]" : "damping [MN·s/m]", curves,
                          "ij: film force in direction i from a motion in direction j (1 = x, 2 = y), signs as "
                          "in .WSP")});
    }
    // The stability chart reads OMEGAGR and speed from the points themselves, not from results, so
    // it takes the Sweep and the swept variable directly.
    pictures.push_back({"sweep_stability", "stability limit against " + s.against, stabilityChart(s, variable)});
    return pictures;
}

}  // namespace talwen::plots
