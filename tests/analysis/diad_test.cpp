/*
 * Tests the equilibrium search of `computeOperatingPoint` on a small plain bearing, and the two
 * angle helpers `loadDirection` and `centreDirection`. Each case changes a few fields of
 * `smallBearing()` and runs it in one of two ways: `compute` keeps the classic renderer's console
 * and log text, and `quietly` keeps only the numbers. The `ExecutionContext` picks the search
 * method and whether a failed step search is rescued. The parameterised suites compare three
 * searches: the step search alone, the step search continued by Newton, and Newton from the start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/diad.hpp"
#include "analysis/execution.hpp"
#include "model/data_set.hpp"
#include "model/events.hpp"
#include "analysis/operating_point.hpp"
#include "io/render.hpp"
#include "support/bearings.hpp"
#include "support/names.hpp"

namespace {

using namespace talwen;

// 4·atan(1) is π to double precision.
const double PI = 4.0 * std::atan(1.0);

// A small two-groove bearing that converges in a few steps.
DataSet smallBearing() {
    DataSet d = talwen::testing::plainBearing();
    // A nonzero IDRUK is passed to the renderer and makes the iteration lines reach the log as
    // well as the console; the IDRUK = 0 test shows the log otherwise holds only the header.
    d.IDRUK = 1;
    return d;
}

// An operating point with the text the classic run would show for it.
struct Captured {
    report::CaptureText log;
    OperatingPoint r;
};

// The classic run's search: the step search alone, with its abort.
analysis::ExecutionContext classicSearch() {
    analysis::ExecutionContext exec;
    // Without the rescue, reaching ISOM ends the run with EquilibriumNotFound instead of handing
    // over to Newton, as the LightLoads tests check.
    exec.rescue = false;
    return exec;
}

// The renderer writes into `c.log` and is destroyed on return; only the captured text and the
// point are kept.
Captured compute(const DataSet& d, const analysis::ExecutionContext& exec = classicSearch()) {
    Captured c;
    report::ClassicRenderer events(c.log, d.IDRUK != 0);
    c.r = analysis::computeOperatingPoint(d, events, exec);
    return c;
}

// `NullEvents` discards every event, for tests that compare numbers only.
OperatingPoint quietly(const DataSet& d, const analysis::ExecutionContext& exec = classicSearch()) {
    NullEvents quiet;
    return analysis::computeOperatingPoint(d, quiet, exec);
}

int countLines(const std::string& text, const std::string& what) {
    int n = 0;
    // Restarting at p + 1 counts each occurrence once; for example, "a ISO= b ISO=" gives 2.
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(DIAD, FindsTheEquilibriumOfTheLoad) {
    const Captured c = compute(smallBearing());
    const report::CaptureText& log = c.log;
    const OperatingPoint& r = c.r;
    ASSERT_TRUE(r.outcome.completed());
    const OperatingResults& s = r.results;
    // the film carries the load within the tolerance, in its direction
    EXPECT_NEAR(s.forceX, 0.0, 5000 * 0.005 * 1.01);
    EXPECT_NEAR(s.forceY, 5000.0, 5000 * 0.005 * 1.01);
    EXPECT_NEAR(s.fiDeg, 270.0, 1.0);
    EXPECT_GT(s.eps, 0.0);
    EXPECT_LT(s.eps, 1.0);
    // plain bore: thinnest film close to CR (1 - EPS), never below it on the grid
    EXPECT_GE(s.hmin, 1e-4 * (1 - s.eps) - 1e-12);
    EXPECT_LT(s.hmin, 1e-4 * (1 - s.eps) * 1.1);
    EXPECT_GT(s.pmax, 1e5);
    EXPECT_GT(s.powerLoss, 0.0);
    EXPECT_GT(s.oilFlow, 0.0);
    // One " ISO=" line per evaluation, and the first of them is numbered 1.
    EXPECT_EQ(countLines(log.consoleText, " ISO="), r.evaluations);
    EXPECT_EQ(log.consoleText.find(" ISO=   1"), log.consoleText.find(" ISO="));
    EXPECT_NE(log.consoleText.find("*****   OBLICZENIA ZAKONCZONO POPRAWNIE     *****"),
              std::string::npos);
}

TEST(DIAD, NoLoadEvaluatesTheStartPositionOnce) {
    DataSet d = smallBearing();
    // With no load there is nothing to balance: the start (EPS 0.5, GAM 300°) is evaluated once
    // and returned as it is.
    d.WZ = 0;
    const Captured c = compute(d);
    const report::CaptureText& log = c.log;
    EXPECT_EQ(c.r.evaluations, 1);
    EXPECT_EQ(c.r.results.eps, 0.5);
    EXPECT_NEAR(c.r.results.gamDeg, 300.0, 1e-12);
    EXPECT_EQ(countLines(log.consoleText, " ISO="), 1);
}

TEST(DIAD, StartInEquilibriumNeedsOneEvaluation) {
    DataSet d = smallBearing();
    // A tight TOL makes the first run stop very near the equilibrium, so restarting there already
    // meets it.
    d.TOL = 1e-10;
    const OperatingPoint first = quietly(d);
    d.EPS = first.EPS;
    // The result's GAM is in radians and the data set's is in degrees.
    d.GAM = first.GAM / (PI / 180);
    const OperatingPoint again = quietly(d);
    EXPECT_EQ(again.evaluations, 1);
    EXPECT_EQ(again.EPS, d.EPS);
}

TEST(DIAD, IterationLimitEndsTheRun) {
    DataSet d = smallBearing();
    // ISOM = 0 allows no step: the single start evaluation is followed by the abort text, which
    // must end both outputs.
    d.ISOM = 0;
    const Captured c = compute(d);
    const report::CaptureText& log = c.log;
    EXPECT_EQ(c.r.outcome.status, Status::EquilibriumNotFound);
    const std::string abort = "\n\n                    OBLICZENIA PRZERWANO ISO>ISOM \n\n";
    EXPECT_EQ(countLines(log.consoleText, " ISO="), 1);
    EXPECT_EQ(log.consoleText.substr(log.consoleText.size() - abort.size()), abort);
    EXPECT_EQ(log.logText.substr(log.logText.size() - abort.size()), abort);
}

TEST(DIAD, StartInsideTheBushEndsTheRunBeforeAnySolve) {
    DataSet d = smallBearing();
    d.EPS = 0.97;  // film 0.03 CR below HGR = 0.05 CR, in the first wedge
    d.GAM = 90;
    d.IMAX = 2;    // a solve would warn: none may happen
    const Captured c = compute(d);
    const report::CaptureText& log = c.log;
    // The outcome also records which wedge the journal entered.
    EXPECT_EQ(c.r.outcome.status, Status::StartInsideBush);
    EXPECT_EQ(c.r.outcome.wedge, 1);
    // Only the map header and the abort message may appear, proving that no evaluation was
    // printed.
    const std::string expected =
        "\n          MAPKA ITERACJI\n\n"
        "\n  OBLICZENIA PRZERWANO-ZLE DOBRANE POCZATKOWE WARTOSCI EPS I GAM\n"
        "  CZOP WCHODZI W MATERIAL PANWI\n\n";
    EXPECT_EQ(log.consoleText, expected);
    EXPECT_EQ(log.logText, expected);
}

TEST(DIAD, IterationLinesReachTheLogOnlyWhenAsked) {
    DataSet d = smallBearing();
    d.IDRUK = 0;
    const Captured c = compute(d);
    const report::CaptureText& log = c.log;
    // With IDRUK = 0 the iteration lines still go to the console but not to the log.
    EXPECT_EQ(log.logText, "\n          MAPKA ITERACJI\n\n");
    EXPECT_GT(countLines(log.consoleText, " ISO="), 1);
}

TEST(DIAD, FirstStepsWalkTheFullStepUntilASignChange) {
    const Captured c = compute(smallBearing());
    const report::CaptureText& log = c.log;
    // Start (0.5, 300 deg): XC = 0.25, YC = -0.433; the load pulls down (-y)
    // and the film at first pushes to +x: each step moves by DXY0 = 0.05.
    const double x0 = 0.5 * std::cos(300 * PI / 180), y0 = 0.5 * std::sin(300 * PI / 180);
    const std::size_t p = log.consoleText.find("ISO=   2");
    ASSERT_NE(p, std::string::npos);
    // The second evaluation's line is located by its start; its EPS is read as the six characters
    // at offset 6.
    const std::size_t line = log.consoleText.rfind('\n', p) + 1;
    const double eps2 = std::stod(log.consoleText.substr(line + 6, 6));
    // one of the four diagonal moves of length 0.05 in each coordinate
    bool found = false;
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0})
            found = found || std::fabs(std::hypot(x0 + 0.05 * sx, y0 + 0.05 * sy) - eps2) < 6e-5;
    EXPECT_TRUE(found) << log.consoleText;
}

analysis::ExecutionContext withMethod(analysis::EquilibriumMethod method, bool rescue) {
    analysis::ExecutionContext exec;
    exec.equilibrium = method;
    exec.rescue = rescue;
    return exec;
}

// The film force of a completed point balances the load within DOKW in
// each component (the classic measure), in newtons.
void expectBalanced(const DataSet& d, const OperatingPoint& r) {
    ASSERT_TRUE(r.outcome.completed()) << reason(r.outcome);
    // ALFW is the load angle in degrees.
    const double a = d.ALFW * PI / 180;
    const double tolerance = d.WZ * d.DOKW;
    // A balanced film force is minus the load vector, so each sum must stay within WZ·DOKW.
    EXPECT_LT(std::fabs(r.results.forceX + d.WZ * std::cos(a)), tolerance);
    EXPECT_LT(std::fabs(r.results.forceY + d.WZ * std::sin(a)), tolerance);
}

// Light loads at which the step search spirals until ISOM.
struct LightLoad {
    std::string name;
    double WZ, OBR;
};

// Gives gtest a readable name for the parameter in failure messages.
void PrintTo(const LightLoad& c, std::ostream* os) { *os << c.name; }

class LightLoads : public ::testing::TestWithParam<LightLoad> {
protected:
    DataSet data() const {
        DataSet d = smallBearing();
        d.WZ = GetParam().WZ;
        d.OBR = GetParam().OBR;
        // Keeps the iteration lines off the log while the tests run.
        d.IDRUK = 0;
        return d;
    }
};

TEST_P(LightLoads, TheStepSearchAloneEndsAtISOM) {
    const OperatingPoint r = quietly(data());
    EXPECT_EQ(r.outcome.status, Status::EquilibriumNotFound);
    // The start evaluation plus ISOM steps.
    EXPECT_EQ(r.evaluations, data().ISOM + 1);
    // and its reason names what finds it
    EXPECT_NE(reason(r.outcome).find("`talwen run`"), std::string::npos) << reason(r.outcome);
}

TEST_P(LightLoads, NewtonContinuesTheStepSearchToTheEquilibrium) {
    const DataSet d = data();
    const Captured c = compute(d, withMethod(analysis::EquilibriumMethod::Classic, true));
    const OperatingPoint& r = c.r;
    expectBalanced(d, r);
    EXPECT_EQ(r.search.foundBy, EquilibriumFoundBy::Continued);
    // The continuation starts only after the step search has used all its ISOM + 1 evaluations.
    EXPECT_EQ(r.search.classicEvaluations, d.ISOM + 1);
    EXPECT_GT(r.search.newtonEvaluations, 0);
    EXPECT_LE(r.search.newtonEvaluations, 20);
    // Evaluations of both stages are counted together, and the iteration map keeps numbering
    // across the hand-over.
    EXPECT_EQ(r.evaluations, r.search.classicEvaluations + r.search.newtonEvaluations);
    // every evaluation has its line in the iteration map, numbered on
    EXPECT_EQ(countLines(c.log.consoleText, " ISO="), r.evaluations);
    EXPECT_GT(r.results.eps, 0.0);
    EXPECT_LT(r.results.eps, 0.5);
}

TEST_P(LightLoads, NewtonFromTheStartFindsTheSamePoint) {
    const DataSet d = data();
    const OperatingPoint continued = quietly(d, withMethod(analysis::EquilibriumMethod::Classic, true));
    const OperatingPoint newton = quietly(d, withMethod(analysis::EquilibriumMethod::Newton, false));
    expectBalanced(d, newton);
    EXPECT_EQ(newton.search.foundBy, EquilibriumFoundBy::Newton);
    EXPECT_EQ(newton.search.classicEvaluations, 0);
    EXPECT_LE(newton.evaluations, 20);
    // The tolerances are loose because the two searches each stop anywhere within DOKW of the
    // balance, not at the same point.
    EXPECT_NEAR(newton.results.eps, continued.results.eps, 0.01);
    EXPECT_NEAR(newton.results.gamDeg, continued.results.gamDeg, 2.0);
}

INSTANTIATE_TEST_SUITE_P(SmallBearing, LightLoads,
                         ::testing::Values(LightLoad{"W500N_3000rpm", 500, 3000}, LightLoad{"W500N_9000rpm", 500, 9000},
                                           LightLoad{"W200N_6000rpm", 200, 6000}),
                         [](const ::testing::TestParamInfo<LightLoad>& i) { return i.param.name; });

// Where the step search converges, the rescue changes nothing, and Newton
// from the start agrees with it within the tolerance.
struct Converging {
    std::string name;
    double WZ, OBR;
};

void PrintTo(const Converging& c, std::ostream* os) { *os << c.name; }

class ConvergingCases : public ::testing::TestWithParam<Converging> {};

TEST_P(ConvergingCases, NewtonAgreesWithTheStepSearch) {
    DataSet d = smallBearing();
    d.WZ = GetParam().WZ;
    d.OBR = GetParam().OBR;
    d.IDRUK = 0;
    const OperatingPoint classic = quietly(d);
    const OperatingPoint rescued = quietly(d, withMethod(analysis::EquilibriumMethod::Classic, true));
    const OperatingPoint newton = quietly(d, withMethod(analysis::EquilibriumMethod::Newton, true));
    expectBalanced(d, classic);
    expectBalanced(d, newton);
    EXPECT_EQ(rescued.search.foundBy, EquilibriumFoundBy::Classic);
    // The rescue acts only after a failed step search, so a converging run must match exactly,
    // down to each result.
    EXPECT_EQ(rescued.evaluations, classic.evaluations);
    EXPECT_EQ(rescued.results.eps, classic.results.eps);
    EXPECT_EQ(rescued.results.powerLoss, classic.results.powerLoss);
    // Newton must need fewer evaluations than the step search on the converging cases.
    EXPECT_LT(newton.evaluations, classic.evaluations);
    // Both balance the load within DOKW: their positions differ by no more
    // than the film's compliance turns twice the tolerance into.
    const Matrix2& K = classic.results.stiffness;  // [N/m]
    // The sum of |K| entries divided by |det| bounds every entry of K⁻¹.
    const double det = K[0][0] * K[1][1] - K[0][1] * K[1][0];
    const double compliance = (std::fabs(K[0][0]) + std::fabs(K[0][1]) + std::fabs(K[1][0]) +
                               std::fabs(K[1][1])) / std::fabs(det);  // [m/N], a bound of |K^-1|
    // Each result is within WZ·DOKW of the load, so their forces differ by at most twice that; a
    // further factor 2 covers the curvature. Dividing by CR gives clearance units. For example,
    // with K = diag(1e8, 1e8) N/m and WZ·DOKW = 25 N: 4·25·2e-8 = 2e-6 m, or 0.02 CR for a
    // clearance of 1e-4 m.
    const double apart = 2.0 * 2.0 * d.WZ * d.DOKW * compliance / d.CR;  // [CR], with room for the curvature
    // GAM on the point is in radians, so the centres are compared in Cartesian form.
    const double xc = classic.results.eps * std::cos(classic.GAM), yc = classic.results.eps * std::sin(classic.GAM);
    const double xn = newton.results.eps * std::cos(newton.GAM), yn = newton.results.eps * std::sin(newton.GAM);
    EXPECT_LT(std::hypot(xn - xc, yn - yc), apart);
    EXPECT_NEAR(newton.results.powerLoss, classic.results.powerLoss, 0.01 * classic.results.powerLoss);
}

INSTANTIATE_TEST_SUITE_P(SmallBearing, ConvergingCases,
                         ::testing::Values(Converging{"W5000N_3000rpm", 5000, 3000},
                                           Converging{"W20000N_3000rpm", 20000, 3000},
                                           Converging{"W5000N_1000rpm", 5000, 1000}),
                         [](const ::testing::TestParamInfo<Converging>& i) { return i.param.name; });

struct Direction {
    double WX, WY, FIdeg;
};

void PrintTo(const Direction& c, std::ostream* os) { *os << "WX=" << c.WX << " WY=" << c.WY; }

class LoadDirection : public ::testing::TestWithParam<Direction> {};

TEST_P(LoadDirection, OppositeToTheFilmForce) {
    const Direction c = GetParam();
    // The expected angle points against the film force: a force (0, −1) gives 90°. The 1.234 is
    // the value returned when there is no direction.
    EXPECT_NEAR(analysis::loadDirection(c.WX, c.WY, 1.234, PI) * 180 / PI, c.FIdeg, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Axes, LoadDirection,
                         ::testing::Values(Direction{0, -1, 90}, Direction{0, 1, 270},
                                           Direction{1, 0, 180}, Direction{-1, 0, 0},
                                           Direction{1, 1, 225}, Direction{-1, 1, 315},
                                           Direction{-1, -1, 45}, Direction{1, -1, 135}),
                         talwen::testing::PrintedName());

TEST(LoadDirection, KeepsTheLastValueForNoForce) {
    // A zero force has no direction, so the previous angle comes back unchanged.
    EXPECT_EQ(analysis::loadDirection(0, 0, 1.234, PI), 1.234);
}

struct Centre {
    double XC, YC, GAMdeg;
};

void PrintTo(const Centre& c, std::ostream* os) { *os << "XC=" << c.XC << " YC=" << c.YC; }

class CentreDirection : public ::testing::TestWithParam<Centre> {};

TEST_P(CentreDirection, ByQuadrants) {
    const Centre c = GetParam();
    // Angles are expected in [0°, 360°): the centre (0, −0.3) gives 270°, not −90°.
    EXPECT_NEAR(analysis::centreDirection(c.XC, c.YC, 2.0, PI / 180) * 180 / PI, c.GAMdeg, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Axes, CentreDirection,
                         ::testing::Values(Centre{0.3, 0, 0}, Centre{0, 0.3, 90},
                                           Centre{0, -0.3, 270}, Centre{-0.3, 0, 180},
                                           Centre{0.3, 0.3, 45}, Centre{-0.3, 0.3, 135},
                                           Centre{-0.3, -0.3, 225}, Centre{0.3, -0.3, 315}),
                         talwen::testing::PrintedName());

TEST(CentreDirection, KeepsTheLastValueAtTheCentre) {
    // At the exact centre the angle is undefined, and the last value 2.0 is returned.
    EXPECT_EQ(analysis::centreDirection(0, 0, 2.0, PI / 180), 2.0);
}

}  // namespace
