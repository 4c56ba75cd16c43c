#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>

#include "model/array.hpp"
#include "model/derived.hpp"
#include "model/work_arrays.hpp"
#include "film/film.hpp"
#include "film/viscosity.hpp"
#include "support/names.hpp"

namespace {

using talwen::Array1;
using talwen::Wedge;
using talwen::film::KIESZ;
using talwen::film::LEPFUN;
using talwen::film::SZCZEL;

const double PI = 4.0 * std::atan(1.0);

// A wedge over the full circle with lines every 90 degrees.
Wedge quarterWedge() {
    Wedge w;
    w.NKL = 1;
    w.NFI = 5;
    w.FIP = 0.0;
    w.FIK = 2 * PI;
    w.DFI = 0.5 * PI;
    w.IFP = 1;
    w.IFK = 5;
    return w;
}

TEST(SZCZEL, CentredJournalInPlainBoreHasUnitFilm) {
    Array1 H(5), DHQ(5);
    SZCZEL(0.0, 1.3, 0.0, 0.0, quarterWedge(), H, DHQ);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(H(k), 1.0);
        EXPECT_EQ(DHQ(k), 0.0);
    }
}

TEST(SZCZEL, PlainBoreIsThinnestTowardsTheJournal) {
    Array1 H(5), DHQ(5);
    SZCZEL(0.5, 0.5 * PI, 0.0, 0.0, quarterWedge(), H, DHQ);
    EXPECT_NEAR(H(2), 0.5, 1e-15);  // line at 90 deg
    EXPECT_NEAR(DHQ(2), 0.0, 1e-15);
    EXPECT_NEAR(H(4), 1.5, 1e-15);  // line at 270 deg
    EXPECT_NEAR(H(1), 1.0, 1e-15);
    EXPECT_NEAR(DHQ(1), -0.5, 1e-15);  // film getting thinner towards 90 deg
}

TEST(SZCZEL, DisplacedBoreCentreSeesTheJournalFromItsOwnCentre) {
    // Bore centre at (0, 0.2), journal at (0.5, 0): seen from the bore centre
    // the journal lies at distance sqrt(0.29) in the direction of (0.5, -0.2).
    Wedge w = quarterWedge();
    w.NFI = 2;
    w.IFK = 2;
    const double dir = std::atan2(-0.2, 0.5);
    w.FIP = dir;
    w.DFI = PI;
    Array1 H(2), DHQ(2);
    SZCZEL(0.5, 0.0, 0.0, 0.2, w, H, DHQ);
    EXPECT_NEAR(H(1), 1.0 - std::sqrt(0.29), 1e-12);
    EXPECT_NEAR(H(2), 1.0 + std::sqrt(0.29), 1e-12);
    EXPECT_NEAR(DHQ(1), 0.0, 1e-12);
}

// The three centres on one line: the triangle degenerates, and the journal
// must still be seen in the right direction from the bore centre.
struct Collinear {
    double EPS, GAM, XSW, YSW;
};

void PrintTo(const Collinear& c, std::ostream* os) {
    *os << "EPS=" << c.EPS << " GAM=" << c.GAM << " XSW=" << c.XSW << " YSW=" << c.YSW;
}

class SZCZELCollinear : public ::testing::TestWithParam<Collinear> {};

