#include "dynamics/dpolrt.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

namespace talwen::dynamics {
namespace {

constexpr double SENTINEL = -99.0;

struct Roots {
    int IER = 0;
    std::vector<double> XW, RR, RI;
};

// Runs the root finder on a copy of `xw` with root arrays preset to SENTINEL.
Roots solve(const std::vector<double>& xw, int M) {
    Roots r;
    r.XW = xw;
    std::vector<double> XR(xw.size(), 0.0);
    const std::size_t n = M > 0 ? static_cast<std::size_t>(M) : 0;
    r.RR.assign(n, SENTINEL);
    r.RI.assign(n, SENTINEL);
    r.IER = DPOLRT(r.XW, XR, M, r.RR, r.RI).code;
    return r;
}

// Coefficients (ascending) of base^m.
std::vector<double> power(const std::vector<double>& base, int m) {
    std::vector<double> r{1.0};
    for (int k = 0; k < m; ++k) {
        std::vector<double> n(r.size() + base.size() - 1, 0.0);
        for (std::size_t i = 0; i < r.size(); ++i)
            for (std::size_t j = 0; j < base.size(); ++j) n[i + j] += r[i] * base[j];
        r = n;
    }
    return r;
}

struct RootCase {
    std::string name;
    std::vector<double> XW;
    std::vector<double> RR, RI;  // in the order they are found
};

void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.name << ", coefficients";
    for (double x : c.XW) *os << " " << x;
}

class KnownRoots : public ::testing::TestWithParam<RootCase> {};

TEST_P(KnownRoots, FindsRootsInOrderAndRestoresCoefficients) {
    const RootCase& c = GetParam();
    const int M = static_cast<int>(c.XW.size()) - 1;
    const Roots r = solve(c.XW, M);
    ASSERT_EQ(r.IER, 0);
    for (std::size_t i = 0; i < c.RR.size(); ++i) {
        EXPECT_NEAR(r.RR[i], c.RR[i], 1e-12) << "root " << i;
        EXPECT_NEAR(r.RI[i], c.RI[i], 1e-12) << "root " << i;
        // Real roots carry an imaginary part of exactly zero; a complex pair
        // is stored as exact conjugates.
        if (c.RI[i] == 0.0) {
            EXPECT_EQ(r.RI[i], 0.0) << "root " << i;
        }
    }
    for (std::size_t i = 0; i + 1 < c.RR.size(); ++i) {
        if (c.RI[i] != 0.0 && c.RI[i] == -c.RI[i + 1]) {
            EXPECT_EQ(r.RR[i], r.RR[i + 1]);
            EXPECT_EQ(r.RI[i], -r.RI[i + 1]);
            ++i;
        }
    }
    EXPECT_EQ(r.XW, c.XW) << "coefficients must be given back unchanged";
}

INSTANTIATE_TEST_SUITE_P(
    Polynomials, KnownRoots,
    ::testing::Values(
        // From the first start the iteration reaches -i; the conjugate follows.
        RootCase{"z2plus1", {1, 0, 1}, {0, 0}, {-1, 1}},
        RootCase{"cubic123", {-6, 11, -6, 1}, {1, 2, 3}, {0, 0, 0}},
        // The root at zero is taken without iterating and comes first.
        RootCase{"zeroRoot", {0, -2, 1}, {0, 2}, {0, 0}},
        RootCase{"doubleZeroRoot", {0, 0, -2, 1}, {0, 0, 2}, {0, 0, 0}},
        RootCase{"complexPair", {5, 2, 1}, {-1, -1}, {-2, 2}},
        RootCase{"linear", {3, 2}, {-1.5}, {0}}),
    [](const auto& info) { return info.param.name; });

TEST(Dpolrt, RootsOfAQuarticSatisfyThePolynomial) {
    // A characteristic polynomial of a rotor on a film: two complex pairs.
    const std::vector<double> XW{3.7, 8.1, 12.9, 5.6, 2.2};
    const Roots r = solve(XW, 4);
    ASSERT_EQ(r.IER, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::complex<double> z(r.RR[i], r.RI[i]);
        std::complex<double> p = 0.0, zk = 1.0;
        double scale = 0.0;
        for (double a : XW) {
            p += a * zk;
            scale += std::abs(a) * std::abs(zk);
            zk *= z;
        }
        EXPECT_LT(std::abs(p), 1e-13 * scale) << "root " << i;
    }
}

TEST(Dpolrt, ErrorCodesLeaveTheRootsUntouched) {
    struct Case {
        std::vector<double> XW;
        int M;
        int IER;
    };
    const std::vector<Case> cases{
        {{1, 2, 0}, 2, 4},     // highest coefficient zero
        {{0}, 0, 4},           // degree 0 with a zero coefficient
        {{7}, 0, 1},           // degree 0
        {{}, -1, 1},           // negative degree: nothing is read
        {std::vector<double>(38, 1.0), 37, 2},  // above the largest degree
    };
    for (const Case& c : cases) {
        std::vector<double> XW = c.XW;
        std::vector<double> XR(XW.size(), 5.0);
        std::vector<double> RR(3, SENTINEL), RI(3, SENTINEL);
        EXPECT_EQ(DPOLRT(XW, XR, c.M, RR, RI).code, c.IER) << "M = " << c.M;
        EXPECT_EQ(XW, c.XW);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(RR[static_cast<std::size_t>(i)], SENTINEL);
            EXPECT_EQ(RI[static_cast<std::size_t>(i)], SENTINEL);
        }
        EXPECT_EQ(XR, std::vector<double>(XW.size(), 5.0));
    }
}

