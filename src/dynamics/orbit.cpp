#include "dynamics/orbit.hpp"

#include <cmath>

#include "model/constants.hpp"

namespace talwen::dynamics {

namespace {

// Direction [rad] of (x, y) in [0, 2π); `kept` is the direction of the
// previous point and becomes this one's.
double direction(double x, double y, double PI, double& kept) {
    if (std::isnan(x) || std::isnan(y)) {
        kept = std::nan("");
        return kept;
    }
    const double a = std::atan(std::fabs(y / x));
    if (x > 0.0) {
        kept = (y >= 0.0) ? a : 2.0 * PI - a;
    } else if (x < 0.0) {
        kept = (y >= 0.0) ? PI - a : PI + a;
    } else if (y > 0.0) {
        kept = PI / 2.0;
    } else if (y < 0.0) {
        kept = 3.0 * PI / 2.0;
    }
    // x = y = 0: the centre has no direction of its own.
    return kept;
}

}  // namespace

Orbit orbitEllipse(double A, double B, double C, double D, double& polarAngle) {
    const double PI = kPi;
    Orbit o;
    o.A = A;
    o.B = B;
    o.C = C;
    o.D = D;
    o.FIX = std::atan(B / A) * 180.0 * (1.0 / PI);
    o.FIY = std::atan(D / C) * 180.0 * (1.0 / PI);

    auto point = [&](double th, double& x, double& y) {
        x = A * std::sin(th) + B * std::cos(th);
        y = C * std::sin(th) + D * std::cos(th);
    };

    // Where the orbit is at θ = 0 and at θ = 10°: the sense of travel.
    double x = 0.0, y = 0.0;
    point(0.0, x, y);
    o.FITALO = direction(x, y, PI, polarAngle) * (180.0 / PI);
    point(PI * 10.0 * (1.0 / 180.0), x, y);
    o.FITAL1O = direction(x, y, PI, polarAngle) * (180.0 * (1.0 / PI));

    // Phases of stationary distance from the bearing centre: tan 2θ = -P/S.
    const double S = ((A * A - B * B) + C * C) - D * D;
    const double P = 2.0 * (A * B + C * D);
    double T1 = 0.0;
    double T2 = PI / 2.0;  // P = 0: axes along x and y
    if (P != 0.0) {
        const double Q = S / P;
        const double R = std::sqrt(Q * Q + 1.0);
        T1 = std::atan(Q - R);
        T2 = std::atan(Q + R);
    }

    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    point(T1, x1, y1);
    point(T2, x2, y2);
    const double r1 = std::sqrt(x1 * x1 + y1 * y1);
    const double r2 = std::sqrt(x2 * x2 + y2 * y2);
    if (r2 > r1) {
        o.AEL = r2;
        o.BEL = r1;
        o.XA = x2;
        o.YA = y2;
        o.GEL = 180.0 * std::atan(y2 / x2) / PI;
        o.TALM = 180.0 * T2 / PI;
        o.CEL = std::sqrt(r2 * r2 - r1 * r1);
    } else {
        o.AEL = r1;
        o.BEL = r2;
        o.XA = x1;
        o.YA = y1;
        o.GEL = 180.0 * std::atan(y1 / x1) / PI;
        o.TALM = 180.0 * T1 / PI;
        o.CEL = std::sqrt(r1 * r1 - r2 * r2);
    }
    return o;
}

}  // namespace talwen::dynamics
