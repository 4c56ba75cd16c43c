/*
 * Tests for the Reynolds pressure solver on one wedge of a plain bore. NOSREY turns the film into
 * the node coefficients DI, EI, F1I and WI, relaxes the pressure with SOR, and integrates it with
 * NOSNO into the forces WX and WY. SOR1 solves for a perturbation field around a static field, and
 * NOSNO1 integrates an array indexed by local wedge rows. WedgeFixture holds the shared arrays and
 * the event log. A test first sets the film with film() or by filling H and DHQ, then calls
 * supply(), then calls solve() or a routine directly. The logged events are replayed into the
 * classic text form and compared with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "model/array.hpp"
#include "model/events.hpp"
#include "model/derived.hpp"
#include "model/work_arrays.hpp"
#include "film/film.hpp"
#include "io/render.hpp"
#include "pressure/reynolds.hpp"
#include "support/names.hpp"
#include "support/wedge.hpp"

namespace {

using namespace talwen;
using namespace talwen::pressure;

// Angles here are in radians, so the 10 to 170 degree defaults become 10*PI/180 and 170*PI/180.
const double PI = 4.0 * std::atan(1.0);

// The text the classic run shows for `events`: console, then iteration log.
std::pair<std::string, std::string> rendered(const EventLog& events) {
    // Each call replays into a fresh capture, so calling rendered twice on the same log gives the
    // same text.
    report::CaptureText text;
    report::ClassicRenderer renderer(text, true);
    events.replay(renderer);
    return {text.consoleText, text.logText};
}

// One wedge of a plain bore with its work arrays.
struct WedgeFixture {
    Wedge w;
    SolverLimits lim;
    double DZ;
    Array1 DI, EI, F1I, WI, H, DHQ, POM1;
    Array2 P, PS, PS1;
    EventLog events;

    // Every work array has NFI rows, and each two-dimensional array has NZ axial lines, so the
    // wedge and the grid always have matching sizes.
    WedgeFixture(int NFI, int NZ, double FIP = 10.0 * PI / 180, double FIK = 170.0 * PI / 180,
                 double ZL = 0.5, int IMAX = 5000, double TOL = 1e-9)
        : DI(NFI), EI(NFI), F1I(NFI), WI(NFI), H(NFI), DHQ(NFI), POM1(NFI), P(NFI, NZ),
          PS(NFI, NZ), PS1(NFI, NZ) {
        w = talwen::testing::singleWedge(NFI, FIP, FIK);
        lim = SolverLimits{ZL, IMAX, TOL, NZ};
        // NZ must be at least 2. For example, ZL = 0.5 and NZ = 5 give DZ = 0.125.
        DZ = ZL / (NZ - 1);
    }
    NodeCoefficients coef() { return NodeCoefficients{DI, EI, F1I, WI}; }
    void supply(double PZ) {
        for (int j = 1; j <= lim.NZ - 1; ++j) {
            P(w.IFP, j) = PZ;
            P(w.IFK, j) = PZ;
        }
    }
    void film(double EPS, double GAM) { film::SZCZEL(EPS, GAM, 0.0, 0.0, w, H, DHQ); }
    Outcome solve(double& WX, double& WY) {
        return NOSREY(H, DHQ, coef(), POM1, w, DZ, lim, P, WX, WY, events);
    }
};

TEST(NOSREY, ConstantFilmCarriesOnlyTheSupplyPressure) {
    WedgeFixture f(9, 5);
    f.H.fill(1.0);
    f.DHQ.fill(0.0);
    f.supply(0.3);
    double WX, WY;
    f.solve(WX, WY);
    // With DFI equal to DZ, s = 1 and the expected DI is -1/4, as the next test checks.
    const double s = (f.w.DFI / f.DZ) * (f.w.DFI / f.DZ);
    for (int k = 2; k <= 8; ++k) {
        EXPECT_DOUBLE_EQ(f.DI(k), -1.0 / (2.0 * (1.0 + s)));
        // A constant film with zero DHQ gives equal neighbour coefficients and a zero source term.
        EXPECT_EQ(f.DI(k), f.EI(k));
        EXPECT_EQ(f.WI(k), 0.0);
        for (int j = 1; j <= 4; ++j) {
            EXPECT_GT(f.P(k, j), 0.0);
            EXPECT_LT(f.P(k, j), 0.3);
        }
        EXPECT_EQ(f.P(k, 5), 0.0);  // bush edge stays ambient
    }
}

TEST(NOSREY, EqualStepsGiveQuarterAxialCoefficient) {
    // DFI = DZ: s = 1, A0 = -4
    WedgeFixture f(9, 9, 0.0, 1.0, 1.0);
    f.H.fill(1.0);
    f.DHQ.fill(0.0);
    double WX, WY;
    f.solve(WX, WY);
    EXPECT_EQ(f.F1I(5), -0.25);
    EXPECT_EQ(f.DI(5), -0.25);
}

// A converged field solves the node equation wherever the film is not
// cavitated, with the mirror rule at the mid-plane.
TEST(SOR, ConvergedFieldSolvesTheNodeEquation) {
    // Extra sweeps and a tight tolerance let the residual check below hold to 1e-8 of the peak.
    WedgeFixture f(33, 11, 10.0 * PI / 180, 170.0 * PI / 180, 0.5, 20000, 1e-12);
    f.film(0.6, 0.5 * PI);
    f.supply(0.05);
    double WX, WY;
    f.solve(WX, WY);
    double largest = 0.0;
    int cavitated = 0;
    for (int k = 2; k <= 32; ++k)
        for (int j = 1; j <= 10; ++j) {
            largest = std::max(largest, f.P(k, j));
            // Nodes held at exactly zero are cavitated, and the node equation is not expected to
            // hold there.
            if (f.P(k, j) == 0.0) {
                ++cavitated;
                continue;
            }
            const int lower = j == 1 ? 2 : j - 1;
            const double rhs = f.WI(k) - f.DI(k) * f.P(k + 1, j) - f.EI(k) * f.P(k - 1, j) -
                               f.F1I(k) * (f.P(k, j + 1) + f.P(k, lower));
            EXPECT_NEAR(f.P(k, j), rhs, 1e-8 * largest) << k << "," << j;
        }
    EXPECT_GT(cavitated, 0);  // the diverging half of the film cavitates
    EXPECT_GT(largest, 0.05);
    // The film pushes the journal away from the thin side (90 deg).
    EXPECT_LT(WY, 0.0);
    EXPECT_TRUE(f.events.events.empty());
}

TEST(SOR, DivergingFilmCavitatesInOneSweep) {
    // Each coefficient is negative and P starts at zero, so the first update gives WI = -0.01.
    // That value is cut back to zero, and every node stays zero.
    WedgeFixture f(9, 5, 0.0, 1.0, 0.5, 2);  // IMAX = 2: one sweep only
    f.DI.fill(-0.2);
    f.EI.fill(-0.2);
    f.F1I.fill(-0.05);
    f.WI.fill(-0.01);
    EXPECT_TRUE(SOR(f.coef(), f.w, f.lim, f.P, f.events).completed());
    for (int k = 1; k <= 9; ++k)
        for (int j = 1; j <= 5; ++j) EXPECT_EQ(f.P(k, j), 0.0);
    EXPECT_TRUE(f.events.events.empty());
}

TEST(SOR, WedgeWithoutInteriorRowsIsReturnedUnchanged) {
    // Two rows are both boundary rows, so there is nothing to relax.
    WedgeFixture f(2, 5, 0.0, 1.0, 0.5, 2);
    f.supply(0.7);
    EXPECT_TRUE(SOR(f.coef(), f.w, f.lim, f.P, f.events).completed());
    EXPECT_EQ(f.P(1, 1), 0.7);
    EXPECT_EQ(f.P(2, 4), 0.7);
    EXPECT_EQ(f.P(2, 5), 0.0);
    EXPECT_TRUE(f.events.events.empty());
}

TEST(SOR, SweepLimitWarnsFourTimesThenEndsTheRun) {
    // IMAX = 2 cannot meet TOL. NOSREY tries four times, logging IOMEG 0..3, and then reports
    // StaticSolverLimit with 3 retries.
    WedgeFixture f(17, 9, 0.0, 2.0, 0.5, 2);
    f.H.fill(1.0);
    f.DHQ.fill(0.0);
    f.supply(1.0);
    double WX, WY;
    const Outcome o = f.solve(WX, WY);
    EXPECT_EQ(o.status, Status::StaticSolverLimit);
    EXPECT_EQ(o.wedge, 1);
    EXPECT_EQ(o.retries, 3);
    ASSERT_EQ(f.events.events.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const auto* s = std::get_if<SweepLimitReached>(&f.events.events[static_cast<std::size_t>(i)]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->IOMEG, i);
    }
    // the classic run shows the four warnings and, as the run stops, the reason
    f.events.emit(Stopped{o});
    const std::string expected =
        "          UWAGA-IP=IMAX - PROCEDURA SOR, IOMEG=0\n"
        "          UWAGA-IP=IMAX - PROCEDURA SOR, IOMEG=1\n"
        "          UWAGA-IP=IMAX - PROCEDURA SOR, IOMEG=2\n"
        "          UWAGA-IP=IMAX - PROCEDURA SOR, IOMEG=3\n"
        "\n"
        "          IP=IMAX  -  PROCEDURA  SOR  \n"
        "     OBLICZENIA PRZERWANO -ZWIEKSZ DOKLADNOSC PODZIALU SIATKI\n";
    EXPECT_EQ(rendered(f.events).first, expected);
    EXPECT_EQ(rendered(f.events).second, expected);
    // the retries kept the supply pressure on the boundary rows
    EXPECT_EQ(f.P(1, 1), 1.0);
    EXPECT_EQ(f.P(17, 8), 1.0);
}

TEST(NOSNO, UniformPressureOverAFullCircleGivesNoForce) {
    // Over a whole period, a constant pressure times cos or sin integrates to zero.
    WedgeFixture f(25, 5, 0.3, 0.3 + 2 * PI);
    f.P.fill(2.0);
    double WX, WY;
    NOSNO(f.P, f.POM1, f.w, f.DZ, 5, WX, WY);
    EXPECT_NEAR(WX, 0.0, 1e-13);
    EXPECT_NEAR(WY, 0.0, 1e-13);
}

class SimpsonAxial : public ::testing::TestWithParam<int> {};

TEST_P(SimpsonAxial, RowIntegralOfAUniformRowIsExact) {
    const int NZ = GetParam();
    WedgeFixture f(3, NZ, 0.0, 1.0, 0.8);
    f.P.fill(1.5);
    double WX, WY;
    NOSNO(f.P, f.POM1, f.w, f.DZ, NZ, WX, WY);
    // Simpson's rule is exact for a constant, and the expected value is twice the integral over
    // the length. For NZ = 3 and ZL = 0.8, this gives 2*1.5*0.8 = 2.4.
    EXPECT_NEAR(f.POM1(1), 2.0 * 1.5 * (NZ - 1) * f.DZ, 1e-14);
}

// The line counts are odd so that Simpson's rule has an even number of intervals.
INSTANTIATE_TEST_SUITE_P(OddLineCounts, SimpsonAxial, ::testing::Values(3, 5, 7, 11),
                         talwen::testing::PrintedName());

TEST(NOSNO, SimpsonWeightsOfTheSmallestGrids) {
    // NZ = 3 axially, NFI = 3 around: weights 1, 4, 1 both ways
    WedgeFixture f(3, 3, 0.0, 0.2, 0.5);
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 3; ++j) f.P(k, j) = k * 10.0 + j;
    double WX, WY;
    NOSNO(f.P, f.POM1, f.w, f.DZ, 3, WX, WY);
    for (int k = 1; k <= 3; ++k)
        EXPECT_DOUBLE_EQ(f.POM1(k), (f.P(k, 1) + 4 * f.P(k, 2) + f.P(k, 3)) * 2 * f.DZ / 3);
    // WX is minus the Simpson sum of POM1*cos over the wedge, with weights 1, 4, 1 and step/3 =
    // 0.1/3.
    const double ex = -(f.POM1(1) * std::cos(0.0) + 4 * f.POM1(2) * std::cos(0.1) +
                        f.POM1(3) * std::cos(0.2)) * 0.1 / 3;
    EXPECT_NEAR(WX, ex, 1e-14);
}

TEST(NOSNO1, AgreesWithTheStaticIntegrationOnTheSameField) {
    WedgeFixture f(9, 7, 0.4, 2.0);
    // the wedge as rows 4 .. 12 of a larger global array
    Array2 P(14, 7), PS(9, 7);
    Wedge w = f.w;
    w.IFP = 4;
    w.IFK = 12;
    for (int m = 1; m <= 9; ++m)
        for (int j = 1; j <= 7; ++j) {
            const double v = std::sin(0.3 * m) * (8 - j) + 0.01 * m * j;
            P(w.IFP + m - 1, j) = v;
            PS(m, j) = v;
        }
    Array1 POM1(9);
    double WX, WY, A, B;
    NOSNO(P, POM1, w, f.DZ, 7, WX, WY);
    NOSNO1(PS, POM1, w, f.DZ, 7, A, B);
    EXPECT_EQ(WX, A);
    EXPECT_EQ(WY, B);
}

TEST(SOR1, CavitatedStaticFieldGivesZeroPerturbation) {
    WedgeFixture f(9, 5, 0.0, 1.0, 0.5, 2);
    f.DI.fill(-0.2);
    f.EI.fill(-0.2);
    f.F1I.fill(-0.05);
    Array2 R(9, 5);
    R.fill(3.0);
    // Where the static pressure is zero, the perturbation stays zero even with R = 3.
    EXPECT_TRUE(SOR1(f.P, f.coef(), R, f.w, f.lim, f.PS).completed());  // P is all zero
    for (int m = 1; m <= 9; ++m)
        for (int j = 1; j <= 5; ++j) EXPECT_EQ(f.PS(m, j), 0.0);
}

TEST(SOR1, WedgeWithoutInteriorRowsReturnsAtOnce) {
    WedgeFixture f(2, 5, 0.0, 1.0, 0.5, 2);
    Array2 R(2, 5);
    R.fill(1.0);
    EXPECT_TRUE(SOR1(f.P, f.coef(), R, f.w, f.lim, f.PS).completed());
    EXPECT_EQ(f.PS(1, 1), 0.0);
}

TEST(SOR1, PerturbationKeepsItsSignAndSolvesTheNodeEquation) {
    // A uniform static pressure of 1.0 leaves no node cavitated. R changes sign at row 9.
    WedgeFixture f(17, 9, 0.0, 2.0, 0.5, 20000, 1e-12);
    f.DI.fill(-0.2);
    f.EI.fill(-0.2);
    f.F1I.fill(-0.05);
    f.P.fill(1.0);
    Array2 R(17, 9);
    for (int m = 1; m <= 17; ++m)
        for (int j = 1; j <= 9; ++j) R(m, j) = m < 9 ? -0.01 : 0.02;
    EXPECT_TRUE(SOR1(f.P, f.coef(), R, f.w, f.lim, f.PS).completed());
    bool negative = false;
    for (int m = 2; m <= 16; ++m)
        for (int j = 1; j <= 8; ++j) {
            const int lower = j == 1 ? 2 : j - 1;
            const double rhs = R(m, j) - f.DI(m) * f.PS(m + 1, j) - f.EI(m) * f.PS(m - 1, j) -
                               f.F1I(m) * (f.PS(m, j + 1) + f.PS(m, lower));
            EXPECT_NEAR(f.PS(m, j), rhs, 1e-10);
            negative = negative || f.PS(m, j) < 0.0;
        }
    // Unlike SOR, SOR1 does not cut negative values back to zero.
    EXPECT_TRUE(negative);
}

TEST(SOR1, SweepLimitEndsTheRun) {
    WedgeFixture f(9, 5, 0.0, 1.0, 0.5, 2);
    f.DI.fill(-0.2);
    f.EI.fill(-0.2);
    f.F1I.fill(-0.05);
    f.P.fill(1.0);
    Array2 R(9, 5);
    R.fill(0.5);
    // One sweep cannot meet the tolerance. SOR1 reports the sweep count and logs no warning
    // events.
    const Outcome o = SOR1(f.P, f.coef(), R, f.w, f.lim, f.PS);
    EXPECT_EQ(o.status, Status::PerturbationSolverLimit);
    EXPECT_EQ(o.sweeps, 1);  // IMAX = 2 allows one sweep
    f.events.emit(Stopped{o});
    const std::string expected = "\n\n" + std::string(30, ' ') +
                                 "UWAGA-IP=IMAX  -  PROCEDURA SOR1 \n\n\n";
    EXPECT_EQ(rendered(f.events).first, expected);
    EXPECT_EQ(rendered(f.events).second, expected);
}

}  // namespace
