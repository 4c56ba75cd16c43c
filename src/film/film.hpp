// Film thickness of a wedge and the flow of the supply grooves.
#pragma once

#include <array>

#include "driver/array.hpp"
#include "driver/state.hpp"

namespace talwen::film {

// Film thickness H (in clearances) and dH/dphi on the lines IFP .. IFK of the
// wedge `w`, for the journal at (EPS, GAM) about the bearing centre and the
// wedge's bore centre displaced by (XSW, YSW).
void SZCZEL(double EPS, double GAM, double XSW, double YSW, const Wedge& w, Array1& H,
            Array1& DHQ);

// Flow delivered by the groove in front of each wedge into QK(12 + NKL)
// (QK 1-based, 16 items). FIRW and IFKW are the per-wedge tables (1-based).
void KIESZ(const Array1& H, std::array<double, 17>& QK, const std::array<double, 5>& FIRW,
           double ZL, double RBL, double PZ, double KPAR, double REM, int LKL,
           const std::array<int, 5>& IFKW);

}  // namespace talwen::film
