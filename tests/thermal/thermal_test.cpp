// The effective-temperature iteration on model operating points whose power
// loss and flow follow the viscosity in a known way: convergence where plain
// substitution oscillates, the heat balance at the converged point, one step
// for a viscosity that does not depend on temperature, the ways it ends early,
// and the design checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "thermal/thermal.hpp"

namespace {

using namespace talwen::thermal;
using talwen::DataSet;

DataSet bearing() {
    DataSet ds;
    ds.WZ = 5000;
    ds.D = 0.1;
    ds.L = 0.05;
    ds.OBR = 3000;
    ds.ETA = 0.02;
    ds.RO = 870;
    ds.ILEP = 0;
    return ds;
}

// A model point: power loss GM = lossPerViscosity * ETA [kW], flow
// QC = flow0 * (eta0 / ETA)^flowExponent. Records the data sets it was given.
struct ModelPoint {
    double lossPerViscosity = 1000;  // kW per Pa s
    double flow0 = 5e-5;
    double eta0 = 0.04;
    double flowExponent = 0;
    std::vector<DataSet> calls;

    PointSummary operator()(const DataSet& d) {
        calls.push_back(d);
        PointSummary s;
        s.GM_kW = lossPerViscosity * d.ETA;
        s.QC_m3_s = flow0 * std::pow(eta0 / d.ETA, flowExponent);
        s.HMIN_m = 2e-5;
        s.filmMinimum_m = 2e-5;
        s.EPS = 0.5;
        // all of the inflow leaves at the trailing edge: both balances give the same
        s.inflow_m3_s = s.QC_m3_s;
        s.sideLeakage_m3_s = 0;
        s.OMEGAGR_rad_s = 700;
        s.rootsValid = true;
        s.maxRootReal = -0.1;
        return s;
    }
    // The effective temperature the heat balance gives for a viscosity taken at T.
    double balance(const Lubricant& l, const Options& o, double T) const {
        const double eta = l.viscosity(T);
        const double Q = flow0 * std::pow(eta0 / eta, flowExponent);
        return o.inletC + 0.5 * o.heatToOil * lossPerViscosity * eta * 1000.0 / (l.density(T) * l.heatCapacity() * Q);
    }
};

PointFunction function(ModelPoint& m) {
    return [&m](const DataSet& d) { return m(d); };
}

// Heavy losses on a VG 46 oil: the balance falls so steeply with temperature
// (slope below -1 at the solution) that plain substitution swings between a
// hot and a cold temperature for ever.
TEST(EffectiveTemperature, ConvergesWherePlainSubstitutionOscillates) {
    const Lubricant oil = Lubricant::isoGrade(46, 100, 870);
    for (double flowExponent : {0.0, 1.0}) {
        ModelPoint model;
        model.flowExponent = flowExponent;
        Options o;
        o.inletC = 40;

        double T = o.inletC, change = 0;
        for (int i = 0; i < 50; ++i) {
            const double next = model.balance(oil, o, T);
            change = next - T;
            T = next;
        }
        ASSERT_GT(std::fabs(change), 10.0) << "the fixture must defeat plain substitution";

        for (double tol : {0.1, 1e-3, 1e-6}) {
            o.tolerance = tol;
            model.calls.clear();
            const ThermalResult r = solve(bearing(), oil, o, function(model));
            ASSERT_TRUE(r.converged) << r.reason;
            EXPECT_TRUE(r.completed);
            EXPECT_LE(r.iterations.size(), 20u);
            EXPECT_EQ(r.iterations.size(), model.calls.size());
            // heat balance at the final point, recomputed independently
            EXPECT_LT(std::fabs(model.balance(oil, o, r.effectiveC) - r.effectiveC), tol);
            EXPECT_NEAR(0.5 * (r.inletC + r.outletC), r.effectiveC, tol);
            // the final results are those of the point computed at T_eff
            EXPECT_EQ(model.calls.back().ETA, oil.viscosity(r.effectiveC));
            EXPECT_EQ(model.calls.back().RO, oil.density(r.effectiveC));
            EXPECT_EQ(model.calls.back().ILEP, 0);
            EXPECT_EQ(r.pointData.ETA, model.calls.back().ETA);
            EXPECT_EQ(r.final.GM_kW, model.lossPerViscosity * r.viscosity);
            // every point starts from the data set, only ETA, RO, TEMP, ILEP changed
            EXPECT_EQ(model.calls.back().WZ, 5000.0);
            EXPECT_EQ(r.iterations.front().effectiveC, o.inletC);
        }
    }
}

// A warmer start gives the same temperature; before the solution is
// bracketed the temperature rises by bounded steps and not beyond the highest
// temperature, where a balance that still asks for more ends the iteration.
TEST(EffectiveTemperature, StartStepsAndHighestTemperature) {
    const Lubricant oil = Lubricant::isoGrade(46, 100, 870);
    ModelPoint model;
    Options o;
    o.inletC = 40;
    const ThermalResult cold = solve(bearing(), oil, o, function(model));
    ASSERT_TRUE(cold.converged);
    for (double start : {60.0, 90.0, 200.0}) {
        o.startC = start;
        model.calls.clear();
        const ThermalResult warm = solve(bearing(), oil, o, function(model));
        ASSERT_TRUE(warm.converged) << start << ": " << warm.reason;
        EXPECT_EQ(model.calls.front().ETA, oil.viscosity(start));
        EXPECT_NEAR(warm.effectiveC, cold.effectiveC, 2 * o.tolerance) << start;
    }
    o.startC.reset();
    o.startC = 30;  // below the inlet
    EXPECT_THROW(solve(bearing(), oil, o, function(model)), std::invalid_argument);
    o.startC.reset();

    // the first balance asks for about 200 C: the steps stay within 50 K
    const ThermalResult r = solve(bearing(), oil, o, function(model));
    ASSERT_TRUE(r.converged);
    EXPECT_GT(model.balance(oil, o, o.inletC), o.inletC + 100);
    for (std::size_t i = 1; i < r.iterations.size(); ++i) {
        EXPECT_LE(r.iterations[i].effectiveC - r.iterations[i - 1].effectiveC, o.maxStepK + 1e-9);
    }

    ModelPoint furnace;
    furnace.lossPerViscosity = 1e8;
    const ThermalResult hot = solve(bearing(), oil, o, function(furnace));
    EXPECT_TRUE(hot.completed);
    EXPECT_FALSE(hot.converged);
    EXPECT_EQ(hot.iterations.back().effectiveC, o.maxTemperatureC);
    EXPECT_NE(hot.reason.find("more than 250 C"), std::string::npos) << hot.reason;
}

TEST(EffectiveTemperature, ConstantViscosityTakesOneCalculation) {
    DataSet ds = bearing();
    const Lubricant constant = Lubricant::fromDataSet(ds);
    for (double k : {1.0, 0.5}) {
        ModelPoint model;
        Options o;
        o.inletC = 45;
        o.heatToOil = k;
        const ThermalResult r = solve(ds, constant, o, function(model));
        ASSERT_TRUE(r.converged);
        ASSERT_EQ(model.calls.size(), 1u);
        EXPECT_EQ(model.calls[0].ETA, ds.ETA);
        EXPECT_EQ(model.calls[0].ILEP, 0);
        // rise = k P / (rho c Q): 20 kW... here 1000 * 0.02 = 20 kW
        const double rise = k * 20.0 * 1000.0 / (870.0 * 2000.0 * 5e-5);
        EXPECT_NEAR(r.outletC - o.inletC, rise, 1e-9);
        EXPECT_DOUBLE_EQ(r.effectiveC, o.inletC + 0.5 * rise);
        EXPECT_EQ(r.viscosity, ds.ETA);
    }
}

TEST(EffectiveTemperature, EndsWithAReasonWhenItCannotFinish) {
    const Lubricant oil = Lubricant::isoGrade(68, 100, 880);
    Options o;
    o.inletC = 50;

    {  // every calculation after the first aborts: tried again half way to the first, then given up
        int n = 0;
        const ThermalResult r = solve(bearing(), oil, o, [&n](const DataSet& d) {
            if (++n >= 2) throw std::runtime_error("no equilibrium within ISOM steps");
            ModelPoint m;
            return m(d);
        });
        EXPECT_FALSE(r.completed);
        ASSERT_GE(r.iterations.size(), 3u);
        EXPECT_NEAR(r.iterations[2].effectiveC, 0.5 * (r.iterations[0].effectiveC + r.iterations[1].effectiveC), 1e-9);
        EXPECT_FALSE(r.converged);
        EXPECT_NE(r.reason.find("no equilibrium within ISOM steps"), std::string::npos) << r.reason;
        EXPECT_TRUE(r.checks.empty());
    }
    {  // too few calculations allowed
        ModelPoint model;
        o.maxIterations = 2;
        const ThermalResult r = solve(bearing(), oil, o, function(model));
        EXPECT_TRUE(r.completed);
        EXPECT_FALSE(r.converged);
        EXPECT_EQ(r.iterations.size(), 2u);
        EXPECT_NE(r.reason.find("within 2 "), std::string::npos) << r.reason;
        EXPECT_TRUE(r.checks.empty());
        o.maxIterations = 30;
    }
    {  // no oil flow: no heat balance
        ModelPoint model;
        model.flow0 = 0;
        const ThermalResult r = solve(bearing(), oil, o, function(model));
        EXPECT_FALSE(r.completed);
        EXPECT_NE(r.reason.find("no heat balance"), std::string::npos) << r.reason;
    }
}

TEST(EffectiveTemperature, RefusesOptionsOutOfRange) {
    const Lubricant oil = Lubricant::isoGrade(46, 100, 870);
    ModelPoint model;
    const auto refused = [&](auto change) {
        Options o;
        change(o);
        EXPECT_THROW(solve(bearing(), oil, o, function(model)), std::invalid_argument);
    };
    refused([](Options& o) { o.heatToOil = 0; });
    refused([](Options& o) { o.heatToOil = 1.5; });
    refused([](Options& o) { o.tolerance = 0; });
    refused([](Options& o) { o.maxIterations = 0; });
    refused([](Options& o) { o.inletC = std::numeric_limits<double>::quiet_NaN(); });
    refused([](Options& o) { o.inletC = 400; });
    EXPECT_TRUE(model.calls.empty());
    // the built-in oil law has no viscosity at 0 C
    DataSet ds = bearing();
    ds.ILEP = 2;
    Options o;
    o.inletC = 0;
    EXPECT_THROW(solve(ds, Lubricant::fromDataSet(ds), o, function(model)), std::invalid_argument);
}

TEST(DesignChecks, ValueLimitMarginAndVerdict) {
    const DataSet ds = bearing();  // W/(L D) = 1 MPa, omega = 314.16 rad/s, D = 100 mm
    PointSummary p;
    p.HMIN_m = 5e-6;
    p.filmMinimum_m = 5e-6;
    p.OMEGAGR_rad_s = 700;
    Limits limits;
    std::vector<Check> c = designChecks(ds, p, 60.0, limits);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].name, "minimum_film");
    EXPECT_EQ(c[0].limit, 4e-6);  // default for 63 < D <= 160 mm
    EXPECT_NEAR(c[0].margin, 1e-6, 1e-18);
    EXPECT_TRUE(c[0].ok);
    EXPECT_EQ(c[1].name, "outlet_temperature");
    EXPECT_EQ(c[1].margin, 40.0);
    EXPECT_EQ(c[2].name, "specific_load");
    EXPECT_DOUBLE_EQ(c[2].value, 1e6);
    EXPECT_DOUBLE_EQ(c[2].margin, 4e6);
    EXPECT_EQ(c[3].name, "stability");
    EXPECT_NEAR(c[3].value, 314.159265, 1e-5);
    EXPECT_NEAR(c[3].margin, 700 - 314.159265, 1e-5);
    for (const Check& k : c) EXPECT_TRUE(k.ok) << k.name;

    // each limit set so that its check fails, the others stay
    limits.minimumFilm_m = 6e-6;
    limits.maxOutletC = 55;
    limits.maxSpecificLoad_Pa = 0.9e6;
    p.OMEGAGR_rad_s = 300;
    c = designChecks(ds, p, 60.0, limits);
    for (const Check& k : c) {
        EXPECT_FALSE(k.ok) << k.name;
        EXPECT_LT(k.margin, 0) << k.name;
    }
}

