/*
 * Assembles a first-order state matrix for a rigid rotor on a tilting-pad bearing and judges
 * stability from its eigenvalues. rotorPadStability splits the kept coordinates into those with
 * positive mass and those without, and eliminates the massless velocities with solveReal. It then
 * builds A scaled by the shaft speed and passes it to eigenvalues. The roots are scaled back and
 * tested for a non-negative real part, and the least damped root in the upper half-plane fills the
 * summary fields.
 */
#include "dynamics/rotor_pads.hpp"

#include <algorithm>
#include <cmath>

#include "dynamics/eigenvalues.hpp"
#include "model/constants.hpp"

namespace talwen::dynamics {

namespace {

// Solves A·X = B (A m × m, B m × r, by rows) by Gaussian elimination with
// partial pivoting; false when A is singular.
bool solveReal(std::vector<double>& A, std::vector<double>& B, int m, int r) {
    const auto at = [](int i, int j, int n) { return static_cast<std::size_t>(i * n + j); };
    // Singularity is judged relative to the largest entry of A. A pivot not above 1e-14 of it, or
    // a NaN pivot (the negated comparison is then true), ends the solve, and an all-zero A fails
    // at the first column.
    double largest = 0.0;
    for (const double v : A) largest = std::max(largest, std::fabs(v));
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        for (int i = col + 1; i < m; ++i)
            if (std::fabs(A[at(i, col, m)]) > std::fabs(A[at(pivot, col, m)])) pivot = i;
        if (!(std::fabs(A[at(pivot, col, m)]) > 1e-14 * largest)) return false;
        if (pivot != col) {
            for (int j = 0; j < m; ++j) std::swap(A[at(col, j, m)], A[at(pivot, j, m)]);
            for (int j = 0; j < r; ++j) std::swap(B[at(col, j, r)], B[at(pivot, j, r)]);
        }
        for (int i = col + 1; i < m; ++i) {
            const double f = A[at(i, col, m)] / A[at(col, col, m)];
            if (f == 0.0) continue;
            for (int j = col; j < m; ++j) A[at(i, j, m)] -= f * A[at(col, j, m)];
            for (int j = 0; j < r; ++j) B[at(i, j, r)] -= f * B[at(col, j, r)];
        }
    }
    for (int i = m - 1; i >= 0; --i) {
        for (int j = 0; j < r; ++j) {
            double s = B[at(i, j, r)];
            for (int k = i + 1; k < m; ++k) s -= A[at(i, k, m)] * B[at(k, j, r)];
            B[at(i, j, r)] = s / A[at(i, i, m)];
        }
    }
    return true;
}

}  // namespace

