// Constants shared by the formulas.
#pragma once

#include <numbers>

namespace talwen {

// π, the same double as 4·atan(1).
inline constexpr double kPi = std::numbers::pi;  // PI

// One degree in radians, as the formulas form it: π · (1/180) with 1/180
// rounded to double first (not π/180, which differs in the last bit).
inline constexpr double kDeg = kPi * 0.005555555555555556;  // DEG

}  // namespace talwen
