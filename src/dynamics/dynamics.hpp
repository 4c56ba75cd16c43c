// Stability limit, free-vibration roots and forced orbits of the rotor on
// the linearised oil film.
//
// With the film coefficients c = C/AL4, d = D/AL4 (force unit F0, motion in
// CR and CR·OMEGA), the speed ratio OMB = OMEGA/OMEGA0 (OMEGA0 = sqrt(g/CR)),
// a = MI·OMB² and m = SO·OMB², the free vibration e^(λ·OMEGA·t) solves the
// characteristic equation
//
//     det((c + λ·d)·(1 + a·λ²) − m·λ²·I) = 0,
//
// a polynomial of degree 6 (degree 4 for a rigid rotor, MI = 0). Its roots
// λ = u/OMEGA + i·v/OMEGA are the damping rates and frequencies; the
// stability limit OMOGR is the speed at which the free whirl neither grows
// nor decays. The forced orbit under a harmonic load of phase θ = k·OMEGA·t
// is x = A sin θ + B cos θ, y = C sin θ + D cos θ, from a 4 × 4 linear system.
#pragma once

#include "model/derived.hpp"
#include "model/events.hpp"
#include "model/results.hpp"

namespace talwen::dynamics {

// stiffness and damping are the film's sums (before 1/AL4); SO is the load
// number of the film force. A singular orbit system emits SingularSystemMet
// and leaves the orbit amplitudes zero.
DynamicsResult DYNAMIKA(const Matrix2& stiffness, const Matrix2& damping, const Rotor& rotor, double SO,
                        double CR, double OMEGA, double AL4, EventSink& events);

}  // namespace talwen::dynamics
