// The bearing seen along its axis and the orbit of the journal centre.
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

namespace talwen::plots::detail {


namespace {

// Page sizes [pt].
constexpr int kSquareWidth = 820, kSquareHeight = 960;
// The orbit page is wider, to hold two square views side by side.
constexpr int kOrbitWidth = 1300, kOrbitHeight = 1120;

// The orbit about the operating point (jx, jy): x(θ) = A sin θ + B cos θ,
// y(θ) = C sin θ + D cos θ.
struct OrbitDrawing {
    // A reference: an OrbitDrawing must not outlive the Orbit it draws.
    const Orbit& o;
    double jx, jy;
    int colour;

    // The position at phase t [rad], shifted by the operating point; t = 0 gives (jx + B, jy + D),
    // and t = π/2 gives (jx + A, jy + C).
    std::pair<double, double> at(double t) const {
        return {jx + o.A * std::sin(t) + o.B * std::cos(t),
                jy + o.C * std::sin(t) + o.D * std::cos(t)};
    }
    // bounds the distance of every orbit point from the operating point
    double reach() const { return std::hypot(o.A, o.B) + std::hypot(o.C, o.D); }

    void curve(Canvas& c) const {
        const double PI = kPi;
        std::vector<double> x, y;
        // 361 samples from 0 to 2π close the ellipse, because the last point repeats the first.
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
        // The major axis is drawn only when both of its components are finite.
        if (std::isfinite(o.XA) && std::isfinite(o.YA))
            c.segment(jx - o.XA, jy - o.YA, jx + o.XA, jy + o.YA, colour, 1.5, kDashed);
        const double PI = kPi;
        // Points 0.15 rad before phase π/2 and at it; their chord gives the direction of travel
        // there.
        const auto [x0, y0] = at(0.5 * PI - 0.15);
        const auto [x1, y1] = at(0.5 * PI);
        const double len = std::hypot(x1 - x0, y1 - y0);
        // An orbit whose chord is shorter than 1e-9 of the window gets no arrow.
        if (len > 1e-9 * size) {
            // Scaling the chord gives a shaft of 0.1·size ending at phase π/2; with size 0.2 the
            // shaft is 0.02 and the head 0.012.
            const double s = 0.1 * size / len;
            c.arrow(x1 - s * (x1 - x0), y1 - s * (y1 - y0), x1, y1, colour, 2.5, 0.06 * size);
        }
        const auto [xz, yz] = at(0.0);
        c.markers({xz}, {yz}, colour, 1.6);
        // the label outside the ellipse, away from its centre
        double ux = xz - jx, uy = yz - jy;
        const double d = std::hypot(ux, uy);
        // If the phase-0 point lies on the centre, the label goes to the right.
        ux = d > 0 ? ux / d : 1.0;
        uy = d > 0 ? uy / d : 0.0;
        const double lx = xz + 0.06 * size * ux, ly = yz + 0.06 * size * uy;
        // A label right of the centre is left-justified and one left of it right-justified, so the
        // text runs away from the ellipse.
        if (label) c.text(lx, ly - 0.015 * size, ux >= 0 ? 0.0 : 1.0, "θ = 0", colour, 0.95);
    }
};

}  // namespace

// Draws the bore in clearance scale and the journal centre at (EPS cos GAM, EPS sin GAM). It adds
// arrows for the load direction (red) and the carried load direction (blue), the sense of rotation
// and the minimum film, with their values listed in the legend.
std::string bearingPicture(const OperatingPoint& r, const std::string& title) {
    const Geometry& geo = r.derived.geometry;
    const double DEG = kDeg;
    const double EPS = r.EPS, GAM = r.GAM;
    // A margin of 0.4 clearances beyond the bore leaves room for the wedge labels at radius 1.1
    // and for the rotation arc.
    const double lim = boreReach(geo) + 0.4;
    const double jx = EPS * std::cos(GAM), jy = EPS * std::sin(GAM);

    Canvas c(kSquareWidth, kSquareHeight);
    // The square viewport takes the upper part of the page; the lower 0.32 is left for the legend.
    c.frameSquare(0.13, 0.93, 0.32, 0.89);
    c.window(-lim, lim, -lim, lim);
    c.segment(-lim, 0, lim, 0, kLightGrey, 1.0);
    c.segment(0, -lim, 0, lim, kLightGrey, 1.0);
    drawBore(c, geo, true);

    c.segment(0, 0, jx, jy, kBlack, 1.0, kDashed);
    const double ALFW = r.derived.scales.loadDirection, FI = r.FI;
    const double head = 0.06 * lim;
    // The arrow lengths are fixed fractions of the window, 0.5·lim and 0.36·lim; only their
    // directions, ALFW and FI, come from the data.
    c.arrow(jx, jy, jx + 0.5 * lim * std::cos(ALFW), jy + 0.5 * lim * std::sin(ALFW), kRed, 2.5,
            head);
    c.arrow(jx, jy, jx + 0.36 * lim * std::cos(FI), jy + 0.36 * lim * std::sin(FI), kBlue, 4.5,
            head);
    c.markers({jx}, {jy}, kBlack, 1.6);
    c.markers({0.0}, {0.0}, kGrey, 0.8);

    // The sense of rotation: the program measures its angles in it, from +x
    // towards +y, so the journal turns counter-clockwise in this view.
    {
        const double PI = kPi;
        // The rotation arc lies 0.13 inside the window edge and spans 0.62π to 0.88π, in the upper
        // left.
        const double radius = lim - 0.13;
        std::vector<double> ax, ay;
        arc(0.0, 0.0, radius, 0.62 * PI, 0.88 * PI, ax, ay);
        c.line(ax, ay, kDarkBlue, 2.0);
        // the head along the tangent at the end of the arc
        const double a = 0.88 * PI, ex = radius * std::cos(a), ey = radius * std::sin(a);
        // (tx, ty) is the counter-clockwise unit tangent at the arc's end; the arrow starts
        // 0.12·lim back along it and ends 0.02 beyond the end.
        const double tx = -std::sin(a), ty = std::cos(a), back = 0.12 * lim;
        c.arrow(ex - back * tx, ey - back * ty, ex + 0.02 * tx, ey + 0.02 * ty, kDarkBlue, 2.0, 0.08 * lim);
        c.text(radius * std::cos(0.75 * PI) + 0.06, radius * std::sin(0.75 * PI) - 0.13, 0.0, "rotation", kDarkBlue,
               0.9);
    }

    // The place of the minimum film on the bore, and the line from the
    // journal centre to it.
    const ThinnestFilm thin = thinnestFilm(r);
    // A wedge number of 0 or less means there is no minimum film point to mark.
    const bool hasThin = thin.wedge > 0;
    if (hasThin) {
        const auto K = static_cast<std::size_t>(thin.wedge);
        // The film point lies on wedge K's arc, at unit radius about that wedge's bore centre, at
        // angle thin.angle.
        const double bx = geo.boreX[K] + std::cos(thin.angle), by = geo.boreY[K] + std::sin(thin.angle);
        c.segment(jx, jy, bx, by, kOrange, 2.0);
        c.markers({bx}, {by}, kOrange, 1.6);
    }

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
    // The bore-centre entry appears only when some wedge centre is off the origin, the same case
    // in which drawBore draws those markers.
    for (int NKL = 1; NKL <= geo.wedgeCount; ++NKL)
        lobed = lobed || geo.boreX[static_cast<std::size_t>(NKL)] != 0.0 ||
                geo.boreY[static_cast<std::size_t>(NKL)] != 0.0;
    if (lobed)
        entries.push_back({"bore centre of wedge N (numbered)", kGrey, LegendEntry::Kind::Marker});
    // Angles are held in radians and divided by DEG for the labels.
    entries.push_back({"journal centre: ε = " + number(EPS, 4) + ", γ = " + degrees(GAM / DEG),
                       kBlack, LegendEntry::Kind::Marker});
    entries.push_back({"load " + number(r.derived.scales.load, 5) + " N at " + degrees(ALFW / DEG), kRed,
                       LegendEntry::Kind::Line, kSolid, 2.5});
    entries.push_back({"carried load " + number(carried, 5) + " N at " + degrees(FI / DEG), kBlue,
                       LegendEntry::Kind::Line, kSolid, 4.5});
    // The film and the clearance are scaled by 1e6 to label them in µm.
    if (hasThin)
        entries.push_back({"minimum film h min = " + number(thin.film * 1e6, 4) + " µm at " +
                               degrees(thin.angle / DEG) + " (wedge " + std::to_string(thin.wedge) + ")",
                           kOrange, LegendEntry::Kind::Marker});
    entries.push_back({"sense of rotation (angles are measured in it)", kDarkBlue, LegendEntry::Kind::Line, kSolid,
                       2.0});
    // One column, with its lower left corner at (0.13, 0.015) of the page, below the viewport.
    c.legend(entries, 0.13, 0.015, 1);
    return c.finish();
}

// Draws the journal orbit, and the rotor orbit when there is one, in two views: to scale inside
// the bore, and enlarged about the operating point. The heading gives the load case and frequency,
// and a red line warns when orbitWarning reports contact.
std::string orbitPicture(const OperatingPoint& r, const std::string& title) {
    const Geometry& geo = r.derived.geometry;
    const auto& dyn = r.dynamics;
    const double jx = r.EPS * std::cos(r.GAM), jy = r.EPS * std::sin(r.GAM);
    std::vector<OrbitDrawing> orbits;
    if (dyn.rotor) orbits.push_back({*dyn.rotor, jx, jy, kOrange});
    orbits.push_back({dyn.journal, jx, jy, kBlue});  // drawn last, on top
    double reach = 0;
    // reach is the largest bound over the orbits; a non-finite bound drops to 0 so the windows
    // stay usable.
    for (const OrbitDrawing& o : orbits) reach = std::max(reach, o.reach());
    if (!std::isfinite(reach)) reach = 0;
    // The window holds the whole bore and the farthest orbit point, with a 12 % margin; boreReach
    // 1, centre distance 0.6 and reach 0.1 give lim = 1.12 × max(1, 0.7) = 1.12.
    const double lim = 1.12 * std::max(boreReach(geo), std::hypot(jx, jy) + reach);
    // the enlarged view: the orbits about the operating point
    const double zoom = reach > 0 ? std::min(lim, 1.15 * reach) : 0.1 * lim;

    Canvas c(kOrbitWidth, kOrbitHeight);
    // Draws light grey axes through the origin across the given range.
    const auto axes = [&](double x0, double x1, double y0, double y1) {
        c.segment(x0, 0, x1, 0, kLightGrey, 1.0);
        c.segment(0, y0, 0, y1, kLightGrey, 1.0);
    };

    // to scale, in the clearance circle
    c.frameSquare(0.07, 0.47, 0.33, 0.88);
    c.window(-lim, lim, -lim, lim);
    axes(-lim, lim, -lim, lim);
    drawBore(c, geo, false);
    // A dotted square in the full view marks the region that the right-hand view enlarges.
    c.line({jx - zoom, jx + zoom, jx + zoom, jx - zoom, jx - zoom},
           {jy - zoom, jy - zoom, jy + zoom, jy + zoom, jy - zoom}, kGrey, 1.0, kDotted);
    for (const OrbitDrawing& o : orbits) o.curve(c);
    c.markers({jx}, {jy}, kBlack, 1.2);
    c.box("bcnst", "bcnstv");
    c.edgeText("t", 1.0, 0.5, 0.5, "to scale, in the clearance circle", kBlack, 0.95);
    c.edgeText("b", 3.2, 0.5, 0.5, "x/CR [-]");
    c.edgeText("l", 4.2, 0.5, 0.5, "y/CR [-]");

    // enlarged about the operating point
    c.frameSquare(0.58, 0.97, 0.33, 0.88);
    c.window(jx - zoom, jx + zoom, jy - zoom, jy + zoom);
    // The bore is drawn again so the enlarged view shows how near the orbit comes to it.
    drawBore(c, geo, false);
    // phase 0 is labelled unless the two orbits put it close together
    bool labels = true;
    // With two orbits, both phase-0 labels are shown only when the points lie more than half the
    // zoom apart; otherwise neither is shown, so the labels cannot overlap.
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
    c.edgeText("l", 5.4, 0.5, 0.5, "y/CR [-]");

    const std::string what = dyn.rotor ? "orbits of the journal and rotor centres"
                                       : "orbit of the journal centre";
    const Rotor& rot = r.derived.rotor;
    // A zero frequencyRatio falls back to frequencySubstitute for the heading.
    const double k = rot.frequencyRatio != 0 ? rot.frequencyRatio : rot.frequencySubstitute;
    // A nonzero oneWayAmplitude selects the one-directional wording; otherwise the rotating
    // amplitude is reported.
    const std::string load =
        rot.oneWayAmplitude != 0 ? "one-directional load " + number(rot.oneWayAmplitude, 4) +
                                       " × static load at " + degrees(rot.oneWayDirection / kDeg)
                                 : "rotating load " + number(rot.rotatingAmplitude, 4) + " × static load";
    // A full-width frame, so the two headings centre over both views.
    c.frame(0.07, 0.96, 0.33, 0.88);
    c.edgeText("t", 3.6, 0.5, 0.5, title + ": " + what, kBlack, 1.25);
    c.edgeText("t", 2.0, 0.5, 0.5,
               load + ", frequency " + number(k, 4) + " × shaft speed;  CR = " +
                   number(geo.clearance * 1e6, 4) + " µm",
               kBlack, 0.9);

    // An orbit that reaches the bore is outside what the linear film describes.
    if (orbitWarning(r))
        c.edgeText("b", 5.4, 0.5, 0.5,
                   "The journal orbit reaches the bore (film ≤ 0): the linear result is not valid there.", kRed,
                   1.05);

    const double CR = geo.clearance;
    // Semi-axes in clearance units and, multiplied by CR·1e6, in µm.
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
    // One column, with its lower left corner at (0.07, 0.02) of the page.
    c.legend(entries, 0.07, 0.02, 1);
    return c.finish();
}

}  // namespace talwen::plots::detail
