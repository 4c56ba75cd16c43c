// The real executable on the reference data sets: every report, the console
// output, the stamped data set and the exit status must match byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/names.hpp"
#include "support/workdir.hpp"

namespace {

using talwen::testing::readFile;
using talwen::testing::WorkDir;

const std::filesystem::path kReference = std::filesystem::path(TALWEN_TEST_DATA) / "reference";

class ReferenceRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceRun, MatchesEveryFile) {
    const std::string name = GetParam();
    const auto ref = kReference / name;
    WorkDir wd;
    wd.setName(name);
    wd.putDataSet(name, readFile(ref / (name + ".DAN")));

    const auto result = wd.run(TALWEN_EXE);

    const int expectedStatus = std::stoi(readFile(ref / "exit.txt"));
    EXPECT_EQ(result.status, expectedStatus) << result.err;
    // A completed run of a sensible data set says nothing on standard error;
    // an aborted one says why in one English line.
    if (expectedStatus == 0) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_TRUE(result.err.starts_with("talwen: DAN/" + name + ".DAN: aborted: ")) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
    EXPECT_EQ(result.out, readFile(ref / "console.txt"));
    for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
        EXPECT_EQ(wd.report(name, ext), readFile(ref / (name + ext))) << "report " << ext;
    EXPECT_EQ(readFile(wd.root() / "DAN" / (name + ".DAN")), readFile(ref / "stamped.DAN"));
}

INSTANTIATE_TEST_SUITE_P(DataSets, ReferenceRun,
                         ::testing::Values("CYL2G001", "MIXFMT01", "FOUR4W01", "ILEP2HVY",
                                           "LOB3W001", "FLEXRB01", "ABSTART1", "ABSOR002"),
                         talwen::testing::PrintedName());

// Bearings whose wedge angles are not exact in binary (tests/data/angles):
// computed, with the reports the program gave before it checked that wedges
// start within one turn of each other.
class AngleRegressionRun : public ::testing::TestWithParam<std::string> {};

TEST_P(AngleRegressionRun, MatchesEveryFile) {
    const std::string name = GetParam();
    const auto ref = std::filesystem::path(TALWEN_TEST_DATA) / "angles" / name;
    WorkDir wd;
    wd.setName(name);
    wd.putDataSet(name, readFile(ref / (name + ".DAN")));

    const auto result = wd.run(TALWEN_EXE);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(ref / "exit.txt"), "0\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, readFile(ref / "console.txt"));
    for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
        EXPECT_EQ(wd.report(name, ext), readFile(ref / (name + ext))) << "report " << ext;
    EXPECT_EQ(readFile(wd.root() / "DAN" / (name + ".DAN")), readFile(ref / "stamped.DAN"));
}

INSTANTIATE_TEST_SUITE_P(DataSets, AngleRegressionRun,
                         ::testing::Values("TURN1W01", "TURN1W02", "TURN1W03", "TURN2W01", "TURN3W01"),
                         talwen::testing::PrintedName());

// A second run of a stamped data set reads the same values, writes the same
// reports and replaces the trailer instead of adding another one.
TEST(ReferenceRerun, StampedDataSetRunsAgainUnchanged) {
    const std::string name = "CYL2G001";
    const auto ref = kReference / name;
    WorkDir wd;
    wd.setName(name);
    wd.putDataSet(name, readFile(ref / "stamped.DAN"));
    const auto result = wd.run(TALWEN_EXE);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile(wd.root() / "DAN" / (name + ".DAN")), readFile(ref / "stamped.DAN"));
    EXPECT_EQ(wd.report(name, ".CHA"), readFile(ref / (name + ".CHA")));
}

}  // namespace
