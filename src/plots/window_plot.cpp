// The safe operating window: one cell per point of a two-item thermal study,
// its colour saying whether every design check passes or which fail.
#include "plots/window_plot.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>

#include "plots/canvas.hpp"
#include "plots/plots.hpp"
#include "plots/units.hpp"
#include "model/names.hpp"

namespace talwen::plots {


namespace {

constexpr int kWidth = 1200, kHeight = 720;

// What a failing check means, in the words of a bearing designer.
constexpr std::array<const char*, std::size(thermal::kCheckNames)> kFailureText = {
    "film too thin", "oil too hot", "specific load too high", "unstable"};
// The colour of one failing check alone; combinations take kMixed in turn.
constexpr std::array<int, std::size(thermal::kCheckNames)> kFailureColour = {kRed, kOrange, kPurple, kBlue};
// Eleven: every combination of two or more of the four checks has a colour
// of its own.
constexpr std::array<int, 11> kMixed = {kDarkRed, kBrown, kPink, kTeal, kDarkBlue, kOlive,
                                        kLightBlue, kDarkGreen, kMagenta, kSand, kSlate};

std::string axisLabel(const study::Axis& a) { return plain(axisTitle(a.item)); }

// The cell edges of sorted grid values: midway between neighbours, half a
// step beyond the ends (a unit around a single value).
std::vector<double> edges(const std::vector<double>& v) {
    std::vector<double> e(v.size() + 1);
    if (v.size() == 1) {
        const double d = v[0] == 0 ? 0.5 : 0.05 * std::abs(v[0]);
        return {v[0] - d, v[0] + d};
    }
    for (std::size_t i = 1; i < v.size(); ++i) e[i] = 0.5 * (v[i - 1] + v[i]);
    e.front() = v.front() - (e[1] - v.front());
    e.back() = v.back() + (v.back() - e[v.size() - 1]);
    return e;
}

std::size_t indexOf(const std::vector<double>& sorted, double value) {
    return static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
}

// Orders the kinds of cell in the legend: pass, single failures, mixed, then
// the points without a verdict.
int rank(const WindowCell& c) {
    switch (c.kind) {
        case WindowCell::Kind::Pass: return 0;
        case WindowCell::Kind::Fail: return 1 + static_cast<int>(std::popcount(c.failed)) * 16 + static_cast<int>(c.failed);
        case WindowCell::Kind::NotConverged: return 1000;
        case WindowCell::Kind::NotComputed: return 1001;
    }
    return 1002;
}

struct Key {
    WindowCell cell;
    bool operator<(const Key& o) const { return rank(cell) < rank(o.cell); }
};

}  // namespace

WindowCell windowCell(const study::Point& p) {
    WindowCell c;
    if (p.completed && p.thermal && p.thermal->converged) {
        for (std::size_t i = 0; i < std::size(thermal::kCheckNames); ++i)
            for (const thermal::Check& check : p.thermal->checks)
                if (check.name == thermal::kCheckNames[i] && !check.ok) c.failed |= 1u << i;
        c.kind = c.failed == 0 ? WindowCell::Kind::Pass : WindowCell::Kind::Fail;
    } else if (p.thermal && p.status.rfind("not converged", 0) == 0) {
        c.kind = WindowCell::Kind::NotConverged;
    }
    return c;
}

std::string windowText(const WindowCell& c) {
    switch (c.kind) {
        case WindowCell::Kind::Pass: return "all checks pass";
        case WindowCell::Kind::NotConverged: return "temperature not converged";
        case WindowCell::Kind::NotComputed: return "refused or aborted";
        case WindowCell::Kind::Fail: break;
    }
    std::string t;
    for (std::size_t i = 0; i < kFailureText.size(); ++i)
        if (c.failed & (1u << i)) t += (t.empty() ? "" : " + ") + std::string(kFailureText[i]);
    return t;
}

std::string windowPicture(const std::vector<study::Point>& points, const std::vector<study::Axis>& axes,
                          const std::string& name8, const WindowLabels& labels) {
    if (axes.size() != 2) throw std::invalid_argument("the safe operating window takes a study of two items");
    // the grid in the units the axes show
    const double fx = shown(axes[0].item).factor, fy = shown(axes[1].item).factor;
    std::vector<double> xs, ys;
    for (double v : axes[0].values) xs.push_back(v * fx);
    for (double v : axes[1].values) ys.push_back(v * fy);
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const std::vector<double> xe = edges(xs), ye = edges(ys);

    // the kind of every cell, and the colour and count of every kind present
    std::vector<std::vector<WindowCell>> grid(xs.size(), std::vector<WindowCell>(ys.size()));
    std::map<Key, std::size_t> counts;
    for (const study::Point& p : points) {
        const WindowCell c = windowCell(p);
        grid[indexOf(xs, p.values[0] * fx)][indexOf(ys, p.values[1] * fy)] = c;
        ++counts[Key{c}];
    }
    std::map<Key, int> colours;
    std::size_t mixed = 0;
    for (const auto& [key, n] : counts) {
        const WindowCell& c = key.cell;
        int colour = kGrey;
        if (c.kind == WindowCell::Kind::Pass) colour = kPaleGreen;
        if (c.kind == WindowCell::Kind::NotComputed) colour = kLightGrey;
        if (c.kind == WindowCell::Kind::Fail) {
            colour = std::popcount(c.failed) == 1 ? kFailureColour[static_cast<std::size_t>(std::countr_zero(c.failed))]
                                                  : kMixed[mixed++ % kMixed.size()];
        }
        colours[key] = colour;
    }

    Canvas canvas(kWidth, kHeight);
    // the title and the conditions across the page, the map at the left,
    // the legend at its right
    canvas.frame(0.04, 0.96, 0.2, 0.86);
    const std::string title = plain(trimName(name8));
    canvas.edgeText("t", 4.4, 0.5, 0.5, (title.empty() ? "" : title + ": ") + "safe operating window (heat balance)",
                    kBlack, 1.3);
    if (!labels.conditions.empty())
        canvas.edgeText("t", 2.6, 0.5, 0.5, plain(typesetUnits(labels.conditions)), kBlack, 0.9);
    if (!labels.limits.empty()) canvas.edgeText("t", 1.2, 0.5, 0.5, plain(typesetUnits(labels.limits)), kBlack, 0.9);
    canvas.frame(0.085, 0.50, 0.12, 0.86);
    canvas.window(xe.front(), xe.back(), ye.front(), ye.back());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        for (std::size_t j = 0; j < ys.size(); ++j) {
            canvas.fill({xe[i], xe[i + 1], xe[i + 1], xe[i]}, {ye[j], ye[j], ye[j + 1], ye[j + 1]},
                        colours[Key{grid[i][j]}]);
        }
    }
    // thin white lines between the cells
    for (double x : xe) canvas.segment(x, ye.front(), x, ye.back(), kWhite, 1.0);
    for (double y : ye) canvas.segment(xe.front(), y, xe.back(), y, kWhite, 1.0);
    // the border of the safe region: every edge of a passing cell whose
    // neighbour does not pass
    const auto passes = [&](std::ptrdiff_t i, std::ptrdiff_t j) {
        return i >= 0 && j >= 0 && i < static_cast<std::ptrdiff_t>(xs.size()) &&
               j < static_cast<std::ptrdiff_t>(ys.size()) &&
               grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)].kind == WindowCell::Kind::Pass;
    };
    for (std::size_t i = 0; i < xs.size(); ++i) {
        for (std::size_t j = 0; j < ys.size(); ++j) {
            const auto I = static_cast<std::ptrdiff_t>(i), J = static_cast<std::ptrdiff_t>(j);
            if (!passes(I, J)) continue;
            if (!passes(I - 1, J)) canvas.segment(xe[i], ye[j], xe[i], ye[j + 1], kBlack, 3.0);
            if (!passes(I + 1, J)) canvas.segment(xe[i + 1], ye[j], xe[i + 1], ye[j + 1], kBlack, 3.0);
            if (!passes(I, J - 1)) canvas.segment(xe[i], ye[j], xe[i + 1], ye[j], kBlack, 3.0);
            if (!passes(I, J + 1)) canvas.segment(xe[i], ye[j + 1], xe[i + 1], ye[j + 1], kBlack, 3.0);
        }
    }
    canvas.box("bcfnst", "bcfnstv");
    canvas.edgeText("l", 4.6, 0.5, 0.5, axisLabel(axes[1]));
    canvas.edgeText("b", 3.0, 0.5, 0.5, axisLabel(axes[0]));

    std::vector<LegendEntry> entries;
    for (const auto& [key, n] : counts) {
        entries.push_back({windowText(key.cell) + " (" + std::to_string(n) + (n == 1 ? " point)" : " points)"),
                           colours[key], LegendEntry::Kind::Box});
    }
    entries.push_back({"border of the safe region", kBlack, LegendEntry::Kind::Line, kSolid, 3.0});
    // Smaller text for long entries (several failing checks), so that the
    // legend stays on the page.
    std::size_t longest = 0;
    for (const LegendEntry& e : entries) longest = std::max(longest, e.text.size());
    const double scale =
        std::clamp(0.8 * 40.0 / static_cast<double>(std::max<std::size_t>(longest, 1)), 0.55, 0.8);
    canvas.legend(entries, 0.52, 0.45, 1, scale);
    return canvas.finish();
}

}  // namespace talwen::plots
