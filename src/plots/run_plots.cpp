// The pictures of one run: the pressure field of every wedge, the bearing
// seen along its axis, and the orbit of the journal centre.
#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/constants.hpp"
#include "model/names.hpp"
#include "plots/canvas.hpp"
#include "plots/plots.hpp"

namespace talwen::plots {

namespace fs = std::filesystem;

namespace {

// Page sizes [pt].
constexpr int kWedgeWidth = 900, kWedgeHeight = 1050;
constexpr int kSquareWidth = 820, kSquareHeight = 960;
constexpr int kOrbitWidth = 1300, kOrbitHeight = 1120;

// A round step for about `bands` bands between 0 and `top`: 1, 2, 2.5 or 5
// times a power of ten.
double roundStep(double top, int bands) {
    const double raw = top / bands;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * decade >= raw) return m * decade;
    return 10.0 * decade;
}

// Points of the arc of radius `radius` about (cx, cy) from angle a0 to a1 [rad].
void arc(double cx, double cy, double radius, double a0, double a1, std::vector<double>& x,
         std::vector<double>& y) {
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / 0.01)) + 1);
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = a0 + (a1 - a0) * i / (n - 1);
        x[static_cast<std::size_t>(i)] = cx + radius * std::cos(a);
        y[static_cast<std::size_t>(i)] = cy + radius * std::sin(a);
    }
}

std::string degrees(double deg) { return number(deg, 4) + "°"; }

// Half the width of the window that shows the bore: the clearance circle of
// the bush centre and the circles of every wedge's bore centre.
double boreReach(const Geometry& geo) {
    double reach = 1.0;
    for (int NKL = 1; NKL <= geo.wedgeCount; ++NKL) {
        const auto K = static_cast<std::size_t>(NKL);
        std::vector<double> x, y;
        arc(geo.boreX[K], geo.boreY[K], 1.0, geo.wedgeStart[K], geo.wedgeEnd[K], x, y);
        for (std::size_t i = 0; i < x.size(); ++i) reach = std::max(reach, std::hypot(x[i], y[i]));
    }
    return reach;
}

// Justification of a label beside a circle at angle `a`: away from the circle.
double outward(double a) {
    const double c = std::cos(a);
    return c > 0.3 ? 0.0 : c < -0.3 ? 1.0 : 0.5;
}

// The bore in clearance scale: each wedge is an arc of radius 1 (one radial
// clearance) about its own bore centre, the grooves are the gaps between.
// `strong` draws the wedges heavy and labels wedges and grooves.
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
        if (xs != 0.0 || ys != 0.0) {
            c.markers({xs}, {ys}, kGrey, 0.8);
            c.text(xs + 0.03, ys + 0.03, 0.0, std::to_string(NKL), kGrey, 0.8);
        }
        // the groove in front of this wedge
        const double width = geo.grooveWidth[K];
        if (width > 0) {
            const auto prev = static_cast<std::size_t>(NKL == 1 ? LKL : NKL - 1);
            const double mu = geo.wedgeEnd[prev] + 0.5 * width;
            // beside the gap between the end of one arc and the start of the next
            const double ex = geo.boreX[prev] + std::cos(geo.wedgeEnd[prev]);
            const double ey = geo.boreY[prev] + std::sin(geo.wedgeEnd[prev]);
            const double sx = xs + std::cos(a0), sy = ys + std::sin(a0);
            const double rg = std::hypot(0.5 * (ex + sx), 0.5 * (ey + sy)) + 0.08;
            c.text(rg * std::cos(mu), rg * std::sin(mu) - 0.03 + 0.04 * std::sin(mu), outward(mu),
                   "groove", kGrey, 0.85);
        }
    }
}

