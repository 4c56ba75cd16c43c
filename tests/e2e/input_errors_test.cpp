// Bad input through the real executable: one clear line on standard error,
// status 2, the data set untouched, and nothing written beyond what a run
// writes before it reads the data set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/workdir.hpp"

namespace {

using talwen::testing::readFile;
using talwen::testing::WorkDir;

const std::filesystem::path kReference = std::filesystem::path(TALWEN_TEST_DATA) / "reference";

std::string referenceDataSet() { return readFile(kReference / "CYL2G001" / "CYL2G001.DAN"); }

// The data set with the first occurrence of `from` replaced by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    const auto p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}

TEST(InputErrors, MissingControlFileTouchesNothing) {
    WorkDir wd;
    const auto r = wd.run(TALWEN_EXE);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("DAN/AANAZWA"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(wd.root() / "WYN"));
}

TEST(InputErrors, NameThatWouldLeaveTheFolderIsRefusedBeforeAnyFileIsOpened) {
    for (const std::string name : {"../x", "a/b", "a\\b", ".."}) {
        WorkDir wd;
        wd.setName(name);
        const auto r = wd.run(TALWEN_EXE);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find("DAN/AANAZWA"), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(wd.root() / "WYN")) << name;
    }
}

TEST(InputErrors, MissingDataSetLeavesTheHeadersOnly) {
    WorkDir wd;
    wd.setName("NODATA01");
    const auto r = wd.run(TALWEN_EXE);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("DAN/NODATA01.DAN"), std::string::npos) << r.err;
    EXPECT_NE(wd.report("NODATA01", ".CHA").find("ZBIOR NODATA01.CHA"), std::string::npos);
    EXPECT_EQ(wd.report("NODATA01", ".SLD"), r.out);  // the .SLD header, also on the console
}

struct BadValue {
    std::string name;      // the edit in a word
    std::string from, to;  // edit of the reference data set
    std::string message;   // part of the error line
};

void PrintTo(const BadValue& c, std::ostream* os) { *os << "'" << c.from << "' -> '" << c.to << "'"; }

class InputErrorsBadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(InputErrorsBadValue, NamesTheItemAndLeavesTheDataSetUntouched) {
    const BadValue c = GetParam();
    const std::string name = "CYL2G001";
    const std::string text = edited(referenceDataSet(), c.from, c.to);
    WorkDir wd;
    wd.setName(name);
    wd.putDataSet(name, text);
    const auto r = wd.run(TALWEN_EXE);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(readFile(wd.root() / "DAN" / (name + ".DAN")), text);
    // headers only: nothing after the .CHA column units
    const std::string cha = wd.report(name, ".CHA");
    EXPECT_EQ(cha.substr(cha.size() - 4), "[M]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputErrorsBadValue,
    ::testing::Values(
        BadValue{"ImaxAbc", "10 1e-05 3000 0.005", "10 1e-05 abc 0.005", "DAN/CYL2G001.DAN line 26: record F item 3 (IMAX): 'abc'"},
        BadValue{"Imax3000p0", "10 1e-05 3000 0.005", "10 1e-05 3000.0 0.005", "'3000.0' is not an integer"},
        BadValue{"Lkl5", "3000.0 0.1 0.05 0.04 0.0001 2", "3000.0 0.1 0.05 0.04 0.0001 5", "LKL"},
        BadValue{"Cr0", "3000.0 0.1 0.05 0.04 0.0001 2", "3000.0 0.1 0.05 0.04 0.0 2", "CR"},
        BadValue{"Npfi2Is31", "32 32", "32 31", "NPFI(2)"},
        BadValue{"Imax1", "10 1e-05 3000 0.005", "10 1e-05 1 0.005", "IMAX"},
        BadValue{"Fikw2Is190", "10.0 170.0 190.0 350.0", "10.0 170.0 190.0 190.0", "FIKW(2)"},
        BadValue{"LastRecordCutShort", "0.0 0.5 1.0 1.0 0.0 1.0 0.0", "0.0 0.5 1.0", "the file ends"}),
    [](const ::testing::TestParamInfo<BadValue>& info) { return info.param.name; });

}  // namespace
