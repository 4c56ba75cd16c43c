// The pictures of one run: the pressure field of every wedge, and the file
// names of all of them.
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
#include "app/orbit_validity.hpp"
#include "plots/plots.hpp"
#include "plots/bore.hpp"
#include "plots/run_pictures.hpp"

namespace talwen::plots {

using namespace detail;

namespace {

// Page size [pt].
constexpr int kWedgeWidth = 900, kWedgeHeight = 1050;

// A wedge whose peak pressure is below this fraction of the bearing's gets a
// colour scale of its own.
constexpr double kOwnScaleBelow = 0.25;

// A round step for about `bands` bands between 0 and `top`: 1, 2, 2.5 or 5
// times a power of ten.
double roundStep(double top, int bands) {
    // roundStep needs top > 0, because log10 of zero or of a negative number is not finite; its
    // caller checks this. For example, top 2.3 with 10 bands gives raw 0.23 and decade 0.1; the
    // multiplier 2.5 is the first that reaches 0.23, so the step is 0.25.
    const double raw = top / bands;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * decade >= raw) return m * decade;
    // This line is reached only if rounding makes even 10·decade fall short of raw.
    return 10.0 * decade;
}

}  // namespace

// Every angle grid line of every wedge is scanned, and the first line with the least film wins a
// tie. With no wedges the result is wedge 0 with a film of 1e300.
ThinnestFilm detail::thinnestFilm(const OperatingPoint& r) {
    ThinnestFilm t;
    t.film = 1e300;
    for (const FilmField& w : r.wedges) {
        for (int m = 1; m <= w.pressure.rows(); ++m) {
            // film(m) is in clearances; multiplying by the clearance gives metres.
            const double h = w.film(m) * r.derived.geometry.clearance;
            if (h < t.film) t = {w.wedge, w.FIP + (m - 1) * w.DFI, h};
        }
    }
    return t;
}

