// Small dense linear systems by Gaussian elimination with row equilibration
// and partial pivoting.
#pragma once

#include <span>

#include "model/outcome.hpp"

namespace talwen::dynamics {

// Solves the N x N system held in the augmented matrix A (N <= 4 equations,
// M = N + 1 columns, the last one the right-hand side). A is stored column
// by column with 4 rows per column whatever N is: element (i, j), 1-based, is
// A[(j-1)*4 + (i-1)]. A is overwritten; the solution goes to X(1 .. N).
//
// When a row has all coefficients zero, or a column has no usable pivot (a
// singular system), X is left as it was and the result is SingularSystem.
Outcome LINSET(int N, int M, std::span<double> A, std::span<double> X);

}  // namespace talwen::dynamics
