// Film thickness of a wedge and the flow of the supply grooves.
//
// Film: the journal centre at eccentricity EPSW and angle GAMW seen from the
// wedge's bore centre gives, at the angle φ [rad],
//     H(φ) = 1 − EPSW·cos(φ − GAMW)      [CR],   DHQ = dH/dφ = EPSW·sin(φ − GAMW).
// Grooves: the flow q through a groove of half width W between the film
// heights HA and HB obeys the loss law PZ = b·q + a·q² with
//     b = 12·ZL·(1 − RBL)/((HA³ + HB³)·W),   a = REM·KPAR/(2·(W·(HA + HB))²).
#pragma once

#include <array>

#include "model/array.hpp"
#include "model/derived.hpp"

namespace talwen::film {

// Film thickness H (in clearances) and dH/dφ on the lines IFP .. IFK of the
// wedge `w`, for the journal at (EPS, GAM) about the bearing centre and the
// wedge's bore centre displaced by (XSW, YSW).
//   writes H, DHQ (the wedge's lines only)
void SZCZEL(double EPS, double GAM, double XSW, double YSW, const Wedge& w, Array1& H, Array1& DHQ);

// Flow delivered by the groove in front of each wedge NKL = 1 .. LKL (the
// groove between the last line of the wedge before it, cyclically, and the
// first line of this wedge).
//   reads H; writes groove[1 .. LKL]
void KIESZ(const Array1& H, std::array<double, 5>& groove, const std::array<double, 5>& FIRW, double ZL,
           double RBL, double PZ, double KPAR, double REM, int LKL, const std::array<int, 5>& IFKW);

}  // namespace talwen::film
