/*
 * Checks three film routines on one wedge of a plain bore: PREDKO, which the tests treat as the
 * smaller of inflow and side leakage; TARCIE for friction; and DYNPER for stiffness and damping.
 * The Bearing fixture owns every array these routines read and write. force() fills film
 * thickness, coefficients and pressure for a journal position through SZCZEL and NOSREY.
 * squeezeForce() adds a squeeze term to that static free term and solves again. Central
 * differences of force() and squeezeForce() then give stiffness and damping that are independent
 * of DYNPER, which the main test runs on the arrays force() left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "coefficients/coefficients.hpp"
#include "model/array.hpp"
#include "model/events.hpp"
#include "film/film.hpp"
#include "pressure/reynolds.hpp"
#include "support/names.hpp"
#include "support/wedge.hpp"

namespace {

using namespace talwen;
using namespace talwen::coefficients;
using pressure::NodeCoefficients;
using pressure::SolverLimits;

// π from the arctangent, so it carries full double precision without a literal.
const double PI = 4.0 * std::atan(1.0);

// One wedge of a plain bore, as the operating-point driver sees it.
struct Bearing {
    Wedge w;
    SolverLimits lim;
    // Axial step between the NZ nodes: ZL 0.5 over NZ 5 gives 0.125.
    double DZ;
    // Pressure that force() writes into the first and last circumferential rows before each solve;
    // it stays 0 unless a test sets it.
    double PZ = 0.0;
    Array1 DI, EI, F1I, WI, H, DHQ, POM1, POM5;
    Array2 P, PS, PS1, RX, RXP, RY, RYP, POM2;
    NullEvents log;

    Bearing(int NFI, int NZ, double FIP, double FIK, double ZL, double TOL = 1e-12)
        : DI(NFI), EI(NFI), F1I(NFI), WI(NFI), H(NFI), DHQ(NFI), POM1(NFI), POM5(NZ),
          P(NFI, NZ), PS(NFI, NZ), PS1(NFI, NZ), RX(NFI, NZ), RXP(NFI, NZ), RY(NFI, NZ),
          RYP(NFI, NZ), POM2(NFI, NZ) {
        w = talwen::testing::singleWedge(NFI, FIP, FIK);
        // The second field is the sweep limit IMAX, which SweepLimitEndsTheRun lowers to 2 after
        // the static solve.
        lim = SolverLimits{ZL, 200000, TOL, NZ};
        DZ = ZL / (NZ - 1);
    }
    NodeCoefficients coef() { return NodeCoefficients{DI, EI, F1I, WI}; }
    PerturbationArrays pert() { return PerturbationArrays{PS, RX, RXP, RY, RYP, POM1}; }

    // Static film force with the journal centre at (X, Y).
    std::array<double, 2> force(double X, double Y) {
        // Converts the Cartesian centre to eccentricity and angle: (0.25, 0.55) gives a radius of
        // about 0.604.
        film::SZCZEL(std::hypot(X, Y), std::atan2(Y, X), 0.0, 0.0, w, H, DHQ);
        for (int j = 1; j <= lim.NZ - 1; ++j) P(1, j) = P(w.NFI, j) = PZ;
        double WX, WY;
        // A failed solve is recorded as a test failure but does not stop the caller; the force is
        // returned either way.
        EXPECT_TRUE(pressure::NOSREY(H, DHQ, coef(), POM1, w, DZ, lim, P, WX, WY, log).completed());
        return {WX, WY};
    }

    // Static film force at (X, Y) with the journal centre moving at (VX, VY):
    // the squeeze term joins the free term of the static equation.
    std::array<double, 2> squeezeForce(double X, double Y, double VX, double VY) {
        force(X, Y);
        // A0 is the centre weight −2(q²+1); when DFI equals DZ, q = 1 and A0 = −4, and the squeeze
        // source is scaled by DFI²/A0 like the rest of WI.
        const double q = w.DFI / DZ;
        const double A0 = -2.0 * (q * q + 1.0);
        // Only interior circumferential nodes get the squeeze term; the end nodes keep their WI.
        for (int i = 2; i <= w.NFI - 1; ++i) {
            const double phi = w.FIP + (i - 1) * w.DFI;
            const double h3 = H(i) * H(i) * H(i);
            // Film thickness rate from the centre velocity at angle phi: VX = 1 at phi = 0 gives
            // dh/dt = −1.
            const double dhdt = -VX * std::cos(phi) - VY * std::sin(phi);
            WI(i) = WI(i) + 12.0 * dhdt / h3 * w.DFI * w.DFI / A0;
        }
        // P still holds the static solution from force() when SOR runs on the altered WI.
        EXPECT_TRUE(pressure::SOR(coef(), w, lim, P, log).completed());
        double WX, WY;
        // Here the force comes from integrating the new P, not from NOSREY.
        pressure::NOSNO(P, POM1, w, DZ, lim.NZ, WX, WY);
        return {WX, WY};
    }
};

TEST(PREDKO, ZeroPressureGivesCouetteInflowAndNoLeakage) {
    Bearing b(9, 5, 0.0, 1.0, 0.5);
    // With H 0.8, NZ 5 and DZ 0.125 the inflow is 0.8·4·0.125 = 0.4, equal to h ZL.
    b.H.fill(0.8);
    // QCIRC = H (NZ - 1) DZ > QSIDE = 0, so the smaller one is 0
    EXPECT_EQ(PREDKO(b.P, b.H, b.POM1, b.POM2, b.w, b.DZ, 5), 0.0);
}

TEST(PREDKO, PressureRiseBehindTheInletLowersTheInflow) {
    Bearing b(9, 5, 0.0, 1.0, 0.5);
    b.H.fill(1.0);
    // leakage made large by a steep edge gradient, inflow lowered by a rise
    for (int k = 1; k <= 9; ++k)
        for (int j = 1; j <= 4; ++j) b.P(k, j) = 5.0 + k;
    // P rises from 6 to 14 across the wedge on the first four axial rows only, which leaves the
    // steep gradient at the last axial row.
    EXPECT_LT(PREDKO(b.P, b.H, b.POM1, b.POM2, b.w, b.DZ, 5), 1.0 * 0.5);  // below the Couette value h ZL
}

class TARCIEZeroField : public ::testing::TestWithParam<int> {};

TEST_P(TARCIEZeroField, IsTheCouetteFrictionWhateverTheAxialGrid) {
    const int NZ = GetParam();
    Bearing b(11, NZ, 0.2, 2.2, 0.37);
    b.H.fill(0.9);
    const double TR = TARCIE(b.P, b.H, b.POM2, b.POM5, b.w, NZ);
    // The expected value uses only h = 0.9 and the span 2.2 − 0.2 = 2.0: 0.25·(2/0.9)·2 ≈ 1.111,
    // whatever NZ is.
    EXPECT_NEAR(TR, 0.25 * (2.0 / 0.9) * 2.0, 1e-13);
}

INSTANTIATE_TEST_SUITE_P(AxialGrids, TARCIEZeroField, ::testing::Values(3, 5, 9, 21),
                         talwen::testing::PrintedName());

TEST(TARCIE, PressureRiseAddsToTheShear) {
    Bearing b(11, 5, 0.0, 1.0, 0.5);
    b.H.fill(1.0);
    const double couette = TARCIE(b.P, b.H, b.POM2, b.POM5, b.w, 5);
    // A rise of 0.1 per circumferential node, the same on every axial row.
    for (int k = 1; k <= 11; ++k)
        for (int j = 1; j <= 5; ++j) b.P(k, j) = 0.1 * k;
    EXPECT_GT(TARCIE(b.P, b.H, b.POM2, b.POM5, b.w, 5), couette);
}

TEST(DYNPER, FullyCavitatedWedgeHasNoCoefficients) {
    Bearing b(9, 5, 0.0, 1.0, 0.5);
    b.H.fill(1.0);
    b.DHQ.fill(0.1);
    // Coefficient arrays are filled by hand without force(); DYNPER must still complete and leave
    // both matrices zero.
    b.DI.fill(-0.2);
    b.EI.fill(-0.2);
    b.F1I.fill(-0.05);
    b.WI.fill(0.3);
    WedgeCoefficients c;
    EXPECT_TRUE(DYNPER(b.P, b.H, b.DHQ, b.coef(), b.pert(), b.w, b.DZ, b.lim, c).completed());
    for (const Matrix2* m : {&c.stiffness, &c.damping})
        for (const auto& row : *m)
            for (double v : row) EXPECT_EQ(v, 0.0);
}

TEST(DYNPER, SweepLimitEndsTheRun) {
    Bearing b(33, 9, 0.2, 2.9, 0.5);
    // The static solve runs with the full sweep limit; only DYNPER meets IMAX = 2.
    b.force(0.0, 0.6);
    b.lim.IMAX = 2;
    WedgeCoefficients c;
    const Outcome o = DYNPER(b.P, b.H, b.DHQ, b.coef(), b.pert(), b.w, b.DZ, b.lim, c);
    EXPECT_EQ(o.status, Status::PerturbationSolverLimit);
    // The outcome names the wedge that hit the limit, which is 1 for this single wedge.
    EXPECT_EQ(o.wedge, 1);
}

// The coefficients are derivatives of the film force: central differences of
// the static force (and of the force with a squeeze velocity) must agree.
TEST(DYNPER, AgreesWithFiniteDifferencesOfTheStaticForce) {
    // 49 circumferential nodes from 20° to 200°, and 11 axial nodes over ZL 0.5, so DZ is 0.05.
    Bearing b(49, 11, 20.0 * PI / 180, 200.0 * PI / 180, 0.5);
    b.PZ = 0.02;
    // d here and v below are step sizes for central differences, whose error falls with the square
    // of the step.
    const double X = 0.25, Y = 0.55, d = 1e-4;

    b.force(X, Y);
    WedgeCoefficients k;
    ASSERT_TRUE(DYNPER(b.P, b.H, b.DHQ, b.coef(), b.pert(), b.w, b.DZ, b.lim, k).completed());
    // The first index is the force direction: stiffness[1][0] is C21, the y force per x
    // displacement.
    const struct {
        double C11, C21, C12, C22, D11, D21, D12, D22;
    } c{k.stiffness[0][0], k.stiffness[1][0], k.stiffness[0][1], k.stiffness[1][1],
        k.damping[0][0],   k.damping[1][0],   k.damping[0][1],   k.damping[1][1]};

    const auto xp = b.force(X + d, Y), xm = b.force(X - d, Y);
    const auto yp = b.force(X, Y + d), ym = b.force(X, Y - d);
    const double C11 = (xp[0] - xm[0]) / (2 * d), C21 = (xp[1] - xm[1]) / (2 * d);
    const double C12 = (yp[0] - ym[0]) / (2 * d), C22 = (yp[1] - ym[1]) / (2 * d);
    // The tolerance is 1% of the larger direct term, so small cross terms get an absolute bound,
    // not a relative one.
    const double scaleC = std::max(std::fabs(C11), std::fabs(C22));
    EXPECT_NEAR(c.C11, C11, 0.01 * scaleC);
    EXPECT_NEAR(c.C21, C21, 0.01 * scaleC);
    EXPECT_NEAR(c.C12, C12, 0.01 * scaleC);
    EXPECT_NEAR(c.C22, C22, 0.01 * scaleC);

    const double v = 1e-4;
    // The position stays fixed; only the sign of the centre velocity changes.
    const auto vxp = b.squeezeForce(X, Y, v, 0), vxm = b.squeezeForce(X, Y, -v, 0);
    const auto vyp = b.squeezeForce(X, Y, 0, v), vym = b.squeezeForce(X, Y, 0, -v);
    const double D11 = (vxp[0] - vxm[0]) / (2 * v), D21 = (vxp[1] - vxm[1]) / (2 * v);
    const double D12 = (vyp[0] - vym[0]) / (2 * v), D22 = (vyp[1] - vym[1]) / (2 * v);
    const double scaleD = std::max(std::fabs(D11), std::fabs(D22));
    EXPECT_NEAR(c.D11, D11, 0.01 * scaleD);
    EXPECT_NEAR(c.D21, D21, 0.01 * scaleD);
    EXPECT_NEAR(c.D12, D12, 0.01 * scaleD);
    EXPECT_NEAR(c.D22, D22, 0.01 * scaleD);

    // A restoring film: negative direct stiffness along the load line and
    // negative definite damping.
    EXPECT_LT(c.C22, 0.0);
    EXPECT_LT(c.D11, 0.0);
    EXPECT_LT(c.D22, 0.0);
    // With both direct damping terms negative, a positive determinant means both eigenvalues of
    // the damping matrix have negative real parts.
    EXPECT_GT(c.D11 * c.D22 - c.D12 * c.D21, 0.0);
}

}  // namespace
