// The HTML reports from the command line: --html on the commands and
// `talwen report NAME` for the last run of a data set. (What the page holds
// and how it prints is tested in a browser: python/tests/test_html_report.py.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::readFile;
using talwen::testing::referenceDataSet;
using talwen::testing::WorkDir;
using talwen::testing::writeFile;

bool isReport(const std::string& html, const std::string& name) {
    return html.rfind("<!DOCTYPE html>", 0) == 0 && html.find("<title>Journal bearing " + name) != std::string::npos &&
           html.find("</html>") != std::string::npos;
}

// The report of the last run is the page `run --html` writes, but for the
// moment it was made; nothing in DAN/ or WYN/ changes.
TEST(ReportCli, LastRunGivesThePageOfTheRun) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    auto r = wd.run(TALWEN_EXE, "run CYL2G001 --html run.html");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stamped = readFile(wd.root() / "DAN" / "CYL2G001.DAN");
    const std::string cha = wd.report("CYL2G001", ".CHA");
    r = wd.run(TALWEN_EXE, "report CYL2G001");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string last = readFile(wd.root() / "WYN" / "CYL2G001.html");
    EXPECT_TRUE(isReport(last, "CYL2G001"));
    // the same page but for its date, command and wall time
    const auto body = [](const std::string& html) { return html.substr(html.find("<section id=\"inputs\"")); };
    EXPECT_EQ(body(last), body(readFile(wd.root() / "run.html")));
    EXPECT_EQ(readFile(wd.root() / "DAN" / "CYL2G001.DAN"), stamped);
    EXPECT_EQ(wd.report("CYL2G001", ".CHA"), cha);
}

// No run yet, or a data set edited since: refused, with what to do.
TEST(ReportCli, RefusedWithoutARunOrAfterAnEdit) {
    WorkDir wd;
    const std::string text = referenceDataSet("CYL2G001");
    wd.putDataSet("CYL2G001", text);
    auto r = wd.run(TALWEN_EXE, "report CYL2G001");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no report of a run"), std::string::npos) << r.err;
    ASSERT_EQ(wd.run(TALWEN_EXE, "run CYL2G001").status, 0);
    // the speed changed after the run
    std::string edited = readFile(wd.root() / "DAN" / "CYL2G001.DAN");
    const auto at = edited.find("3000");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 4, "3500");
    writeFile(wd.root() / "DAN" / "CYL2G001.DAN", edited);
    r = wd.run(TALWEN_EXE, "report CYL2G001 --html r.html");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is not the report of"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(wd.root() / "r.html"));
}

// A last run that aborted: its page says so, status 1 and one line why.
TEST(ReportCli, AnAbortedLastRunGivesAPageThatSaysSo) {
    WorkDir wd;
    wd.putDataSet("ABSTART1", referenceDataSet("ABSTART1"));
    ASSERT_EQ(wd.run(TALWEN_EXE, "run ABSTART1").status, 1);
    const auto r = wd.run(TALWEN_EXE, "report ABSTART1");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("the last run aborted: "), std::string::npos) << r.err;
    const std::string page = readFile(wd.root() / "WYN" / "ABSTART1.html");
    EXPECT_TRUE(isReport(page, "ABSTART1"));
    EXPECT_NE(page.find("aborted: "), std::string::npos);
    EXPECT_EQ(page.find("<section id=\"results\""), std::string::npos);
}

// --html on every command; '-' puts the page alone on standard output; run
// takes it for one data set only.
TEST(ReportCli, EveryCommandWritesItsPage) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    for (const std::string args : {"thermal CYL2G001 --inlet 40 --oil VG46 --html -",
                                   "sweep CYL2G001 --load 3000:5000:1000 -q --html -",
                                   "sweep CYL2G001 --vary CR=9e-5:1e-4:1e-5 --speed 3000 --html -",
                                   "sweep CYL2G001 --thermal --inlet 40 --speed 2000:3000:1000 --html -",
                                   "run CYL2G001 --html -"}) {
        const auto r = wd.run(TALWEN_EXE, args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_TRUE(isReport(r.out, "CYL2G001")) << args;
    }
    const auto r = wd.run(TALWEN_EXE, "run CYL2G001 OTHER --html x.html");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--html takes exactly one data set"), std::string::npos) << r.err;
}

}  // namespace