fs::path wedgePicture(const OperatingPoint& r, const FilmField& w, const std::string& title,
                      const fs::path& file) {
    const double DEG = kDeg, P0 = r.derived.scales.pressure, CR = r.derived.geometry.clearance;
    const int NZ = w.pressure.cols();
    const int NFI = w.pressure.rows();
    const int NKL = w.wedge;
    const double halfLength = r.derived.geometry.length * 500.0;  // [mm]

    std::vector<double> phi(static_cast<std::size_t>(NFI)), pMid(phi.size()), h(phi.size());
    std::vector<std::vector<double>> field(phi.size(), std::vector<double>(static_cast<std::size_t>(NZ)));
    double pWedge = 0, hMin = 1e300, phiHMin = 0, phiPMax = 0, zPMax = 0;
    for (int m = 1; m <= NFI; ++m) {
        const auto i = static_cast<std::size_t>(m - 1);
        phi[i] = (w.FIP + (m - 1) * w.DFI) / DEG;
        for (int j = 1; j <= NZ; ++j) {
            const double p = w.pressure(m, j) * P0;
            field[i][static_cast<std::size_t>(j - 1)] = p;
            if (p > pWedge) {
                pWedge = p;
                phiPMax = phi[i];
                zPMax = halfLength * (j - 1) / (NZ - 1);
            }
        }
        pMid[i] = w.pressure(m, 1) * P0;
        h[i] = w.film(m) * CR * 1e6;
        if (h[i] < hMin) {
            hMin = h[i];
            phiHMin = phi[i];
        }
    }
    const double phi0 = phi.front(), phi1 = phi.back();

    // One colour scale for all wedges of the bearing, so that they compare.
    const double pTop = std::max(r.results.pmax, pWedge);
    const double step = pTop > 0 ? roundStep(pTop, 10) : 1.0;
    const int bands = std::max(1, static_cast<int>(std::ceil(pTop / step - 1e-9)));
    std::vector<double> levels(static_cast<std::size_t>(bands) + 1);
    for (int i = 0; i <= bands; ++i) levels[static_cast<std::size_t>(i)] = i * step;
    levels[0] = 1e-9 * step;  // a cavitated film (p = 0) stays white

    Canvas c(file, kWedgeWidth, kWedgeHeight);

    // The pressure map
    c.frame(0.12, 0.80, 0.625, 0.91);
    c.window(phi0, phi1, 0.0, halfLength);
    std::vector<const PLFLT*> rows;
    for (const auto& column : field) rows.push_back(column.data());
    plshades(rows.data(), NFI, NZ, nullptr, phi0, phi1, 0.0, halfLength, levels.data(),
             static_cast<PLINT>(levels.size()), 1.0, 0, 0.0, c_plfill, 1, nullptr, nullptr);
    c.segment(phiHMin, 0.0, phiHMin, halfLength, kWhite, 1.5, kDashed);
    if (pWedge > 0) {
        c.markers({phiPMax}, {zPMax}, kRed, 1.4);
        const double f = (phiPMax - phi0) / (phi1 - phi0);
        c.text(phiPMax, zPMax + 0.05 * halfLength, f < 0.1 ? 0.0 : f > 0.9 ? 1.0 : 0.5, "p max",
               kBlack, 0.85);
    }
    c.box("bcnst", "bcnstv");
    c.edgeText("t", 3.4, 0.5, 0.5, title + ": pressure field of wedge " + std::to_string(NKL), kBlack,
               1.25);
    c.edgeText("t", 1.5, 0.5, 0.5,
               "wedge " + degrees(phi0) + " .. " + degrees(phi1) + ",  p max = " +
                   scientific(pWedge, 4) + " N/m²,  h min = " + number(hMin, 4) + " µm",
               kBlack, 0.9);
    c.edgeText("l", 3.6, 0.5, 0.5, "axial position from mid-plane [mm]");
    c.edgeText("b", 3.2, 0.5, 0.5, "angle φ [deg]");
    c.edgeText("b", 5.0, 0.0, 0.0, "mid-plane at 0, bush edge at " + number(halfLength, 4) +
                                       " mm;  white: cavitated film (p = 0);  dashed line: h min",
               kBlack, 0.85);
    {
        PLFLT width = 0, height = 0;
        const PLINT labelOpts[] = {PL_COLORBAR_LABEL_BOTTOM};
        const std::string label = "p [N/m²]";
        const char* labelText[] = {label.c_str()};
        const char* axisOpts[] = {"bcvtm"};
        const PLFLT ticks[] = {0.0};
        const PLINT subTicks[] = {0};
        const PLINT nValues[] = {static_cast<PLINT>(levels.size())};
        const PLFLT* values[] = {levels.data()};
        c.textScale(0.9);
        plcolorbar(&width, &height, PL_COLORBAR_SHADE | PL_COLORBAR_SHADE_LABEL,
                   PL_POSITION_RIGHT | PL_POSITION_OUTSIDE, 0.03, 0.0, 0.04, 0.85, kWhite, kBlack,
                   kSolid, 0.0, 0.0, 0, 0.0, 1, labelOpts, labelText, 1, axisOpts, ticks,
                   subTicks, nValues, values);
        c.textScale(1.0);
    }

    // Mid-plane pressure and film thickness against the angle
    const Span ps = span(pMid, true);
    const Span hs = span(h, true);
    c.frame(0.12, 0.80, 0.205, 0.475);
    c.window(phi0, phi1, ps.lo, ps.hi);
    // the cavitated stretches of the mid-plane: runs of lines where p = 0
    for (std::size_t i = 0; i < phi.size();) {
        if (pMid[i] > 0) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < phi.size() && pMid[last + 1] <= 0) ++last;
        double a = phi[i], b = phi[last];
        if (last == i) {  // a single line: a narrow band around it
            const double q = 0.25 * (w.DFI / DEG);
            a -= q;
            b += q;
        }
        c.fill({a, b, b, a}, {ps.lo, ps.lo, ps.hi, ps.hi}, kLightGrey);
        i = last + 1;
    }
    c.line(phi, pMid, kRed, 2.5);
    c.box("bcnst", "bnstv");
    c.edgeText("l", 3.6, 0.5, 0.5, "mid-plane pressure p [N/m²]", kRed);
    c.edgeText("b", 3.2, 0.5, 0.5, "angle φ [deg]");
    c.window(phi0, phi1, hs.lo, hs.hi);
    c.line(phi, h, kBlue, 2.5);
    c.segment(phiHMin, hs.lo, phiHMin, hs.hi, kBlack, 1.0, kDashed);
    c.box("", "cmstv", kBlack);
    c.edgeText("r", 3.6, 0.5, 0.5, "film thickness h [µm]", kBlue);
    c.legend({{"mid-plane pressure", kRed, LegendEntry::Kind::Line, kSolid, 2.5},
              {"film thickness", kBlue, LegendEntry::Kind::Line, kSolid, 2.5},
              {"cavitated (p = 0 at the mid-plane)", kLightGrey, LegendEntry::Kind::Box}},
             0.12, 0.012, 1);
    return file;
}