TEST_P(SZCZELCollinear, GivesTheGeometricAnswer) {
    const Collinear c = GetParam();
    const double jx = c.EPS * std::cos(c.GAM), jy = c.EPS * std::sin(c.GAM);
    const double dx = jx - c.XSW, dy = jy - c.YSW;
    const double dist = std::hypot(dx, dy);
    Wedge w = quarterWedge();
    w.NFI = 2;
    w.IFK = 2;
    w.FIP = std::atan2(dy, dx);
    w.DFI = PI;
    Array1 H(2), DHQ(2);
    SZCZEL(c.EPS, c.GAM, c.XSW, c.YSW, w, H, DHQ);
    ASSERT_TRUE(std::isfinite(H(1)));
    EXPECT_NEAR(H(1), 1.0 - dist, 1e-7);
    EXPECT_NEAR(H(2), 1.0 + dist, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SZCZELCollinear,
    ::testing::Values(Collinear{0.0, 0.0, 0.25, 0.0},       // journal at the bearing centre
                      Collinear{0.3, 0.0, 0.25, 0.0},       // beyond the bore centre
                      Collinear{0.1, 0.0, 0.25, 0.0},       // between the centres
                      Collinear{0.3, PI, 0.25, 0.0},        // opposite side
                      Collinear{0.2, 0.0, -0.25, 0.0},      // two-lobe bore, GAM on the lobe axis
                      Collinear{0.4, 0.5 * PI, 0.0, 0.1}),
    talwen::testing::PrintedName());

TEST(SZCZEL, NegativeFilmKeepsItsValueAndZeroSlope) {
    Array1 H(5), DHQ(5);
    SZCZEL(1.5, 0.0, 0.0, 0.0, quarterWedge(), H, DHQ);
    EXPECT_NEAR(H(1), -0.5, 1e-15);
    EXPECT_EQ(DHQ(1), 0.0);
    EXPECT_GT(H(2), 0.0);
    EXPECT_NE(DHQ(2), 0.0);
}

TEST(SZCZEL, EmptyWedgeWritesNothing) {
    Wedge w = quarterWedge();
    w.IFP = 3;
    w.IFK = 2;
    Array1 H(5), DHQ(5);
    H.fill(7.0);
    SZCZEL(0.5, 0.0, 0.0, 0.0, w, H, DHQ);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(H(k), 7.0);
}

struct OilCase {
    int ILEP;
    double TEMP;
    double ETA;
    double tol;
};

void PrintTo(const OilCase& c, std::ostream* os) {
    *os << "ILEP=" << c.ILEP << " TEMP=" << std::setprecision(10) << c.TEMP;
}

class LEPFUNCase : public ::testing::TestWithParam<OilCase> {};

TEST_P(LEPFUNCase, UsesTheStoredCoefficients) {
    const OilCase c = GetParam();
    EXPECT_NEAR(LEPFUN(c.TEMP, c.ILEP), c.ETA, c.tol);
}

INSTANTIATE_TEST_SUITE_P(
    Laws, LEPFUNCase,
    ::testing::Values(OilCase{2, 40.0, 0.03500000089406967, 0.0},  // exact with single-precision constants
                      OilCase{2, 100.0, 0.0048059996, 1e-10},       // boundary belongs to the lower segment
                      OilCase{2, 100.0001, 0.0047999937, 1e-10},
                      OilCase{1, 140.0, 0.0050000000, 1e-9},
                      OilCase{3, 140.0, 0.0050000000, 1e-9},
                      OilCase{-1, 300.0, 0.0005999999, 1e-10},  // above 250 C treated as 250 C
                      OilCase{2, 260.0, 0.0008400001, 1e-10}),
    talwen::testing::PrintedName());

// The groove flow: balance of supply pressure and a linear plus quadratic loss.
struct GrooveFixture {
    Array1 H{4};
    std::array<double, 5> QK{};  // groove flow of each wedge, 1-based
    std::array<double, 5> FIRW{};
    std::array<int, 5> IFKW{};
    GrooveFixture() {
        H.fill(1.0);
        FIRW = {0.0, 0.4, 0.4, 0.0, 0.0};
        IFKW = {0, 2, 4, 0, 0};
        QK.fill(-1.0);
    }
};

TEST(KIESZ, SymmetricGrooveFlow) {
    GrooveFixture f;
    KIESZ(f.H, f.QK, f.FIRW, 1.0, 0.5, 1.0, 0.8, 1.0, 2, f.IFKW);
    EXPECT_NEAR(f.QK[1], 2.0 * (std::sqrt(235.0) - 15.0) / 5.0, 1e-15);
    EXPECT_NEAR(f.QK[1], 0.131884, 1e-6);
    EXPECT_EQ(f.QK[2], f.QK[1]);
    // only the entries of the two grooves change
    EXPECT_EQ(f.QK[0], -1.0);
    EXPECT_EQ(f.QK[3], -1.0);
    EXPECT_EQ(f.QK[4], -1.0);
}

TEST(KIESZ, EdgesComeFromTheWedgesAroundTheGroove) {
    GrooveFixture f;
    f.H(4) = 0.5;  // last line of wedge 2, the upstream edge of groove 1
    KIESZ(f.H, f.QK, f.FIRW, 1.0, 0.5, 1.0, 0.8, 1.0, 2, f.IFKW);
    EXPECT_LT(f.QK[1], f.QK[2]);
}

TEST(KIESZ, LimitsOfTheFormula) {
    GrooveFixture f;
    KIESZ(f.H, f.QK, f.FIRW, 1.0, 0.5, 0.0, 0.8, 1.0, 2, f.IFKW);
    EXPECT_EQ(f.QK[1], 0.0);  // no supply pressure, no flow

    KIESZ(f.H, f.QK, f.FIRW, 1.0, 0.5, 1.0, 0.0, 1.0, 2, f.IFKW);
    EXPECT_NEAR(f.QK[1], 2.0 * 1.0 / 15.0, 1e-15);  // no quadratic loss: 2 PZ / b

    f.FIRW[1] = 0.0;
    KIESZ(f.H, f.QK, f.FIRW, 1.0, 0.5, 1.0, 0.8, 1.0, 2, f.IFKW);
    EXPECT_EQ(f.QK[1], 0.0);  // a groove of no width
    EXPECT_TRUE(std::isfinite(f.QK[2]));
}

TEST(KIESZ, StrongerQuadraticLossLowersTheFlow) {
    GrooveFixture a, b;
    KIESZ(a.H, a.QK, a.FIRW, 1.0, 0.5, 1.0, 0.8, 1.0, 2, a.IFKW);
    KIESZ(b.H, b.QK, b.FIRW, 1.0, 0.5, 1.0, 8.0, 1.0, 2, b.IFKW);
    EXPECT_LT(b.QK[1], a.QK[1]);
}

}  // namespace
