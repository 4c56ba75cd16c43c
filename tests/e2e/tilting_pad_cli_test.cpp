// A tilting-pad bearing through the real executable: `new --tilting-pad`
// writes a data set that runs (classic run and `run --json`) with its pads
// in the JSON and in a report of their own, sweeps in every mode, and keeps
// its pads block through the trailer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

TEST(TiltingPadCli, NewWritesPadsWhoseRunCarriesTheLoad) {
    for (const bool onPad : {true, false}) {
        SCOPED_TRACE(onPad ? "load on pad" : "load between pads");
        WorkDir w;
        const auto made = w.run(TALWEN_EXE, std::string("new TP --tilting-pad --pads 4 --arc 80 --pivot-offset 0.6 "
                                                        "--preload 0.25 --load 2500 --load-angle 270 ") +
                                                (onPad ? "--load-on-pad" : "--load-between-pads"));
        ASSERT_EQ(made.status, 0) << made.err;
        const auto r = w.run(TALWEN_EXE, "run TP --json run.json");
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = json::parse(readFile(w.root() / "run.json"));
        EXPECT_EQ(doc["status"], "completed");
        EXPECT_EQ(doc["input"]["LKL"], 0);
        EXPECT_EQ(doc["input"]["NPAD"], 4);
        ASSERT_EQ(doc["pads"].size(), 4u);
        // pivots counted from the load line: on the load line, or 45 deg before it
        EXPECT_DOUBLE_EQ(doc["pads"][0]["pivot_deg"].get<double>(), onPad ? 270.0 : 225.0);
        double carried = 0.0;
        for (const json& pad : doc["pads"]) {
            for (const char* key : {"tilt_rad", "load_N", "hmin_m", "pmax_Pa", "moment_residual"})
                EXPECT_TRUE(pad[key].is_number()) << key;
            if (pad["carries_load"].get<bool>()) {
                EXPECT_LT(std::fabs(pad["moment_residual"].get<double>()), 1e-4);
            }
            carried += pad["load_N"].get<double>() * std::sin(pad["load_direction_deg"].get<double>() * M_PI / 180);
        }
        // the pads push the journal up with the load
        EXPECT_NEAR(-carried, 2500.0, 2500.0 * 1e-3);
        // the reduced coefficients where the fixed bores put theirs, the full matrices beside them
        EXPECT_LT(doc["si"]["C22_N_m"].get<double>(), 0.0);
        EXPECT_EQ(doc["tilting_pad_bearing"]["full_stiffness"].size(), 6u);
        EXPECT_EQ(doc["tilting_pad_bearing"]["full_damping"][5].size(), 6u);
        EXPECT_LT(std::fabs(doc["tilting_pad_bearing"]["attitude_deg"].get<double>()), 0.05);
        // the report of the pads, the data set stamped with its pads block after the trailer
        const std::string report = w.report("TP      ", ".PAD");
        EXPECT_NE(report.find("tilting-pad journal bearing"), std::string::npos);
        EXPECT_NE(report.find("eigenvalues of rotor and pads"), std::string::npos);
        // the rotor on the pads, by its eigenvalues: stable, its least damped mode a whirl below the speed
        EXPECT_NE(report.find("the rotor is STABLE"), std::string::npos) << report;
        const json& st = doc["tilting_pad_bearing"]["stability"];
        EXPECT_TRUE(st["stable"].get<bool>());
        EXPECT_GT(st["damping_ratio"].get<double>(), 0.0);
        EXPECT_GT(st["whirl_ratio"].get<double>(), 0.0);
        EXPECT_LT(st["whirl_ratio"].get<double>(), 1.0);
        EXPECT_LT(st["growth_rate_1_s"].get<double>(), 0.0);
        EXPECT_EQ(st["roots_1_s"][0][0].get<double>(), st["growth_rate_1_s"].get<double>());
        const std::string stamped = readFile(w.root() / "DAN" / "TP      .DAN");
        const auto trailer = stamped.find("ZBIOR TP      .DAN");
        ASSERT_NE(trailer, std::string::npos);
        EXPECT_GT(stamped.find("TILTING PADS"), trailer);
        // and a second run reads it the same, drawing the pads at their tilt
        fs::create_directory(w.root() / "pictures");
        const auto again = w.run(TALWEN_EXE, "run TP --json again.json --plots pictures");
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(json::parse(readFile(w.root() / "again.json"))["si"], doc["si"]);
        EXPECT_NE(readFile(w.root() / "pictures" / "TP_pads.svg").find("<svg"), std::string::npos);
        EXPECT_TRUE(fs::exists(w.root() / "pictures" / "TP_pressure_pad4.svg"));
    }
}

// The run record of a tilting-pad run says what its solutions did: node
// updates, and the threads the pads ran on (side by side, one pad a thread).
TEST(TiltingPadCli, RunRecordIsTrue) {
    WorkDir w;
    ASSERT_EQ(w.run(TALWEN_EXE, "new TP --tilting-pad --pads 4 --arc 80 --preload 0.25 --load 2500").status, 0);
    long long updates = 0;
    for (const int jobs : {1, 2, 8}) {
        SCOPED_TRACE(std::to_string(jobs) + " threads");
        const auto r = w.run(TALWEN_EXE, "run TP -j " + std::to_string(jobs) + " --json run.json");
        ASSERT_EQ(r.status, 0) << r.err;
        const json run = json::parse(readFile(w.root() / "run.json"))["run"];
        EXPECT_EQ(run["threads"].get<int>(), jobs);
        EXPECT_EQ(run["solve_threads"].get<int>(), std::min(jobs, 4));
        EXPECT_EQ(run["largest_crew"].get<int>(), 1);
        EXPECT_GT(run["node_updates"].get<long long>(), 0);
        if (updates != 0) {
            EXPECT_EQ(run["node_updates"].get<long long>(), updates);
        }
        updates = run["node_updates"].get<long long>();
    }
}