fs::path bearingPicture(const OperatingPoint& r, const std::string& title, const fs::path& file) {
    const Geometry& geo = r.derived.geometry;
    const double DEG = kDeg;
    const double EPS = r.EPS, GAM = r.GAM;
    const double lim = boreReach(geo) + 0.4;
    const double jx = EPS * std::cos(GAM), jy = EPS * std::sin(GAM);

    Canvas c(file, kSquareWidth, kSquareHeight);
    c.frameSquare(0.13, 0.93, 0.27, 0.89);
    c.window(-lim, lim, -lim, lim);
    c.segment(-lim, 0, lim, 0, kLightGrey, 1.0);
    c.segment(0, -lim, 0, lim, kLightGrey, 1.0);
    drawBore(c, geo, true);

    c.segment(0, 0, jx, jy, kBlack, 1.0, kDashed);
    const double ALFW = r.derived.scales.loadDirection, FI = r.FI;
    const double head = 0.06 * lim;
    c.arrow(jx, jy, jx + 0.5 * lim * std::cos(ALFW), jy + 0.5 * lim * std::sin(ALFW), kRed, 2.5,
            head);
    c.arrow(jx, jy, jx + 0.36 * lim * std::cos(FI), jy + 0.36 * lim * std::sin(FI), kBlue, 4.5,
            head);
    c.markers({jx}, {jy}, kBlack, 1.6);
    c.markers({0.0}, {0.0}, kGrey, 0.8);

    c.box("bcnst", "bcnstv");
    c.edgeText("t", 3.2, 0.5, 0.5, title + ": bearing seen along its axis", kBlack, 1.25);
    c.edgeText("t", 1.4, 0.5, 0.5,
               "radial clearance CR = " + number(geo.clearance * 1e6, 4) +
                   " µm;  angles from +x towards +y",
               kBlack, 0.9);
    c.edgeText("b", 3.2, 0.5, 0.5, "x/CR [-]");
    c.edgeText("l", 4.2, 0.5, 0.5, "y/CR [-]");
    const double carried = std::hypot(r.results.forceX, r.results.forceY);
    std::vector<LegendEntry> entries = {
        {"bore: wedges in clearance scale", kBlack, LegendEntry::Kind::Line, kSolid, 4.0},
        {"clearance circle of the bush centre", kGrey, LegendEntry::Kind::Line, kDashed, 1.0}};
    bool lobed = false;
    for (int NKL = 1; NKL <= geo.wedgeCount; ++NKL)
        lobed = lobed || geo.boreX[static_cast<std::size_t>(NKL)] != 0.0 ||
                geo.boreY[static_cast<std::size_t>(NKL)] != 0.0;
    if (lobed)
        entries.push_back({"bore centre of wedge N (numbered)", kGrey, LegendEntry::Kind::Marker});
    entries.push_back({"journal centre: ε = " + number(EPS, 4) + ", γ = " + degrees(GAM / DEG),
                       kBlack, LegendEntry::Kind::Marker});
    entries.push_back({"load " + number(r.derived.scales.load, 5) + " N at " + degrees(ALFW / DEG), kRed,
                       LegendEntry::Kind::Line, kSolid, 2.5});
    entries.push_back({"carried load " + number(carried, 5) + " N at " + degrees(FI / DEG), kBlue,
                       LegendEntry::Kind::Line, kSolid, 4.5});
    c.legend(entries, 0.13, 0.02, 1);
    return file;
}

