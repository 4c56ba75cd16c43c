#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "dynamics/eigenvalues.hpp"
#include "dynamics/rotor_pads.hpp"

namespace {

using talwen::dynamics::eigenvalues;
using Complex = std::complex<double>;

// Every expected eigenvalue is matched by a distinct computed one.
void expectSameSpectrum(std::vector<Complex> got, std::vector<Complex> want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (const Complex w : want) {
        auto best = std::min_element(got.begin(), got.end(),
                                     [&](Complex a, Complex b) { return std::abs(a - w) < std::abs(b - w); });
        EXPECT_LT(std::abs(*best - w), tol * std::max(1.0, std::abs(w))) << w;
        got.erase(best);
    }
}

// A·S⁻¹-style similarity S·B·S⁻¹ with S = (I + c·e_i·e_jᵀ) applied for a
// few (i, j), whose inverse is exact: the eigenvalues of B stay.
std::vector<double> disguise(std::vector<double> B, int n) {
    const auto at = [n](int i, int j) { return static_cast<std::size_t>(i * n + j); };
    const int pairs[][2] = {{0, n - 1}, {n - 1, 1}, {1, 2 % n}, {2 % n, 0}};
    for (const auto& p : pairs) {
        const int i = p[0], j = p[1];
        if (i == j) continue;
        const double c = 0.75;
        // B ← (I + c e_i e_jᵀ)·B·(I − c e_i e_jᵀ): row i += c·row j, then column j −= c·column i
        for (int k = 0; k < n; ++k) B[at(i, k)] += c * B[at(j, k)];
        for (int k = 0; k < n; ++k) B[at(k, j)] -= c * B[at(k, i)];
    }
    return B;
}

struct Case {
    std::string name;
    int n;
    std::vector<double> matrix;
    std::vector<Complex> expected;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"1 x 1", 1, {-3.5}, {-3.5}});
    c.push_back({"rotation", 2, {0, -1, 1, 0}, {{0, 1}, {0, -1}}});
    c.push_back({"upper triangular", 3, {2, 5, -7, 0, -1, 4, 0, 0, 9}, {2, -1, 9}});
    // companion of (x − 1)(x − 2)(x + 3)(x² + 2x + 5) = x⁵ + 2x⁴ − 2x³ − 8x² − 23x + 30
    c.push_back({"companion", 5, {-2, 2, 8, 23, -30, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},
                 {1, 2, -3, {-1, 2}, {-1, -2}}});
    // block diagonal of damped whirls and a real root, disguised by a similarity
    std::vector<double> blocks(49, 0.0);
    const auto set = [&](int i, int j, double v) { blocks[static_cast<std::size_t>(i * 7 + j)] = v; };
    set(0, 0, -0.1), set(0, 1, 3.0), set(1, 0, -3.0), set(1, 1, -0.1);
    set(2, 2, 0.05), set(2, 3, 0.5), set(3, 2, -0.5), set(3, 3, 0.05);
    set(4, 4, -20.0), set(4, 5, 1.0), set(5, 4, -1.0), set(5, 5, -20.0);
    set(6, 6, -1e-3);
    c.push_back({"whirls, disguised", 7, disguise(blocks, 7),
                 {{-0.1, 3}, {-0.1, -3}, {0.05, 0.5}, {0.05, -0.5}, {-20, 1}, {-20, -1}, -1e-3}});
    // the same, badly scaled (D·A·D⁻¹, D from 1e-6 to 1e6), as metres against radians
    std::vector<double> scaled = disguise(blocks, 7);
    const double d[7] = {1e-6, 1e3, 1.0, 1e6, 1e-4, 10.0, 1e2};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) scaled[static_cast<std::size_t>(i * 7 + j)] *= d[i] / d[j];
    c.push_back({"whirls, badly scaled", 7, scaled,
                 {{-0.1, 3}, {-0.1, -3}, {0.05, 0.5}, {0.05, -0.5}, {-20, 1}, {-20, -1}, -1e-3}});
    // a double root and a Jordan block: found to the square root of the rounding
    c.push_back({"Jordan block", 3, {4, 1, 0, 0, 4, 1, 0, 0, -2}, {4, 4, -2}});
    return c;
}

TEST(Eigenvalues, KnownSpectra) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto e = eigenvalues(c.matrix, c.n);
        EXPECT_TRUE(e.converged);
        expectSameSpectrum(e.values, c.expected, c.name == "Jordan block" ? 1e-6 : 1e-9);
    }
}