TEST(Dpolrt, NonConvergenceKeepsTheRootsFoundSoFar) {
    // (z - 1)^8: the iteration near an eight-fold root wanders in rounding
    // noise and never takes a step below the tolerance.
    const std::vector<double> octic = power({-1, 1}, 8);
    Roots r = solve(octic, 8);
    EXPECT_EQ(r.IER, 3);
    EXPECT_EQ(r.XW, octic);
    for (double v : r.RR) EXPECT_EQ(v, SENTINEL);

    // (z - 0.5)·(z - 1)^8: the simple root is found first and stays stored.
    std::vector<double> XW(octic.size() + 1, 0.0);
    for (std::size_t i = 0; i < octic.size(); ++i) {
        XW[i] += -0.5 * octic[i];
        XW[i + 1] += octic[i];
    }
    r = solve(XW, 9);
    EXPECT_EQ(r.IER, 3);
    EXPECT_EQ(r.XW, XW);
    EXPECT_NEAR(r.RR[0], 0.5, 1e-12);
    EXPECT_EQ(r.RI[0], 0.0);
    for (std::size_t i = 1; i < 9; ++i) {
        EXPECT_EQ(r.RR[i], SENTINEL);
        EXPECT_EQ(r.RI[i], SENTINEL);
    }
}

TEST(Dpolrt, LaterStartsAreTriedBeforeGivingUp) {
    // (z - 1)^3·(z + 1)·(z^2 + 16): the first three starts do not settle
    // near the triple root within their iterations; the fourth does.
    const std::vector<double> XW{-16, 32, -1, -30, 16, -2, 1};
    const Roots r = solve(XW, 6);
    ASSERT_EQ(r.IER, 0);
    EXPECT_EQ(r.XW, XW);
    const std::vector<std::complex<double>> expected{{1, 0}, {-1, 0}, {0, 4}, {0, -4}, {1, 0}, {1, 0}};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_LT(std::abs(std::complex<double>(r.RR[i], r.RI[i]) - expected[i]), 1e-5) << i;
}

TEST(Dpolrt, TinyImaginaryPartCountsAsReal) {
    // The iteration approaches the double root of (z - 1)^2 with an
    // imaginary part of the order of 1e-33: reported as real, RI exactly 0.
    const Roots r = solve({1, -2, 1}, 2);
    ASSERT_EQ(r.IER, 0);
    EXPECT_EQ(r.RI[0], 0.0);
    EXPECT_EQ(r.RI[1], 0.0);
    EXPECT_NEAR(r.RR[0], 1.0, 1e-7);
    EXPECT_NEAR(r.RR[1], 1.0, 1e-7);
}

TEST(Dpolrt, RejectsArraysShorterThanTheDegree) {
    std::vector<double> XW{1, 2, 3}, XR(2), RR(2), RI(2);
    EXPECT_THROW(DPOLRT(XW, XR, 2, RR, RI), std::invalid_argument);
}

}  // namespace
}  // namespace talwen::dynamics
