/*
 * Condenses the pad coordinates of a tilting-pad bearing's full matrices into a 2 × 2 relation on
 * the journal's x and y. Both routines build the impedance Z through a local lambda, copy the pad
 * block Z_pp and the pad-to-journal block Z_pj into row-major buffers, solve Z_pp·X = Z_pj, and
 * form Z_jj − Z_jp·X. With no pads (n = 2) the solve is skipped and the result is Z_jj itself.
 */
#include "dynamics/pad_reduction.hpp"

#include <cmath>
#include <complex>

namespace talwen::dynamics {

namespace {

using Complex = std::complex<double>;

// Solves A·X = B in place (A m × m, B m × r, both by rows) by Gaussian
// elimination with partial pivoting; false when A is singular.
bool solve(std::vector<Complex>& A, std::vector<Complex>& B, int m, int r) {
    const auto at = [](int i, int j, int n) { return static_cast<std::size_t>(i * n + j); };
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int i = col + 1; i < m; ++i)
            if (std::abs(A[at(i, col, m)]) > std::abs(A[at(pivot, col, m)])) pivot = i;
        // Only an exactly zero pivot counts as singular; A and B are then left partly eliminated.
        if (std::abs(A[at(pivot, col, m)]) == 0.0) return false;
        if (pivot != col) {
            for (int j = 0; j < m; ++j) std::swap(A[at(col, j, m)], A[at(pivot, j, m)]);
            for (int j = 0; j < r; ++j) std::swap(B[at(col, j, r)], B[at(pivot, j, r)]);
        }
        for (int i = col + 1; i < m; ++i) {
            const Complex f = A[at(i, col, m)] / A[at(col, col, m)];
            if (f == Complex(0.0)) continue;
            for (int j = col; j < m; ++j) A[at(i, j, m)] -= f * A[at(col, j, m)];
            for (int j = 0; j < r; ++j) B[at(i, j, r)] -= f * B[at(col, j, r)];
        }
    }
    // Back substitution overwrites B from the bottom row up, so on success B holds X = A⁻¹·B.
    for (int i = m - 1; i >= 0; --i) {
        for (int j = 0; j < r; ++j) {
            Complex s = B[at(i, j, r)];
            for (int k = i + 1; k < m; ++k) s -= A[at(i, k, m)] * B[at(k, j, r)];
            B[at(i, j, r)] = s / A[at(i, i, m)];
        }
    }
    return true;
}

}  // namespace

ReducedCoefficients reduceToJournal(const SquareMatrix& K, const SquareMatrix& C,
                                    const std::vector<double>& inertia, double omega) {
    ReducedCoefficients out;
    const int n = K.n;
    const int m = n - 2;  // pads
    // At ω = 0 the imaginary part would vanish and the damping be 0/0; a tiny ω keeps both defined
    // and gives the ω → 0 limit.
    const double w = omega > 0.0 ? omega : 1e-9;
    const auto Z = [&](int i, int j) {
        Complex z(K(i, j), w * C(i, j));
        // Only the diagonal of the pad rows gains +ω²·I_k; the journal rows (i < 2) get no inertia
        // term.
        if (i == j && i >= 2) {
            z += w * w * inertia[static_cast<std::size_t>(i - 2)];
            // a pad without film and inertia follows nothing and adds nothing
            if (z == Complex(0.0)) z = Complex(1.0);
        }
        return z;
    };
    std::vector<Complex> App(static_cast<std::size_t>(m * m)), Bpj(static_cast<std::size_t>(m * 2));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) App[static_cast<std::size_t>(i * m + j)] = Z(i + 2, j + 2);
        for (int j = 0; j < 2; ++j) Bpj[static_cast<std::size_t>(i * 2 + j)] = Z(i + 2, j);
    }
    // On success Bpj holds Z_pp⁻¹·Z_pj; on failure the coefficients stay zero and only the flag is
    // set.
    if (m > 0 && !solve(App, Bpj, m, 2)) {
        out.singular = true;
        return out;
    }
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            Complex z = Z(i, j);
            for (int k = 0; k < m; ++k) z -= Z(i, k + 2) * Bpj[static_cast<std::size_t>(k * 2 + j)];
            // Example without pads at ω = 100 rad/s: z = K_ij + 100i·C_ij, so the stiffness is
            // K_ij and the damping is 100·C_ij/100 = C_ij.
            out.stiffness[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = z.real();
            out.damping[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = z.imag() / w;
        }
    }
    return out;
}

// Unlike reduceToJournal, s is used as given and a zero pad diagonal is not replaced before the
// solve; out is written only when the call returns true.
bool journalImpedance(const SquareMatrix& K, const SquareMatrix& C, const std::vector<double>& inertia,
                      std::complex<double> s, std::complex<double> (&out)[2][2]) {
    const int n = K.n;
    const int m = n - 2;
    const auto Z = [&](int i, int j) {
        Complex z = K(i, j) + s * C(i, j);
        if (i == j && i >= 2) z -= s * s * inertia[static_cast<std::size_t>(i - 2)];
        return z;
    };
    std::vector<Complex> App(static_cast<std::size_t>(m * m)), Bpj(static_cast<std::size_t>(m * 2));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) App[static_cast<std::size_t>(i * m + j)] = Z(i + 2, j + 2);
        for (int j = 0; j < 2; ++j) Bpj[static_cast<std::size_t>(i * 2 + j)] = Z(i + 2, j);
    }
    if (m > 0 && !solve(App, Bpj, m, 2)) return false;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            Complex z = Z(i, j);
            for (int k = 0; k < m; ++k) z -= Z(i, k + 2) * Bpj[static_cast<std::size_t>(k * 2 + j)];
            out[i][j] = z;
        }
    }
    return true;
}

}  // namespace talwen::dynamics
