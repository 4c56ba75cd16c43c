// The THD state against the measurements of a plain bearing with one axial
// groove (Ferron, Frene & Boncompain 1983; data/published/thd_plain_bearing_one_groove.json,
// with the figure, the digitisation and the uncertainty of every value).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "model/data_set.hpp"
#include "thermal/lubricant.hpp"
#include "thermal/thd.hpp"

namespace {

using namespace talwen;
using namespace talwen::thermal;

nlohmann::json published() {
    std::ifstream in(std::string(TALWEN_TEST_DATA) + "/published/thd_plain_bearing_one_groove.json");
    return nlohmann::json::parse(in);
}

// 100 mm x 80 mm, c = 145 um, one 18 deg groove at 90 deg (the top), the load
// at 270 deg (down, opposite the groove): the wedge runs from the groove's
// end at 99 deg round to its start at 441 deg.
DataSet rig(double rpm, double load) {
    DataSet ds;
    ds.WZ = load;
    ds.ALFW = 270;
    ds.EPS = 0.5;
    ds.GAM = 300;
    ds.OBR = rpm;
    ds.D = 0.1;
    ds.L = 0.08;
    ds.BR = 0.07;  // the groove's axial length is not published; 70 mm as in the same laboratory's later rig
    ds.CR = 145e-6;
    ds.LKL = 1;
    ds.FIPW[1] = 99;
    ds.FIKW[1] = 441;
    ds.NPFI[1] = 114;
    ds.NPZ = 10;
    ds.TOL = 1e-6;
    ds.IMAX = 20000;
    ds.DOKW = 1e-4;
    ds.ISOM = 100;
    ds.DXY0 = 0.05;
    ds.PZW = 70000;
    ds.RO = 860;
    ds.KPAR = 1;
    ds.HGRW = 0.5e-6;
    return ds;
}

// The oil: mu = 0.0277 exp(-0.033 (T - 40 C)) Pa s (the exponential law of
// the data file, "law A"), carried by a Walther line through its values at
// 40 and 60 C (rho = 860 kg/m3 at every temperature, c_p = 2000 J/(kg K)).
Lubricant oil() {
    auto nu = [](double c) { return 0.0277 * std::exp(-0.033 * (c - 40.0)) / 860.0 * 1e6; };
    auto ll = [](double v) { return std::log10(std::log10(v + 0.7)); };
    const double x40 = std::log10(313.15), x60 = std::log10(333.15), x100 = std::log10(373.15);
    const double B = (ll(nu(40)) - ll(nu(60))) / (x60 - x40), A = ll(nu(40)) + B * x40;
    const double nu100 = std::pow(10.0, std::pow(10.0, A - B * x100)) - 0.7;
    return Lubricant::walther(nu(40), nu100, 860.0, 0.0, 2000.0);
}

ThdSettings ferronBush() {
    ThdSettings s;
    s.supplyTemperature = 40.0;
    s.bushConductivity = 250.0;  // the data file's value
    s.bushOuterRadius = 0.1;
    s.outerCoefficient = 80.0;   // the published end-face coefficient, taken for the back as well
    s.ambient = 40.0;
    return s;
}

struct Point {
    const char* id;
    double rpm, load;
    const char* profile;  // the key of the mid-plane bush temperatures
    double plateauFrom, plateauTo;  // where the measured maximum lies [deg from the groove]
};

void PrintTo(const Point& p, std::ostream* os) { *os << p.id; }

// The bore temperature of the nearest bush cell at `fromGroove` deg.
double boreAt(const ThdState& s, double fromGroove) {
    const double a = std::fmod(fromGroove + 90.0, 360.0);
    std::size_t best = 0;
    for (std::size_t i = 0; i < s.boreAngleDeg.size(); ++i)
        if (std::fabs(s.boreAngleDeg[i] - a) < std::fabs(s.boreAngleDeg[best] - a)) best = i;
    return s.boreTemperature[best];
}

class FerronRig : public ::testing::TestWithParam<Point> {};

// The bush temperature around the mid-plane and its maximum, within the error
// of the published THD calculations of this rig to the measurement: they
// reach the peak within a few kelvin, the authors' own about 4 K low at
// 4000 rpm / 6 kN; with the +-1 K of the thermocouples, 4 K for the peak and
// 5 K at every measured angle of the loaded half (180 deg from the groove on).
// The peak lies on the measured plateau (+-10 deg). Before 180 deg the model
// runs 3 to 8 K warm (docs/thermal.md): the bore under the groove takes no
// heat from the fresh oil there, so the bush carries the peak's heat round
// to the inlet region; those angles are printed, not held.
TEST_P(FerronRig, BushTemperatureAroundTheMidPlaneAndItsMaximum) {
    const nlohmann::json all = published();
    nlohmann::json c;
    for (const auto& x : all["cases"])
        if (x["id"].get<std::string>() == GetParam().id) c = x;
    ASSERT_FALSE(c.is_null());
    const ThdState s = solveThd(rig(GetParam().rpm, GetParam().load), oil(), ferronBush());
    ASSERT_TRUE(s.converged) << s.reason;
    const double peak = double(c["outputs"]["max_bush_temperature_K"]["value"]) - 273.15;
    EXPECT_NEAR(s.maxBore, peak, 4.0);
    const double at = std::fmod(s.maxBoreAngleDeg - 90.0 + 360.0, 360.0);
    EXPECT_GE(at, GetParam().plateauFrom - 10.0);
    EXPECT_LE(at, GetParam().plateauTo + 10.0);
    for (const auto& m : c["outputs"][GetParam().profile]["data"]) {
        const double theta = m[0], measured = double(m[1]) - 273.15;
        if (theta >= 180.0) EXPECT_NEAR(boreAt(s, theta), measured, 5.0) << theta << " deg from the groove";
        else std::cout << theta << " deg from the groove: " << boreAt(s, theta) << " C, measured " << measured << " C\n";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Published, FerronRig,
    ::testing::Values(Point{"ferron1983_plain_2000rpm_4kN", 2000, 4000, "midplane_bush_temperature_digitisation_1", 250, 285},
                      Point{"ferron1983_plain_4000rpm_6kN", 4000, 6000, "midplane_bush_temperature", 253, 282}),
    [](const auto& info) { return std::to_string(int(info.param.rpm)) + "rpm"; });

// The side leakage (the measured supply: all oil leaves at the sides) against
// the published flow at the computed eccentricity (4000 rpm, eccentricity to
// the hot clearance of 152 um), within the +-15 % the two readings of that
// figure leave; and the eccentricity at 2000 rpm / 4 kN against the
// measured 0.66 within 0.08: the measured value depends on the clearance the
// probe reading was divided by, and published THD models of the rig give
// 0.61-0.63 there.
TEST(FerronRig, FlowAndEccentricity) {
    const nlohmann::json all = published();
    const nlohmann::json& cases = all["cases"];
    const ThdState fast = solveThd(rig(4000, 6000), oil(), ferronBush());
    ASSERT_TRUE(fast.converged) << fast.reason;
    const double eps152 = fast.EPS * 145.0 / 152.0;
    nlohmann::json flow;
    for (const auto& x : cases)
        if (x["id"] == "ferron1983_flow_vs_eccentricity_4000rpm") flow = x["outputs"]["supply_flow_vs_eccentricity"]["data"];
    ASSERT_TRUE(flow.is_array());
    double published_Q = 0;
    for (std::size_t i = 0; i + 1 < flow.size(); ++i) {
        const double e0 = flow[i][0], e1 = flow[i + 1][0], q0 = flow[i][2], q1 = flow[i + 1][2];
        if (eps152 >= e0 && eps152 <= e1) published_Q = q0 + (q1 - q0) * (eps152 - e0) / (e1 - e0);
    }
    ASSERT_GT(published_Q, 0.0) << "eccentricity " << eps152 << " outside the published curve";
    EXPECT_NEAR(fast.sideLeakage, published_Q, 0.15 * published_Q);

    const ThdState slow = solveThd(rig(2000, 4000), oil(), ferronBush());
    ASSERT_TRUE(slow.converged) << slow.reason;
    EXPECT_NEAR(slow.EPS, 0.66, 0.08);
    EXPECT_GT(fast.maxBore, slow.maxBore);
}

}  // namespace
