// All roots of a real polynomial by Newton's iteration in complex arithmetic.
#pragma once

#include <span>

#include "model/outcome.hpp"

namespace talwen::dynamics {

// Finds the M roots of p(z) = XW[0] + XW[1]·z + ... + XW[M]·z^M.
//
// XW holds the M + 1 coefficients in ascending powers; it is used as scratch
// during the refinement of each root and holds the given coefficients again
// when the routine returns. XR (M + 1 doubles) is the working polynomial.
// RR, RI (M doubles each) receive the real and imaginary parts in the order
// the roots are found; a complex pair takes two consecutive entries, (x, y)
// then (x, -y). Returns Completed, or RootsNotFound with the code IER:
//   0  all roots found
//   1  M < 1
//   2  M > 36
//   3  a root did not converge from any starting value (the roots found so
//      far are stored, the other entries are not written)
//   4  the highest coefficient XW[M] is 0
// On codes 1, 2 and 4 nothing is written. Throws std::invalid_argument when
// a span is shorter than the degree needs.
Outcome DPOLRT(std::span<double> XW, std::span<double> XR, int M, std::span<double> RR, std::span<double> RI);

}  // namespace talwen::dynamics
