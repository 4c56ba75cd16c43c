// The rotor frame of the coefficients: signs (a restoring film is a positive
// spring and a positive damper), indices (force first, motion second), and
// turned axes against the Lund frame the validation uses, on the operating
// point of the bundled example.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "analysis/operating_point.hpp"
#include "io/reader.hpp"
#include "model/coefficient_frame.hpp"
#include "model/events.hpp"
#include "support/workdir.hpp"

namespace {

using namespace talwen;

TEST(CoefficientFrame, RotorFrameNegatesTheFilmDerivativesIndexForIndex) {
    const Matrix2 K{{{-1.0, -2.0}, {3.0, -4.0}}};  // K[0][1] = dWx/dy
    const Matrix2 D{{{-5.0, 6.0}, {7.0, -8.0}}};
    const FrameCoefficients rotor = inFrame(K, D, CoefficientFrame::Rotor);
    const FrameCoefficients film = inFrame(K, D, CoefficientFrame::Film);
    EXPECT_EQ(film.k, K);
    EXPECT_EQ(film.c, D);
    EXPECT_EQ(rotor.k[0][0], 1.0);
    EXPECT_EQ(rotor.k[0][1], 2.0);   // kxy: force x per displacement y
    EXPECT_EQ(rotor.k[1][0], -3.0);  // kyx
    EXPECT_EQ(rotor.c[1][1], 8.0);
    EXPECT_EQ(parseCoefficientFrame("rotor"), CoefficientFrame::Rotor);
    EXPECT_EQ(parseCoefficientFrame(name(CoefficientFrame::Film)), CoefficientFrame::Film);
    EXPECT_THROW(parseCoefficientFrame("lund"), std::invalid_argument);
}

// The example bearing: in the rotor frame its film is a restoring spring and
// a dissipating damper (positive direct terms, positive definite symmetric
// part of the damping), the film force of a small displacement agrees with
// F = -k x to first order, and the axes turned to the load (ALFW = 270)
// give the Lund-frame relations of docs/reports.md.
TEST(CoefficientFrame, ExampleBearingInTheRotorFrame) {
    const std::filesystem::path file =
        std::filesystem::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN";
    DataSet ds = input::DANE(talwen::testing::readFile(file), "PRZYKLAD.DAN").data;
    NullEvents log;
    const OperatingPoint op = analysis::computeOperatingPoint(ds, log);
    ASSERT_TRUE(op.outcome.completed());
    const FrameCoefficients r = inFrame(op.results.stiffness, op.results.damping, CoefficientFrame::Rotor);
    EXPECT_GT(r.k[0][0] + r.k[1][1], 0.0);
    EXPECT_GT(r.k[1][1], 0.0);  // the load is vertical: the film is stiff vertically
    EXPECT_GT(r.c[0][0], 0.0);
    EXPECT_GT(r.c[1][1], 0.0);
    const double symmetric = 0.5 * (r.c[0][1] + r.c[1][0]);
    EXPECT_GT(r.c[0][0] * r.c[1][1] - symmetric * symmetric, 0.0);

    // the film force at the operating point with the journal moved by a small
    // dy: WZ = 0 evaluates the film force at the given position
    const double dy = 1e-4;  // [CR]
    const auto filmForce = [&](double shiftY) {
        DataSet at = ds;
        const double PI = 4.0 * std::atan(1.0);
        const double x = op.EPS * std::cos(op.GAM), y = op.EPS * std::sin(op.GAM) + shiftY;
        at.WZ = 0;
        at.EPS = std::sqrt(x * x + y * y);
        at.GAM = std::atan2(y, x) * 180.0 / PI;
        const OperatingPoint p = analysis::computeOperatingPoint(at, log);
        EXPECT_TRUE(p.outcome.completed());
        return std::array<double, 2>{p.results.forceX, p.results.forceY};
    };
    const auto up = filmForce(dy), down = filmForce(-dy);
    const double step = 2 * dy * ds.CR;
    // F = -k x on the journal: dF/dy = -k[.][1]
    EXPECT_NEAR(-(up[1] - down[1]) / step, r.k[1][1], 0.03 * std::fabs(r.k[1][1]));
    EXPECT_NEAR(-(up[0] - down[0]) / step, r.k[0][1], 0.03 * std::fabs(r.k[1][1]));

    // Lund's frame: x along the load (270 deg), y 90 deg ahead
    const double PI = 4.0 * std::atan(1.0);
    const Matrix2 L = turned(r.k, ds.ALFW * PI / 180.0);
    const Matrix2& C = op.results.stiffness;
    const double scale = std::fabs(C[1][1]) * 1e-12;
    EXPECT_NEAR(L[0][0], -C[1][1], scale);
    EXPECT_NEAR(L[0][1], C[1][0], scale);
    EXPECT_NEAR(L[1][0], C[0][1], scale);
    EXPECT_NEAR(L[1][1], -C[0][0], scale);
    // and back
    const Matrix2 back = turned(L, -ds.ALFW * PI / 180.0);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(back[i][j], r.k[i][j], scale);
}

}  // namespace
