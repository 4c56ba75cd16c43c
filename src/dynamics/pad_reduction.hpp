// The journal's stiffness and damping of a tilting-pad bearing at a whirl
// frequency, from the full matrices over the journal's two motions and the
// pads' tilts.
//
// With the full matrices K, C over q = (x, y, δ1 .. δN) — the derivatives of
// the film force on the journal and of the film moment on each pad, in the
// sign of the fixed bores' coefficients (the derivative of the film force) —
// and the pads' moments of inertia I_k about their pivots, a harmonic motion
// q·e^(iωt) of pads on rigid pivots obeys, for every pad row,
//
//     I_k·(−ω²)·δ_k = Σ_j (K_kj + iω·C_kj)·q_j .
//
// Written as Z(ω)·q = 0 on the pad rows with Z = K + iω·C + ω²·I, the pads
// follow the journal with δ = −Z_pp⁻¹·Z_pj·(x, y), and the film force on the
// journal is (Z_jj − Z_jp·Z_pp⁻¹·Z_pj)·(x, y) =: (K_r + iω·C_r)·(x, y).
// The pads' rows are decoupled from each other (each pad's film sees only
// the journal and its own tilt), so Z_pp is diagonal per pad; a pad on an
// elastic pivot also has its radial motion (massless, I = 0, the spring in
// K), coupled with its tilt. The routine eliminates Z_pp as a full block.
#pragma once

#include <complex>
#include <vector>

#include "model/results.hpp"
#include "model/tilting_pad_results.hpp"

namespace talwen::dynamics {

struct ReducedCoefficients {
    Matrix2 stiffness{};  // K_r [N/m]
    Matrix2 damping{};    // C_r [N·s/m]
    bool singular = false;  // Z_pp could not be inverted at this frequency
};

// The reduction at the whirl angular frequency `omega` [rad/s] (> 0; at 0
// the damping is the derivative of the reduced force with respect to the
// journal's velocity, taken at ω → 0 from a small ω).
ReducedCoefficients reduceToJournal(const SquareMatrix& K, const SquareMatrix& C,
                                    const std::vector<double>& inertia, double omega);

// The same reduction at a complex frequency s [1/s] (a motion q·e^(s·t)):
// Z(s) = K + s·C − s²·I and the journal's impedance
// Z_jj − Z_jp·Z_pp⁻¹·Z_pj, by rows; at s = iω it is K_r + iω·C_r above. A
// root s of the rotor on the pads (det(Z_r(s) − m·s²) = 0) is a root of the
// full system: the reduction holds at the mode's own complex frequency, not
// at its whirl frequency alone. False when Z_pp(s) is singular.
bool journalImpedance(const SquareMatrix& K, const SquareMatrix& C, const std::vector<double>& inertia,
                      std::complex<double> s, std::complex<double> (&Z)[2][2]);

}  // namespace talwen::dynamics