TEST(TiltingPadCli, SweepsVaryThePads) {
    WorkDir w;
    ASSERT_EQ(w.run(TALWEN_EXE, "new TP --tilting-pad --pads 5 --arc 60 --preload 0.3 --load 2000").status, 0);
    const auto byLoad = w.run(TALWEN_EXE, "sweep TP --load 1000:3000:1000 --json load.json");
    ASSERT_EQ(byLoad.status, 0) << byLoad.err;
    const json load = json::parse(readFile(w.root() / "load.json"));
    ASSERT_EQ(load["points"].size(), 3u);
    double last = 0.0;
    for (const json& p : load["points"]) {
        EXPECT_EQ(p["status"], "completed");
        EXPECT_GT(p["EPS"].get<double>(), last);  // more load, more eccentric
        last = p["EPS"].get<double>();
    }
    const auto byPreload = w.run(TALWEN_EXE, "sweep TP --vary 'PRELD(1)=0:0.4:0.2' --csv preload.csv");
    ASSERT_EQ(byPreload.status, 0) << byPreload.err;
    EXPECT_NE(readFile(w.root() / "preload.csv").find("PRELD(1)"), std::string::npos);
}

// Elastic pivots from `new --pivot-stiffness`: record K in the data set, the
// pads moved out by their load over the stiffness, a radial motion per pad in
// the full matrices, and a sweep over one pivot's stiffness by its item.
TEST(TiltingPadCli, ElasticPivots) {
    WorkDir w;
    ASSERT_EQ(w.run(TALWEN_EXE, "new TP --tilting-pad --pads 4 --arc 80 --preload 0.25 --load 2500 --load-on-pad "
                                "--pivot-stiffness 5e8")
                  .status,
              0);
    EXPECT_NE(readFile(w.root() / "DAN" / "TP      .DAN").find("PIVOT STIFFNESS"), std::string::npos);
    const auto r = w.run(TALWEN_EXE, "run TP --json run.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(readFile(w.root() / "run.json"));
    ASSERT_EQ(doc["pads"].size(), 4u);
    for (const json& pad : doc["pads"]) {
        // deflection = (force on the pivot along the pivot line) / k
        const double at = pad["pivot_deg"].get<double>() * M_PI / 180;
        const double radial = pad["pivot_force_x_N"].get<double>() * std::cos(at) +
                              pad["pivot_force_y_N"].get<double>() * std::sin(at);
        EXPECT_NEAR(pad["pivot_deflection_m"].get<double>(), radial / 5e8, 1e-4 * std::fabs(radial) / 5e8);
    }
    EXPECT_EQ(doc["input"]["pads"][2]["PIVK_N_m"].get<double>(), 5e8);
    EXPECT_EQ(doc["tilting_pad_bearing"]["full_stiffness"].size(), 10u);
    EXPECT_EQ(doc["tilting_pad_bearing"]["radial_pads"].size(), 4u);
    EXPECT_NE(w.report("TP      ", ".PAD").find("pivot deflection"), std::string::npos);
    const auto sweep = w.run(TALWEN_EXE, "sweep TP --vary 'PIVK(1)=1e8:1e9:9e8' --json k.json");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const json k = json::parse(readFile(w.root() / "k.json"));
    ASSERT_EQ(k["points"].size(), 2u);
    // the softer bottom pivot lets the journal sink further
    EXPECT_GT(k["points"][0]["EPS"].get<double>(), k["points"][1]["EPS"].get<double>());
}

// The heat balance takes the pads' flows and friction: the oil warms, and
// the checks see the pads' minimum film.
TEST(TiltingPadCli, ThermalBalancesThePads) {
    WorkDir w;
    ASSERT_EQ(w.run(TALWEN_EXE, "new TP --tilting-pad --pads 5 --arc 60 --preload 0.3 --load 2500").status, 0);
    const auto r = w.run(TALWEN_EXE, "thermal TP --inlet 40");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("converged"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("verdict: all checks passed"), std::string::npos) << r.out;
}

TEST(TiltingPadCli, NewRefusesPadsThatCannotBe) {
    WorkDir w;
    for (const char* options : {"--tilting-pad --pads 13", "--tilting-pad --pads 5 --arc 80",
                                "--tilting-pad --preload 1", "--tilting-pad --pivot-offset 1.5",
                                "--tilting-pad --load-on-pad --load-between-pads", "--load-on-pad",
                                "--tilting-pad --pivot-stiffness -1"}) {
        const auto r = w.run(TALWEN_EXE, std::string("new BAD ") + options);
        EXPECT_EQ(r.status, 2) << options;
        EXPECT_FALSE(r.err.empty()) << options;
        EXPECT_FALSE(fs::exists(w.root() / "DAN" / "BAD     .DAN")) << options;
    }
}

}  // namespace
