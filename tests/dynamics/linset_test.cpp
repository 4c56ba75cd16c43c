#include "dynamics/linset.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace talwen::dynamics {
namespace {


// Augmented 4 x 5 matrix stored with 4 rows per column, filled from rows.
struct System {
    std::array<double, 20> A{};
    explicit System(const std::array<std::array<double, 5>, 4>& rows) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j) at(i + 1, j + 1) = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
    double& at(int i, int j) { return A[static_cast<std::size_t>((j - 1) * 4 + (i - 1))]; }
};

TEST(Linset, DiagonalSystem) {
    System s({{{2, 0, 0, 0, 2}, {0, 4, 0, 0, 8}, {0, 0, 5, 0, 15}, {0, 0, 0, 10, 40}}});
    std::array<double, 4> X{};
    EXPECT_TRUE(LINSET(4, 5, s.A, X).completed());
    EXPECT_EQ(X, (std::array<double, 4>{1, 2, 3, 4}));
}

TEST(Linset, DenseSystemMatchesKnownSolution) {
    // Rows of very different size: the right-hand side is scaled with its row.
    const std::array<double, 4> x{1.0, -2.0, 3.0, 0.5};
    std::array<std::array<double, 5>, 4> rows{{{4e3, -1e3, 2e3, 7e2, 0},
                                                {0.3, 0.9, -0.2, 0.1, 0},
                                                {5.0, 1.0, 8.0, -3.0, 0},
                                                {-2e-4, 3e-4, 1e-4, 9e-4, 0}}};
    for (auto& r : rows)
        for (std::size_t j = 0; j < 4; ++j) r[4] += r[j] * x[j];
    System s(rows);
    std::array<double, 4> X{};
    ASSERT_TRUE(LINSET(4, 5, s.A, X).completed());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(X[i], x[i], 1e-12) << i;
}

TEST(Linset, PivotRowIsExchangedWithTheLargestEntry) {
    // Column 1 is largest in row 3: after the call row 1 holds row 3 divided
    // by its pivot, row 3 the former row 1.
    System s({{{1, 2, 0, 0, 5}, {0, 1, 1, 0, 5}, {3, 0, 1, 0, 6}, {0, 0, 1, 1, 7}}});
    std::array<double, 4> X{};
    ASSERT_TRUE(LINSET(4, 5, s.A, X).completed());
    EXPECT_NEAR(s.at(1, 1), 1.0, 1e-15);
    EXPECT_NEAR(s.at(1, 2), 0.0, 1e-15);
    EXPECT_NEAR(s.at(1, 3), 1.0 / 3.0, 1e-15);
    // x = (1, 2, 3, 4)
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(X[i], static_cast<double>(i + 1), 1e-13) << i;
}

TEST(Linset, OnATieTheUpperRowIsThePivot) {
    // |A(1,1)| = |A(2,1)| after scaling; with row 2 as pivot A(1,2) would be -1.
    System s({{{1, 1, 0, 0, 2}, {-1, 1, 0, 0, 0}, {0, 0, 1, 0, 3}, {0, 0, 0, 1, 4}}});
    std::array<double, 4> X{};
    ASSERT_TRUE(LINSET(4, 5, s.A, X).completed());
    EXPECT_NEAR(s.at(1, 2), 1.0, 1e-15);
    EXPECT_NEAR(X[0], 1.0, 1e-15);
    EXPECT_NEAR(X[1], 1.0, 1e-15);
}

TEST(Linset, TwoEquationsUseTheSameColumnStride) {
    // N = 2: still 4 rows per column; rows 3 and 4 are not touched.
    std::array<double, 12> A{1, 3, 99, 99,  // column 1
                             2, 4, 99, 99,  // column 2
                             5, 6, 99, 99}; // right-hand side
    std::array<double, 2> X{};
    ASSERT_TRUE(LINSET(2, 3, A, X).completed());
    EXPECT_NEAR(X[0], -4.0, 1e-14);
    EXPECT_NEAR(X[1], 4.5, 1e-14);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(A[j * 4 + 2], 99.0);
        EXPECT_EQ(A[j * 4 + 3], 99.0);
    }
}

struct Failing {
    std::string name;
    std::array<std::array<double, 5>, 4> rows;
};

void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }

class LinsetFails : public ::testing::TestWithParam<Failing> {};

TEST_P(LinsetFails, ReportsOnceAndLeavesTheSolutionAlone) {
    System s(GetParam().rows);
    std::array<double, 4> X{-7, -7, -7, -7};
    EXPECT_EQ(LINSET(4, 5, s.A, X).status, Status::SingularSystem);
    EXPECT_EQ(X, (std::array<double, 4>{-7, -7, -7, -7}));
    for (double v : s.A) EXPECT_TRUE(std::isfinite(v));
}

INSTANTIATE_TEST_SUITE_P(
    Singular, LinsetFails,
    ::testing::Values(
        // An equation without coefficients.
        Failing{"zeroRow", {{{1, 0, 0, 0, 1}, {0, 2, 0, 0, 1}, {0, 0, 0, 0, 9}, {0, 0, 0, 1, 1}}}},
        // Non-zero rows, but no unknown 1 anywhere.
        Failing{"zeroColumn", {{{0, 1, 0, 0, 1}, {0, 0, 1, 0, 1}, {0, 0, 0, 1, 1}, {0, 1, 1, 1, 1}}}},
        // Rows 1 and 2 agree in the unknowns: column 2 vanishes below the
        // diagonal after the first elimination.
        Failing{"dependentRows", {{{1, 0, 0, 0, 1}, {1, 0, 0, 0, 2}, {0, 0, 1, 0, 3}, {0, 0, 0, 1, 4}}}}),
    [](const auto& info) { return info.param.name; });

TEST(Linset, ZeroRowKeepsTheRowsAboveScaled) {
    System s({{{3, 4, 0, 0, 10}, {0, 2, 0, 0, 1}, {0, 0, 0, 0, 9}, {0, 0, 0, 1, 1}}});
    std::array<double, 4> X{};
    EXPECT_EQ(LINSET(4, 5, s.A, X).status, Status::SingularSystem);
    EXPECT_DOUBLE_EQ(s.at(1, 1), 0.6);
    EXPECT_DOUBLE_EQ(s.at(1, 2), 0.8);
    EXPECT_DOUBLE_EQ(s.at(1, 5), 2.0);
    EXPECT_DOUBLE_EQ(s.at(2, 2), 1.0);
    EXPECT_EQ(s.at(4, 4), 1.0);  // below the zero row: as given
}

TEST(Linset, NonFiniteEntriesFlowIntoTheSolution) {
    const double nan = std::nan("");
    System s({{{nan, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 1, 0, 1}, {0, 0, 0, 1, 1}}});
    std::array<double, 4> X{};
    EXPECT_TRUE(LINSET(4, 5, s.A, X).completed());
    EXPECT_TRUE(std::isnan(X[0]));
}

}  // namespace
}  // namespace talwen::dynamics
