// What an engineer reads off the pictures: an orbit that reaches the bore is
// marked and warned about (the linear orbit means nothing there), the sweep's
// position chart shows the attitude angle from the load line, and points of a
// sweep whose coefficients give no stability limit are named for what they
// are (stable at all speeds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "plots/svg_check.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::checkSvg;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

const fs::path kExample = fs::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN";

// The bundled example with record H's rotating load RB replaced.
std::string exampleWithRotatingLoad(const std::string& rb) {
    std::string text = readFile(kExample);
    const std::string h = "0.0 0.1 1.0 1.0 0.0 1.0 0.0";
    const auto at = text.find(h);
    EXPECT_NE(at, std::string::npos);
    return text.replace(at, h.size(), "0.0 " + rb + " 1.0 1.0 0.0 1.0 0.0");
}

double semiMajorAxis(const std::string& dyn) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(dyn, m, std::regex("AEL=([-0-9.E+]+)")));
    return std::stod(m[1]);
}

// The orbit is linear in the load: a tenth of the static load keeps it inside
// the remaining gap, the full static load drives it through the bore.
TEST(OrbitValidity, OrbitReachingTheBoreIsMarkedAndWarned) {
    struct Case {
        std::string rb;
        bool reaches;
    };
    for (const Case& c : {Case{"0.1", false}, Case{"1.0", true}}) {
        SCOPED_TRACE(c.rb);
        WorkDir w;
        w.putDataSet("ORBIT001", exampleWithRotatingLoad(c.rb));
        const auto r = w.run(TALWEN_EXE, "run ORBIT001 --plots pics");
        EXPECT_EQ(r.status, 0) << r.err;
        const double ael = semiMajorAxis(w.report("ORBIT001", ".DYN"));
        // Independent of the program's film check: at EPS = 0.661 the gap left
        // is 0.339 CR; a semi-major axis beyond 1 + EPS crosses the bore
        // whatever its direction, one below the gap stays inside.
        EXPECT_TRUE(c.reaches ? ael > 1.0 + 0.661 : ael < 1.0 - 0.661) << ael;
        const std::string svg = readFile(w.root() / "pics" / "ORBIT001_orbit.svg");
        EXPECT_TRUE(checkSvg(svg).ok);
        const bool marked = checkSvg(svg).hasTextContaining("reaches the bore");
        EXPECT_EQ(marked, c.reaches);
        EXPECT_EQ(r.err.find("reaches the bore") != std::string::npos, c.reaches) << r.err;
        if (c.reaches) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

// A speed sweep of the example from 500 rpm: the slow points are so eccentric
// that their coefficients give no stability limit; the chart says that they
// are stable at all speeds. The position chart plots GAM - FI, the attitude
// angle, which rises with speed from about 20 deg (not GAM, about 300 deg).
TEST(SweepReading, NoLimitMeansStableAndAttitudeIsFromTheLoadLine) {
    WorkDir w;
    w.putDataSet("PRZYKLAD", readFile(kExample));
    const auto r = w.run(TALWEN_EXE, "sweep PRZYKLAD --speed 500:3000:500 -q --plots pics --csv table.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto stability = checkSvg(readFile(w.root() / "pics" / "PRZYKLAD_sweep_stability.svg"));
    EXPECT_TRUE(stability.hasTextContaining("no limit: stable at all speeds"));
    EXPECT_FALSE(stability.hasTextContaining("no real limit"));
    const auto position = checkSvg(readFile(w.root() / "pics" / "PRZYKLAD_sweep_position.svg"));
    EXPECT_TRUE(position.hasText("attitude angle GAM − FI [deg]"));
    // The right axis carries attitude angles (tens of degrees), not ~300 deg.
    EXPECT_FALSE(position.hasText("300"));
    EXPECT_FALSE(position.hasText("310"));
}

}  // namespace
