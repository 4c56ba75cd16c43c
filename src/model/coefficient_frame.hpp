// The eight coefficients of the film in the frame a rotor program takes.
//
// The program computes them in the film convention: with (W1, W2) the film
// force on the journal and (x, y) the journal-centre displacement in the
// bearing's axes (x at 0 deg, y at 90 deg, the shaft turning from x to y),
//     stiffness(i, j) = dWi/dxj,   damping(i, j) = dWi/d(dxj/dt),
// so a restoring film has negative direct terms (the reports' C.., D..).
//
// The rotor frame is that of rotor programs, F = -k x - c dx/dt on the
// journal:
//     k(i, j) = -dWi/dxj,   c(i, j) = -dWi/d(dxj/dt),
// in the same axes and sense of rotation (x, then y 90 deg ahead in the
// direction of rotation), positive direct terms for a restoring film.
// Index i is the force, j the motion: k[0][1] = kxy, k[1][0] = kyx.
#pragma once

#include <string_view>

#include "model/results.hpp"

namespace talwen {

enum class CoefficientFrame { Rotor, Film };

// "rotor" or "film".
std::string_view name(CoefficientFrame frame);
// Reads those names; throws std::invalid_argument for anything else.
CoefficientFrame parseCoefficientFrame(std::string_view text);

struct FrameCoefficients {
    Matrix2 k{};  // stiffness [N/m], k[i][j] force i per displacement j
    Matrix2 c{};  // damping [N s/m]
};

// The coefficients of the film (film convention, as OperatingResults holds
// them) in `frame`: the film frame as they are, the rotor frame negated.
FrameCoefficients inFrame(const Matrix2& stiffness, const Matrix2& damping, CoefficientFrame frame);

// A coefficient matrix in axes (u, v) turned by `beta` [rad] from (x, y) in
// the sense of rotation (u at beta, v at beta + 90 deg): M' = T M T^T with
// T = [[cos b, sin b], [-sin b, cos b]].
Matrix2 turned(const Matrix2& m, double beta);

}  // namespace talwen