RotorPadStability rotorPadStability(const SquareMatrix& K, const SquareMatrix& C, const std::vector<double>& inertia,
                                    const std::vector<bool>& keep, double rotorMass, double shaftSpeed) {
    RotorPadStability out;
    out.rotorMass = rotorMass;
    const int n = K.n;
    std::vector<int> S, F;  // coordinates with mass, without
    std::vector<double> mass;
    for (int i = 0; i < n; ++i) {
        // A pad coordinate takes part only when keep has a true entry for it; a keep shorter than
        // n drops the coordinates past its end.
        if (i >= 2 && !(static_cast<std::size_t>(i) < keep.size() && keep[static_cast<std::size_t>(i)])) continue;
        // Only a mass above zero puts a coordinate in S, so a non-positive rotorMass sends x and y
        // to F as well.
        const double mi = i < 2 ? rotorMass : inertia[static_cast<std::size_t>(i - 2)];
        if (mi > 0.0) {
            S.push_back(i);
            mass.push_back(mi);
        } else {
            F.push_back(i);
        }
    }
    const int nS = static_cast<int>(S.size()), nF = static_cast<int>(F.size());
    const int nq = nS + nF, nz = 2 * nS + nF;
    out.secondOrder = nS;
    out.firstOrder = nF;
    // q in the order (S, F)
    std::vector<int> q = S;
    q.insert(q.end(), F.begin(), F.end());

    // q̇_F = Xq·q + Xv·q̇_S
    const int cols = nq + nS;
    // X is nF × cols with cols = nq + nS = nz. Columns below nq multiply q and the rest multiply
    // q̇_S. It starts as −(K_F,q | C_F,S), and solveReal turns it into −C_FF⁻¹ times that.
    std::vector<double> X(static_cast<std::size_t>(nF * cols));
    if (nF > 0) {
        std::vector<double> Cff(static_cast<std::size_t>(nF * nF));
        for (int f = 0; f < nF; ++f) {
            for (int g = 0; g < nF; ++g) Cff[static_cast<std::size_t>(f * nF + g)] = C(F[static_cast<std::size_t>(f)], F[static_cast<std::size_t>(g)]);
            for (int c = 0; c < nq; ++c)
                X[static_cast<std::size_t>(f * cols + c)] = -K(F[static_cast<std::size_t>(f)], q[static_cast<std::size_t>(c)]);
            for (int j = 0; j < nS; ++j)
                X[static_cast<std::size_t>(f * cols + nq + j)] = -C(F[static_cast<std::size_t>(f)], S[static_cast<std::size_t>(j)]);
        }
        if (!solveReal(Cff, X, nF, cols)) {
            out.reason = "the coordinates without mass or inertia have a singular damping matrix";
            return out;
        }
    }
    // ż = A·z / Ω: the roots in units of the shaft speed
    const double W = shaftSpeed > 0.0 ? shaftSpeed : 1.0;
    // State z = (q_S, q_F, q̇_S). Every entry is divided by W, so the eigenvalues are s/W and are
    // multiplied by W again below.
    std::vector<double> A(static_cast<std::size_t>(nz * nz), 0.0);
    const auto a = [&](int i, int j) -> double& { return A[static_cast<std::size_t>(i * nz + j)]; };
    for (int i = 0; i < nS; ++i) a(i, nq + i) = 1.0 / W;
    // Rows nS .. nq−1 take q̇_F directly from X.
    for (int f = 0; f < nF; ++f)
        for (int c = 0; c < cols; ++c) a(nS + f, c) = X[static_cast<std::size_t>(f * cols + c)] / W;
    for (int i = 0; i < nS; ++i) {
        const int r = S[static_cast<std::size_t>(i)];
        for (int c = 0; c < cols; ++c) {
            // Rows of q̈_S: the K or C_SS entry plus C_SF·X, which substitutes q̇_F, all divided
            // by the coordinate's mass.
            double v = c < nq ? K(r, q[static_cast<std::size_t>(c)]) : C(r, S[static_cast<std::size_t>(c - nq)]);
            for (int f = 0; f < nF; ++f) v += C(r, F[static_cast<std::size_t>(f)]) * X[static_cast<std::size_t>(f * cols + c)];
            a(nq + i, c) = v / (mass[static_cast<std::size_t>(i)] * W);
        }
    }
    const Eigenvalues e = eigenvalues(std::move(A), nz);
    // Both early returns leave only reason set, before computed and stable are assigned.
    if (!e.converged) {
        out.reason = "the eigenvalues of rotor and pads did not converge";
        return out;
    }
    out.computed = true;
    out.stable = true;
    const auto ratio = [](std::complex<double> s) { return std::abs(s) > 0.0 ? -s.real() / std::abs(s) : 0.0; };
    for (const std::complex<double> l : e.values) {
        const std::complex<double> s = l * W;
        // A root on the imaginary axis, or a NaN, marks the system as unstable.
        if (!(s.real() < 0.0)) out.stable = false;
        // Only roots with Im s ≥ 0 are listed: one of each conjugate pair and every real root.
        if (s.imag() >= 0.0) out.roots.push_back(s);
    }
    // Ascending −Re s/|s| puts the least damped root first, and stable_sort keeps deflation order
    // on ties. Example: s = −1 + 10i gives 1/√101 ≈ 0.0995.
    std::stable_sort(out.roots.begin(), out.roots.end(),
                     [&](std::complex<double> x, std::complex<double> y) { return ratio(x) < ratio(y); });
    if (!out.roots.empty()) {
        const std::complex<double> s = out.roots.front();
        out.growthRate = s.real();
        out.whirlFrequency = s.imag();
        out.whirlRatio = s.imag() / W;
        out.dampingRatio = ratio(s);
        // For s = −1 + 10i, −2π·(−1)/10 ≈ 0.628. A real root has no period and gets HUGE_VAL.
        out.logDecrement = s.imag() > 0.0 ? -2.0 * kPi * s.real() / s.imag() : HUGE_VAL;
    }
    return out;
}

}  // namespace talwen::dynamics
