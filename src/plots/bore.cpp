/*
 * Draws the bore of a bearing in clearance scale. arc samples a circular arc into point vectors.
 * boreReach runs arc over every wedge to find the bore point farthest from the origin. drawBore
 * draws the dashed clearance circle and each wedge arc and, when strong, labels the wedges and
 * grooves. outward picks a label justification from the cosine of an angle.
 */
#include "plots/bore.hpp"

#include <algorithm>
#include <cmath>

#include "model/constants.hpp"

namespace talwen::plots::detail {

void arc(double cx, double cy, double radius, double a0, double a1, std::vector<double>& x,
         std::vector<double>& y) {
    // Steps are at most 0.01 rad, and there are at least two points, so a zero-length arc still
    // gives a line; a quarter turn (1.5708 rad) gives ceil(157.08) + 1 = 159 points.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / 0.01)) + 1);
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = a0 + (a1 - a0) * i / (n - 1);
        x[static_cast<std::size_t>(i)] = cx + radius * std::cos(a);
        y[static_cast<std::size_t>(i)] = cy + radius * std::sin(a);
    }
}

// Four significant digits, so 123.456 becomes "123.5°".
std::string degrees(double deg) { return number(deg, 4) + "°"; }

double boreReach(const Geometry& geo) {
    // Starting at 1, the unit clearance circle about the origin, keeps the window from shrinking
    // inside that circle.
    double reach = 1.0;
    for (int NKL = 1; NKL <= geo.wedgeCount; ++NKL) {
        const auto K = static_cast<std::size_t>(NKL);
        std::vector<double> x, y;
        arc(geo.boreX[K], geo.boreY[K], 1.0, geo.wedgeStart[K], geo.wedgeEnd[K], x, y);
        for (std::size_t i = 0; i < x.size(); ++i) reach = std::max(reach, std::hypot(x[i], y[i]));
    }
    return reach;
}

double outward(double a) {
    const double c = std::cos(a);
    // A point right of centre (cos > 0.3) gets left-justified text and one left of centre (cos <
    // -0.3) right-justified text; near the vertical the text is centred.
    return c > 0.3 ? 0.0 : c < -0.3 ? 1.0 : 0.5;
}

void drawBore(Canvas& c, const Geometry& geo, bool strong) {
    const double PI = kPi;
    std::vector<double> x, y;
    arc(0.0, 0.0, 1.0, 0.0, 2.0 * PI, x, y);
    c.line(x, y, kGrey, 1.0, kDashed);
    const int LKL = geo.wedgeCount;
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        const auto K = static_cast<std::size_t>(NKL);
        const double xs = geo.boreX[K], ys = geo.boreY[K];
        const double a0 = geo.wedgeStart[K], a1 = geo.wedgeEnd[K];
        arc(xs, ys, 1.0, a0, a1, x, y);
        c.line(x, y, strong ? kBlack : kGrey, strong ? 4.0 : 2.0);
        if (!strong) continue;
        const double mid = 0.5 * (a0 + a1);
        c.text(xs + 1.1 * std::cos(mid), ys + 1.1 * std::sin(mid) - 0.03, outward(mid),
               "wedge " + std::to_string(NKL), kBlack, 0.9);
        // A bore centre at the origin gets no marker; only displaced wedge centres get a numbered
        // one.
        if (xs != 0.0 || ys != 0.0) {
            c.markers({xs}, {ys}, kGrey, 0.8);
            c.text(xs + 0.03, ys + 0.03, 0.0, std::to_string(NKL), kGrey, 0.8);
        }
        // the groove in front of this wedge
        const double width = geo.grooveWidth[K];
        if (width > 0) {
            // The groove in front of wedge 1 follows the last wedge, wrapping round the bore.
            const auto prev = static_cast<std::size_t>(NKL == 1 ? LKL : NKL - 1);
            const double mu = geo.wedgeEnd[prev] + 0.5 * width;
            // beside the gap between the end of one arc and the start of the next
            const double ex = geo.boreX[prev] + std::cos(geo.wedgeEnd[prev]);
            const double ey = geo.boreY[prev] + std::sin(geo.wedgeEnd[prev]);
            const double sx = xs + std::cos(a0), sy = ys + std::sin(a0);
            // This is the radius of the midpoint of the chord across the gap, plus 0.08, so the
            // label sits just outside the groove.
            const double rg = std::hypot(0.5 * (ex + sx), 0.5 * (ey + sy)) + 0.08;
            c.text(rg * std::cos(mu), rg * std::sin(mu) - 0.03 + 0.04 * std::sin(mu), outward(mu),
                   "groove", kGrey, 0.85);
        }
    }
}

}  // namespace talwen::plots::detail
