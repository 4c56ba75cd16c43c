#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/newton_equilibrium.hpp"

namespace {

using namespace talwen;
using analysis::ForceImbalance;
using analysis::NewtonFilm;

// A film of its own: E(X, Y) = K·(X, Y) + cubic terms − load, with the
// stiffness mostly across the displacement, as a lightly loaded film has it
// (the step search spirals on such a film).
struct ModelFilm {
    Matrix2 K{{{1.09, 2.69}, {-12.66, 1.97}}};
    double cubic = 3.0;
    double loadX = 0.0, loadY = -0.8;
    double lastX = 0, lastY = 0;
    int evaluations = 0, stiffnesses = 0;

    ForceImbalance at(double X, double Y) {
        ++evaluations;
        lastX = X;
        lastY = Y;
        const double r2 = X * X + Y * Y;
        ForceImbalance e;
        e.EX = K[0][0] * X + K[0][1] * Y + cubic * r2 * X + loadX;
        e.EY = K[1][0] * X + K[1][1] * Y + cubic * r2 * Y + loadY;
        return e;
    }
    // The derivative at the last point, by central differences of `at`'s
    // formula (independent of the formula of the step).
    Matrix2 slope() const {
        const double h = 1e-7;
        Matrix2 J{};
        for (int j = 0; j < 2; ++j) {
            const double dx = j == 0 ? h : 0, dy = j == 1 ? h : 0;
            ModelFilm copy = *this;
            const ForceImbalance p = copy.at(lastX + dx, lastY + dy);
            const ForceImbalance m = copy.at(lastX - dx, lastY - dy);
            J[0][static_cast<std::size_t>(j)] = (p.EX - m.EX) / (2 * h);
            J[1][static_cast<std::size_t>(j)] = (p.EY - m.EY) / (2 * h);
        }
        return J;
    }
    NewtonFilm film() {
        return NewtonFilm{[this](double X, double Y) { return at(X, Y); },
                          [this](Matrix2& J) {
                              ++stiffnesses;
                              J = slope();
                              return Outcome{};
                          }};
    }
};

struct Case {
    std::string name;
    double startX, startY;
    double cubic;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NewtonOnAModelFilm : public ::testing::TestWithParam<Case> {};

// The answer balances the load within the tolerance (the residual is
// evaluated afresh there), in a few evaluations, from near and far.
TEST_P(NewtonOnAModelFilm, BalancesTheLoadWithinTheTolerance) {
    const Case c = GetParam();
    ModelFilm m;
    m.cubic = c.cubic;
    const ForceImbalance start = m.at(c.startX, c.startY);
    const double tolerance = 0.8 * 0.005;
    const analysis::NewtonEnd end = analysis::newtonEquilibrium(m.film(), c.startX, c.startY, start, tolerance, 60);
    ASSERT_TRUE(end.outcome.completed()) << static_cast<int>(end.outcome.status);
    ModelFilm check;
    check.cubic = c.cubic;
    const ForceImbalance e = check.at(end.X, end.Y);
    EXPECT_LT(std::fabs(e.EX), tolerance);
    EXPECT_LT(std::fabs(e.EY), tolerance);
    EXPECT_LE(end.evaluations, 15);
    EXPECT_EQ(end.evaluations, m.evaluations - 1);
    EXPECT_EQ(end.steps, m.stiffnesses);
    // the last point evaluated is the answer (the caller's fields are there)
    EXPECT_EQ(m.lastX, end.X);
    EXPECT_EQ(m.lastY, end.Y);
}

INSTANTIATE_TEST_SUITE_P(Starts, NewtonOnAModelFilm,
                         ::testing::Values(Case{"Linear_FromTheCentre", 0.0, 0.0, 0.0},
                                           Case{"Linear_FromHalfWay", 0.25, -0.43, 0.0},
                                           Case{"Cubic_FromTheCentre", 0.0, 0.0, 3.0},
                                           Case{"Cubic_FromHalfWay", 0.25, -0.43, 3.0},
                                           Case{"StiffCubic_FromNearTheBush", -0.6, -0.7, 40.0}),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(NewtonEquilibrium, StaysInsideTheClearance) {
    // A soft film whose answer lies beyond the bush: the steps approach the
    // bush and never reach it.
    ModelFilm m;
    m.K = Matrix2{{{0.05, 0.0}, {0.0, 0.05}}};
    m.cubic = 0.0;
    m.loadY = -0.2;  // the linear answer lies at Y = 4, outside the clearance
    double X = 0.1, Y = 0.0;
    NewtonFilm film = m.film();
    double reached = 0;
    NewtonFilm watched{[&](double x, double y) {
                           EXPECT_LT(std::hypot(x, y), 1.0);
                           reached = std::max(reached, std::hypot(x, y));
                           return film.evaluate(x, y);
                       },
                       film.stiffness};
    const ForceImbalance start = m.at(X, Y);
    const analysis::NewtonEnd end = analysis::newtonEquilibrium(watched, X, Y, start, 1e-3, 20);
    EXPECT_EQ(end.outcome.status, Status::EquilibriumNotFound);
    EXPECT_EQ(end.evaluations, 20);
    EXPECT_LT(reached, 1.0);
}

TEST(NewtonEquilibrium, AStiffnessThatCannotBeInvertedEndsTheSearch) {
    ModelFilm m;
    NewtonFilm film{[&](double X, double Y) { return m.at(X, Y); },
                    [](Matrix2& J) {
                        J = Matrix2{{{1.0, 2.0}, {2.0, 4.0}}};
                        return Outcome{};
                    }};
    const analysis::NewtonEnd end = analysis::newtonEquilibrium(film, 0.1, 0.1, m.at(0.1, 0.1), 1e-3, 60);
    EXPECT_EQ(end.outcome.status, Status::EquilibriumNotFound);
    EXPECT_EQ(end.evaluations, 0);
}

TEST(NewtonEquilibrium, AStopOfASolutionEndsTheSearchWithIt) {
    ModelFilm m;
    NewtonFilm film = m.film();
    NewtonFilm failing{[&](double X, double Y) {
                           ForceImbalance e = film.evaluate(X, Y);
                           e.outcome.status = Status::StaticSolverLimit;
                           return e;
                       },
                       film.stiffness};
    const analysis::NewtonEnd end = analysis::newtonEquilibrium(failing, 0.0, 0.0, m.at(0.0, 0.0), 1e-3, 60);
    EXPECT_EQ(end.outcome.status, Status::StaticSolverLimit);
    EXPECT_EQ(end.evaluations, 1);
}

TEST(NewtonEquilibrium, AStartWithinTheToleranceIsTheAnswer) {
    ModelFilm m;
    m.loadY = 0.0;
    const analysis::NewtonEnd end = analysis::newtonEquilibrium(m.film(), 0.0, 0.0, m.at(0.0, 0.0), 1e-3, 60);
    EXPECT_TRUE(end.outcome.completed());
    EXPECT_EQ(end.evaluations, 0);
    EXPECT_EQ(end.steps, 0);
}

}  // namespace
