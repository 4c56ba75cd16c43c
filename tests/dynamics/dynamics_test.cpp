/*
 * Checks DYNAMIKA and orbitEllipse. From film stiffness and damping matrices, a rotor record, SO,
 * CR, speed and AL4, DYNAMIKA returns the characteristic roots, the stability limit, the forced
 * journal orbit and an optional rotor orbit. orbitEllipse turns sine and cosine amplitudes A, B,
 * C, D into an ellipse shape and a polar angle, carried through its angle argument. run() gives
 * DYNAMIKA the film coefficients multiplied by AL4. Each expectation is rebuilt independently: a
 * characteristic determinant residual, a closed-form stability square, a complex phasor solve,
 * dense sampling of the orbit, and four reference reports.
 */
#include "dynamics/dynamics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <variant>
#include <vector>

#include "dynamics/orbit.hpp"

namespace talwen::dynamics {
namespace {

using cplx = std::complex<double>;

const double PI = 4.0 * std::atan(1.0);
const double DEG = PI / 180.0;

// Dimensionless film coefficients, cij = force in i per displacement in j.
struct Film {
    // Fields follow the reports' order, C11, C21, C12, C22, then damping the same way; run()
    // places each by row i and column j.
    double c11, c21, c12, c22, d11, d21, d12, d22;
};

// A plain two-groove bearing at eccentricity 0.65 (coefficients of order 1).
constexpr Film TWO_GROOVE{-1.0924, 2.3937, -0.058314, -2.5719, -1.044, 1.22, 1.22, -4.24};

// The defaults describe a rigid rotor (MI 0) under a rotating load RB 0.5 with no one-directional
// load. OMEGA 314.159 is what π·OBR/30 gives for OBR 3000, and AL4 2 is 4·L/D for L/D 0.5.
struct RotorCase {
    double RG = 1.0, SO = 0.635, KOM = 1.0, KLA = 1.0, FIO = 0.0, RA = 0.0, RB = 0.5, MI = 0.0;
    double CR = 1e-4, OMEGA = 314.159, AL4 = 2.0;
};

// Record H of a case as the model holds it.
talwen::Rotor rotorOf(double RA, double RB, double KOM, double KLA, double FIO, double RG, double MI) {
    talwen::Rotor rot;
    rot.oneWayAmplitude = RA;
    rot.rotatingAmplitude = RB;
    rot.frequencySubstitute = KOM;
    rot.frequencyRatio = KLA;
    rot.oneWayDirection = FIO;
    rot.massFactor = RG;
    rot.flexibility = MI;
    return rot;
}

// Each dimensionless coefficient is multiplied by AL4 to restore that factor; entry [i][j] is the
// force in i per displacement in j.
DynamicsResult run(const Film& f, const RotorCase& r, EventSink& events) {
    // the film's sums, before 1/AL4
    const Matrix2 C{{{f.c11 * r.AL4, f.c12 * r.AL4}, {f.c21 * r.AL4, f.c22 * r.AL4}}};
    const Matrix2 D{{{f.d11 * r.AL4, f.d12 * r.AL4}, {f.d21 * r.AL4, f.d22 * r.AL4}}};
    return DYNAMIKA(C, D, rotorOf(r.RA, r.RB, r.KOM, r.KLA, r.FIO, r.RG, r.MI), r.SO, r.CR, r.OMEGA, r.AL4,
                    events);
}

DynamicsResult run(const Film& f, const RotorCase& r) {
    NullEvents events;
    return run(f, r, events);
}

// Speed ratio with g = 9.81: the defaults give 314.159/√98100 ≈ 1.0030.
double omb(const RotorCase& r) { return r.OMEGA / std::sqrt(9.81 / r.CR); }

// det((C + λD)(1 + aλ²) - mλ²I) relative to the size of its terms.
double characteristic_residual(const Film& f, double a, double m, cplx l) {
    // g is the flexibility factor 1 + aλ²; with a = 0 the determinant is det(C + λD − mλ²I), the
    // rigid rotor's equation.
    const cplx g = 1.0 + a * l * l;
    const cplx k11 = (f.c11 + l * f.d11) * g - m * l * l, k12 = (f.c12 + l * f.d12) * g;
    const cplx k21 = (f.c21 + l * f.d21) * g, k22 = (f.c22 + l * f.d22) * g - m * l * l;
    // The scale adds up term magnitudes, so a residual below 1e-12 means cancellation to that
    // relative level whatever the root's size.
    const double scale = (std::abs(k11) + std::abs(k12)) * (std::abs(k21) + std::abs(k22)) +
                         std::abs(k11 * k22) + std::abs(k12 * k21);
    return std::abs(k11 * k22 - k12 * k21) / scale;
}

// ---------------------------------------------------------------- stability

TEST(Dynamika, RigidRotorRootsSolveTheCharacteristicEquation) {
    RotorCase r;
    const DynamicsResult res = run(TWO_GROOVE, r);
    ASSERT_EQ(res.M, 4);
    ASSERT_EQ(res.IER, 0);
    // Rigid case: m = SO·OMB² and no flexibility factor.
    const double m = r.SO * res.OMB * res.OMB;
    for (int i = 1; i <= 4; ++i)
        EXPECT_LT(characteristic_residual(TWO_GROOVE, 0.0, m, {res.RR[i], res.RI[i]}), 1e-12) << i;
    // Roots are stored from index 1; the two slots beyond degree 4 stay zero.
    for (int i : {5, 6}) {
        EXPECT_EQ(res.RR[i], 0.0);
        EXPECT_EQ(res.RI[i], 0.0);
    }
    // omb() uses g = 9.81, so OMB is held only to 1e-6, while OMEGA0 is compared with a slightly
    // different g constant.
    EXPECT_NEAR(res.OMB, omb(r), 1e-6 * omb(r));
    EXPECT_DOUBLE_EQ(res.OMEGA0, std::sqrt(9.8100004196167 / r.CR));
}

TEST(Dynamika, FlexibleRotorRootsSolveTheCharacteristicEquation) {
    RotorCase r;
    r.MI = 0.8;
    const DynamicsResult res = run(TWO_GROOVE, r);
    ASSERT_EQ(res.M, 6);
    ASSERT_EQ(res.IER, 0);
    // Flexible case: a = MI·OMB² scales the film term, m = SO·OMB² as before, and the degree rises
    // to 6.
    const double o2 = res.OMB * res.OMB;
    for (int i = 1; i <= 6; ++i)
        EXPECT_LT(characteristic_residual(TWO_GROOVE, r.MI * o2, r.SO * o2, {res.RR[i], res.RI[i]}),
                  1e-12)
            << i;
}

TEST(Dynamika, DegreeFollowsTheFlexibilityThreshold) {
    // Magnitudes of 5e-8 keep degree 4 and magnitudes of 2e-7 give 6, for either sign, so the
    // threshold on |MI| lies between them.
    for (auto [MI, M] : std::vector<std::pair<double, int>>{
             {0.0, 4}, {5e-8, 4}, {-5e-8, 4}, {2e-7, 6}, {-2e-7, 6}, {0.5, 6}}) {
        RotorCase r;
        r.MI = MI;
        EXPECT_EQ(run(TWO_GROOVE, r).M, M) << "MI = " << MI;
    }
}

// OMOGR² = K / (γ²·(MI·K − SO)), K the equivalent stiffness, γ the whirl ratio.
double stability_square(const Film& f, const RotorCase& r) {
    // detc and detd are determinants, kcd is the mixed stiffness-damping term, and trc and trd are
    // negated traces; for TWO_GROOVE, trd = 1.044 + 4.24 = 5.284.
    const double detc = f.c11 * f.c22 - f.c12 * f.c21, detd = f.d11 * f.d22 - f.d12 * f.d21;
    const double kcd = f.c11 * f.d22 + f.c22 * f.d11 - f.c12 * f.d21 - f.c21 * f.d12;
    const double trc = -(f.c11 + f.c22), trd = -(f.d11 + f.d22);
    const double K = kcd / -trd;
    const double gamma2 = (kcd * kcd - trd * kcd * trc + trd * trd * detc) / (trd * trd * detd);
    // The sign of the result follows K and MI·K − SO, which is how a reversed film yields a
    // negative square.
    return K / (gamma2 * (r.MI * K - r.SO));
}

TEST(Dynamika, StabilityLimitAndItsSign) {
    // Reversing the stiffness reverses the sign of the limit formula: such a
    // limit is no real speed and is shown negative.
    const Film reversed{-TWO_GROOVE.c11, -TWO_GROOVE.c21, -TWO_GROOVE.c12, -TWO_GROOVE.c22,
                        TWO_GROOVE.d11,  TWO_GROOVE.d21,  TWO_GROOVE.d12,  TWO_GROOVE.d22};
    for (double MI : {0.0, 0.8}) {
        RotorCase r;
        r.MI = MI;
        for (const Film& f : {TWO_GROOVE, reversed}) {
            const double z = stability_square(f, r);
            const DynamicsResult res = run(f, r);
            // A negative square is shown as a negative limit: z = −4 expects −2.
            const double expected = z < 0 ? -std::sqrt(-z) : std::sqrt(z);
            EXPECT_NEAR(res.OMOGR, expected, 1e-12 * std::fabs(expected)) << "MI = " << MI;
            EXPECT_DOUBLE_EQ(res.OMEGAGR, res.OMEGA0 * res.OMOGR);
        }
    }
    RotorCase r;
    EXPECT_GT(run(TWO_GROOVE, r).OMOGR, 0.0);
    EXPECT_LT(run(reversed, r).OMOGR, 0.0);
    EXPECT_LT(run(reversed, r).OMEGAGR, 0.0);
}

TEST(Dynamika, IsotropicFilmHasNoFiniteLimitButTheRunGoesOn) {
    // Here detc = 4, detd = 9, kcd = 12, trc = 4 and trd = 6, so γ² = (144 − 288 + 144)/324 = 0
    // and the limit formula divides by zero.
    const Film iso{-2.0, 0.0, 0.0, -2.0, -3.0, 0.0, 0.0, -3.0};
    RotorCase r;
    EventLog log;
    const DynamicsResult res = run(iso, r, log);
    EXPECT_FALSE(std::isfinite(res.OMOGR));
    EXPECT_FALSE(std::isfinite(res.OMEGAGR));
    EXPECT_EQ(res.IER, 0);
    // The infinite limit raises no event and no error code.
    EXPECT_TRUE(log.events.empty());
    // The rotating load drives a circular orbit.
    EXPECT_TRUE(std::isfinite(res.journal.AEL));
    EXPECT_NEAR(res.journal.AEL, res.journal.BEL, 1e-12);
    // CEL is the focal distance √(AEL² − BEL²), so it is near zero for a circle.
    EXPECT_LT(res.journal.CEL, 1e-6);
}

// -------------------------------------------------------------- forced orbit

// Amplitudes of −ZM·x − C·x − k·D·dx/dθ = F, solved in complex phasor form:
// x = Re(X e^{iθ}) with X = B − i·A, y likewise with D − i·C.
std::array<double, 4> phasor_orbit(const Film& f, const RotorCase& r) {
    // The load frequency ratio is KLA, or KOM when KLA is 0.
    const double k = r.KLA == 0.0 ? r.KOM : r.KLA;
    const double o2 = omb(r) * omb(r);
    // den reaches zero at the flexible rotor's resonance; MI = 0 gives den = 1.
    const double den = 1.0 - o2 * r.MI * k * k;
    const double zm = k * k * r.SO * r.RG * o2 / den;
    cplx fx, fy;
    // A one-directional load takes precedence and the rotating one is ignored: the phasor −i·c
    // gives c·sin θ along FIO.
    if (r.RA != 0.0) {
        fx = cplx(0.0, -r.RA * r.SO * std::cos(r.FIO) / den);
        fy = cplx(0.0, -r.RA * r.SO * std::sin(r.FIO) / den);
    } else {
        // Rotating load: x gets cos θ, and y gets sin θ through the phasor −i.
        fx = r.SO * r.RB / den;
        fy = cplx(0.0, -r.SO * r.RB / den);
    }
    const cplx i(0.0, 1.0);
    // Differentiating e^{iθ} with respect to θ puts the factor i·k on the damping terms.
    const cplx m11 = -zm - f.c11 - i * k * f.d11, m12 = -f.c12 - i * k * f.d12;
    const cplx m21 = -f.c21 - i * k * f.d21, m22 = -zm - f.c22 - i * k * f.d22;
    const cplx det = m11 * m22 - m12 * m21;
    // Cramer's rule for the 2×2 complex system.
    const cplx X = (fx * m22 - m12 * fy) / det, Y = (m11 * fy - m21 * fx) / det;
    // X = B − iA gives A = −Im X and B = Re X; C and D come from Y the same way.
    return {-X.imag(), X.real(), -Y.imag(), Y.real()};
}

void expect_amplitudes(const Orbit& o, const std::array<double, 4>& e, const std::string& what) {
    // The tolerance is relative to the summed amplitudes, so a near-zero amplitude is not held to
    // relative error.
    const double s = std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]) + std::fabs(e[3]);
    EXPECT_NEAR(o.A, e[0], 1e-6 * s) << what;
    EXPECT_NEAR(o.B, e[1], 1e-6 * s) << what;
    EXPECT_NEAR(o.C, e[2], 1e-6 * s) << what;
    EXPECT_NEAR(o.D, e[3], 1e-6 * s) << what;
}

