// The safe operating window of sweep --thermal through the real executable:
// the chart is written with its title, axis names and legend, and the legend
// counts the points the CSV gives for each outcome of the checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plots/svg_check.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::checkSvg;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

const std::string kName = "CYL2G001";

struct Bearing : WorkDir {
    Bearing() {
        putDataSet(kName, readFile(fs::path(TALWEN_TEST_DATA) / "reference" / kName / (kName + ".DAN")));
    }
};

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

const auto fields = talwen::testing::csvFields;

// The legend entry each row of the CSV should fall under, counted: the
// failing checks in the designer's words, in the order of the checks.
std::map<std::string, int> expectedLegend(const std::string& csv) {
    const std::vector<std::pair<std::string, std::string>> words{{"minimum_film", "film too thin"},
                                                                 {"outlet_temperature", "oil too hot"},
                                                                 {"specific_load", "specific load too high"},
                                                                 {"stability", "unstable"}};
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = fields(line);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
    std::map<std::string, int> count;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = fields(line);
        std::string entry;
        if (f[column["converged"]] != "true") {
            entry = f.back().rfind("not converged", 0) == 0 ? "temperature not converged" : "refused or aborted";
        } else {
            for (const auto& [check, text] : words)
                if (f[column[check + "_ok"]] != "true") entry += (entry.empty() ? "" : " + ") + text;
            if (entry.empty()) entry = "all checks pass";
        }
        ++count[entry];
    }
    return count;
}

TEST(WindowChart, TwoItemThermalStudyDrawsTheWindowWithItsLegend) {
    Bearing w;
    const auto r = w.run(TALWEN_EXE, "sweep " + kName +
                                         " --thermal --inlet 40 --oil VG46 --t-max 55 --h-lim 3e-5 --speed "
                                         "1000:5000:1000 --load 2000:14000:3000 --csv s.csv -q --plots charts");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(w.root() / "charts"),
              (std::set<std::string>{"CYL2G001_thermal_study_film.svg", "CYL2G001_thermal_study_position.svg",
                                     "CYL2G001_thermal_study_stability.svg", "CYL2G001_thermal_study_temperature.svg",
                                     "CYL2G001_thermal_study_window.svg"}));
    const auto svg = checkSvg(readFile(w.root() / "charts" / "CYL2G001_thermal_study_window.svg"));
    ASSERT_TRUE(svg.ok) << svg.error;
    EXPECT_TRUE(svg.hasText("CYL2G001: safe operating window (heat balance)"));
    EXPECT_TRUE(svg.hasText("speed n [rpm]"));
    EXPECT_TRUE(svg.hasText("load W [kN]"));
    EXPECT_TRUE(svg.hasTextContaining("inlet 40 °C, ISO VG 46, VI 100"));
    EXPECT_TRUE(svg.hasTextContaining("h min ≥ 30 µm, outlet ≤ 55 °C"));
    EXPECT_TRUE(svg.hasText("border of the safe region"));

    const std::map<std::string, int> expected = expectedLegend(readFile(w.root() / "s.csv"));
    EXPECT_GE(expected.size(), 2u);  // the limits cut the study: more than one outcome
    for (const auto& [entry, n] : expected) {
        EXPECT_TRUE(svg.hasText(entry + " (" + std::to_string(n) + (n == 1 ? " point)" : " points)"))) << entry;
    }
    const auto temperature = checkSvg(readFile(w.root() / "charts" / "CYL2G001_thermal_study_temperature.svg"));
    ASSERT_TRUE(temperature.ok) << temperature.error;
    EXPECT_TRUE(temperature.hasText("effective temperature T eff [°C]"));
}

// Points without a verdict have entries of their own; a study of one item has
// the temperature chart but no window, an isothermal study neither.
TEST(WindowChart, PointsWithoutAVerdictAndStudiesWithoutAWindow) {
    Bearing w;
    auto r = w.run(TALWEN_EXE, "sweep " + kName +
                                   " --thermal --inlet 40 --oil VG46 --max-iterations 1 --speed 2000:3000:1000 "
                                   "--vary CR=9e-5:1e-4:1e-5 -q --plots a");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto svg = checkSvg(readFile(w.root() / "a" / "CYL2G001_thermal_study_window.svg"));
    ASSERT_TRUE(svg.ok) << svg.error;
    EXPECT_TRUE(svg.hasText("temperature not converged (4 points)"));
    EXPECT_TRUE(svg.hasText("radial clearance c [µm]"));

    r = w.run(TALWEN_EXE, "sweep " + kName + " --thermal --inlet 40 --speed 2000:3000:1000 -q --plots b");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(w.root() / "b").count("CYL2G001_thermal_study_temperature.svg"), 1u);
    EXPECT_EQ(filesIn(w.root() / "b").count("CYL2G001_thermal_study_window.svg"), 0u);

    // the same study without the heat balance into the same folder: charts
    // of their own names, none of the thermal ones overwritten
    r = w.run(TALWEN_EXE, "sweep " + kName + " --speed 2000:3000:1000 --vary CR=9e-5:1e-4:1e-5 -q --plots a");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::string> both = filesIn(w.root() / "a");
    for (const char* what : {"film", "position", "stability"}) {
        EXPECT_EQ(both.count("CYL2G001_study_" + std::string(what) + ".svg"), 1u) << what;
        EXPECT_EQ(both.count("CYL2G001_thermal_study_" + std::string(what) + ".svg"), 1u) << what;
    }
    const auto plain = checkSvg(readFile(w.root() / "a" / "CYL2G001_study_film.svg"));
    const auto hot = checkSvg(readFile(w.root() / "a" / "CYL2G001_thermal_study_film.svg"));
    EXPECT_TRUE(hot.hasTextContaining("heat balance"));
    EXPECT_FALSE(plain.hasTextContaining("heat balance"));
    // the legend names the second item in its unit, as the user wrote it
    for (const char* entry : {"c = 90 µm", "c = 100 µm"}) EXPECT_TRUE(plain.hasText(entry)) << entry;
}

}  // namespace