// Rows of the pressure matrix are angle lines, 1-based from FIP in steps of DFI. Columns are axial
// lines, from the mid-plane at column 1 to the bush edge at column NZ. Pressure is dimensionless
// and is scaled by P0 into MPa.
std::string detail::wedgePicture(const OperatingPoint& r, const FilmField& w, const std::string& title) {
    const double DEG = kDeg, P0 = r.derived.scales.pressure, CR = r.derived.geometry.clearance;
    const int NZ = w.pressure.cols();
    const int NFI = w.pressure.rows();
    const int NKL = w.wedge;
    // The length is in metres; times 500 gives half the length in millimetres, the span from the
    // mid-plane to the bush edge.
    const double halfLength = r.derived.geometry.length * 500.0;  // [mm]

    std::vector<double> phi(static_cast<std::size_t>(NFI)), pMid(phi.size()), h(phi.size());
    std::vector<std::vector<double>> field(phi.size(), std::vector<double>(static_cast<std::size_t>(NZ)));
    double pWedge = 0, hMin = 1e300, phiHMin = 0, phiPMax = 0, zPMax = 0;
    for (int m = 1; m <= NFI; ++m) {
        const auto i = static_cast<std::size_t>(m - 1);
        phi[i] = (w.FIP + (m - 1) * w.DFI) / DEG;
        for (int j = 1; j <= NZ; ++j) {
            const double p = w.pressure(m, j) * P0 * 1e-6;  // [MPa]
            field[i][static_cast<std::size_t>(j - 1)] = p;
            if (p > pWedge) {
                pWedge = p;
                phiPMax = phi[i];
                // Axial column j maps linearly onto 0 .. halfLength, so column NZ lands on the
                // bush edge.
                zPMax = halfLength * (j - 1) / (NZ - 1);
            }
        }
        pMid[i] = w.pressure(m, 1) * P0 * 1e-6;
        h[i] = w.film(m) * CR * 1e6;
        if (h[i] < hMin) {
            hMin = h[i];
            phiHMin = phi[i];
        }
    }
    const double phi0 = phi.front(), phi1 = phi.back();

    // One colour scale for all wedges of the bearing, so that they compare;
    // a wedge that carries little of the load gets a scale of its own, so
    // that its field does not come out as one flat colour.
    const double pBearing = std::max(r.results.pmax * 1e-6, pWedge);
    // A wedge gets its own scale only if it has some pressure and its peak is below a quarter of
    // the bearing's. For example, 2.3 MPa against 10 MPa gives pTop = 2.3, a step of 0.25 and
    // ceil(9.2) = 10 bands.
    const bool ownScale = pWedge > 0 && pWedge < kOwnScaleBelow * pBearing;
    const double pTop = ownScale ? pWedge : pBearing;
    const double step = pTop > 0 ? roundStep(pTop, 10) : 1.0;
    // The 1e-9 keeps a pTop that is an exact multiple of the step, up to rounding, from gaining an
    // empty extra band. At least one band is always kept.
    const int bands = std::max(1, static_cast<int>(std::ceil(pTop / step - 1e-9)));
    std::vector<double> levels(static_cast<std::size_t>(bands) + 1);
    for (int i = 0; i <= bands; ++i) levels[static_cast<std::size_t>(i)] = i * step;
    // Raising the lowest level just above zero leaves cells with p = 0 below every level, so they
    // stay unfilled.
    levels[0] = 1e-9 * step;  // a cavitated film (p = 0) stays white

    Canvas c(kWedgeWidth, kWedgeHeight);

    // The pressure map
    c.frame(0.13, 0.80, 0.625, 0.91);
    c.window(phi0, phi1, 0.0, halfLength);
    // plshades takes one pointer per angle line, an NFI × NZ array, with angle along x and axial
    // position along y.
    std::vector<const PLFLT*> rows;
    for (const auto& column : field) rows.push_back(column.data());
    plshades(rows.data(), NFI, NZ, nullptr, phi0, phi1, 0.0, halfLength, levels.data(),
             static_cast<PLINT>(levels.size()), 1.0, 0, 0.0, c_plfill, 1, nullptr, nullptr);
    c.segment(phiHMin, 0.0, phiHMin, halfLength, kWhite, 1.5, kDashed);
    if (pWedge > 0) {
        c.markers({phiPMax}, {zPMax}, kRed, 1.4);
        // f is the fraction of the angle range at which the peak lies. It chooses left, centre or
        // right justification, so the label stays inside the map within 10% of either end.
        const double f = (phiPMax - phi0) / (phi1 - phi0);
        // above the marker, clear of the axis (below it near the bush edge),
        // inside the map near its ends
        const double zLabel = zPMax > 0.8 * halfLength ? zPMax - 0.1 * halfLength : zPMax + 0.1 * halfLength;
        const double inset = 0.015 * (phi1 - phi0);
        const double xLabel = f < 0.1 ? phiPMax + inset : f > 0.9 ? phiPMax - inset : phiPMax;
        c.text(xLabel, zLabel, f < 0.1 ? 0.0 : f > 0.9 ? 1.0 : 0.5, "p max", kBlack, 0.85);
    }
    c.box("bcnst", "bcnstv");
    const std::string part = r.tiltingPads ? "pad" : "wedge";  // a tilting-pad bearing's wedges are its pads
    c.edgeText("t", 3.4, 0.5, 0.5, title + ": pressure field of " + part + " " + std::to_string(NKL), kBlack,
               1.25);
    c.edgeText("t", 1.5, 0.5, 0.5,
               part + " " + degrees(phi0) + " .. " + degrees(phi1) + ",  p max = " +
                   number(pWedge, 4) + " MPa,  h min = " + number(hMin, 4) + " µm",
               kBlack, 0.9);
    c.edgeText("l", 3.6, 0.5, 0.5, "axial position from mid-plane [mm]");
    c.edgeText("b", 3.2, 0.5, 0.5, "angle φ [deg]");
    c.edgeText("b", 5.6, 0.0, 0.0, "mid-plane at 0, bush edge at " + number(halfLength, 4) +
                                       " mm;  white: cavitated film (p = 0);  dashed line: h min",
               kBlack, 0.85);
    if (ownScale) {
        c.edgeText("b", 7.2, 0.0, 0.0,
                   "lightly loaded wedge: own colour scale (peak " + number(pWedge, 3) + " MPa, the bearing's " +
                       number(pBearing, 4) + " MPa)",
                   kDarkRed, 0.85);
    }
    {
        PLFLT width = 0, height = 0;
        const PLINT labelOpts[] = {PL_COLORBAR_LABEL_BOTTOM};
        const std::string label = "p [MPa]";
        const char* labelText[] = {label.c_str()};
        const char* axisOpts[] = {"bcvtm"};
        const PLFLT ticks[] = {0.0};
        const PLINT subTicks[] = {0};
        const PLINT nValues[] = {static_cast<PLINT>(levels.size())};
        const PLFLT* values[] = {levels.data()};
        c.textScale(0.9);
        c.pen(kBlack);
        // The colour bar reuses the same levels array, so its bands match the map exactly.
        plcolorbar(&width, &height, PL_COLORBAR_SHADE | PL_COLORBAR_SHADE_LABEL,
                   PL_POSITION_RIGHT | PL_POSITION_OUTSIDE, 0.03, 0.0, 0.04, 0.85, kWhite, kBlack,
                   kSolid, 0.0, 0.0, 0, 0.0, 1, labelOpts, labelText, 1, axisOpts, ticks,
                   subTicks, nValues, values);
        c.textScale(1.0);
    }

    // Mid-plane pressure and film thickness against the angle
    const Span ps = span(pMid, true);
    const Span hs = span(h, true);
    // The lower frame gets two windows in turn: pressure on the left axis, then film on the right
    // axis.
    c.frame(0.13, 0.80, 0.19, 0.445);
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
        // A run of one line would have zero width, so it is widened by a quarter of a grid step on
        // each side.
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
    c.edgeText("l", 4.4, 0.5, 0.5, "mid-plane pressure p [MPa]", kRed);
    c.edgeText("b", 3.2, 0.5, 0.5, "angle φ [deg]");
    // Switching the window without a new frame overlays the film on the same frame. Box "cmstv"
    // then labels only the right-hand axis in film units.
    c.window(phi0, phi1, hs.lo, hs.hi);
    c.line(phi, h, kBlue, 2.5);
    c.segment(phiHMin, hs.lo, phiHMin, hs.hi, kBlack, 1.0, kDashed);
    c.box("", "cmstv", kBlack);
    c.edgeText("r", 3.6, 0.5, 0.5, "film thickness h [µm]", kBlue);
    c.legend({{"mid-plane pressure", kRed, LegendEntry::Kind::Line, kSolid, 2.5},
              {"film thickness", kBlue, LegendEntry::Kind::Line, kSolid, 2.5},
              {"cavitated (p = 0 at the mid-plane)", kLightGrey, LegendEntry::Kind::Box}},
             0.13, 0.012, 1);
    return c.finish();
}