TEST(Dynamika, AmplitudesSolveTheEquationOfMotion) {
    // The test's speed ratio uses g = 9.81 exactly; 1e-6 covers that.
    struct Case {
        std::string name;
        RotorCase r;
    };
    std::vector<Case> cases;
    RotorCase rotating;
    cases.push_back({"rotatingLoad", rotating});
    RotorCase oneway;
    // RB is set as well, but it must have no effect while RA is non-zero.
    oneway.RA = 0.5;
    oneway.RB = 0.3;
    oneway.FIO = 30.0 * DEG;
    cases.push_back({"oneDirectional", oneway});
    RotorCase flexible;
    flexible.MI = 0.4;
    flexible.RG = 1.5;
    // A half-speed load on a flexible rotor with RG 1.5 tests den ≠ 1 and the mass factor
    // together.
    flexible.KLA = 0.5;
    cases.push_back({"flexibleHalfSpeed", flexible});
    for (const Case& c : cases) {
        const DynamicsResult res = run(TWO_GROOVE, c.r);
        expect_amplitudes(res.journal, phasor_orbit(TWO_GROOVE, c.r), c.name);
    }
}

TEST(Dynamika, OneDirectionalLoadIgnoresTheRotatingOne) {
    RotorCase a;
    a.RA = 0.5;
    a.RB = 0.3;
    a.FIO = 30.0 * DEG;
    RotorCase b = a;
    b.RB = 0.0;
    const DynamicsResult ra = run(TWO_GROOVE, a), rb = run(TWO_GROOVE, b);
    // Exact equality: the rotating amplitude plays no part once RA is non-zero.
    EXPECT_EQ(ra.journal.A, rb.journal.A);
    EXPECT_EQ(ra.journal.B, rb.journal.B);
    EXPECT_EQ(ra.journal.C, rb.journal.C);
    EXPECT_EQ(ra.journal.D, rb.journal.D);
    // The result still reports the input RB, and the direction in degrees.
    EXPECT_EQ(ra.RB, 0.3);
    EXPECT_NEAR(ra.FIOdeg, 30.0, 1e-12);
    EXPECT_FALSE(ra.rotor.has_value());
}

