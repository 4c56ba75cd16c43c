// sweep --thermal through the real executable: every point is what
// `talwen thermal` gives for the data set edited by hand, the physics of a
// heat balance along speed and load, the CSV columns of the checks agree with
// the verdict, a point that does not converge says so, and the refusals.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/names.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

const std::string kName = "CYL2G001";
constexpr std::size_t kRecordB = 13;  // OBR D L BR CR LKL, one record per line

std::string referenceText() {
    return readFile(fs::path(TALWEN_TEST_DATA) / "reference" / kName / (kName + ".DAN"));
}

// The data set with the first value of line `index` (0-based) replaced.
std::string withFirstValue(const std::string& text, std::size_t index, const std::string& value) {
    std::istringstream in(text);
    std::string out;
    std::size_t n = 0;
    for (std::string l; std::getline(in, l); ++n) {
        if (n == index) {
            std::istringstream words(l);
            std::string first, rest;
            words >> first;
            std::getline(words, rest);
            l = value + rest;
        }
        out += l + '\n';
    }
    return out;
}

struct Bearing : WorkDir {
    Bearing() { putDataSet(kName, referenceText()); }
};

json sweepJson(const WorkDir& w, const std::string& args) {
    const auto r = w.run(TALWEN_EXE, "sweep " + kName + " " + args + " --json s.json -q");
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(readFile(w.root() / "s.json"));
}

using talwen::testing::csvFields;

// Every point of the sweep is the result `talwen thermal` gives for the data
// set with that speed: the same temperatures, viscosity, number of
// calculations, results and checks, to the last bit of the JSON numbers.
TEST(ThermalSweep, EveryPointIsTheThermalCommandOfTheEditedDataSet) {
    Bearing w;
    const std::string oil = "--inlet 45 --oil VG32 --vi 95 --heat-to-oil 0.8 --t-max 60";
    const json s = sweepJson(w, "--thermal " + oil + " --speed 1500:4500:1500 -j 3");
    ASSERT_EQ(s["points"].size(), 3u);
    EXPECT_EQ(s["thermal"]["inlet_C"], 45.0);
    EXPECT_EQ(s["thermal"]["heat_to_oil"], 0.8);
    for (const json& p : s["points"]) {
        const std::string speed = std::to_string(p["OBR"].get<int>());
        SCOPED_TRACE(speed + " rpm");
        ASSERT_EQ(p["status"], "completed");
        Bearing edited;
        edited.putDataSet(kName, withFirstValue(referenceText(), kRecordB, speed));
        const auto t = edited.run(TALWEN_EXE, "thermal " + kName + " " + oil + " --json -");
        ASSERT_EQ(t.status, 0) << t.err;
        const json one = json::parse(t.out);
        for (const char* key : {"inlet_C", "effective_C", "outlet_C", "viscosity_Pa_s", "density_kg_m3",
                                "iterations", "converged", "reason"})
            EXPECT_EQ(p[key], one["thermal"][key]) << key;
        for (const char* key : {"EPS", "GAM_deg", "HMIN_m", "PMAX_Pa", "GM_kW", "QC_m3_s", "C11_N_m", "D22_Ns_m"})
            EXPECT_EQ(p[key], one["si"][key]) << key;
        EXPECT_EQ(p["OMEGAGR_rad_s"], one["dynamics"]["OMEGAGR_rad_s"]);
        EXPECT_EQ(p["checks"], one["checks"]);
        EXPECT_EQ(p["verdict"], one["verdict"]);
    }
}

// The film heats the oil more the faster the journal turns: the effective
// and outlet temperatures rise and the viscosity falls along a speed sweep.
// Under a growing load the film thins.
TEST(ThermalSweep, TemperatureRisesWithSpeedAndTheFilmThinsWithLoad) {
    Bearing w;
    const json speed = sweepJson(w, "--thermal --inlet 40 --oil VG46 --speed 1000:6000:1000");
    ASSERT_EQ(speed["points"].size(), 6u);
    for (std::size_t i = 1; i < 6; ++i) {
        const json& a = speed["points"][i - 1];
        const json& b = speed["points"][i];
        ASSERT_EQ(b["converged"], true) << b["status"];
        EXPECT_GT(b["effective_C"].get<double>(), a["effective_C"].get<double>()) << b["OBR"];
        EXPECT_GT(b["outlet_C"].get<double>(), a["outlet_C"].get<double>()) << b["OBR"];
        EXPECT_LT(b["viscosity_Pa_s"].get<double>(), a["viscosity_Pa_s"].get<double>()) << b["OBR"];
        // the balance of each point: T_eff midway between inlet and outlet
        EXPECT_NEAR(b["effective_C"].get<double>(), 0.5 * (40.0 + b["outlet_C"].get<double>()), 0.1);
    }

    const json load = sweepJson(w, "--thermal --inlet 40 --oil VG46 --load 2000:12000:2000");
    ASSERT_EQ(load["points"].size(), 6u);
    for (std::size_t i = 1; i < 6; ++i) {
        const json& a = load["points"][i - 1];
        const json& b = load["points"][i];
        ASSERT_EQ(b["converged"], true) << b["status"];
        EXPECT_LT(b["HMIN_m"].get<double>(), a["HMIN_m"].get<double>()) << b["WZ"];
        EXPECT_GT(b["EPS"].get<double>(), a["EPS"].get<double>()) << b["WZ"];
    }
}