// OMEGAGR negative: the stability formula gives no real threshold speed, so
// the roots of the characteristic equation at the running speed decide.
TEST(DesignChecks, StabilityWithoutARealLimitSpeedGoesByTheRoots) {
    const DataSet ds = bearing();
    struct Case {
        double OMEGAGR, maxRootReal;
        bool rootsValid, ok;
    };
    for (const Case& k : {Case{-2990, -0.2, true, true}, Case{-2990, 0.05, true, false},
                          Case{-2990, -0.2, false, false}, Case{std::numeric_limits<double>::quiet_NaN(), -0.2, true,
                                                                true}}) {
        PointSummary p;
        p.HMIN_m = 1e-4;
        p.filmMinimum_m = 1e-4;
        p.OMEGAGR_rad_s = k.OMEGAGR;
        p.maxRootReal = k.maxRootReal;
        p.rootsValid = k.rootsValid;
        const Check c = designChecks(ds, p, 50.0, Limits{}).back();
        EXPECT_EQ(c.ok, k.ok) << k.OMEGAGR << ' ' << k.maxRootReal;
        EXPECT_TRUE(std::isnan(c.limit));
        EXPECT_FALSE(c.note.empty());
    }
}

TEST(DesignChecks, DefaultMinimumFilmByDiameter) {
    struct Case {
        double D, h;
    };
    for (const Case& k : {Case{0.02, 3e-6}, Case{0.063, 3e-6}, Case{0.0631, 4e-6}, Case{0.16, 4e-6},
                          Case{0.3, 6e-6}, Case{0.4001, 8e-6}, Case{1.0, 8e-6}, Case{2.0, 10e-6}}) {
        EXPECT_EQ(defaultMinimumFilm(k.D), k.h) << k.D;
    }
}

}  // namespace