TEST(Dynamika, ZeroLoadFrequencyRatioFallsBackOnKom) {
    RotorCase a;
    a.KLA = 0.0;
    a.KOM = 1.0;
    RotorCase b = a;
    b.KLA = 1.0;
    b.KOM = 7.0;
    // a (KLA 0, KOM 1) must match b (KLA 1, KOM 7) exactly, so KOM is used only as the fallback.
    const DynamicsResult ra = run(TWO_GROOVE, a), rb = run(TWO_GROOVE, b);
    EXPECT_EQ(ra.KLA, 0.0);
    EXPECT_EQ(ra.KOM, 1.0);
    EXPECT_EQ(ra.journal.A, rb.journal.A);
    EXPECT_EQ(ra.journal.B, rb.journal.B);
    EXPECT_EQ(ra.journal.C, rb.journal.C);
    EXPECT_EQ(ra.journal.D, rb.journal.D);
    EXPECT_EQ(ra.journal.AEL, rb.journal.AEL);
}

TEST(Dynamika, FlexibleRotorUnderUnbalanceHasARotorOrbit) {
    RotorCase r;
    r.MI = 0.8;
    r.RB = 0.4;
    r.RG = 1.5;
    const DynamicsResult res = run(TWO_GROOVE, r);
    ASSERT_TRUE(res.rotor.has_value());
    // den uses KLA, here 1, as the frequency ratio.
    const double den = 1.0 - (res.OMB * res.OMB * r.MI) * (r.KLA * r.KLA);
    const Orbit& j = res.journal;
    const Orbit& o = *res.rotor;
    EXPECT_DOUBLE_EQ(o.A, j.A / den);
    // The rotating load adds MI·RB to the cosine amplitude of x and the sine amplitude of y before
    // the division by den.
    EXPECT_DOUBLE_EQ(o.B, (r.MI * r.RB + j.B) / den);
    EXPECT_DOUBLE_EQ(o.C, (r.MI * r.RB + j.C) / den);
    EXPECT_DOUBLE_EQ(o.D, j.D / den);
    double angle = 0.0;
    // The rotor orbit's ellipse must match a fresh orbitEllipse call started from angle 0.
    EXPECT_EQ(o.AEL, orbitEllipse(o.A, o.B, o.C, o.D, angle).AEL);

    // Rigid rotor, or no rotating load: the journal orbit only.
    RotorCase rigid = r;
    rigid.MI = 0.0;
    EXPECT_FALSE(run(TWO_GROOVE, rigid).rotor.has_value());
    RotorCase oneway = r;
    oneway.RB = 0.0;
    oneway.RA = 0.5;
    EXPECT_FALSE(run(TWO_GROOVE, oneway).rotor.has_value());
    // A one-directional load with a rotating one still gives the rotor orbit.
    RotorCase both = r;
    both.RA = 0.5;
    // In these cases the rotor orbit appears when MI and RB are both non-zero, even with RA set.
    EXPECT_TRUE(run(TWO_GROOVE, both).rotor.has_value());
}