// The pictures come in a fixed order: one pressure picture per wedge, then either the pads picture
// (tilting pads) or the bearing picture, then the orbit picture.
std::vector<Picture> runPictures(const OperatingPoint& r, const std::string& name8) {
    const std::string title = plain(trimName(name8));
    std::vector<Picture> pictures;
    const bool pads = r.tiltingPads != nullptr;
    for (const FilmField& w : r.wedges) {
        const std::string n = std::to_string(w.wedge);
        // Tilting-pad runs name their wedge pictures by pad, so the file names differ from those
        // of a fixed-bore run.
        if (pads) {
            pictures.push_back({"pressure_pad" + n, "pressure field of pad " + n, wedgePicture(r, w, title)});
        } else {
            pictures.push_back({"pressure_wedge" + n, "pressure field of wedge " + n, wedgePicture(r, w, title)});
        }
    }
    if (pads) {
        pictures.push_back({"pads", "the tilting pads at their tilt, with their pressure", padsPicture(r, title)});
    } else {
        pictures.push_back({"bearing", "the bearing seen along its axis", bearingPicture(r, title)});
    }
    pictures.push_back({"orbit", r.dynamics.rotor ? "orbits of the journal and rotor centres" : "orbit of the journal centre",
                        orbitPicture(r, title)});
    return pictures;
}

}  // namespace talwen::plots