// For matrices without a known spectrum: the sum of the eigenvalues is the
// trace, their product the determinant, and complex ones come in pairs.
TEST(Eigenvalues, TraceDeterminantAndConjugatePairs) {
    for (const int n : {2, 4, 6, 9, 12}) {
        SCOPED_TRACE(n);
        std::vector<double> a(static_cast<std::size_t>(n * n));
        unsigned state = 12345u + static_cast<unsigned>(n);
        for (double& v : a) {
            state = state * 1103515245u + 12345u;
            v = static_cast<double>((state >> 8) % 2001) / 1000.0 - 1.0;
        }
        double trace = 0.0;
        for (int i = 0; i < n; ++i) trace += a[static_cast<std::size_t>(i * n + i)];
        // determinant by elimination
        std::vector<double> lu = a;
        double det = 1.0;
        for (int col = 0; col < n; ++col) {
            int p = col;
            for (int i = col + 1; i < n; ++i)
                if (std::fabs(lu[static_cast<std::size_t>(i * n + col)]) > std::fabs(lu[static_cast<std::size_t>(p * n + col)])) p = i;
            if (p != col) {
                det = -det;
                for (int j = 0; j < n; ++j) std::swap(lu[static_cast<std::size_t>(col * n + j)], lu[static_cast<std::size_t>(p * n + j)]);
            }
            const double piv = lu[static_cast<std::size_t>(col * n + col)];
            det *= piv;
            for (int i = col + 1; i < n; ++i) {
                const double f = lu[static_cast<std::size_t>(i * n + col)] / piv;
                for (int j = col; j < n; ++j) lu[static_cast<std::size_t>(i * n + j)] -= f * lu[static_cast<std::size_t>(col * n + j)];
            }
        }
        const auto e = eigenvalues(a, n);
        ASSERT_TRUE(e.converged);
        ASSERT_EQ(e.values.size(), static_cast<std::size_t>(n));
        Complex sum = 0.0, product = 1.0;
        for (const Complex v : e.values) {
            sum += v;
            product *= v;
            if (v.imag() != 0.0) {
                const bool paired = std::any_of(e.values.begin(), e.values.end(),
                                                [&](Complex w) { return w == std::conj(v); });
                EXPECT_TRUE(paired) << v;
            }
        }
        EXPECT_NEAR(sum.real(), trace, 1e-10 * n);
        EXPECT_NEAR(sum.imag(), 0.0, 1e-10 * n);
        EXPECT_NEAR(product.real(), det, 1e-9 * std::max(1.0, std::fabs(det)));
        EXPECT_NEAR(product.imag(), 0.0, 1e-9 * std::max(1.0, std::fabs(det)));
    }
}

// The rotor on springs and dampers, in the film's sign (forces
// K·q + C·q̇): a mass m on k, c per direction has s = (−c ± √(c² − 4mk))/2m;
// a massless coordinate on k, c in series behind it adds the first-order
// root; the rotor's whirl ratio is Im s / Ω.
TEST(RotorPads, SpringMassDamperRoots) {
    const double m = 10.0, k = 4e6, c = 800.0;
    talwen::SquareMatrix K(3), C(3);
    K(0, 0) = K(1, 1) = -k;
    C(0, 0) = C(1, 1) = -c;
    // coordinate 2: massless, uncoupled, on its own spring and damper: s = −k2/c2
    K(2, 2) = -3e5;
    C(2, 2) = -150.0;
    const auto r = talwen::dynamics::rotorPadStability(K, C, {0.0}, {true, true, true}, m, 300.0);
    ASSERT_TRUE(r.computed) << r.reason;
    EXPECT_EQ(r.secondOrder, 2);
    EXPECT_EQ(r.firstOrder, 1);
    EXPECT_TRUE(r.stable);
    const Complex s(-c / (2 * m), std::sqrt(4 * m * k - c * c) / (2 * m));
    expectSameSpectrum(r.roots, {s, s, Complex(-3e5 / 150.0)}, 1e-9);
    EXPECT_NEAR(r.dampingRatio, c / (2 * std::sqrt(k * m)), 1e-9);
    EXPECT_NEAR(r.whirlRatio, s.imag() / 300.0, 1e-9);
    EXPECT_NEAR(r.logDecrement, 2 * M_PI * c / (2 * m) / s.imag(), 1e-9);
    // negative damping: unstable, and the least damped mode says so
    C(1, 1) = +c;
    const auto u = talwen::dynamics::rotorPadStability(K, C, {0.0}, {true, true, true}, m, 300.0);
    EXPECT_FALSE(u.stable);
    EXPECT_GT(u.growthRate, 0.0);
    EXPECT_LT(u.dampingRatio, 0.0);
    // a coordinate left out (a pad that carries nothing) takes no part
    K(2, 2) = C(2, 2) = 0.0;
    const auto left = talwen::dynamics::rotorPadStability(K, C, {0.0}, {true, true, false}, m, 300.0);
    ASSERT_TRUE(left.computed) << left.reason;
    EXPECT_EQ(left.firstOrder, 0);
    EXPECT_EQ(left.roots.size(), 2u);
}

}  // namespace