TEST(Dynamika, UndampedUncoupledFilmGivesAStraightLineOrbit) {
    // x = A sin θ, y = 0: A·B + C·D = 0, the phases are 0 and 90 degrees and
    // the ellipse degenerates to a segment along x.
    const Film f{-2.0, 0.0, 0.0, -3.0, 0.0, 0.0, 0.0, 0.0};
    RotorCase r;
    r.RA = 0.5;
    r.FIO = 0.0;
    const Orbit o = run(f, r).journal;
    ASSERT_EQ(o.B, 0.0);
    ASSERT_EQ(o.C, 0.0);
    ASSERT_EQ(o.D, 0.0);
    // The orbit is a segment: major semi-axis |A|, minor semi-axis 0, and a focal distance equal
    // to the major axis.
    EXPECT_EQ(o.AEL, std::fabs(o.A));
    EXPECT_EQ(o.BEL, 0.0);
    EXPECT_EQ(o.CEL, o.AEL);
    EXPECT_EQ(o.GEL, 0.0);
    // The distance is largest at θ = 90°, where sin θ = 1.
    EXPECT_DOUBLE_EQ(o.TALM, 90.0);
    // The point at θ = 0 is the bearing centre: its angle is the start value.
    EXPECT_EQ(o.FITALO, 0.0);
}

