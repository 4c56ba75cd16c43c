// `talwen thermal` and `sweep --thermal` on the bearings where the operating
// temperature went wrong: a film at its floor HGRW that passed the film
// check, an effective temperature that fell as the load rose, and cold
// viscous oils whose first calculation aborted.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

// `talwen new NAME ARGS` in `w`, then each item replaced: {pattern, replacement} on the data set's text.
void newBearing(const WorkDir& w, const std::string& name, const std::string& args,
                const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    const auto r = w.run(TALWEN_EXE, "new " + name + " " + args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string padded = name + std::string(8 - name.size(), ' ');
    const fs::path file = w.root() / "DAN" / (padded + ".DAN");
    std::string text = readFile(file);
    for (const auto& [from, to] : edits) {
        const std::string before = text;
        text = std::regex_replace(text, std::regex(from), to);
        ASSERT_NE(text, before) << from;
    }
    w.putDataSet(padded, text);
}

// D 100 mm, 250 rpm, 25 kN: EPS about 0.97, a film of about 3 um under a
// floor HGRW of 5 um; the reports show HMIN = 5 um.
TEST(ThermalDesign, AFilmAtTheFloorFailsTheFilmCheckAndWarns) {
    WorkDir w;
    newBearing(w, "FLOOR", "--speed 250 --load 25000", {{"\n(100000 870 1) [0-9.e+-]+\n", "\n$1 5e-06\n"}});
    const auto t = w.run(TALWEN_EXE, "thermal FLOOR --inlet 40 --oil VG46 --json out.json");
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.err.find("warning: DAN/FLOOR   .DAN: the film fell below the floor HGRW = 5e-06 m"),
              std::string::npos)
        << t.err;
    EXPECT_EQ(t.err.find("the film fell below"), t.err.rfind("the film fell below")) << "once: " << t.err;
    EXPECT_NE(t.out.find("verdict: 1 check failed"), std::string::npos) << t.out;
    const json j = json::parse(readFile(w.root() / "out.json"));
    EXPECT_EQ(j["si"]["HMIN_m"], 5e-6);  // the reports' figure: the floor
    const json& film = j["checks"][0];
    ASSERT_EQ(film["name"], "minimum_film");
    EXPECT_EQ(film["ok"], false);
    const double eps = j["si"]["EPS"], CR = j["input"]["CR_m"];
    EXPECT_GT(eps, 0.95);
    // the film of the plain bore on its thinnest grid line (2.5 deg apart)
    EXPECT_NEAR(film["value"].get<double>(), CR * (1 - eps), 3e-8);
    EXPECT_NE(film["note"].get<std::string>().find("floor"), std::string::npos);
    EXPECT_EQ(j["verdict"], "fail");
    EXPECT_FALSE(j["warnings"].empty());

    // a load sweep of the same bearing: no point with the film at or through
    // the floor passes the film check
    const auto s = w.run(TALWEN_EXE, "sweep FLOOR --thermal --inlet 40 --oil VG46 --load 15000:30000:5000 --json s.json -q");
    ASSERT_EQ(s.status, 0) << s.err;
    const json study = json::parse(readFile(w.root() / "s.json"));
    int atFloor = 0;
    for (const json& p : study["points"]) {
        if (!p["completed"].get<bool>()) continue;
        const double e = p["EPS"];
        const json& check = p["checks"][0];
        if (CR * (1 - e) < 5e-6) {
            ++atFloor;
            EXPECT_EQ(check["ok"], false) << p["WZ"];
            EXPECT_EQ(p["verdict"], "fail") << p["WZ"];
        }
        EXPECT_NEAR(check["value"].get<double>(), CR * (1 - e), 3e-8) << p["WZ"];
    }
    EXPECT_GE(atFloor, 2);
}

// The warnings `run` prints for a data set (here an implausible clearance
// ratio) are those `thermal` prints for it, each once; thermal adds its own.
TEST(ThermalDesign, WarningsAreThoseOfRunOnce) {
    WorkDir w;
    newBearing(w, "WIDE", "--clearance 0.0015 --speed 3000 --load 2000");
    const auto r = w.run(TALWEN_EXE, "run WIDE");
    const auto t = w.run(TALWEN_EXE, "thermal WIDE --inlet 40 --oil VG46");
    ASSERT_EQ(t.status, 0) << t.err;
    std::istringstream lines(r.err);
    int warnings = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("warning:") == std::string::npos) continue;
        ++warnings;
        const std::size_t at = t.err.find(line + '\n');
        EXPECT_NE(at, std::string::npos) << line << "\n" << t.err;
        EXPECT_EQ(at, t.err.rfind(line + '\n')) << "twice: " << line;
    }
    EXPECT_GE(warnings, 1) << r.err;
}

