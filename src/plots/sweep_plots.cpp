// The charts of a sweep: the results of the completed points against the
// swept speed or load.
#include <plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/constants.hpp"
#include "plots/canvas.hpp"
#include "plots/plots.hpp"

namespace talwen::plots {

namespace fs = std::filesystem;

namespace {

constexpr int kChartWidth = 900, kChartHeight = 620;

struct Curve {
    std::string label;
    std::vector<double> y;
    int colour = kBlue;
    int style = kSolid;
};

// What every chart of one sweep shares.
struct Sweep {
    std::string title;    // data-set name
    std::string against;  // "speed" or "load"
    std::string xLabel;
    std::vector<double> x;  // completed points, ascending
    std::vector<const sweep::Point*> points;
    std::string note;  // how many points did not complete, or empty
};

void heading(Canvas& c, const Sweep& s, const std::string& what, const std::string& extra = {}) {
    c.edgeText("t", 3.2, 0.5, 0.5, s.title + ": " + what + " against " + s.against, kBlack, 1.25);
    std::string sub = extra;
    if (!s.note.empty()) sub += (sub.empty() ? "" : ";  ") + s.note;
    if (!sub.empty()) c.edgeText("t", 1.4, 0.5, 0.5, sub, kBlack, 0.9);
    c.edgeText("b", 3.2, 0.5, 0.5, s.xLabel);
}

// Two quantities of different units: the first on the left axis, the second
// on the right one.
fs::path twoAxisChart(const Sweep& s, const fs::path& file, const std::string& what,
                      const Curve& left, const Curve& right) {
    const Span xs = span(s.x);
    const Span ls = span(left.y), rs = span(right.y);
    Canvas c(file, kChartWidth, kChartHeight);
    c.frame(0.12, 0.86, 0.22, 0.85);
    c.window(xs.lo, xs.hi, ls.lo, ls.hi);
    c.line(s.x, left.y, left.colour, 2.5);
    c.markers(s.x, left.y, left.colour, 0.9);
    c.box("bcnst", "bnstv");
    c.edgeText("l", 3.8, 0.5, 0.5, left.label, left.colour);
    c.window(xs.lo, xs.hi, rs.lo, rs.hi);
    c.line(s.x, right.y, right.colour, 2.5, kDashed);
    c.markers(s.x, right.y, right.colour, 0.9);
    c.box("", "cmstv");
    c.edgeText("r", 3.8, 0.5, 0.5, right.label, right.colour);
    heading(c, s, what);
    c.legend({{left.label, left.colour, LegendEntry::Kind::Line, kSolid, 2.5},
              {right.label, right.colour, LegendEntry::Kind::Line, kDashed, 2.5}},
             0.12, 0.03, 2);
    return file;
}

// Several quantities of one unit on one axis.
fs::path oneAxisChart(const Sweep& s, const fs::path& file, const std::string& what,
                      const std::string& yLabel, const std::vector<Curve>& curves,
                      const std::string& extra = {}) {
    std::vector<double> all;
    for (const Curve& cv : curves) all.insert(all.end(), cv.y.begin(), cv.y.end());
    const Span xs = span(s.x);
    const Span ys = span(all);
    Canvas c(file, kChartWidth, kChartHeight);
    c.frame(0.12, 0.95, 0.22, 0.85);
    c.window(xs.lo, xs.hi, ys.lo, ys.hi);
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
    c.legend(entries, 0.12, 0.03, 4);
    return file;
}

fs::path stabilityChart(const Sweep& s, sweep::Variable variable, const fs::path& file) {
    const double PI = kPi;
    // the limit where the formula gives a real speed
    std::vector<double> limX, limY;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const double w = s.points[i]->OMEGAGR;
        if (std::isfinite(w) && w > 0) {
            limX.push_back(s.x[i]);
            limY.push_back(w);
        }
    }
    std::vector<double> runY;
    for (const sweep::Point* p : s.points) runY.push_back(PI * p->speed / 30.0);

    std::vector<double> all = limY;
    all.insert(all.end(), runY.begin(), runY.end());
    const Span xs = span(s.x);
    const Span ys = span(all, true);
    Canvas c(file, kChartWidth, kChartHeight);
    c.frame(0.12, 0.95, 0.22, 0.85);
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
            noLimitY.push_back(ys.hi - 0.03 * (ys.hi - ys.lo));
        }
    }
    if (!noLimitX.empty()) c.markers(noLimitX, noLimitY, kGreen, 1.3);
    c.box("bcnst", "bcnstv");
    c.edgeText("l", 3.8, 0.5, 0.5, "angular speed ω [rad/s]");
    std::string extra = "stable where the running speed lies below the limit";
    const std::size_t missing = s.points.size() - limX.size();
    if (missing > 0)
        extra += ";  " + std::to_string(missing) + " point" + (missing == 1 ? " has" : "s have") +
                 " no limit: stable at all speeds (marked at the top)";
    heading(c, s, "stability limit", extra);
    const std::string running = variable == sweep::Variable::Speed
                                    ? "running speed ω = π·n/30"
                                    : "running speed ω = π·n/30 (n fixed)";
    std::vector<LegendEntry> entries = {{"stability limit ω#dgr#u", kRed, LegendEntry::Kind::Line, kSolid, 2.5},
                                        {running, kBlack, LegendEntry::Kind::Line, kDashed, 2.0}};
    if (missing > 0) entries.push_back({"no limit: stable at all speeds", kGreen, LegendEntry::Kind::Marker});
    c.legend(entries, 0.12, 0.03, 2);
    return file;
}

}  // namespace