TEST(Dynamika, NoAngleIsCarriedFromOneCallToTheNext) {
    RotorCase r;
    const DynamicsResult first = run(TWO_GROOVE, r);
    // The first run ends with a non-zero angle, so any carried value would show in the second run.
    ASSERT_GT(first.journal.FITAL1O, 1.0);
    const Film f{-2.0, 0.0, 0.0, -3.0, 0.0, 0.0, 0.0, 0.0};
    RotorCase line;
    line.RA = 0.5;
    // The second orbit passes through the centre at θ = 0 and takes the start angle, which must be
    // 0 again.
    EXPECT_EQ(run(f, line).journal.FITALO, 0.0);
}

TEST(Dynamika, ResonantFlexibleRotorStaysNonFinite) {
    RotorCase r;
    r.RB = 0.4;
    const double o2 = std::pow(run(TWO_GROOVE, r).OMB, 2);
    // MI with OMB²·MI = 1 exactly: DEN = 0.
    double MI = 1.0 / o2;
    // Raises MI by one unit in the last place, at most eight times, until 1 − OMB²·MI is exactly
    // zero in floating point.
    for (int n = 0; n < 8 && 1.0 - (o2 * MI) != 0.0; ++n) MI = std::nextafter(MI, 2.0 * MI);
    ASSERT_EQ(1.0 - o2 * MI, 0.0);
    r.MI = MI;
    EventLog log;
    // KLA is 1, so den is exactly 0.
    const DynamicsResult res = run(TWO_GROOVE, r, log);
    EXPECT_FALSE(std::isfinite(res.journal.A));
    ASSERT_TRUE(res.rotor.has_value());
    EXPECT_FALSE(std::isfinite(res.rotor->AEL));
    // Dividing by zero gives non-finite amplitudes, yet no error code.
    EXPECT_EQ(res.IER, 0);
}

TEST(Dynamika, SystemWithoutCoefficientsLeavesTheAmplitudesZero) {
    // No film and no rotor mass: every equation is 0 = load.
    const Film none{0, 0, 0, 0, 0, 0, 0, 0};
    RotorCase r;
    // RG 0 removes the rotor mass term, so every entry of the system matrix is zero.
    r.RG = 0.0;
    EventLog log;
    const DynamicsResult res = run(none, r, log);
    // Exactly one SingularSystemMet event is logged, and the amplitudes stay zero instead of
    // becoming non-finite.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<SingularSystemMet>(log.events[0]));
    EXPECT_EQ(res.journal.A, 0.0);
    EXPECT_EQ(res.journal.B, 0.0);
    EXPECT_EQ(res.journal.C, 0.0);
    EXPECT_EQ(res.journal.D, 0.0);
    EXPECT_EQ(res.journal.AEL, 0.0);
}

// ------------------------------------------------------------ ellipse shape