// talwen new's bearing without supply pressure, over load at 3000 and 12000
// rpm: with the default balance the effective temperature rises with the
// load; the outflow balance (QC, which goes to zero with the side leakage at
// light load) makes it fall.
TEST(ThermalDesign, EffectiveTemperatureRisesWithLoad) {
    WorkDir w;
    newBearing(w, "TRD", "");
    for (const char* speed : {"3000", "12000"}) {
        std::map<std::string, std::vector<double>> temperatures;
        for (const std::string balance : {"", " --heat-balance outflow"}) {
            const auto s = w.run(TALWEN_EXE, std::string("sweep TRD --thermal --inlet 40 --oil VG46 --vary PZW=0 --vary OBR=") +
                                                 speed + " --load 2000:10000:1000 -q --json s.json" + balance);
            ASSERT_EQ(s.status, 0) << s.err;
            const json study = json::parse(readFile(w.root() / "s.json"));
            for (const json& p : study["points"]) {
                ASSERT_TRUE(p["converged"].get<bool>()) << speed << balance << ' ' << p["status"];
                temperatures[balance].push_back(p["effective_C"]);
            }
        }
        const std::vector<double>& rb = temperatures[""];
        for (std::size_t i = 1; i < rb.size(); ++i) EXPECT_GT(rb[i], rb[i - 1]) << speed << " rpm, point " << i;
        const std::vector<double>& outflow = temperatures[" --heat-balance outflow"];
        EXPECT_LT(outflow[3], outflow[0]) << speed << " rpm: the outflow balance runs the wrong way";
    }
}

// The example at 12000 rpm with VG 320 and a 20 C inlet: the step search
// alone finds no equilibrium at the inlet temperature (a light load for so
// viscous an oil); Newton's method continuing it does, so the first point
// completes; a start far above the solution steps down by bounded steps.
TEST(ThermalDesign, ColdViscousOilIsFoundAtTheInletAndStepsDownBounded) {
    WorkDir w;
    w.setName("PRZYKLAD");
    std::string text = readFile(fs::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN");
    text = std::regex_replace(text, std::regex("\n3000.0 0.1 "), "\n12000.0 0.1 ");
    w.putDataSet("PRZYKLAD", text);
    for (const std::string balance : {"outflow", "raimondi-boyd"}) {
        double effective = 0;
        for (const std::string start : {"", " --start 120", " --start 80"}) {
            const auto t = w.run(TALWEN_EXE, "thermal --inlet 20 --oil VG320 --heat-balance " + balance + start +
                                                 " --json out.json");
            ASSERT_EQ(t.status, 0) << balance << start << ": " << t.err;
            const json th = json::parse(readFile(w.root() / "out.json"))["thermal"];
            const json& h = th["history"];
            if (start.empty()) {
                EXPECT_EQ(h[0]["completed"], true);  // the inlet temperature: found by the continuation
                effective = th["effective_C"];
            } else {
                EXPECT_NEAR(th["effective_C"].get<double>(), effective, 0.5) << balance << start;
            }
            for (std::size_t i = 1; i < h.size(); ++i) {
                const double step = h[i]["effective_C"].get<double>() - h[i - 1]["effective_C"].get<double>();
                EXPECT_LE(step, 50.0 + 1e-9);
                EXPECT_GE(step, -25.0 - 1e-9);
            }
        }
    }
}

// A speed x load study with a VG 220 oil at a 20 C inlet: every point
// completes from its own start (the light loads, where the step search alone
// ends at ISOM, by Newton's method continuing it); a point that still had to
// start from a converged neighbour's temperature says so and is the point of
// `talwen thermal` with that start.
TEST(ThermalDesign, StudyPointsStartFromAConvergedNeighbour) {
    WorkDir w;
    w.setName("PRZYKLAD");
    w.putDataSet("PRZYKLAD", readFile(fs::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN"));
    const auto s = w.run(TALWEN_EXE, "sweep --thermal --inlet 20 --oil VG220 --speed 2000:12000:2000 "
                                     "--load 2000:20000:2000 -q --json s.json");
    ASSERT_EQ(s.status, 0) << s.err;
    const json study = json::parse(readFile(w.root() / "s.json"));
    int failed = 0, inherited = 0;
    for (const json& p : study["points"]) {
        failed += !p["completed"].get<bool>();
        if (p["start_from_neighbour_C"].is_null()) continue;
        ++inherited;
        EXPECT_TRUE(p["converged"].get<bool>());
        // the same point by the command with that start
        char args[256];
        std::snprintf(args, sizeof args, "--vary OBR=%.17g --vary WZ=%.17g --start %.17g", p["OBR"].get<double>(),
                      p["WZ"].get<double>(), p["start_from_neighbour_C"].get<double>());
        const auto one = w.run(TALWEN_EXE, std::string("sweep --thermal --inlet 20 --oil VG220 -q --json one.json ") + args);
        ASSERT_EQ(one.status, 0) << one.err;
        const json q = json::parse(readFile(w.root() / "one.json"))["points"][0];
        EXPECT_EQ(q["effective_C"], p["effective_C"]);
        EXPECT_EQ(q["EPS"], p["EPS"]);
    }
    EXPECT_EQ(inherited, 0);
    EXPECT_EQ(failed, 0);  // of 60
}

}  // namespace
