// The picture of a tilting-pad bearing: every pad at its tilt, in clearance
// scale, with the pressure of its mid-plane drawn outwards from it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/constants.hpp"
#include "model/tilting_pad_results.hpp"
#include "plots/bore.hpp"
#include "plots/canvas.hpp"
#include "plots/run_pictures.hpp"

namespace talwen::plots::detail {

namespace {
// the size of the bearing picture
constexpr int kSquareWidth = 820, kSquareHeight = 960;
}  // namespace

// Draws the pads of r.tiltingPads, which it dereferences, so it is only called for a tilting-pad
// run (runPictures checks this). All lengths are in units of the bearing clearance c_b, with the
// bore centre at the origin.
std::string padsPicture(const OperatingPoint& r, const std::string& title) {
    const TiltingPadPoint& tp = *r.tiltingPads;
    const double DEG = kDeg;
    const double CR = r.derived.geometry.clearance;  // c_b
    // The journal centre is converted from polar form (eccentricity EPS, attitude GAM) to x, y in
    // c_b.
    const double jx = r.EPS * std::cos(r.GAM), jy = r.EPS * std::sin(r.GAM);
    // The pressure is drawn outwards from each pad, the peak of the bearing
    // `kBar` clearances long.
    constexpr double kBar = 0.6;
    // The window must hold every pad arc, whose radius in c_b is padClearance/CR and whose centre
    // lies hypot(wedgeBoreX, wedgeBoreY)·padClearance/CR from the origin. For example, 1.5 and 0.2
    // give a reach of 1.5 + 0.3 = 1.8. It is never less than the clearance circle's 1.
    double reach = 1.0;
    for (const PadResult& pad : tp.pads) reach = std::max(reach, pad.padClearance / CR + std::hypot(pad.wedgeBoreX, pad.wedgeBoreY) * pad.padClearance / CR);
    // Room is left for the longest pressure bar (kBar) and a margin for labels. With reach 1.8,
    // lim = 2.7.
    const double lim = reach + kBar + 0.3;

    Canvas c(kSquareWidth, kSquareHeight);
    c.frameSquare(0.13, 0.93, 0.32, 0.89);
    c.window(-lim, lim, -lim, lim);
    c.segment(-lim, 0, lim, 0, kLightGrey, 1.0);
    c.segment(0, -lim, 0, lim, kLightGrey, 1.0);
    std::vector<double> x, y;
    // A dashed unit circle marks the bearing clearance circle.
    arc(0.0, 0.0, 1.0, 0.0, 2.0 * kPi, x, y);
    c.line(x, y, kGrey, 1.0, kDashed);

    // The floor keeps p/pTop finite when no pad has pressure; each bar then has zero length.
    const double pTop = std::max(tp.pmax, 1e-300);
    for (const PadResult& pad : tp.pads) {
        const double scale = pad.padClearance / CR;  // the pad's own clearance in c_b
        // The tilted bore centre is stored in the pad's own clearance and is rescaled to c_b like
        // the arc radius.
        const double bx = pad.wedgeBoreX * scale, by = pad.wedgeBoreY * scale;
        const double a0 = pad.leadingEdgeDeg * DEG, a1 = pad.trailingEdgeDeg * DEG;
        // the pad surface: an arc of radius c_p about its tilted bore centre
        arc(bx, by, scale, a0, a1, x, y);
        // Only pads that carry load are drawn black.
        c.line(x, y, pad.carriesLoad ? kBlack : kGrey, 4.0);
        // its pivot and the pressure of the mid-plane, outwards
        const double pv = pad.pivotDeg * DEG;
        const double px = bx + scale * std::cos(pv), py = by + scale * std::sin(pv);
        c.markers({px}, {py}, kDarkRed, 1.4);
        const FilmField& f = pad.field;
        std::vector<double> qx, qy;
        // The walk runs along the pad's angle grid lines. Column 1 of the field is the mid-plane,
        // and pressureUnit brings it to the units of tp.pmax.
        for (int m = 1; m <= f.pressure.rows(); ++m) {
            const double a = f.FIP + (m - 1) * f.DFI;
            const double p = f.pressure(m, 1) * pad.pressureUnit;
            // A bar's tip lies kBar·p/pTop beyond the pad surface. A pad at half the bearing's
            // peak reaches 0.3 c_b out; the peak reaches 0.6.
            const double rr = scale + kBar * p / pTop;
            qx.push_back(bx + rr * std::cos(a));
            qy.push_back(by + rr * std::sin(a));
            // A spoke is drawn on every fourth grid line, and only where the pressure is positive,
            // so cavitated stretches show no spokes.
            if ((m - 1) % 4 == 0 && p > 0) c.segment(bx + scale * std::cos(a), by + scale * std::sin(a), qx.back(), qy.back(), kBlue, 0.8);
        }
        c.line(qx, qy, kBlue, 2.0);
        const double mid = 0.5 * (a0 + a1);
        // The label sits past the longest possible bar so it never overlaps the pressure curve.
        const double lr = scale + kBar + 0.12;
        c.text(bx + lr * std::cos(mid), by + lr * std::sin(mid) - 0.03, outward(mid), "pad " + std::to_string(pad.pad),
               kBlack, 0.9);
    }

    c.segment(0, 0, jx, jy, kBlack, 1.0, kDashed);
    const double ALFW = r.derived.scales.loadDirection;
    // The load arrow starts at the journal centre, points in the load direction ALFW and is half
    // the window limit long.
    c.arrow(jx, jy, jx + 0.5 * lim * std::cos(ALFW), jy + 0.5 * lim * std::sin(ALFW), kRed, 2.5, 0.06 * lim);
    c.markers({jx}, {jy}, kBlack, 1.6);
    c.markers({0.0}, {0.0}, kGrey, 0.8);

    c.box("bcnst", "bcnstv");
    c.edgeText("t", 3.2, 0.5, 0.5, title + ": tilting pads seen along the axis", kBlack, 1.25);
    c.edgeText("t", 1.4, 0.5, 0.5,
               "c_b = " + number(CR * 1e6, 4) +
                   " µm; pads at their tilt in clearance scale (tilts exaggerated)",
               kBlack, 0.9);
    c.edgeText("b", 3.2, 0.5, 0.5, "x/c_b [-]");
    c.edgeText("l", 4.2, 0.5, 0.5, "y/c_b [-]");
    std::vector<LegendEntry> entries = {
        {"pad surface at its tilt (grey: carries nothing)", kBlack, LegendEntry::Kind::Line, kSolid, 4.0},
        {"pressure of the mid-plane, outwards (peak " + number(tp.pmax * 1e-6, 4) + " MPa)", kBlue,
         LegendEntry::Kind::Line, kSolid, 2.0},
        {"pivot", kDarkRed, LegendEntry::Kind::Marker},
        {"journal centre: ε = " + number(r.EPS, 4) + " (to c_b), attitude " + degrees(tp.attitudeDeg), kBlack,
         LegendEntry::Kind::Marker},
        {"load " + number(r.derived.scales.load, 5) + " N at " + degrees(ALFW / DEG), kRed, LegendEntry::Kind::Line,
         kSolid, 2.5}};
    c.legend(entries, 0.13, 0.015, 1);
    return c.finish();
}

}  // namespace talwen::plots::detail