void expect_ellipse_shape(const Orbit& o, const std::string& what) {
    double rmax = 0.0, rmin = INFINITY;
    // The samples are about 3.1e-5 rad apart; at an extremum the distance error grows with the
    // square of the offset, about 1e-10, well inside the 1e-8 tolerance.
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double th = 2.0 * PI * i / n;
        const double x = o.A * std::sin(th) + o.B * std::cos(th);
        const double y = o.C * std::sin(th) + o.D * std::cos(th);
        rmax = std::max(rmax, std::hypot(x, y));
        rmin = std::min(rmin, std::hypot(x, y));
    }
    EXPECT_NEAR(o.AEL, rmax, 1e-8 * rmax) << what;
    // BEL is checked against rmax because rmin can be zero for a segment.
    EXPECT_NEAR(o.BEL, rmin, 1e-8 * rmax) << what;
    EXPECT_NEAR(o.CEL * o.CEL, o.AEL * o.AEL - o.BEL * o.BEL, 1e-12 * rmax * rmax) << what;
    // TALM is the phase in degrees at which the orbit reaches its major-axis point (XA, YA).
    const double t = o.TALM * DEG;
    EXPECT_NEAR(o.XA, o.A * std::sin(t) + o.B * std::cos(t), 1e-12 * rmax) << what;
    EXPECT_NEAR(o.YA, o.C * std::sin(t) + o.D * std::cos(t), 1e-12 * rmax) << what;
    EXPECT_NEAR(std::hypot(o.XA, o.YA), o.AEL, 1e-12 * rmax) << what;
    // GEL is the major-axis angle from atan, so it stays within ±90° and does not depend on which
    // end of the axis (XA, YA) marks.
    EXPECT_NEAR(o.GEL, std::atan(o.YA / o.XA) / DEG, 1e-9) << what;
    // TALM must lie in (−90°, 90°], with a rounding margin at 90° for the segment case.
    EXPECT_GT(o.TALM, -90.0);
    EXPECT_LT(o.TALM, 90.0 + 1e-12);
}

TEST(Dynamika, SemiMajorAxisIsTheLargestDistanceOfTheOrbit) {
    RotorCase r;
    r.MI = 0.8;
    r.RB = 0.4;
    r.RG = 1.5;
    const DynamicsResult res = run(TWO_GROOVE, r);
    expect_ellipse_shape(res.journal, "journal");
    ASSERT_TRUE(res.rotor.has_value());
    expect_ellipse_shape(*res.rotor, "rotor");
    RotorCase oneway;
    oneway.RA = 0.7;
    oneway.FIO = 200.0 * DEG;
    expect_ellipse_shape(run(TWO_GROOVE, oneway).journal, "one-directional");
}

TEST(OrbitEllipse, ShapeOfGivenOrbits) {
    struct Case {
        std::string name;
        double A, B, C, D;
    };
    // The cases include segments along y and along the diagonal, where the minor axis is zero.
    for (const Case& c : std::vector<Case>{{"tilted", 0.3, -0.1, 0.2, 0.25},
                                           {"reversed", -0.05, 0.4, 0.3, 0.02},
                                           {"axisAligned", 0.0, 0.4, 0.1, 0.0},
                                           {"lineOnY", 0.0, 0.0, 0.2, 0.0},
                                           {"lineOnDiagonal", 0.1, 0.0, 0.1, 0.0}}) {
        double angle = 0.0;
        expect_ellipse_shape(orbitEllipse(c.A, c.B, c.C, c.D, angle), c.name);
    }
}

TEST(OrbitEllipse, CircleTakesTheMajorAxisAtTheFirstPhase) {
    // x = cos θ, y = sin θ: S = P = 0, r1 = r2.
    double angle = 0.0;
    const Orbit o = orbitEllipse(0.0, 1.0, 1.0, 0.0, angle);
    // Every point of a circle is a maximum, and the first phase, 0, is the one kept.
    EXPECT_EQ(o.AEL, 1.0);
    EXPECT_EQ(o.BEL, 1.0);
    EXPECT_EQ(o.CEL, 0.0);
    EXPECT_EQ(o.TALM, 0.0);
    EXPECT_EQ(o.XA, 1.0);
    EXPECT_EQ(o.YA, 0.0);
    EXPECT_EQ(o.GEL, 0.0);
    // FIX is 90 when A is 0 and B is positive.
    EXPECT_DOUBLE_EQ(o.FIX, 90.0);  // A = 0, B > 0
    EXPECT_EQ(o.FITALO, 0.0);
    // 10 is the polar angle of the orbit point at θ = 10°, which is (cos 10°, sin 10°).
    EXPECT_NEAR(o.FITAL1O, 10.0, 1e-12);
}

TEST(OrbitEllipse, PolarAngleByQuadrant) {
    // The orbit point at θ = 0 is (B, D).
    struct Case {
        double B, D, deg;
    };
    // D = −1e-300 lies just below the x axis and gives 360, while D = 0 gives 0.
    for (const Case& c : std::vector<Case>{{1, 0, 0},
                                           {1, 1, 45},
                                           {0, 2, 90},
                                           {-1, 1, 135},
                                           {-1, 0, 180},
                                           {-1, -1, 225},
                                           {0, -2, 270},
                                           {1, -1, 315},
                                           {2, -1e-300, 360}}) {
        double angle = 0.0;
        const Orbit o = orbitEllipse(0.3, c.B, 0.2, c.D, angle);
        EXPECT_NEAR(o.FITALO, c.deg, 1e-12) << c.B << ", " << c.D;
    }
}

