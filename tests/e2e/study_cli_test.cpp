// sweep --vary: a study over any items on the command line, checked against
// classic runs of the data sets edited by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "io/format.hpp"
#include "support/names.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::readFile;
using talwen::testing::lines;
using talwen::testing::referenceDataSet;
using talwen::testing::WorkDir;

// Built from TALWEN_TEST_DATA, the same way as the reference root in the solver-path test.
const fs::path kReference = fs::path(TALWEN_TEST_DATA) / "reference";

// Splits on any run of whitespace through stream extraction, so "2000   0.1\n" gives {"2000",
// "0.1"}; empty or all-blank text gives an empty vector.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The data set with value `position` (0-based) of line `index` (0-based)
// replaced by `value`; the reference data sets hold one record per line.
std::string withValue(const std::string& text, std::size_t index, std::size_t position, const std::string& value) {
    // at() throws std::out_of_range when index is past the last line or position past the last
    // word, so a wrong record layout fails loudly instead of editing the wrong value.
    std::vector<std::string> l = lines(text);
    std::vector<std::string> w = words(l.at(index));
    w.at(position) = value;
    // The line is rebuilt with single spaces, so its original spacing is lost even for untouched
    // words; only the word values are kept.
    l[index].clear();
    for (const std::string& s : w) l[index] += (l[index].empty() ? "" : " ") + s;
    std::string out;
    // Each line, including the last, is written back with a trailing newline.
    for (const auto& s : l) out += s + '\n';
    return out;
}

constexpr std::size_t kRecordB = 13;  // OBR D L BR CR LKL

// The words a classic run of `dataSet` prints for EPS, GAM, FI, GM, QC, PMAX,
// HMIN (.CHA) and OMEGAGR (.DYN), in the order of the study table.
std::vector<std::string> classicWords(const std::string& dataSet) {
    // The edited data set runs in a fresh WorkDir under its own name, so the study's work
    // directory and its untouched data set are not disturbed.
    const std::string name = "EDITED01";
    WorkDir wd;
    wd.setName(name);
    wd.putDataSet(name, dataSet);
    const auto r = wd.run(TALWEN_EXE);
    // EXPECT rather than ASSERT because gtest's fatal assertions return, and this function returns
    // a vector.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> w = words(lines(wd.report(name, ".CHA")).at(6));
    const std::string dyn = wd.report(name, ".DYN");
    const std::size_t p = dyn.find("OMEGAGR=");
    EXPECT_NE(p, std::string::npos);
    // p + 8 skips the eight characters of "OMEGAGR="; the next ten characters are split so leading
    // padding is dropped and only the first word is kept.
    w.push_back(words(dyn.substr(p + 8, 10)).at(0));
    return w;
}

TEST(StudyCli, EveryCombinationPrintsWhatAClassicRunOfTheEditedDataSetReports) {
    const std::string name = "CYL2G001";
    const std::string text = referenceDataSet(name);
    WorkDir wd;
    wd.putDataSet(name, text);
    // Two values per item give 2 × 2 = 4 combinations, each to be compared with its own classic
    // run.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --vary OBR=2000:3000:1000 --vary CR=9e-5:1e-4:1e-5 -j 3");
    ASSERT_EQ(r.status, 0) << r.err;
    // A sweep writes no reports and leaves the data set file byte for byte as it was.
    EXPECT_TRUE(fs::is_empty(wd.root() / "WYN"));
    EXPECT_EQ(readFile(wd.root() / "DAN" / (name + ".DAN")), text);

    const std::vector<std::string> table = lines(r.out);
    // Two header lines, then one row per combination.
    ASSERT_EQ(table.size(), 2u + 4u);
    EXPECT_EQ(words(table[0]).front(), "OBR");
    EXPECT_EQ(words(table[0]).at(1), "CR");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"2000", "9e-05"}, {"2000", "1e-04"}, {"3000", "9e-05"}, {"3000", "1e-04"}};  // first item slowest
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [speed, clearance] = expected[i];
        SCOPED_TRACE(speed + " rpm, CR " + clearance);
        const std::vector<std::string> row = words(table[2 + i]);
        // Two item columns, eight results (seven from .CHA plus OMEGAGR) and the status word.
        ASSERT_EQ(row.size(), 2u + 8u + 1u);
        EXPECT_EQ(row[0], speed);
        // Compared as numbers so that "9e-05" and another spelling of the same value both match.
        EXPECT_EQ(std::stod(row[1]), std::stod(clearance));
        EXPECT_EQ(row.back(), "completed");
        // Both edits go to record B: OBR at word 0, then CR at word 4.
        const std::string edited = withValue(withValue(text, kRecordB, 0, speed), kRecordB, 4, clearance);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.end() - 1), classicWords(edited));
    }
}

