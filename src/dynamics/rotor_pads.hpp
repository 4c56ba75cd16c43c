// The stability of a rigid rotor on a tilting-pad bearing, from the
// eigenvalues of the rotor and the pads together.
//
// Coordinates q as in the full matrices (journal x, y [m], the pads' tilts
// [rad], the radial motions of pads on elastic pivots [m]); K, C the
// derivatives of the film (and pivot-spring) forces, the fixed bores' sign,
// so the free motion obeys
//
//     M·q̈ = K·q + C·q̇,   M = diag(m, m, I_1 .. I_N, 0 ..),
//
// m the rotor's mass on this bearing. Coordinates with mass (set S) are of
// the second order; those without (set F: a pad with no inertia, a radial
// pivot motion) of the first order, their rows 0 = K_F·q + C_FS·q̇_S + C_FF·q̇_F
// giving q̇_F = −C_FF⁻¹·(K_F·q + C_FS·q̇_S). With the state z = (q, q̇_S) the
// system is ż = A·z, 2·|S| + |F| roots s of det(K + s·C − s²·M) = 0. A
// coordinate that nothing acts on (a pad that carries nothing) is left out.
// The synchronous reduction of the .DYN report is a different, single-
// frequency view; the rotor on tilting pads is stable when every s here has
// Re s < 0.
#pragma once

#include <vector>

#include "model/tilting_pad_results.hpp"

namespace talwen::dynamics {

// `keep[i]`: coordinate i takes part (the journal's two always);
// `inertia[i − 2]` the mass of coordinate i ≥ 2; `shaftSpeed` Ω [rad/s]
// for the whirl ratio.
RotorPadStability rotorPadStability(const SquareMatrix& K, const SquareMatrix& C, const std::vector<double>& inertia,
                                    const std::vector<bool>& keep, double rotorMass, double shaftSpeed);

}  // namespace talwen::dynamics
