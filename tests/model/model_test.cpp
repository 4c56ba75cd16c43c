// The shared constants and the derived quantities of a data set.
#include <gtest/gtest.h>

#include <cmath>

#include "model/constants.hpp"
#include "model/derived.hpp"
#include "model/names.hpp"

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

}  // namespace
