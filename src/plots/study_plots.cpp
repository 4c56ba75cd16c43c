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
#include "plots/units.hpp"
#include "plots/window_plot.hpp"
#include "model/names.hpp"

namespace talwen::plots {


namespace {

// These are the page sizes of every study chart.
constexpr int kChartWidth = 900, kChartHeight = 620;
constexpr std::size_t kMostLegendEntries = 12;
// Colour cycles first. After every six curves the line style advances, so curve 7 (index 7) is red
// and dashed, and 18 curves pass before a colour and style repeat.
constexpr std::array<int, 6> kColours = {kBlue, kRed, kGreen, kOrange, kPurple, kBlack};
constexpr std::array<int, 3> kStyles = {kSolid, kDashed, kDotted};

std::string itemLabel(const study::Axis& a) { return plain(axisTitle(a.item)); }

// Family holds pointers to the caller's points and axes. They must outlive every familyChart call,
// which is true inside studyPictures.
struct Family {
    std::string title;  // data-set name
    const std::vector<study::Point>* points = nullptr;
    const std::vector<study::Axis>* axes = nullptr;
    std::string note;   // how many points did not complete
    bool heatBalance = false;  // a thermal study
};

// One chart of `value` (NaN: not drawn) of the completed points.
std::string familyChart(const Family& f, const std::string& what, const std::string& yLabel,
                        const std::function<double(const study::Point&)>& value, bool fromZero,
                        const std::string& extra = {}) {
    const std::vector<study::Axis>& axes = *f.axes;
    // the curves by the value of the second item (one curve for a one-item study)
    std::map<double, std::vector<std::pair<double, double>>> curves;
    std::vector<double> xs, ys;
    // Every point adds its x, including points that did not complete, so the x axis spans the
    // whole study. Only completed points with a finite value add a y and a curve point.
    for (const study::Point& p : *f.points) {
        const double x = p.values[0] * shown(axes[0].item).factor;
        xs.push_back(x);
        if (!p.completed) continue;
        const double y = value(p);
        if (!std::isfinite(y)) continue;
        // Curves are keyed by the raw value of the second item, so std::map orders them ascending.
        // A one-item study puts everything in a single curve keyed 0.0.
        curves[axes.size() > 1 ? p.values[1] : 0.0].push_back({x, y});
        ys.push_back(y);
    }
    const Span xspan = span(xs), yspan = span(ys, fromZero);
    Canvas c(kChartWidth, kChartHeight);
    c.frame(0.13, 0.95, 0.24, 0.85);
    c.window(xspan.lo, xspan.hi, yspan.lo, yspan.hi);
    std::vector<LegendEntry> entries;
    std::size_t index = 0;
    for (auto& [second, curve] : curves) {
        // Points are sorted by x so each curve runs along the axis, whatever order the study
        // produced them in.
        std::sort(curve.begin(), curve.end());
        std::vector<double> x, y;
        for (const auto& [a, b] : curve) x.push_back(a), y.push_back(b);
        const int colour = kColours[index % kColours.size()];
        const int style = kStyles[(index / kColours.size()) % kStyles.size()];
        c.line(x, y, colour, 2.5, style);
        c.markers(x, y, colour, 0.9);
        // Legend entries are written only for two-item studies, and for at most the first
        // kMostLegendEntries curves.
        if (axes.size() > 1 && entries.size() < kMostLegendEntries) {
            entries.push_back({plain(legendText(axes[1].item, second)), colour, LegendEntry::Kind::Line, style, 2.5});
        }
        ++index;
    }
    c.box("bcnst", "bcnstv");
    c.edgeText("l", 4.6, 0.5, 0.5, yLabel);
    c.edgeText("b", 3.2, 0.5, 0.5, itemLabel(axes[0]));
    std::string heading = (f.title.empty() ? "" : f.title + ": ") + what + " against " + plain(shown(axes[0].item).words);
    if (axes.size() > 1) heading += " for each " + plain(shown(axes[1].item).words);

    c.edgeText("t", 3.2, 0.5, 0.5, heading, kBlack, 1.25);
    std::string sub = extra;
    // rfind(…, 0) tests for a prefix. A chart whose extra text already begins with "heat balance"
    // (the temperature chart) does not get the heat-balance sentence added.
    if (f.heatBalance && sub.rfind("heat balance", 0) != 0)
        sub = "at the temperature of each point's heat balance" + (sub.empty() ? "" : ";  " + sub);
    // Curves beyond the legend's capacity are counted in the subtitle so the reader knows some are
    // unnamed.
    if (curves.size() > kMostLegendEntries && axes.size() > 1) {
        sub += (sub.empty() ? "" : ";  ") + std::to_string(curves.size()) + " curves, the first " +
               std::to_string(kMostLegendEntries) + " named";
    }
    if (!f.note.empty()) sub += (sub.empty() ? "" : ";  ") + f.note;
    if (!sub.empty()) c.edgeText("t", 1.4, 0.5, 0.5, sub, kBlack, 0.9);
    if (!entries.empty()) c.legend(entries, 0.13, 0.02, 3);
    return c.finish();
}

}  // namespace

std::vector<Picture> studyPictures(const std::vector<study::Point>& points, const std::vector<study::Axis>& axes,
                                   const std::string& name8, const WindowLabels* heatBalance) {
    // Anything other than one or two varied items is rejected before any chart is drawn.
    if (axes.empty() || axes.size() > 2) {
        throw std::invalid_argument("the charts of a study take one or two varied items");
    }
    Family f;
    f.title = plain(trimName(name8));
    f.points = &points;
    f.axes = &axes;
    f.heatBalance = heatBalance != nullptr;
    const std::size_t completed =
        static_cast<std::size_t>(std::count_if(points.begin(), points.end(), [](const auto& p) { return p.completed; }));
    // The note is set only when some points did not complete; every chart appends it to its
    // subtitle.
    if (completed < points.size()) {
        f.note = std::to_string(points.size() - completed) + " of " + std::to_string(points.size()) +
                 " points did not complete";
    }
    // A thermal study names its charts apart, so that the charts of the same
    // items with and without the heat balance can share a folder.
    const std::string prefix = heatBalance ? "thermal_study_" : "study_";
    const std::string against = " against " + shown(axes[0].item).words + (f.heatBalance ? " (heat balance)" : "");
    // The film, position and stability charts are always drawn. The temperature chart needs
    // heatBalance, and the window chart needs heatBalance and exactly two items.
    std::vector<Picture> pictures{
        {prefix + "film", "minimum film" + against,
         familyChart(f, "minimum film", "minimum film h min [µm]",
                     [](const study::Point& p) { return p.results.hmin * 1e6; }, true)},
        {prefix + "position", "eccentricity ratio" + against,
         familyChart(f, "eccentricity ratio", "eccentricity ratio ε [-]",
                     [](const study::Point& p) { return p.results.eps; }, true)},
        {prefix + "stability", "stability margin (limit over running speed)" + against,
         familyChart(f, "stability margin", "stability margin ω#dgr#u / ω [-]",
                     [](const study::Point& p) { return study::stabilityMargin(p.OMEGAGR, p.OMEGA); }, true,
                     "stable above 1; drawn where the limit is a real speed")},
    };
    if (heatBalance) {
        pictures.push_back({prefix + "temperature", "effective oil temperature" + against,
                            familyChart(f, "effective oil temperature", "effective temperature T eff [°C]",
                                        [](const study::Point& p) {
                                            // A point without a converged heat balance gives NaN,
                                            // which familyChart leaves undrawn.
                                            return p.thermal && p.thermal->converged ? p.thermal->effectiveC
                                                                                     : std::nan("");
                                        },
                                        false, "heat balance: T eff = (T in + T out)/2")});
        if (axes.size() == 2)
            pictures.push_back({prefix + "window", "safe operating window (heat balance)",
                                windowPicture(points, axes, name8, *heatBalance)});
    }
    return pictures;
}

}  // namespace talwen::plots
