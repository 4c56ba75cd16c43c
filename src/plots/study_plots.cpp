// The charts of a study: a family of curves, the first varied item along the
// axis and one curve for each value of the second.
#include "plots/study_plots.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "io/text.hpp"
#include "plots/canvas.hpp"
#include "plots/plots.hpp"

namespace talwen::plots {

namespace fs = std::filesystem;

namespace {

constexpr int kChartWidth = 900, kChartHeight = 620;
constexpr std::size_t kMostLegendEntries = 12;
constexpr std::array<int, 6> kColours = {kBlue, kRed, kGreen, kOrange, kPurple, kBlack};
constexpr std::array<int, 3> kStyles = {kSolid, kDashed, kDotted};

std::string itemLabel(const study::Axis& a) {
    return plain(a.item.text()) + " [" + std::string(a.item.item->unit) + "]";
}

struct Family {
    std::string title;  // data-set name
    const std::vector<study::Point>* points = nullptr;
    const std::vector<study::Axis>* axes = nullptr;
    std::string note;   // how many points did not complete
};

// One chart of `value` (NaN: not drawn) of the completed points.
fs::path familyChart(const Family& f, const fs::path& file, const std::string& what, const std::string& yLabel,
                     const std::function<double(const study::Point&)>& value, bool fromZero,
                     const std::string& extra = {}) {
    const std::vector<study::Axis>& axes = *f.axes;
    // the curves by the value of the second item (one curve for a one-item study)
    std::map<double, std::vector<std::pair<double, double>>> curves;
    std::vector<double> xs, ys;
    for (const study::Point& p : *f.points) {
        const double x = p.values[0];
        xs.push_back(x);
        if (!p.completed) continue;
        const double y = value(p);
        if (!std::isfinite(y)) continue;
        curves[axes.size() > 1 ? p.values[1] : 0.0].push_back({x, y});
        ys.push_back(y);
    }
    const Span xspan = span(xs), yspan = span(ys, fromZero);
    Canvas c(file, kChartWidth, kChartHeight);
    c.frame(0.12, 0.95, 0.24, 0.85);
    c.window(xspan.lo, xspan.hi, yspan.lo, yspan.hi);
    std::vector<LegendEntry> entries;
    std::size_t index = 0;
    for (auto& [second, curve] : curves) {
        std::sort(curve.begin(), curve.end());
        std::vector<double> x, y;
        for (const auto& [a, b] : curve) x.push_back(a), y.push_back(b);
        const int colour = kColours[index % kColours.size()];
        const int style = kStyles[(index / kColours.size()) % kStyles.size()];
        c.line(x, y, colour, 2.5, style);
        c.markers(x, y, colour, 0.9);
        if (axes.size() > 1 && entries.size() < kMostLegendEntries) {
            entries.push_back({plain(axes[1].item.text()) + " = " + number(second, 6), colour,
                               LegendEntry::Kind::Line, style, 2.5});
        }
        ++index;
    }
    c.box("bcnst", "bcnstv");
    c.edgeText("l", 3.8, 0.5, 0.5, yLabel);
    c.edgeText("b", 3.2, 0.5, 0.5, itemLabel(axes[0]));
    std::string heading = f.title + ": " + what + " against " + plain(axes[0].item.text());
    if (axes.size() > 1) heading += " for each " + plain(axes[1].item.text());
    c.edgeText("t", 3.2, 0.5, 0.5, heading, kBlack, 1.25);
    std::string sub = extra;
    if (curves.size() > kMostLegendEntries && axes.size() > 1) {
        sub += (sub.empty() ? "" : ";  ") + std::to_string(curves.size()) + " curves, the first " +
               std::to_string(kMostLegendEntries) + " named";
    }
    if (!f.note.empty()) sub += (sub.empty() ? "" : ";  ") + f.note;
    if (!sub.empty()) c.edgeText("t", 1.4, 0.5, 0.5, sub, kBlack, 0.9);
    if (!entries.empty()) c.legend(entries, 0.12, 0.02, 3);
    return file;
}

}  // namespace

std::vector<fs::path> writeStudyPlots(const std::vector<study::Point>& points, const std::vector<study::Axis>& axes,
                                      const std::string& name8, const fs::path& dir) {
    if (axes.empty() || axes.size() > 2) {
        throw std::invalid_argument("the charts of a study take one or two varied items");
    }
    fs::create_directories(dir);
    const std::string stem = fileStem(name8);
    Family f;
    f.title = plain(stem == "talwen" ? std::string() : stem);
    f.points = &points;
    f.axes = &axes;
    const std::size_t completed =
        static_cast<std::size_t>(std::count_if(points.begin(), points.end(), [](const auto& p) { return p.completed; }));
    if (completed < points.size()) {
        f.note = std::to_string(points.size() - completed) + " of " + std::to_string(points.size()) +
                 " points did not complete";
    }
    const auto file = [&](const char* what) { return dir / (stem + "_study_" + what + ".svg"); };
    std::vector<fs::path> written{
        familyChart(f, file("film"), "minimum film", "minimum film h min [µm]",
                    [](const study::Point& p) { return p.results.hmin * 1e6; }, true),
        familyChart(f, file("position"), "eccentricity ratio", "eccentricity ratio ε [-]",
                    [](const study::Point& p) { return p.results.eps; }, true),
        familyChart(f, file("stability"), "stability limit over running speed", "ω#dgr#u / ω [-]",
                    [](const study::Point& p) { return study::stabilityMargin(p.OMEGAGR, p.OMEGA); }, true,
                    "stable above 1; drawn where the limit is a real speed"),
    };
    const bool thermal =
        std::any_of(points.begin(), points.end(), [](const study::Point& p) { return p.thermal.has_value(); });
    if (thermal) {
        written.push_back(familyChart(f, file("temperature"), "effective oil temperature",
                                      "effective temperature T eff [°C]",
                                      [](const study::Point& p) { return p.thermal->effectiveC; }, false,
                                      "heat balance: T eff = (T in + T out)/2"));
    }
    return written;
}

}  // namespace talwen::plots
