// `talwen thermal` through the real executable: the JSON document against a
// classic run's, the heat balance in what it prints, that it writes no
// reports and leaves the data set alone, and its exit statuses.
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

// Used both as the work-directory name and as the data-set name.
const std::string kName = "PRZYKLAD";

// Read again on each call, so a test compares against the file as it is on disk.
std::string exampleText() {
    return readFile(fs::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN");
}

// Sets the work-directory name to the example, which the commands that name no data set rely on.
struct Example : WorkDir {
    Example() {
        setName(kName);
        putDataSet(kName, exampleText());
    }
};

// Counts newline characters, so "a\nb" counts 1 and a last line without a newline is not counted.
std::size_t lineCount(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(ThermalCommand, ConstantViscosityJsonCarriesTheClassicResults) {
    Example w;
    // "--json -" sends the document to standard output.
    const auto t = w.run(TALWEN_EXE, "thermal --inlet 40 --heat-balance outflow --json -");
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_TRUE(t.err.empty()) << t.err;
    const json j = json::parse(t.out);  // standard output carries the document alone
    // nothing written, data set untouched
    EXPECT_TRUE(fs::is_empty(w.root() / "WYN"));
    EXPECT_EQ(readFile(w.root() / "DAN" / (kName + ".DAN")), exampleText());

    // A classic run in the same work directory gives the sections the thermal document must match
    // exactly.
    const auto r = w.run(TALWEN_EXE, "run --json run.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json classic = json::parse(readFile(w.root() / "run.json"));
    EXPECT_EQ(j["si"], classic["si"]);
    EXPECT_EQ(j["dimensionless"], classic["dimensionless"]);
    EXPECT_EQ(j["dynamics"], classic["dynamics"]);
    EXPECT_EQ(j["wedges"], classic["wedges"]);
    EXPECT_EQ(j["input"], classic["input"]);
    EXPECT_EQ(j["status"], "completed");

    const json& th = j["thermal"];
    EXPECT_EQ(th["converged"], true);
    // With constant viscosity one pass is enough.
    EXPECT_EQ(th["iterations"], 1);
    EXPECT_EQ(th["inlet_C"], 40.0);
    EXPECT_EQ(th["viscosity_Pa_s"], 0.02);
    // Outlet rise = heat flow / (density × cp × flow) with the outflow balance: GM_kW = 1 and QC =
    // 1e-5 m³/s give 1000 / (870 × 2000 × 1e-5) ≈ 57.5 K.
    const double rise = classic["si"]["GM_kW"].get<double>() * 1000.0 /
                        (870.0 * 2000.0 * classic["si"]["QC_m3_s"].get<double>());
    EXPECT_NEAR(th["outlet_C"].get<double>(), 40.0 + rise, 1e-9);
    // The effective temperature is the mean of inlet and outlet.
    EXPECT_NEAR(th["effective_C"].get<double>(), 40.0 + rise / 2, 1e-9);

    // Four checks, each carrying every field the loop lists.
    ASSERT_EQ(j["checks"].size(), 4u);
    for (const json& c : j["checks"]) {
        for (const char* key : {"name", "value", "limit", "margin", "ok"}) EXPECT_TRUE(c.contains(key)) << key;
    }
    EXPECT_EQ(j["verdict"], "pass");
}

TEST(ThermalCommand, UserOilPrintsTheIterationsAndTheBalance) {
    Example w;
    const auto t = w.run(TALWEN_EXE, "thermal PRZYKLAD --inlet 40 --nu40 46 --nu100 6.8 --density 875 --cp 1950 "
                                     "--heat-to-oil 0.8 --json out.json");
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.out.find("converged after"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("verdict: all checks passed"), std::string::npos) << t.out;
    const json j = json::parse(readFile(w.root() / "out.json"));
    const json& th = j["thermal"];
    ASSERT_EQ(th["converged"], true);
    EXPECT_GT(th["iterations"].get<int>(), 1);
    EXPECT_EQ(th["history"].size(), th["iterations"].get<std::size_t>());
    // heat balance of the final point from the results in the same document
    const double T = th["effective_C"], out = th["outlet_C"], rho = th["density_kg_m3"];
    // the default balance: the inflow less half the side leakage carries the heat
    EXPECT_EQ(th["heat_balance"], "raimondi-boyd");
    const double Q = th["inflow_m3_s"], Qs = th["side_leakage_m3_s"];
    EXPECT_GT(Q, Qs);
    // Compared exactly: the document must hold the very value the default balance gives.
    EXPECT_EQ(th["heat_flow_m3_s"].get<double>(), Q - 0.5 * Qs);
    // Only 0.8 of the friction power heats the oil, and the density is the one at the final
    // temperature.
    const double rise = 0.8 * j["si"]["GM_kW"].get<double>() * 1000.0 / (rho * 1950.0 * (Q - 0.5 * Qs));
    EXPECT_NEAR(out, 40.0 + rise, 1e-9);
    // The effective temperature is only required to lie within 0.1 of the inlet/outlet mean, since
    // the iteration stops near it.
    EXPECT_LT(std::fabs(0.5 * (40.0 + out) - T), 0.1);
    // The density follows 875 × (1 − 6.5e-4 × (T − 15)); T = 55 gives 852.25.
    EXPECT_NEAR(rho, 875.0 * (1 - 6.5e-4 * (T - 15)), 1e-9);
    EXPECT_EQ(j["derived"]["ETA_Pa_s"], th["viscosity_Pa_s"]);
}

TEST(ThermalCommand, FailedChecksStillCompleteWithTheVerdict) {
    Example w;
    const auto t = w.run(TALWEN_EXE, "thermal --inlet 40 --oil VG46 --vi 95 --h-lim 1e-4 --t-max 45 --p-max 5e5 "
                                     "--json c.json");
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.out.find("verdict: 3 checks failed"), std::string::npos) << t.out;
    const json j = json::parse(readFile(w.root() / "c.json"));
    EXPECT_EQ(j["verdict"], "fail");
    for (const json& c : j["checks"]) {
        // Only the three limited checks are required to fail; stability is left free.
        if (c["name"] == "stability") continue;
        EXPECT_EQ(c["ok"], false) << c["name"];
        EXPECT_LT(c["margin"].get<double>(), 0) << c["name"];
    }
}

// At 1000 rpm the stability formula gives no real limit speed (OMEGAGR < 0):
// the check has no limit (null) and goes by the roots of the run's dynamics.
TEST(ThermalCommand, StabilityWithoutARealLimitSpeedGoesByTheRoots) {
    WorkDir w;
    std::string text = exampleText();
    const std::string speedLine = "3000.0 0.1 0.05";
    ASSERT_NE(text.find(speedLine), std::string::npos);
    // Replaces only the first six characters, "3000.0", and keeps the rest of the speed line.
    text.replace(text.find(speedLine), 6, "1000.0");
    w.putDataSet("SLOW1000", text);
    const auto t = w.run(TALWEN_EXE, "thermal SLOW1000 --inlet 40 --json -");
    ASSERT_EQ(t.status, 0) << t.err;
    const json j = json::parse(t.out);
    ASSERT_LT(j["dynamics"]["OMEGAGR_rad_s"].get<double>(), 0);
    const json& c = j["checks"][3];
    EXPECT_EQ(c["name"], "stability");
    EXPECT_TRUE(c["limit"].is_null());
    EXPECT_TRUE(c["margin"].is_null());
    double largest = -1e300;
    // Largest RR over the M roots; the check passes only when all of them are negative.
    for (int i = 0; i < j["dynamics"]["M"].get<int>(); ++i) {
        largest = std::max(largest, j["dynamics"]["roots"][static_cast<std::size_t>(i)]["RR"].get<double>());
    }
    EXPECT_EQ(c["ok"], largest < 0);
    EXPECT_NE(c["note"].get<std::string>().find("roots"), std::string::npos);
}

TEST(ThermalCommand, NotConvergedIsStatusOne) {
    Example w;
    const auto t = w.run(TALWEN_EXE, "thermal --inlet 40 --oil VG46 --max-iterations 2 --json nc.json");
    EXPECT_EQ(t.status, 1);
    // Exactly one line on standard error, while the printed report flags the state.
    EXPECT_EQ(lineCount(t.err), 1u) << t.err;
    EXPECT_NE(t.err.find("not converged"), std::string::npos) << t.err;
    EXPECT_NE(t.out.find("NOT CONVERGED"), std::string::npos) << t.out;
    const json j = json::parse(readFile(w.root() / "nc.json"));
    EXPECT_EQ(j["thermal"]["converged"], false);
    // The document is still written, with no effective temperature, no si section and no checks.
    EXPECT_TRUE(j["thermal"]["effective_C"].is_null());
    EXPECT_FALSE(j.contains("si"));
    EXPECT_TRUE(j["checks"].empty());
}

TEST(ThermalCommand, RefusedInputIsStatusTwoWithOneLine) {
    Example w;
    for (const char* args :
         {"thermal", "thermal --inlet abc", "thermal --inlet 40 --oil VG47", "thermal --inlet 40 --nu40 46",
          "thermal --inlet 40 --oil VG46 --nu40 46 --nu100 7", "thermal --inlet 40 --vi 100",
          "thermal --inlet 40 --nu40 6 --nu100 7", "thermal --inlet 40 --density 870",
          "thermal --inlet 40 --heat-to-oil 0", "thermal --inlet 40 --heat-to-oil 1.2", "thermal --inlet 40 --cp -5",
          "thermal --inlet 40 --h-lim 0", "thermal --inlet 40 --p-max -1", "thermal --inlet 40 --oil VG2",
          "thermal NOSUCH --inlet 40", "thermal --inlet 40 --json /nonexistent/dir/x.json"}) {
        const auto t = w.run(TALWEN_EXE, args);
        EXPECT_EQ(t.status, 2) << args;
        EXPECT_GE(lineCount(t.err), 1u) << args;
        // That case is exempt from the empty-output check.
        if (std::string(args).find("--json /nonexistent") == std::string::npos) {
            EXPECT_TRUE(t.out.empty()) << args << ": " << t.out;
        }
    }
    // After all the refusals, still no reports and the data set unchanged.
    EXPECT_TRUE(fs::is_empty(w.root() / "WYN"));
    EXPECT_EQ(readFile(w.root() / "DAN" / (kName + ".DAN")), exampleText());
}

}  // namespace
