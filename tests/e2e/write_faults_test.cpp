// Outputs that cannot be written, through the real executable: a file-size
// limit, a disk that fails on one output, temporary files left by a killed
// run. Nothing is reported as completed that was not written whole, every
// failure names its file and the system's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/process.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::Process;
using talwen::testing::readFile;
using talwen::testing::waitForFile;
using talwen::testing::referenceDataSet;
using talwen::testing::WorkDir;
using talwen::testing::writeFile;

// The program under `ulimit -f BLOCKS` (1 KiB blocks).
WorkDir::Result runLimited(const WorkDir& wd, int blocks, const std::string& args = "") {
    return wd.run("/bin/sh", "-c 'ulimit -f " + std::to_string(blocks) + "; exec \"" + std::string(TALWEN_EXE) +
                                 "\" " + args + "'");
}

TEST(FileSizeLimit, EndsTheRunWithAMessageInsteadOfASignal) {
    WorkDir wd;
    wd.setName("CYL2G001");
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    const auto r = runLimited(wd, 2);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(r.err.starts_with("talwen: DAN/CYL2G001.DAN: not stamped: the reports could not be written whole: "
                                  "WYN/CYL2G001."))
        << r.err;
    EXPECT_NE(r.err.find(": File too large"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // the data set is not stamped
    EXPECT_EQ(readFile(wd.root() / "DAN" / "CYL2G001.DAN"), referenceDataSet("CYL2G001"));
}

TEST(StaleTemporaries, OfAKilledRunAreRemovedByTheNextRun) {
    WorkDir wd;
    wd.setName("CYL2G001");
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    writeFile(wd.root() / "DAN" / ".CYL2G001.DAN.tmp0", "left by a run killed while stamping");
    writeFile(wd.root() / "DAN" / ".CYL2G001.DAN.tmp3", "another one");
    const auto r = wd.run(TALWEN_EXE);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(wd.root() / "DAN" / ".CYL2G001.DAN.tmp0"));
    EXPECT_FALSE(fs::exists(wd.root() / "DAN" / ".CYL2G001.DAN.tmp3"));
    EXPECT_EQ(readFile(wd.root() / "DAN" / "CYL2G001.DAN"),
              readFile(fs::path(TALWEN_TEST_DATA) / "reference" / "CYL2G001" / "stamped.DAN"));
}

// The program with TALWEN_TEST_FAULT set: a write of the file named
// `file` fails as on a full disk.
WorkDir::Result runWithFault(const WorkDir& wd, const std::string& fault, const std::string& args = "") {
    return wd.run("/usr/bin/env", "TALWEN_TEST_FAULT=" + fault + " '" + std::string(TALWEN_EXE) + "' " + args);
}

using talwen::testing::entries;

// Each report in turn fails: the run says which and why in one line, exits
// 2 and leaves the data set without its trailer.
TEST(ReportWriteFailure, NamesTheReportWithTheReasonAndDoesNotStamp) {
    for (const char* ext : {".WSP", ".SLD", ".CHA", ".DYN", ".CIS"}) {
        SCOPED_TRACE(ext);
        for (const std::string command : {"", "run CYL2G001"}) {
            WorkDir wd;
            wd.setName("CYL2G001");
            wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
            const auto r = runWithFault(wd, std::string("write:CYL2G001") + ext, command);
            EXPECT_EQ(r.status, 2) << command;
            EXPECT_EQ(r.err, std::string("talwen: DAN/CYL2G001.DAN: not stamped: the reports could not be written "
                                         "whole: WYN/CYL2G001") +
                                 ext + ": No space left on device\n")
                << command;
            EXPECT_EQ(readFile(wd.root() / "DAN" / "CYL2G001.DAN"), referenceDataSet("CYL2G001")) << command;
        }
    }
}

// Every kind of output of every command: a failed write exits 2 naming the
// file and the reason; the file keeps what it held (here: "old"), and no
// temporary file is left.
TEST(OutputWriteFailure, EveryKindNamesItsFileAndLeavesTheOldOneWhole) {
    struct Case {
        std::string args;
        std::string file;  // relative to the working directory
    };
    const std::string thermal = " --thermal --inlet 40 --oil VG46";
    const std::vector<Case> cases{
        {"run CYL2G001 --json out.json", "out.json"},
        {"run CYL2G001 --html out.html", "out.html"},
        {"run CYL2G001 --plots pics", "pics/CYL2G001_orbit.svg"},
        {"run CYL2G001 --plots pics", "pics/CYL2G001_pressure_wedge2.svg"},
        {"sweep CYL2G001 --speed 1000:3000:1000 --csv out.csv", "out.csv"},
        {"sweep CYL2G001 --speed 1000:3000:1000 --json out.json", "out.json"},
        {"sweep CYL2G001 --speed 1000:3000:1000 --coefficients k.csv", "k.csv"},
        {"sweep CYL2G001 --speed 1000:3000:1000 --plots pics", "pics/CYL2G001_sweep_film.svg"},
        {"sweep CYL2G001 --speed 1000:3000:1000 --html out.html", "out.html"},
        {"sweep CYL2G001 --vary OBR=1000:3000:1000 --csv out.csv", "out.csv"},
        {"sweep CYL2G001 --vary OBR=1000:3000:1000 --json out.json", "out.json"},
        {"sweep CYL2G001 --speed 1000:3000:1000" + thermal + " --plots pics", "pics/CYL2G001_thermal_study_film.svg"},
        {"sweep CYL2G001 --speed 1000:3000:1000" + thermal + " --json out.json", "out.json"},
        {"thermal CYL2G001 --inlet 40 --oil VG46 --json out.json", "out.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " / " + c.file);
        WorkDir wd;
        wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
        const fs::path file = wd.root() / c.file;
        fs::create_directories(file.parent_path());
        writeFile(file, "old");
        const auto r = runWithFault(wd, "write:" + file.filename().string(), c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.file + ": No space left on device"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(file), "old");
        for (const std::string& name : entries(file.parent_path())) EXPECT_FALSE(name.starts_with(".")) << name;
        // and without the fault the same command writes it
        const auto ok = wd.run(TALWEN_EXE, c.args);
        EXPECT_EQ(ok.status, 0) << ok.err;
        EXPECT_NE(readFile(file), "old");
    }
}

// A real limit instead of the test hook: a JSON document larger than the
// file-size limit is not left cut short.
TEST(OutputWriteFailure, AFileSizeLimitLeavesNoDocumentCutShort) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    writeFile(wd.root() / "out.json", "old");
    const auto r = runLimited(wd, 8, "sweep CYL2G001 --speed 1000:20000:100 --json out.json");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "talwen: out.json: File too large\n");
    EXPECT_EQ(readFile(wd.root() / "out.json"), "old");
}

