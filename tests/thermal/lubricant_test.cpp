// The lubricant laws against published figures: the worked examples of the
// viscosity-index definition, and the data-sheet values of a series of ISO VG
// 32/46/68 mineral hydraulic oils (viscosity at 0, 40 and 100 C, VI); the
// viscosity-index inversion by round trip; the data set's own law against the
// built-in oil law.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "film/viscosity.hpp"
#include "thermal/lubricant.hpp"

namespace {

using namespace talwen::thermal;

// The two worked examples of the viscosity-index standard: one below and one
// above VI 100 (VI 92.43 and 156.37 before rounding to whole numbers).
TEST(ViscosityIndex, WorkedExamplesOfTheDefinition) {
    EXPECT_NEAR(viscosityIndex(73.30, 8.86), 92.43, 0.01);
    EXPECT_NEAR(viscosityIndex(22.83, 5.05), 156.37, 0.01);
}

// Whatever L and H are, an oil with the 40 C viscosity of the reference oils
// has VI 0 or VI 100; the two branches of the definition meet at U = H, and
// the table values below 70 mm2/s join the equations above it.
TEST(ViscosityIndex, ReferenceOilsAndContinuity) {
    for (double Y : {2.0, 2.7, 4.1, 5.05, 6.8, 8.86, 12.0, 25.0, 69.9, 70.0, 70.1, 150.0}) {
        const ReferenceViscosities r = referenceViscosities(Y);
        EXPECT_GT(r.L, r.H) << Y;
        EXPECT_NEAR(viscosityIndex(r.L, Y), 0.0, 1e-9) << Y;
        EXPECT_NEAR(viscosityIndex(r.H, Y), 100.0, 1e-9) << Y;
        EXPECT_NEAR(viscosityIndex(r.H * (1 - 1e-9), Y), 100.0, 1e-5) << Y;
    }
    const ReferenceViscosities below = referenceViscosities(70.0), above = referenceViscosities(70.0 + 1e-9);
    EXPECT_NEAR(below.L, above.L, 1e-6);
    EXPECT_NEAR(below.H, above.H, 1e-6);
    // L and H grow with Y
    double lastL = 0, lastH = 0;
    for (double Y = 2.0; Y < 200.0; Y *= 1.07) {
        const ReferenceViscosities r = referenceViscosities(Y);
        EXPECT_GT(r.L, lastL);
        EXPECT_GT(r.H, lastH);
        lastL = r.L;
        lastH = r.H;
    }
    EXPECT_THROW(referenceViscosities(1.99), std::invalid_argument);
}

TEST(ViscosityIndex, RoundTripOverGradesAndIndices) {
    for (int grade : {5, 10, 22, 32, 46, 68, 100, 220, 460, 1000, 1500}) {
        for (double vi : {0.0, 40.0, 95.0, 100.0, 120.0, 160.0}) {
            double nu100 = 0;
            try {
                nu100 = nu100FromViscosityIndex(grade, vi);
            } catch (const std::invalid_argument&) {
                // only low grades may have no nu100 >= 2 mm2/s
                EXPECT_LE(grade, 10) << "VG" << grade << " VI " << vi;
                continue;
            }
            EXPECT_GE(nu100, 2.0);
            EXPECT_LT(nu100, grade);
            EXPECT_NEAR(viscosityIndex(grade, nu100), vi, 1e-6) << "VG" << grade << " VI " << vi;
        }
    }
    // VG 2 has no 100 C viscosity of 2 mm2/s or more at a usual index
    EXPECT_THROW(nu100FromViscosityIndex(2.2, 100), std::invalid_argument);
}

// Typical values printed in the technical data sheets of a widely sold series
// of HM mineral hydraulic oils (ISO VG 32, 46, 68): kinematic viscosity at
// 0, 40 and 100 C and the viscosity index. The sheets round nu100 to
// 0.1 mm2/s, which alone moves the VI by about 2; the Walther line through
// nu40 and nu100 must meet the 0 C value within 4 %.
struct DataSheetOil {
    double nu0, nu40, nu100, vi;
};

TEST(Walther, DataSheetOilsAtZeroCelsiusAndTheirIndex) {
    for (const DataSheetOil& oil : {DataSheetOil{338, 32, 5.4, 99}, DataSheetOil{580, 46, 6.7, 98},
                                    DataSheetOil{1040, 68, 8.6, 97}}) {
        const Lubricant l = Lubricant::walther(oil.nu40, oil.nu100, 875.0);
        EXPECT_NEAR(l.kinematicViscosity(0.0) / oil.nu0, 1.0, 0.04) << oil.nu40;
        EXPECT_NEAR(viscosityIndex(oil.nu40, oil.nu100), oil.vi, 3.0) << oil.nu40;
    }
}

TEST(Walther, PassesThroughItsPointsAndFallsWithTemperature) {
    const Lubricant l = Lubricant::walther(46.0, 6.8, 870.0, 6.5e-4, 1900.0);
    EXPECT_NEAR(l.kinematicViscosity(40.0), 46.0, 1e-9);
    EXPECT_NEAR(l.kinematicViscosity(100.0), 6.8, 1e-9);
    double last = HUGE_VAL;
    for (double T = -10; T <= 200; T += 5) {
        const double nu = l.kinematicViscosity(T);
        EXPECT_LT(nu, last);
        last = nu;
        // dynamic = kinematic times density
        EXPECT_NEAR(l.viscosity(T), nu * 1e-6 * l.density(T), 1e-15);
    }
    EXPECT_DOUBLE_EQ(l.density(15.0), 870.0);
    EXPECT_NEAR(l.density(115.0), 870.0 * (1 - 0.065), 1e-9);
    EXPECT_TRUE(l.dependsOnTemperature());
    EXPECT_EQ(l.heatCapacity(), 1900.0);
    // constant density when the expansion is 0
    EXPECT_EQ(Lubricant::walther(46.0, 6.8, 870.0, 0.0).density(90.0), 870.0);
}

TEST(Walther, RefusesValuesTheRelationCannotTake) {
    EXPECT_THROW(Lubricant::walther(6.0, 7.0, 870), std::invalid_argument);   // nu40 below nu100
    EXPECT_THROW(Lubricant::walther(46, 0.2, 870), std::invalid_argument);    // log log of nu + 0.7 < 1
    EXPECT_THROW(Lubricant::walther(46, 6.8, 0), std::invalid_argument);
    EXPECT_THROW(Lubricant::walther(46, 6.8, 870, -1e-4), std::invalid_argument);
    EXPECT_THROW(Lubricant::walther(46, 6.8, 870, 6.5e-4, 0), std::invalid_argument);
    EXPECT_THROW(Lubricant::walther(NAN, 6.8, 870), std::invalid_argument);
}

TEST(IsoGrade, MidpointAndViscosityIndex) {
    // A VG 46 of VI 100 is the VI 100 reference oil of 46 mm2/s at 40 C: its
    // 100 C viscosity is near the 6.7 .. 6.9 mm2/s that data sheets print.
    const Lubricant vg46 = Lubricant::isoGrade(46, 100, 870);
    EXPECT_EQ(vg46.nu40(), 46.0);
    EXPECT_NEAR(referenceViscosities(vg46.nu100()).H, 46.0, 1e-6);
    EXPECT_NEAR(vg46.nu100(), 6.8, 0.1);
    // A higher index: a flatter curve, the same at 40 C and thicker when hot.
    const Lubricant vg46hi = Lubricant::isoGrade(46, 150, 870);
    EXPECT_GT(vg46hi.nu100(), vg46.nu100());
    EXPECT_NEAR(vg46hi.kinematicViscosity(40), 46.0, 1e-9);
    EXPECT_GT(vg46hi.viscosity(90), vg46.viscosity(90));
    EXPECT_THROW(Lubricant::isoGrade(47, 100, 870), std::invalid_argument);
    EXPECT_THROW(Lubricant::isoGrade(2, 100, 870), std::invalid_argument);
}

TEST(IsoGrade, ParsesTheUsualSpellings) {
    EXPECT_EQ(parseIsoGrade("VG46"), 46);
    EXPECT_EQ(parseIsoGrade("vg 46"), 46);
    EXPECT_EQ(parseIsoGrade("ISO VG 1500"), 1500);
    EXPECT_EQ(parseIsoGrade("68"), 68);
    for (const char* bad : {"", "VG", "VG47", "VG46x", "46.0", "SAE30", "-46"}) {
        EXPECT_THROW(parseIsoGrade(bad), std::invalid_argument) << bad;
    }
}

TEST(DataSetLaw, BuiltInLawOrConstantViscosity) {
    talwen::DataSet ds;
    ds.ETA = 0.02;
    ds.RO = 870;
    ds.ILEP = 0;
    const Lubricant constant = Lubricant::fromDataSet(ds);
    EXPECT_FALSE(constant.dependsOnTemperature());
    for (double T : {20.0, 60.0, 130.0}) {
        EXPECT_EQ(constant.viscosity(T), 0.02);
        EXPECT_EQ(constant.density(T), 870.0);
    }
    EXPECT_EQ(constant.heatCapacity(), kDefaultHeatCapacity);
    for (int ILEP : {2, 1}) {
        ds.ILEP = ILEP;
        const Lubricant law = Lubricant::fromDataSet(ds);
        EXPECT_TRUE(law.dependsOnTemperature());
        for (double T : {30.0, 55.0, 85.0, 120.0}) {
            EXPECT_EQ(law.viscosity(T), talwen::film::LEPFUN(T, ILEP));
            EXPECT_EQ(law.density(T), 870.0);
        }
    }
}

}  // namespace
