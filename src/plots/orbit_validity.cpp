#include "plots/orbit_validity.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace talwen::plots {

namespace {

// Smallest film of one wedge (angles FIP .. FIK [rad], bore centre (sx, sy))
// for the journal centre (px, py): h(φ) = 1 − e·cos(φ − γ) with e, γ the
// distance and direction of the journal centre from the bore centre.
double wedgeFilm(double px, double py, double sx, double sy, double FIP, double FIK) {
    const double PI = 4.0 * std::atan(1.0);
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

double smallestFilmOnOrbit(const RunResults& r) {
    const double PI = 4.0 * std::atan(1.0);
    const auto& o = r.diad.dyn.journal;
    const auto& b1r = r.rec.b1r;
    const double jx = r.drv.EPS * std::cos(r.drv.GAM), jy = r.drv.EPS * std::sin(r.drv.GAM);
    double smallest = 2.0;
    for (int i = 0; i < 360; ++i) {
        const double t = 2.0 * PI * i / 360.0;
        const double px = jx + o.A * std::sin(t) + o.B * std::cos(t);
        const double py = jy + o.C * std::sin(t) + o.D * std::cos(t);
        for (int k = 1; k <= r.rec.b1i.LKL; ++k) {
            const auto K = static_cast<std::size_t>(k);
            smallest = std::min(smallest, wedgeFilm(px, py, b1r.XSW[K], b1r.YSW[K], b1r.FIPW[K], b1r.FIKW[K]));
        }
    }
    return smallest;
}

std::optional<std::string> orbitWarning(const RunResults& r) {
    const double h = smallestFilmOnOrbit(r);
    if (!std::isfinite(h) || h > 0.0) return std::nullopt;
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "the journal orbit (semi-major axis %.3g CR about EPS = %.3g) reaches the bore: "
                  "the linear orbit is not valid there",
                  r.diad.dyn.journal.AEL, r.drv.EPS);
    return std::string(buf);
}

}  // namespace talwen::plots
