#include "app/orbit_validity.hpp"

#include "model/constants.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace talwen {

namespace {

// Smallest film of one wedge (angles FIP .. FIK [rad], bore centre (sx, sy))
// for the journal centre (px, py): h(φ) = 1 − e·cos(φ − γ) with e, γ the
// distance and direction of the journal centre from the bore centre.
double wedgeFilm(double px, double py, double sx, double sy, double FIP, double FIK) {
    const double PI = kPi;
    const double ex = px - sx, ey = py - sy;
    const double e = std::hypot(ex, ey);
    const double gamma = std::atan2(ey, ex);
    // Is the thinnest direction γ inside the wedge (modulo a full turn)?
    double rel = std::fmod(gamma - FIP, 2.0 * PI);
    if (rel < 0) rel += 2.0 * PI;
    if (rel <= FIK - FIP) return 1.0 - e;
    return std::min(1.0 - e * std::cos(FIP - gamma), 1.0 - e * std::cos(FIK - gamma));
}

}  // namespace

double smallestFilmOnOrbit(const OperatingPoint& r) {
    const double PI = kPi;
    const Orbit& o = r.dynamics.journal;
    const Geometry& geo = r.derived.geometry;
    const double jx = r.EPS * std::cos(r.GAM), jy = r.EPS * std::sin(r.GAM);
    double smallest = 2.0;
    for (int i = 0; i < 360; ++i) {
        const double t = 2.0 * PI * i / 360.0;
        const double px = jx + o.A * std::sin(t) + o.B * std::cos(t);
        const double py = jy + o.C * std::sin(t) + o.D * std::cos(t);
        for (int k = 1; k <= geo.wedgeCount; ++k) {
            const auto K = static_cast<std::size_t>(k);
            smallest = std::min(smallest, wedgeFilm(px, py, geo.boreX[K], geo.boreY[K], geo.wedgeStart[K],
                                                    geo.wedgeEnd[K]));
        }
    }
    return smallest;
}

std::optional<std::string> orbitWarning(const OperatingPoint& r) {
    const double h = smallestFilmOnOrbit(r);
    if (!std::isfinite(h) || h > 0.0) return std::nullopt;
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "the journal orbit (semi-major axis %.3g CR about EPS = %.3g) reaches the bore: "
                  "the linear orbit is not valid there",
                  r.dynamics.journal.AEL, r.EPS);
    return std::string(buf);
}

}  // namespace talwen