// The CSV: the columns of the isothermal study, then the heat balance and
// four columns per check before the status; the verdict is "pass" exactly
// when every check is ok, and a check is ok exactly when its margin is not
// negative (the stability check decides by the roots when its limit is not a
// real speed, so it is left out of the margin rule then).
TEST(ThermalSweep, CsvColumnsOfTheChecksAgreeWithTheVerdict) {
    Bearing w;
    const auto r = w.run(TALWEN_EXE, "sweep " + kName +
                                         " --thermal --inlet 40 --oil VG46 --t-max 55 --h-lim 3e-5 --speed "
                                         "1000:5000:1000 --load 2000:8000:3000 --csv s.csv -q");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(readFile(w.root() / "s.csv"));
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = csvFields(line);
    EXPECT_EQ(header.front(), "OBR");
    EXPECT_EQ(header.at(1), "WZ");
    EXPECT_EQ(header.at(header.size() - 2), "status");
    EXPECT_EQ(header.back(), "warnings");
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
    for (const char* key : {"EPS", "HMIN_m", "OMEGAGR_rad_s", "inlet_C", "effective_C", "outlet_C", "viscosity_Pa_s",
                            "iterations", "converged", "minimum_film_margin", "stability_ok", "verdict"})
        EXPECT_EQ(column.count(key), 1u) << key;

    const char* checks[] = {"minimum_film", "outlet_temperature", "specific_load", "stability"};
    std::size_t rows = 0, passing = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = csvFields(line);
        ASSERT_EQ(f.size(), header.size()) << line;
        ++rows;
        SCOPED_TRACE(f[0] + " rpm, " + f[1] + " N");
        ASSERT_EQ(f[column["status"]], "completed");
        EXPECT_EQ(f[column["converged"]], "true");
        bool all = true;
        for (const char* c : checks) {
            const std::string name(c);
            const bool ok = f[column[name + "_ok"]] == "true";
            all = all && ok;
            if (f[column[name + "_limit"]] == "nan") continue;  // no real limit: decided by the roots
            EXPECT_EQ(ok, std::stod(f[column[name + "_margin"]]) >= 0) << name;
        }
        EXPECT_EQ(f[column["verdict"]], all ? "pass" : "fail");
        passing += all;
        // the outlet check is the heat balance's outlet temperature
        EXPECT_EQ(f[column["outlet_temperature_value"]], f[column["outlet_C"]]);
        EXPECT_EQ(f[column["outlet_temperature_ok"]] == "true", std::stod(f[column["outlet_C"]]) <= 55.0);
    }
    EXPECT_EQ(rows, 5u * 3u);
    EXPECT_GT(passing, 0u);
    EXPECT_LT(passing, rows);
}

// A point whose temperature does not settle within --max-iterations is not
// completed; the table, the CSV and the JSON say so, and the sweep itself
// completes.
TEST(ThermalSweep, APointThatDoesNotConvergeSaysSo) {
    Bearing w;
    const auto r = w.run(TALWEN_EXE, "sweep " + kName +
                                         " --thermal --inlet 40 --oil VG46 --max-iterations 1 --load 3000 --json "
                                         "s.json --csv s.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("not converged: the effective temperature did not settle within 1 operating-point"),
              std::string::npos)
        << r.out;
    const json p = json::parse(readFile(w.root() / "s.json"))["points"][0];
    EXPECT_EQ(p["completed"], false);
    EXPECT_EQ(p["converged"], false);
    EXPECT_EQ(p["iterations"], 1);
    EXPECT_TRUE(p["effective_C"].is_null());
    EXPECT_TRUE(p["verdict"].is_null());
    EXPECT_TRUE(p["checks"].empty());
    EXPECT_EQ(p["status"].get<std::string>().rfind("not converged: ", 0), 0u);
    const std::string csv = readFile(w.root() / "s.csv");
    EXPECT_NE(csv.find("\n3000,,,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",1,false,,,,,"), std::string::npos) << csv;
}

struct Refusal {
    std::string args;
    std::string message;  // part of standard error
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.args; }

class ThermalSweepRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ThermalSweepRefusal, RefusesWithOneLineAndComputesNothing) {
    Bearing w;
    const auto r = w.run(TALWEN_EXE, "sweep " + kName + " " + GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ThermalSweepRefusal,
    ::testing::Values(Refusal{"--speed 1000 --inlet 40", "--inlet requires --thermal"},
                      Refusal{"--speed 1000 --oil VG46", "--oil requires --thermal"},
                      Refusal{"--speed 1000 --thermal", "talwen: the thermal calculation needs the inlet temperature"},
                      Refusal{"--speed 1000 --thermal --inlet 40 --oil VG47", "VG47"},
                      Refusal{"--speed 1000 --thermal --inlet 40 --heat-to-oil 1.5", "(0, 1]"},
                      Refusal{"--speed 1000 --thermal --inlet 40 --vary TEMP=40:60:10", "item TEMP is not varied"},
                      Refusal{"--speed 1000 --thermal --inlet 40 --oil VG46 --vary ETA=0.01:0.02:0.01",
                              "item ETA is not varied"},
                      Refusal{"--speed 1000:2000:1000 --load 1000:2000:1000", "--speed excludes --load"}),
    talwen::testing::PrintedName());

}  // namespace