// The orbit about the operating point (jx, jy): x(θ) = A sin θ + B cos θ,
// y(θ) = C sin θ + D cos θ.
struct OrbitDrawing {
    const Orbit& o;
    double jx, jy;
    int colour;

    std::pair<double, double> at(double t) const {
        return {jx + o.A * std::sin(t) + o.B * std::cos(t),
                jy + o.C * std::sin(t) + o.D * std::cos(t)};
    }
    // bounds the distance of every orbit point from the operating point
    double reach() const { return std::hypot(o.A, o.B) + std::hypot(o.C, o.D); }

    void curve(Canvas& c) const {
        const double PI = kPi;
        std::vector<double> x, y;
        for (int i = 0; i <= 360; ++i) {
            const auto [px, py] = at(2.0 * PI * i / 360);
            x.push_back(px);
            y.push_back(py);
        }
        c.line(x, y, colour, 2.5);
    }

    // The major axis, the point at phase 0 (labelled when `label`) and an
    // arrow head a quarter period later for the sense of travel; `size` is
    // the half width of the window.
    void details(Canvas& c, double size, bool label) const {
        if (std::isfinite(o.XA) && std::isfinite(o.YA))
            c.segment(jx - o.XA, jy - o.YA, jx + o.XA, jy + o.YA, colour, 1.5, kDashed);
        const double PI = kPi;
        const auto [x0, y0] = at(0.5 * PI - 0.15);
        const auto [x1, y1] = at(0.5 * PI);
        const double len = std::hypot(x1 - x0, y1 - y0);
        if (len > 1e-9 * size) {
            const double s = 0.1 * size / len;
            c.arrow(x1 - s * (x1 - x0), y1 - s * (y1 - y0), x1, y1, colour, 2.5, 0.06 * size);
        }
        const auto [xz, yz] = at(0.0);
        c.markers({xz}, {yz}, colour, 1.6);
        // the label outside the ellipse, away from its centre
        double ux = xz - jx, uy = yz - jy;
        const double d = std::hypot(ux, uy);
        ux = d > 0 ? ux / d : 1.0;
        uy = d > 0 ? uy / d : 0.0;
        const double lx = xz + 0.06 * size * ux, ly = yz + 0.06 * size * uy;
        if (label) c.text(lx, ly - 0.015 * size, ux >= 0 ? 0.0 : 1.0, "θ = 0", colour, 0.95);
    }
};