TEST(OrbitEllipse, PointAtTheCentreKeepsThePreviousAngle) {
    // At θ = 0 the orbit x = A sin θ, y = C sin θ is at the centre.
    double angle = 1.0;  // left by an earlier orbit
    Orbit o = orbitEllipse(1.0, 0.0, 1.0, 0.0, angle);
    // The centre has no direction, so FITALO is the incoming angle of 1 rad, about 57.3°.
    EXPECT_DOUBLE_EQ(o.FITALO, 1.0 / DEG);
    EXPECT_NEAR(o.FITAL1O, 45.0, 1e-12);
    // The angle argument comes back as π/4, the direction of the point (sin θ, sin θ) once θ
    // leaves 0.
    EXPECT_NEAR(angle, PI / 4.0, 1e-15);
    // The next orbit starts from the angle this one left.
    o = orbitEllipse(-1.0, 0.0, 0.0, 0.0, angle);
    EXPECT_NEAR(o.FITALO, 45.0, 1e-12);
    EXPECT_NEAR(o.FITAL1O, 180.0, 1e-12);
}

// ------------------------------------------------------------ reference runs

// Coefficients as printed in the coefficient report [N/M], [N*S/M] of four
// reference runs, and the values of their dynamics reports. The printed
// coefficients carry three digits, so agreement is to about one per cent.
struct Reference {
    std::string name;
    double ETA, OBR, D, L, CR;
    // The eight printed coefficients, in report order.
    std::array<double, 8> coef;
    double SO, RA, RB, KOM, KLA, FIOdeg, RG, MI;
    double OMOGR;
    // Six roots each, listed from index 1; journal and rotor hold AEL, BEL, GEL, A, B, C, D.
    std::array<double, 6> RR, RI;
    std::array<double, 7> journal;  // AEL, BEL, GEL, A, B, C, D
    bool has_rotor;
    std::array<double, 7> rotor;
};

void PrintTo(const Reference& r, std::ostream* os) { *os << r.name; }

class ReferenceRuns : public ::testing::TestWithParam<Reference> {};

void expect_orbit(const Orbit& o, const std::array<double, 7>& e, const std::string& what) {
    // Lengths must agree within 1.5% of the major axis; the axis angle GEL must agree within one
    // degree.
    const double tol = 0.015 * e[0];
    EXPECT_NEAR(o.AEL, e[0], tol) << what << " AEL";
    EXPECT_NEAR(o.BEL, e[1], tol) << what << " BEL";
    EXPECT_NEAR(o.GEL, e[2], 1.0) << what << " GEL";
    EXPECT_NEAR(o.A, e[3], tol) << what << " A";
    EXPECT_NEAR(o.B, e[4], tol) << what << " B";
    EXPECT_NEAR(o.C, e[5], tol) << what << " C";
    EXPECT_NEAR(o.D, e[6], tol) << what << " D";
}