namespace {

// The Raimondi-Boyd balance with carry-over against the energy balance of
// the whole bearing: the heat leaves with the side leakage at the mean film
// temperature and with the part of the trailing-edge oil that does not come
// round again, each counted from the supply temperature; and the mixing in
// the groove gives the film's inlet temperature.
TEST(HeatBalance, CarryOverKeepsTheBearingsEnergyBalance) {
    const Lubricant oil = Lubricant::isoGrade(46, 100, 870);
    for (double lambda : {0.0, 0.3, 0.8}) {
        for (double sideFraction : {0.1, 0.5, 0.9}) {
            Options o;
            o.inletC = 40;
            o.carryOver = lambda;
            o.heatToOil = 0.9;
            Iteration it;
            it.density = 850;
            it.point.GM_kW = 1.5;
            it.point.inflow_m3_s = 6e-5;
            it.point.sideLeakage_m3_s = sideFraction * 6e-5;
            heatBalance(oil, o, 50.0, it);
            const double Q = it.point.inflow_m3_s, Qs = it.point.sideLeakage_m3_s;
            const double rhoC = it.density * oil.heatCapacity();
            const double T1 = it.filmInletC, dT = it.outletC - T1;
            const double carried = rhoC * (Qs * (T1 + 0.5 * dT - o.inletC) + (1 - lambda) * (Q - Qs) * (it.outletC - o.inletC));
            EXPECT_NEAR(carried, 0.9 * 1500.0, 1e-9) << lambda << ' ' << sideFraction;
            // mixing: Q T1 = lambda (Q - Qs) T_out + (Q - lambda (Q - Qs)) T_in
            EXPECT_NEAR(Q * T1, lambda * (Q - Qs) * it.outletC + (Q - lambda * (Q - Qs)) * o.inletC, 1e-12);
            EXPECT_DOUBLE_EQ(it.balanceEffectiveC, T1 + 0.5 * dT);
            EXPECT_EQ(it.heatFlow, Q - 0.5 * Qs);
            EXPECT_DOUBLE_EQ(it.change, it.balanceEffectiveC - 50.0);
        }
    }
    // the outflow balance takes QC and refuses a carry-over
    Options o;
    o.heatBalance = HeatBalance::Outflow;
    Iteration it;
    it.density = 850;
    it.point.GM_kW = 1.5;
    it.point.QC_m3_s = 3e-5;
    heatBalance(oil, o, 50.0, it);
    EXPECT_NEAR(it.outletC, o.inletC + 1500.0 / (850 * 2000.0 * 3e-5), 1e-12);
    EXPECT_EQ(it.heatFlow, 3e-5);
    o.carryOver = 0.5;
    EXPECT_THROW(checkOptions(oil, o), std::invalid_argument);
    EXPECT_EQ(parseHeatBalance("raimondi-boyd"), HeatBalance::RaimondiBoyd);
    EXPECT_EQ(parseHeatBalance(name(HeatBalance::Outflow)), HeatBalance::Outflow);
    EXPECT_THROW(parseHeatBalance("petroff"), std::invalid_argument);
}

// A first point that cannot be computed below 75 C: the iteration tries
// again 20 K warmer until it can, then converges from there; a start far
// above the solution comes down by at most 25 K a step.
TEST(EffectiveTemperature, RetriesWarmerAndStepsDownBounded) {
    const Lubricant oil = Lubricant::isoGrade(46, 100, 870);
    ModelPoint model;
    const auto coldFails = [&model](const DataSet& d) {
        PointSummary s = model(d);
        if (d.TEMP < 75.0) {
            s.completed = false;
            s.reason = "no equilibrium within ISOM evaluations";
        }
        return s;
    };
    Options o;
    o.inletC = 20;
    model.lossPerViscosity = 100;  // a light loss: the solution lies below 75 C ...
    const ThermalResult r = solve(bearing(), oil, o, coldFails);
    ASSERT_GE(r.iterations.size(), 4u);
    EXPECT_FALSE(r.iterations[0].point.completed);
    EXPECT_EQ(r.iterations[1].effectiveC, 40.0);
    EXPECT_EQ(r.iterations[2].effectiveC, 60.0);
    EXPECT_EQ(r.iterations[3].effectiveC, 80.0);
    EXPECT_TRUE(r.iterations[3].point.completed);
    // ... where nothing can be computed: it ends with the reason of the failure
    EXPECT_FALSE(r.converged);
    EXPECT_NE(r.reason.find("no equilibrium"), std::string::npos) << r.reason;

    ModelPoint warm;
    Options start = o;
    start.inletC = 40;
    start.startC = 240;
    const ThermalResult down = solve(bearing(), oil, start, function(warm));
    ASSERT_TRUE(down.converged) << down.reason;
    for (std::size_t i = 1; i < down.iterations.size(); ++i) {
        const double step = down.iterations[i].effectiveC - down.iterations[i - 1].effectiveC;
        EXPECT_GE(step, -start.maxStepDownK - 1e-9) << i;
    }
    EXPECT_EQ(down.iterations[1].effectiveC, 240.0 - start.maxStepDownK);
    // later calculations start at the equilibrium of the one before
    EXPECT_FALSE(down.iterations[0].fromLastEquilibrium);
    for (std::size_t i = 1; i < down.iterations.size(); ++i) EXPECT_TRUE(down.iterations[i].fromLastEquilibrium);
}

TEST(DesignChecks, FilmAtTheFloorTrumplerAndStartUp) {
    const DataSet ds = bearing();  // D = 100 mm, W/(L D) = 1 MPa
    PointSummary p;
    p.HMIN_m = 5e-6;  // the floor
    p.filmMinimum_m = 4.5e-6;
    p.filmAtFloor = true;
    p.OMEGAGR_rad_s = 700;
    Limits limits;
    std::vector<Check> c = designChecks(ds, p, 60.0, limits);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].value, 4.5e-6);  // the computed film, not HMIN
    EXPECT_GT(c[0].margin, 0.0);    // above the 4 um of the table ...
    EXPECT_FALSE(c[0].ok);          // ... but at the floor
    EXPECT_NE(c[0].note.find("floor"), std::string::npos);
    p.filmAtFloor = false;
    p.filmMinimum_m = -2e-6;  // EPS > 1: through the bore
    EXPECT_FALSE(designChecks(ds, p, 60.0, limits)[0].ok);

    p.filmMinimum_m = 8.5e-6;
    limits.filmRule = FilmRule::Trumpler;
    c = designChecks(ds, p, 60.0, limits);
    EXPECT_DOUBLE_EQ(c[0].limit, 9e-6);  // 5 um + 4e-5 * 0.1 m
    EXPECT_FALSE(c[0].ok);
    EXPECT_DOUBLE_EQ(trumplerMinimumFilm(1.0), 45e-6);

    limits.maxStartupLoad_Pa = 0.8e6;
    c = designChecks(ds, p, 60.0, limits);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[4].name, kStartupCheckName);
    EXPECT_DOUBLE_EQ(c[4].value, 1e6);
    EXPECT_FALSE(c[4].ok);
    limits.maxStartupLoad_Pa.reset();
    limits.startupLoad_N = 10000;  // 2 MPa against the default 2.07 MPa
    c = designChecks(ds, p, 60.0, limits);
    EXPECT_DOUBLE_EQ(c[4].value, 2e6);
    EXPECT_EQ(c[4].limit, kDefaultMaxStartupLoadPa);
    EXPECT_TRUE(c[4].ok);
}

}  // namespace
