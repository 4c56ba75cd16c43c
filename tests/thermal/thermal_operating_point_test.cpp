// The effective-temperature iteration on the real operating point of the
// bundled example: bit-for-bit the isothermal run for a constant viscosity,
// the heat balance at the converged point, and the physics: the effective
// temperature rises with speed and falls with supply pressure, the minimum
// film falls with load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/operating_point.hpp"
#include "app/thermal_point.hpp"
#include "io/reader.hpp"
#include "model/events.hpp"
#include "support/workdir.hpp"
#include "thermal/thermal.hpp"

namespace {

using namespace talwen;
using talwen::thermal::Lubricant;

DataSet example() {
    const std::filesystem::path file =
        std::filesystem::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN";
    return input::DANE(talwen::testing::readFile(file), "PRZYKLAD.DAN").data;
}

struct Solved {
    thermal::ThermalResult result;
    std::optional<OperatingPoint> last;
};

Solved solve(const DataSet& ds, const Lubricant& oil, double inletC,
             thermal::HeatBalance balance = thermal::HeatBalance::RaimondiBoyd) {
    Solved s;
    thermal::Options o;
    o.inletC = inletC;
    o.heatBalance = balance;
    s.result = thermal::solve(ds, oil, o, [&s](const DataSet& d) {
        NullEvents log;
        s.last = analysis::computeOperatingPoint(d, log);
        return thermal::pointSummary(*s.last);
    });
    return s;
}

TEST(ThermalOperatingPoint, ConstantViscosityGivesTheIsothermalRunBitForBit) {
    const DataSet ds = example();
    ASSERT_EQ(ds.ILEP, 0);
    NullEvents log;
    const OperatingPoint iso = analysis::computeOperatingPoint(ds, log);
    const Solved s = solve(ds, Lubricant::fromDataSet(ds), 40.0);
    ASSERT_TRUE(s.result.converged);
    ASSERT_EQ(s.result.iterations.size(), 1u);
    const OperatingPoint& t = *s.last;
    EXPECT_EQ(t.film.friction, iso.film.friction);
    EXPECT_EQ(t.film.flow, iso.film.flow);
    EXPECT_EQ(t.film.WX, iso.film.WX);
    EXPECT_EQ(t.film.WY, iso.film.WY);
    EXPECT_EQ(t.results.eps, iso.results.eps);
    EXPECT_EQ(t.results.gamDeg, iso.results.gamDeg);
    EXPECT_EQ(t.results.powerLoss, iso.results.powerLoss);
    EXPECT_EQ(t.results.oilFlow, iso.results.oilFlow);
    EXPECT_EQ(t.results.hmin, iso.results.hmin);
    EXPECT_EQ(t.results.pmax, iso.results.pmax);
    EXPECT_EQ(t.results.stiffness, iso.results.stiffness);
    EXPECT_EQ(t.results.damping, iso.results.damping);
    EXPECT_EQ(t.dynamics.OMEGAGR, iso.dynamics.OMEGAGR);
    EXPECT_EQ(t.dynamics.RR, iso.dynamics.RR);
    EXPECT_EQ(s.result.final.GM_kW, iso.results.powerLoss);
}

TEST(ThermalOperatingPoint, HeatBalanceHoldsAtTheConvergedPoint) {
    DataSet builtIn = example();
    builtIn.ILEP = 2;
    const DataSet ds = example();
    struct Case {
        const char* what;
        DataSet data;
        Lubricant oil;
    };
    for (const Case& c : {Case{"ILEP 2", builtIn, Lubricant::fromDataSet(builtIn)},
                          Case{"VG46", ds, Lubricant::isoGrade(46, 100, 870)},
                          Case{"VG100 VI 150", ds, Lubricant::isoGrade(100, 150, 880)}}) {
        for (const auto balance : {thermal::HeatBalance::Outflow, thermal::HeatBalance::RaimondiBoyd}) {
            const Solved s = solve(c.data, c.oil, 45.0, balance);
            ASSERT_TRUE(s.result.converged) << c.what << ": " << s.result.reason;
            const double T = s.result.effectiveC;
            // the final results were computed with the viscosity at T
            EXPECT_EQ(s.last->derived.scales.viscosity, c.oil.viscosity(T)) << c.what;
            // and carry the heat balance to within the tolerance: the heat
            // leaves with QC at the outlet temperature, or with the side
            // leakage at the mean and the rest of the inflow at the outlet
            const OperatingResults& r = s.last->results;
            const double rhoC = c.oil.density(T) * c.oil.heatCapacity();
            double effective = 0;
            if (balance == thermal::HeatBalance::Outflow) {
                effective = 45.0 + 0.5 * r.powerLoss * 1000.0 / (rhoC * r.oilFlow);
            } else {
                ASSERT_GT(r.inflow, 0.0);
                ASSERT_GE(r.inflow, r.sideLeakage);
                const double rise = r.powerLoss * 1000.0 / rhoC / (r.sideLeakage * 0.5 + (r.inflow - r.sideLeakage));
                effective = 45.0 + 0.5 * rise;
            }
            EXPECT_LT(std::fabs(effective - T), 0.1) << c.what;
            EXPECT_GT(T, 45.0) << c.what;
        }
    }
}

// Effective temperature and minimum film of the example (VG 46, inlet 40 C)
// with one value of the data set changed.
std::vector<Solved> series(void (*set)(DataSet&, double), std::initializer_list<double> values,
                           thermal::HeatBalance balance = thermal::HeatBalance::RaimondiBoyd) {
    std::vector<Solved> out;
    for (double v : values) {
        DataSet ds = example();
        set(ds, v);
        out.push_back(solve(ds, Lubricant::isoGrade(46, 100, 870), 40.0, balance));
        EXPECT_TRUE(out.back().result.converged) << v << ": " << out.back().result.reason;
    }
    return out;
}

TEST(ThermalOperatingPoint, PhysicsOfTheOperatingTemperature) {
    const auto speeds = series([](DataSet& d, double v) { d.OBR = v; }, {1000, 3000, 6000, 12000});
    for (std::size_t i = 1; i < speeds.size(); ++i) {
        EXPECT_GT(speeds[i].result.effectiveC, speeds[i - 1].result.effectiveC + 1.0) << "speed step " << i;
    }
    // with the outflow balance the supply pressure cools: the oil the grooves
    // deliver counts in QC (the Raimondi-Boyd balance counts only the oil
    // that passes through the film)
    const auto pressures =
        series([](DataSet& d, double v) { d.PZW = v; }, {0.5e5, 1e5, 3e5, 10e5}, thermal::HeatBalance::Outflow);
    for (std::size_t i = 1; i < pressures.size(); ++i) {
        EXPECT_LT(pressures[i].result.effectiveC, pressures[i - 1].result.effectiveC) << "pressure step " << i;
        EXPECT_GT(pressures[i].result.final.QC_m3_s, pressures[i - 1].result.final.QC_m3_s);
    }
    const auto loads = series([](DataSet& d, double v) { d.WZ = v; }, {1000, 5000, 20000, 40000});
    for (std::size_t i = 1; i < loads.size(); ++i) {
        EXPECT_LT(loads[i].result.final.HMIN_m, loads[i - 1].result.final.HMIN_m) << "load step " << i;
        EXPECT_GT(loads[i].result.effectiveC, loads[i - 1].result.effectiveC) << "load step " << i;
    }
}

}  // namespace