TEST_P(ReferenceRuns, AgreeWithTheReports) {
    const Reference& c = GetParam();
    // π·OBR/30 turns rpm into rad/s: 3000 gives 314.159.
    const double OMEGA = PI * c.OBR * (1.0 / 30.0);
    // Relative clearance: CR 1e-4 over D 0.1 gives 0.002; AL4 = 4·0.05/0.1 = 2.
    const double WLUZ = 2.0 * c.CR / c.D;
    const double AL4 = 4.0 * (c.L / c.D);
    // These scales make the coefficients dimensionless but keep the AL4 factor. For CYL2G001 the
    // stiffness scale is 0.02·314.159·0.1/(2·0.002³) ≈ 3.927e7, so C11 = −0.858e8/3.927e7 ≈
    // −2.185, which is TWO_GROOVE's −1.0924 times 2.
    const double stiffness = c.ETA * OMEGA * c.D / (2.0 * WLUZ * WLUZ * WLUZ);
    const double damping = c.ETA * c.D / (2.0 * WLUZ * WLUZ * WLUZ);
    // the report's order: C11, C21, C12, C22, D11, D21, D12, D22
    const Matrix2 C{{{c.coef[0] / stiffness, c.coef[2] / stiffness}, {c.coef[1] / stiffness, c.coef[3] / stiffness}}};
    const Matrix2 D{{{c.coef[4] / damping, c.coef[6] / damping}, {c.coef[5] / damping, c.coef[7] / damping}}};
    NullEvents log;
    const DynamicsResult res = DYNAMIKA(C, D, rotorOf(c.RA, c.RB, c.KOM, c.KLA, c.FIOdeg * DEG, c.RG, c.MI),
                                        c.SO, c.CR, OMEGA, AL4, log);
    // One per cent matches the three printed digits.
    EXPECT_NEAR(res.OMOGR, c.OMOGR, 0.01 * c.OMOGR);
    EXPECT_EQ(res.IER, 0);
    for (std::size_t i = 0; i < 6; ++i) {
        // The absolute 0.002 covers roots printed as 0 or with few digits; entry i of the expected
        // arrays is root i + 1.
        EXPECT_NEAR(res.RR[i + 1], c.RR[i], 0.002 + 0.01 * std::fabs(c.RR[i])) << "RR " << i + 1;
        EXPECT_NEAR(res.RI[i + 1], c.RI[i], 0.002 + 0.01 * std::fabs(c.RI[i])) << "RI " << i + 1;
    }
    EXPECT_NEAR(res.FIOdeg, c.FIOdeg, 1e-12);
    expect_orbit(res.journal, c.journal, "journal");
    // Whether a rotor orbit exists must match the report.
    ASSERT_EQ(res.rotor.has_value(), c.has_rotor);
    if (c.has_rotor) {
        expect_orbit(*res.rotor, c.rotor, "rotor");
    }
}

// CYL2G001 and MIXFMT01 are rigid, with slots 5 and 6 zero; FLEXRB01 and LOB3W001 are flexible and
// have rotor orbits. MIXFMT01 combines a one-directional load of 0.2 at 30° with RB 0.3.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReferenceRuns,
    ::testing::Values(
        Reference{"CYL2G001", 0.02, 3000, 0.1, 0.05, 1e-4,
                  {-.858E+08, 0.188E+09, -.458E+07, -.202E+09, -.261E+06, 0.305E+06, 0.305E+06, -.106E+07},
                  0.6350, 0.0, 0.5, 1.0, 1.0, 0.0, 1.0, 0.0,
                  2.646,
                  {-1.25, -0.251, -0.251, -6.54, 0, 0}, {0, -0.906, 0.906, 0, 0, 0},
                  {0.8634, 0.2915, 30.15, 0.7560, -0.08555, 0.3374, -0.3710}, false, {}},
        Reference{"FLEXRB01", 0.018, 5000, 0.12, 0.072, 0.00012,
                  {-.133E+09, 0.273E+09, -.485E+08, -.205E+09, -.329E+06, 0.295E+06, 0.295E+06, -.976E+06},
                  0.4439, 0.0, 0.4, 1.0, 1.0, 0.0, 1.5, 0.8,
                  1.578,
                  {-0.0481, -0.0481, -0.996, -0.996, 0.00958, 0.00958},
                  {-0.575, 0.575, -0.577, 0.577, -0.445, 0.445},
                  {0.06118, 0.03209, 17.57, -0.02160, -0.05504, -0.03574, -0.0001629}, true,
                  {0.1719, 0.1547, -64.67, 0.01283, -0.1574, -0.1689, 0.00009682}},
        Reference{"LOB3W001", 0.01, 6000, 0.08, 0.06, 8e-5,
                  {-.712E+08, 0.175E+09, -.110E+09, -.925E+08, -.338E+06, 0.138E+06, 0.138E+06, -.613E+06},
                  0.3973, 0.0, 0.2, 1.0, 1.0, 0.0, 1.0, 0.5,
                  1.928,
                  {-0.497, -0.497, -0.0154, -0.0154, -0.0669, -0.0669},
                  {-0.730, 0.730, -0.538, 0.538, -0.766, 0.766},
                  {0.04826, 0.03133, 14.38, -0.02308, -0.04139, -0.03120, 0.009567}, true,
                  {0.1217, 0.09398, -56.33, 0.03785, -0.09613, -0.1128, -0.01569}},
        Reference{"MIXFMT01", 0.022, 4500, 0.11, 0.066, 0.00011,
                  {-.140E+09, 0.296E+09, -.466E+08, -.236E+09, -.368E+06, 0.348E+06, 0.349E+06, -.119E+07},
                  0.4776, 0.2, 0.3, 1.0, 1.0, 30.0, 1.0, 0.0,
                  2.245,
                  {-1.10, -2.36, -0.0735, -0.0735, 0, 0}, {0, 0, -0.656, 0.656, 0, 0},
                  {0.1100, 0.03638, 25.03, -0.07850, -0.06337, -0.05682, 0.005127}, false, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace talwen::dynamics