// --------------------------------------------- two runs in one folder --

// The first run is held after its first evaluation while the data set is
// edited and a second run of it starts in the same folder: the second waits,
// says so, and runs the edited data set once the first has ended. Each
// run's console is its own, the reports are those of the edited data set,
// whole, and the data set carries one trailer.
TEST(TwoRunsInOneFolder, TheSecondWaitsForTheFirstAndNeitherWritesIntoTheOther) {
    const std::string original = referenceDataSet("CYL2G001");
    std::string edited = original;
    edited.replace(edited.find("5000.0 270.0"), 6, "6500.0");
    // what a run of the edited data set alone gives
    WorkDir alone;
    alone.setName("CYL2G001");
    alone.putDataSet("CYL2G001", edited);
    const auto clean = alone.run(TALWEN_EXE);
    ASSERT_EQ(clean.status, 0);

    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(trial);
        WorkDir wd;
        wd.setName("CYL2G001");
        wd.putDataSet("CYL2G001", original);
        const fs::path marker = wd.root() / "paused";
        Process first(TALWEN_EXE, {}, wd.root(), {"TALWEN_TEST_PAUSE=evaluation:" + marker.string()}, "1");
        ASSERT_TRUE(waitForFile(marker));
        writeFile(wd.root() / "DAN" / "CYL2G001.DAN", edited);
        Process second(TALWEN_EXE, {}, wd.root(), {}, "2");
        // the second says it waits, and writes nothing meanwhile
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (readFile(second.err()).find("waiting") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(readFile(second.err()),
                  "talwen: DAN/CYL2G001.DAN: another run of this data set (process " +
                      std::to_string(first.pid()) + ") is writing its reports in this folder; waiting for it to end\n");
        EXPECT_EQ(readFile(second.out()), "");
        fs::remove(marker);
        EXPECT_EQ(first.wait(), 0);
        EXPECT_EQ(second.wait(), 0);
        // the first computed the data set it read: the reference
        EXPECT_EQ(readFile(first.out()),
                  readFile(fs::path(TALWEN_TEST_DATA) / "reference" / "CYL2G001" / "console.txt"));
        EXPECT_EQ(readFile(second.out()), clean.out);
        for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
            EXPECT_EQ(wd.report("CYL2G001", ext), alone.report("CYL2G001", ext)) << ext;
        EXPECT_EQ(readFile(wd.root() / "DAN" / "CYL2G001.DAN"), readFile(alone.root() / "DAN" / "CYL2G001.DAN"));
        EXPECT_EQ(entries(wd.root() / "WYN").size(), 5u);  // no lock file left
    }
}