std::vector<fs::path> writeSweepPlots(const std::vector<sweep::Point>& points,
                                      sweep::Variable variable, const std::string& name8,
                                      const fs::path& dir) {
    fs::create_directories(dir);
    const std::string stem = fileStem(name8);
    const bool bySpeed = variable == sweep::Variable::Speed;
    const auto value = [bySpeed](const sweep::Point& p) { return bySpeed ? p.speed : p.load; };

    Sweep s;
    {
        std::string name(name8);
        const auto end = name.find_last_not_of(' ');
        s.title = plain(end == std::string::npos ? std::string() : name.substr(0, end + 1));
    }
    s.against = bySpeed ? "speed" : "load";
    s.xLabel = bySpeed ? "speed n [rpm]" : "load W [N]";
    for (const sweep::Point& p : points)
        if (p.completed) s.points.push_back(&p);
    std::stable_sort(s.points.begin(), s.points.end(),
                     [&](const sweep::Point* a, const sweep::Point* b) {
                         return value(*a) < value(*b);
                     });
    for (const sweep::Point* p : s.points) s.x.push_back(value(*p));
    const std::size_t failed = points.size() - s.points.size();
    if (failed > 0)
        s.note = std::to_string(failed) + " of " + std::to_string(points.size()) + " point" +
                 (points.size() == 1 ? "" : "s") + " did not complete";

    const auto series = [&](auto get) {
        std::vector<double> y;
        for (const sweep::Point* p : s.points) y.push_back(get(p->results));
        return y;
    };
    const auto file = [&](const char* what) { return dir / (stem + "_sweep_" + what + ".svg"); };

    std::vector<fs::path> files;
    files.push_back(twoAxisChart(
        s, file("position"), "eccentricity and attitude angle",
        {"eccentricity ratio ε [-]", series([](const OperatingResults& r) { return r.eps; }), kBlue},
        // The attitude angle from the load line to the line of centres, in the
        // direction of rotation (GAM is the absolute angle of the journal centre).
        {"attitude angle GAM − FI [deg]",
         series([](const OperatingResults& r) { return std::fmod(r.gamDeg - r.fiDeg + 720.0, 360.0); }), kRed}));
    files.push_back(twoAxisChart(
        s, file("film"), "minimum film and peak pressure",
        {"minimum film h min [µm]", series([](const OperatingResults& r) { return r.hmin * 1e6; }),
         kBlue},
        {"peak pressure p max [N/m²]", series([](const OperatingResults& r) { return r.pmax; }),
         kRed}));
    files.push_back(twoAxisChart(
        s, file("losses"), "power loss and oil flow",
        {"power loss [kW]", series([](const OperatingResults& r) { return r.powerLoss; }), kRed},
        {"oil flow [m³/s]", series([](const OperatingResults& r) { return r.oilFlow; }), kBlue}));

    static constexpr std::array<const char*, 8> kNames = {"C11", "C21", "C12", "C22",
                                                          "D11", "D21", "D12", "D22"};
    static constexpr std::array<int, 4> kColours = {kBlue, kRed, kGreen, kPurple};
    static constexpr std::array<int, 4> kStyles = {kSolid, kDashed, kDotted, kSolid};
    for (int group = 0; group < 2; ++group) {
        std::vector<Curve> curves;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t item = static_cast<std::size_t>(group) * 4 + i;
            curves.push_back({kNames[item],
                              series([item](const OperatingResults& r) { return reportOrder(r.stiffness, r.damping)[item]; }),
                              kColours[i], kStyles[i]});
        }
        const bool stiffness = group == 0;
        files.push_back(oneAxisChart(
            s, file(stiffness ? "stiffness" : "damping"),
            stiffness ? "stiffness coefficients" : "damping coefficients",
            stiffness ? "stiffness [N/m]" : "damping [N·s/m]", curves,
            "ij: film force in direction i from a motion in direction j (1 = x, 2 = y), signs as in .WSP"));
    }
    files.push_back(stabilityChart(s, variable, file("stability")));
    return files;
}

}  // namespace talwen::plots