fs::path orbitPicture(const OperatingPoint& r, const std::string& title, const fs::path& file) {
    const Geometry& geo = r.derived.geometry;
    const auto& dyn = r.dynamics;
    const double jx = r.EPS * std::cos(r.GAM), jy = r.EPS * std::sin(r.GAM);
    std::vector<OrbitDrawing> orbits;
    if (dyn.rotor) orbits.push_back({*dyn.rotor, jx, jy, kOrange});
    orbits.push_back({dyn.journal, jx, jy, kBlue});  // drawn last, on top
    double reach = 0;
    for (const OrbitDrawing& o : orbits) reach = std::max(reach, o.reach());
    if (!std::isfinite(reach)) reach = 0;
    const double lim = 1.12 * std::max(boreReach(geo), std::hypot(jx, jy) + reach);
    // the enlarged view: the orbits about the operating point
    const double zoom = reach > 0 ? std::min(lim, 1.15 * reach) : 0.1 * lim;

    Canvas c(file, kOrbitWidth, kOrbitHeight);
    const auto axes = [&](double x0, double x1, double y0, double y1) {
        c.segment(x0, 0, x1, 0, kLightGrey, 1.0);
        c.segment(0, y0, 0, y1, kLightGrey, 1.0);
    };

    // to scale, in the clearance circle
    c.frameSquare(0.07, 0.47, 0.33, 0.88);
    c.window(-lim, lim, -lim, lim);
    axes(-lim, lim, -lim, lim);
    drawBore(c, geo, false);
    c.line({jx - zoom, jx + zoom, jx + zoom, jx - zoom, jx - zoom},
           {jy - zoom, jy - zoom, jy + zoom, jy + zoom, jy - zoom}, kGrey, 1.0, kDotted);
    for (const OrbitDrawing& o : orbits) o.curve(c);
    c.markers({jx}, {jy}, kBlack, 1.2);
    c.box("bcnst", "bcnstv");
    c.edgeText("t", 1.0, 0.5, 0.5, "to scale, in the clearance circle", kBlack, 0.95);
    c.edgeText("b", 3.2, 0.5, 0.5, "x/CR [-]");
    c.edgeText("l", 4.2, 0.5, 0.5, "y/CR [-]");

    // enlarged about the operating point
    c.frameSquare(0.56, 0.96, 0.33, 0.88);
    c.window(jx - zoom, jx + zoom, jy - zoom, jy + zoom);
    drawBore(c, geo, false);
    // phase 0 is labelled unless the two orbits put it close together
    bool labels = true;
    if (orbits.size() == 2) {
        const auto [x1, y1] = orbits[0].at(0.0);
        const auto [x2, y2] = orbits[1].at(0.0);
        labels = std::hypot(x1 - x2, y1 - y2) > 0.5 * zoom;
    }
    for (const OrbitDrawing& o : orbits) {
        o.curve(c);
        o.details(c, zoom, labels);
    }
    c.markers({jx}, {jy}, kBlack, 1.4);
    c.box("bcnst", "bcnstv");
    c.edgeText("t", 1.0, 0.5, 0.5, "enlarged about the operating point", kBlack, 0.95);
    c.edgeText("b", 3.2, 0.5, 0.5, "x/CR [-]");
    c.edgeText("l", 4.2, 0.5, 0.5, "y/CR [-]");

    const std::string what = dyn.rotor ? "orbits of the journal and rotor centres"
                                       : "orbit of the journal centre";
    const Rotor& rot = r.derived.rotor;
    const double k = rot.frequencyRatio != 0 ? rot.frequencyRatio : rot.frequencySubstitute;
    const std::string load =
        rot.oneWayAmplitude != 0 ? "one-directional load " + number(rot.oneWayAmplitude, 4) +
                                       " × static load at " + degrees(rot.oneWayDirection / kDeg)
                                 : "rotating load " + number(rot.rotatingAmplitude, 4) + " × static load";
    c.frame(0.07, 0.96, 0.33, 0.88);
    c.edgeText("t", 3.6, 0.5, 0.5, title + ": " + what, kBlack, 1.25);
    c.edgeText("t", 2.0, 0.5, 0.5,
               load + ", frequency " + number(k, 4) + " × shaft speed;  CR = " +
                   number(geo.clearance * 1e6, 4) + " µm",
               kBlack, 0.9);

    const double CR = geo.clearance;
    const auto semiAxes = [CR](const Orbit& o) {
        return "semi-axes " + number(o.AEL, 3) + " and " + number(o.BEL, 3) + " CR = " +
               number(o.AEL * CR * 1e6, 3) + " and " + number(o.BEL * CR * 1e6, 3) + " µm";
    };
    std::vector<LegendEntry> entries = {
        {"journal centre orbit, " + semiAxes(dyn.journal), kBlue, LegendEntry::Kind::Line, kSolid,
         2.5},
    };
    if (dyn.rotor)
        entries.push_back({"rotor centre orbit, " + semiAxes(*dyn.rotor), kOrange,
                           LegendEntry::Kind::Line, kSolid, 2.5});
    entries.push_back({"major axis", kBlue, LegendEntry::Kind::Line, kDashed, 1.5});
    entries.push_back({"phase θ = 0 (the arrow head shows the sense of travel)", kBlue,
                       LegendEntry::Kind::Marker});
    entries.push_back({"operating point", kBlack, LegendEntry::Kind::Marker});
    entries.push_back({"bore (clearance circle)", kGrey, LegendEntry::Kind::Line, kSolid, 2.0});
    entries.push_back({"area enlarged on the right", kGrey, LegendEntry::Kind::Line, kDotted, 1.0});
    c.legend(entries, 0.07, 0.02, 1);
    return file;
}

}  // namespace

std::vector<fs::path> writeRunPlots(const OperatingPoint& r, const std::string& name8,
                                    const fs::path& dir) {
    fs::create_directories(dir);
    const std::string stem = fileStem(name8);
    const std::string title = plain(trimName(name8));
    std::vector<fs::path> files;
    for (const FilmField& w : r.wedges)
        files.push_back(wedgePicture(
            r, w, title, dir / (stem + "_pressure_wedge" + std::to_string(w.wedge) + ".svg")));
    files.push_back(bearingPicture(r, title, dir / (stem + "_bearing.svg")));
    files.push_back(orbitPicture(r, title, dir / (stem + "_orbit.svg")));
    return files;
}

}  // namespace talwen::plots