// Without a pause: two runs started together, the data set edited between
// the starts. Whichever gets the folder first, the other reads the data set
// after it: the reports are those of the edited data set, whole, with one
// completion line.
TEST(TwoRunsInOneFolder, RunsStartedTogetherLeaveTheReportsOfOneRunWhole) {
    const std::string original = referenceDataSet("CYL2G001");
    std::string edited = original;
    edited.replace(edited.find("5000.0 270.0"), 6, "6500.0");
    WorkDir alone;
    alone.setName("CYL2G001");
    alone.putDataSet("CYL2G001", edited);
    ASSERT_EQ(alone.run(TALWEN_EXE).status, 0);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        WorkDir wd;
        wd.setName("CYL2G001");
        wd.putDataSet("CYL2G001", original);
        Process first(TALWEN_EXE, {}, wd.root(), {}, "1");
        writeFile(wd.root() / "DAN" / "CYL2G001.DAN.new", edited);
        fs::rename(wd.root() / "DAN" / "CYL2G001.DAN.new", wd.root() / "DAN" / "CYL2G001.DAN");
        Process second(TALWEN_EXE, {}, wd.root(), {}, "2");
        EXPECT_EQ(first.wait(), 0) << readFile(first.err());
        EXPECT_EQ(second.wait(), 0) << readFile(second.err());
        for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
            EXPECT_EQ(wd.report("CYL2G001", ext), alone.report("CYL2G001", ext)) << ext;
        EXPECT_EQ(readFile(wd.root() / "DAN" / "CYL2G001.DAN"), readFile(alone.root() / "DAN" / "CYL2G001.DAN"));
    }
}

// A completed run whose forced orbit is NaN (no excitation) says so on
// standard error and in the JSON warnings; the reports stay as they are.
TEST(OrbitNote, ANaNOrbitOfACompletedRunIsNoted) {
    WorkDir wd;
    wd.setName("CYL2G001");
    std::string text = referenceDataSet("CYL2G001");
    text.replace(text.find("0.0 0.5 1.0 1.0"), 15, "0.0 0.0 1.0 1.0");  // RA = RB = 0
    wd.putDataSet("CYL2G001", text);
    const auto r = wd.run(TALWEN_EXE);
    EXPECT_EQ(r.status, 0);
    const std::string note = "the forced orbit in .DYN is not a number (NaN) for GEL, FIX, FIY of the journal orbit: "
                             "there is no excitation (RA = RB = 0), so there is no forced orbit; the report prints "
                             "it as it is";
    EXPECT_EQ(r.err, "talwen: note: DAN/CYL2G001.DAN: " + note + "\n");
    EXPECT_NE(wd.report("CYL2G001", ".DYN").find("NaN"), std::string::npos);
    const auto j = wd.run(TALWEN_EXE, "run CYL2G001 --json -");
    EXPECT_NE(j.out.find("\"warnings\": [\n  \"" + note + "\""), std::string::npos) << j.out.substr(0, 400);
}

}  // namespace
