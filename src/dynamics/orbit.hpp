// Ellipse of a forced orbit x = A·sin θ + B·cos θ, y = C·sin θ + D·cos θ.
#pragma once

#include "model/results.hpp"

namespace talwen::dynamics {

// Semi-axes, major-axis end point and inclination, focal distance, phases
// and the polar angles at θ = 0 and θ = 10° of the orbit with amplitudes
// A, B, C, D (clearances). Angles of the result in degrees.
//
// `polarAngle` [rad] is the direction of the last orbit point that had one:
// a point exactly at the bearing centre keeps it. The caller starts it at 0
// and passes the same variable to the orbits it evaluates in turn.
//
// When A·B + C·D = 0 the major axis lies along x or y and the principal
// phases are taken as 0 and 90 degrees.
Orbit orbitEllipse(double A, double B, double C, double D, double& polarAngle);

}  // namespace talwen::dynamics