TEST(StudyCli, SpeedJoinsTheVariedItemsAndTheCsvAndJsonLeadWithThem) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    // --speed 2500 is added as an OBR column ahead of the varied NPZ, and -q leaves standard
    // output empty.
    const auto r = wd.run(TALWEN_EXE,
                          "sweep CYL2G001 --speed 2500 --vary NPZ=10:12:1 --csv s.csv --json s.json -q");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> csv = lines(readFile(wd.root() / "s.csv"));
    // A header plus the three NPZ values 10, 11 and 12.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0].rfind("OBR,NPZ,EPS,GAM_deg,", 0), 0u) << csv[0];
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(csv[1].rfind("2500,10,0.", 0), 0u) << csv[1];
    // an odd axial grid is refused like a data set; its result cells stay empty
    EXPECT_EQ(csv[2].rfind("2500,11,,,", 0), 0u) << csv[2];
    EXPECT_NE(csv[2].find("refused: record F item 1 (NPZ) = 11"), std::string::npos) << csv[2];
    const std::string json = readFile(wd.root() / "s.json");
    EXPECT_NE(json.find("\"item\": \"NPZ\""), std::string::npos);
    EXPECT_NE(json.find("\"NPZ\": 12"), std::string::npos);
}

TEST(StudyCli, AWedgeItemTakesItsWedgeNumber) {
    const std::string text = referenceDataSet("CYL2G001");
    WorkDir wd;
    wd.putDataSet("CYL2G001", text);
    // The quotes keep the shell from reading the parentheses.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --vary 'FIPW(2)=195'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> row = words(lines(r.out).at(2));
    // The whole item name, with its wedge number, heads the column.
    EXPECT_EQ(words(lines(r.out).at(0)).front(), "FIPW(2)");
    // record C: FIPW(1) FIKW(1) FIPW(2) FIKW(2)
    EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.end() - 1), classicWords(withValue(text, 16, 2, "195.0")));
}

TEST(StudyCli, PlotsOfATwoItemStudyAreWritten) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    // --speed as a range makes OBR the first of the two items, so all three study plots are drawn.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 2000:3000:1000 --vary CR=9e-5:1e-4:1e-5 -q --plots pics");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* what : {"film", "position", "stability"}) {
        const std::string svg = readFile(wd.root() / "pics" / (std::string("CYL2G001_study_") + what + ".svg"));
        EXPECT_NE(svg.find("<svg"), std::string::npos) << what;
        EXPECT_NE(svg.find("</svg>"), std::string::npos) << what;
    }
}

// The table prints the values of a varied item as the user wrote them:
// FROM + i·STEP carries floating-point tails (1.5e-4 + 2 × 2.5e-5 is
// 0.00019999999999999998) that the table does not show.
TEST(StudyCli, TableShowsItemValuesWithoutFloatingPointTails) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    // Three points: 1.5e-4, 1.75e-4 and 2e-4, in rows 2 .. 4 of the table.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --vary CR=1.5e-4:2e-4:2.5e-5");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> table = lines(r.out);
    ASSERT_GE(table.size(), 5u);
    EXPECT_EQ(words(table.at(2)).front(), "0.00015");
    EXPECT_EQ(words(table.at(3)).front(), "0.000175");
    EXPECT_EQ(words(table.at(4)).front(), "0.0002");
}

// args is appended after "sweep CYL2G001 "; message is a piece of what standard error must
// contain.
struct Refusal {
    const char* args;
    const char* message;
};

// gtest prints a parameter through PrintTo, so a failure shows the command line of its case.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.args; }

class StudyRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(StudyRefusal, IsAnInputErrorWithItsReason) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    const auto r = wd.run(TALWEN_EXE, std::string("sweep CYL2G001 ") + GetParam().args);
    // Status 2 with nothing on standard output, whatever stage refuses the input.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// The point limit covers the product over all items: 1:1000000:1 alone has a million points, and
// two 1:400:1 items give 400 × 400 = 160000.
INSTANTIATE_TEST_SUITE_P(
    Cli, StudyRefusal,
    ::testing::Values(Refusal{"--vary SPEED=1:2:1", "item 'SPEED': no such data-set item"},
                      Refusal{"--vary FIPW=1", "a per-wedge item needs its wedge"},
                      Refusal{"--vary 'FIPW(5)=1'", "the wedge number must be 1 .. 4"},
                      Refusal{"--vary NPZ=10:11:0.5", "'10.5' is not an integer"},
                      Refusal{"--vary NPZ=2147483648", "record F item 1 (NPZ): '2147483648' is out of the range of "
                                                       "an integer (-2147483648 .. 2147483647)"},
                      // items the data set does not have: it has two wedges
                      Refusal{"--vary 'FIPW(3)=1:2:1'",
                              "DAN/CYL2G001.DAN: record C item 5 (FIPW(3)): the data set has no wedge 3 (LKL = 2)"},
                      Refusal{"--vary OBR=1000:2000:1000 --vary 'NPFI(4)=8'",
                              "record E item 4 (NPFI(4)): the data set has no wedge 4 (LKL = 2)"},
                      Refusal{"--vary CR", "expected ITEM=FROM:TO:STEP"},
                      Refusal{"--vary OBR=1000 --speed 2000", "item OBR: varied twice"},
                      Refusal{"--vary OBR=1:1000000:1", "more than 100000 points"},
                      Refusal{"--vary OBR=1:400:1 --vary CR=1:400:1", "more than 100000 points"},
                      Refusal{"--vary OBR=2000 --coefficients k.csv", "--coefficients takes a speed sweep"},
                      Refusal{"--vary OBR=2000 --vary CR=1e-4 --vary WZ=100 --plots p", "--plots draws studies of one or two items"}),
    talwen::testing::PrintedName());

}  // namespace
