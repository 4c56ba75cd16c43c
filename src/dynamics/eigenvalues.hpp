// Eigenvalues of a real nonsymmetric matrix: balancing, reduction to upper
// Hessenberg form by stabilised elementary similarity transformations, then
// the Francis double-shift QR iteration (implicit, real arithmetic; complex
// eigenvalues come in conjugate pairs). Standard library only; the matrices
// here are small (the rotor and the pads of one bearing).
#pragma once

#include <complex>
#include <vector>

namespace talwen::dynamics {

struct Eigenvalues {
    std::vector<std::complex<double>> values;  // in the order the iteration deflates them
    bool converged = true;                     // false: an eigenvalue took more than 60 QR sweeps
};

// `a` holds the n × n matrix by rows.
Eigenvalues eigenvalues(std::vector<double> a, int n);

}  // namespace talwen::dynamics
