// The shared constants and the derived quantities of a data set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/constants.hpp"
#include "model/derived.hpp"
#include "model/names.hpp"
#include "model/outcome.hpp"

namespace {

using namespace talwen;

TEST(Constants, PiIsTheDoubleOfFourTimesTheArcTangentOfOne) {
    EXPECT_EQ(kPi, 4.0 * std::atan(1.0));
    // one degree as the formulas form it: 1/180 rounded first
    EXPECT_EQ(kDeg, 4.0 * std::atan(1.0) * 0.005555555555555556);
}

TEST(Names, PaddedToEightAndTrimmed) {
    EXPECT_EQ(padName("AB"), "AB      ");
    EXPECT_EQ(padName("ABCDEFGHIJ"), "ABCDEFGH");
    EXPECT_EQ(trimName("AB 1    "), "AB 1");
    EXPECT_EQ(trimName("        "), "");
}

// Two wedges, 10 .. 170 and 190 .. 350 degrees: the lines run on across the
// wedges and each groove lies between the end of one wedge and the start of
// the next, the first one across 0 degrees.
TEST(Derive, WedgeLinesAndGroovesFollowTheTable) {
    DataSet ds;
    ds.D = 0.1;
    ds.L = 0.05;
    ds.CR = 1e-4;
    ds.ETA = 0.02;
    ds.OBR = 3000;
    ds.LKL = 2;
    ds.FIPW = {0, 10, 190, 0, 0};
    ds.FIKW = {0, 170, 350, 0, 0};
    ds.NPFI = {0, 16, 20, 0, 0};
    ds.NPZ = 4;
    const Derived d = derive(ds);
    EXPECT_EQ(d.grid.totalLines, 17 + 21);
    EXPECT_EQ(d.grid.mostLines, 21);
    EXPECT_EQ(d.grid.axialLines, 5);
    const Wedge w1 = wedge(d, 1), w2 = wedge(d, 2);
    EXPECT_EQ(w1.IFP, 1);
    EXPECT_EQ(w1.IFK, 17);
    EXPECT_EQ(w2.IFP, 18);
    EXPECT_EQ(w2.IFK, 38);
    EXPECT_NEAR(w2.DFI * 20, 160 * kPi / 180, 1e-14);
    EXPECT_NEAR(d.geometry.grooveWidth[1], 20 * kPi / 180, 1e-14);  // 350 .. 370 degrees
    EXPECT_NEAR(d.geometry.grooveWidth[2], 20 * kPi / 180, 1e-14);
    EXPECT_NEAR(d.scales.angularSpeed, 100 * kPi, 1e-12);
    EXPECT_DOUBLE_EQ(d.geometry.clearanceRatio, 2e-3);
    EXPECT_DOUBLE_EQ(d.geometry.fourLengthRatio, 2.0);
}

// The reasons of a tilting-pad bearing are worded from the figures its
// outcome carries: one line that names the pad or quotes the figures, the
// same with or without the data set's limits (no unit hint is added to a
// pad's own reason), and an interrupt stays "interrupted".
TEST(Outcome, TiltingPadReasonsQuoteTheirFigures) {
    DataSet ds;
    ds.D = 0.1;
    ds.L = 0.05;
    ds.CR = 1e-4;
    const Derived d = derive(ds);
    struct Case {
        Outcome o;
        const char* names;
    };
    Outcome tilt;
    tilt.status = Status::EquilibriumNotFound;
    tilt.pad = 3;
    tilt.padEquilibrium = PadEquilibrium::NoBalancingTilt;
    tilt.eps = 0.25;
    Outcome stiff = tilt;
    stiff.pad = 0;
    stiff.padEquilibrium = PadEquilibrium::NoStiffness;
    Outcome steps = stiff;
    steps.padEquilibrium = PadEquilibrium::WithinSteps;
    steps.iterations = 7;
    steps.imbalance = 0.125;
    steps.tolerance = 0.005;
    Outcome lowers = steps;
    lowers.padEquilibrium = PadEquilibrium::NoStepLowers;
    Outcome solver;
    solver.status = Status::StaticSolverLimit;
    solver.pad = 2;
    const Case cases[] = {{tilt, "pad 3|eps = 0.250000"},
                          {stiff, "no stiffness|eps = 0.250000"},
                          {steps, "ISOM = 7|0.125|DOKW = 0.005"},
                          {lowers, "DOKW = 0.005|eps = 0.25 |0.125"},
                          {solver, "pressure of pad 2"}};
    for (const Case& c : cases) {
        const std::string text = reason(c.o);
        EXPECT_EQ(text, reason(c.o, d));
        EXPECT_EQ(text.find('\n'), std::string::npos);
        std::string names = c.names;
        for (std::size_t at = 0; at != std::string::npos;) {
            const std::size_t bar = names.find('|', at);
            const std::string part = names.substr(at, bar == std::string::npos ? bar : bar - at);
            EXPECT_NE(text.find(part), std::string::npos) << text << " lacks " << part;
            at = bar == std::string::npos ? bar : bar + 1;
        }
    }
    Outcome stopped = solver;
    stopped.status = Status::Interrupted;
    EXPECT_EQ(reason(stopped), "interrupted");
}

}  // namespace
