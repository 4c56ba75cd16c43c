// Outputs that cannot be written, through the real executable: a file-size
// limit, a disk that fails on one output, temporary files left by a killed
// run. Nothing is reported as completed that was not written whole, every
// failure names its file and the system's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::readFile;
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

}  // namespace
