// Files written whole or not at all: what is left after a failed write, a
// killed writer, a full disk, a file-size limit and writers racing.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "io/atomic_file.hpp"
#include "support/messages.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::files::AtomicFile;
using talwen::files::WriteError;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

using talwen::testing::entries;

// Gives the tests the text of the WriteError the call throws, which they compare against the
// expected message.
std::string messageOf(const std::function<void()>& f) { return talwen::testing::messageOf<WriteError>(f); }

// Sets the fault variable for as long as the object lives and clears it on destruction, so each
// loop case below sees only its own fault; the overwrite flag 1 replaces any earlier value.
struct FaultSetting {
    explicit FaultSetting(const char* value) { ::setenv("TALWEN_TEST_FAULT", value, 1); }
    ~FaultSetting() { ::unsetenv("TALWEN_TEST_FAULT"); }
};

TEST(AtomicFile, WritesWholeKeepsThePermissionsAndLeavesNoTemporaryFile) {
    WorkDir wd;
    const fs::path file = wd.root() / "WYN" / "X.CHA";
    talwen::files::writeFile(file, "first\n");
    EXPECT_EQ(readFile(file), "first\n");
    ::chmod(file.c_str(), 0640);
    talwen::files::writeFile(file, "second\n");
    EXPECT_EQ(readFile(file), "second\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(wd.root() / "WYN"), std::vector<std::string>{"X.CHA"});
}

TEST(AtomicFile, AFailedStepLeavesTheOldFileAndNamesItWithTheReason) {
    WorkDir wd;
    const fs::path file = wd.root() / "WYN" / "X.SLD";
    talwen::files::writeFile(file, "old\n");
    const struct {
        const char* fault;
        std::string message;
    } cases[] = {
        {"write:X.SLD", "WYN/X.SLD: No space left on device"},
        {"fsync:X.SLD", "WYN/X.SLD: No space left on device"},
        {"rename:X.SLD", "WYN/X.SLD: Input/output error"},
    };
    // Each fault string is "step:file", naming the step of the write that fails. The expected
    // message begins with the display name passed as the third argument.
    for (const auto& c : cases) {
        FaultSetting fault(c.fault);
        EXPECT_EQ(messageOf([&] { talwen::files::writeFile(file, "new\n", "WYN/X.SLD"); }), c.message) << c.fault;
        EXPECT_EQ(readFile(file), "old\n") << c.fault;
        // Only the old file is left, so the failed write removed its temporary file.
        EXPECT_EQ(entries(wd.root() / "WYN"), std::vector<std::string>{"X.SLD"}) << c.fault;
        // other files are written
        talwen::files::writeFile(wd.root() / "WYN" / "X.CHA", "cha\n");
        EXPECT_EQ(readFile(wd.root() / "WYN" / "X.CHA"), "cha\n");
        fs::remove(wd.root() / "WYN" / "X.CHA");
    }
    // With no such folder even the temporary file cannot be created, and the message names that
    // cause.
    EXPECT_NE(messageOf([&] { talwen::files::writeFile(wd.root() / "NOFOLDER" / "X", "x"); })
                  .find("NOFOLDER/X: cannot create the file: No such file or directory (its temporary file "),
              std::string::npos);
}

// In a child process: the file-size limit of `ulimit -f`, with SIGXFSZ
// ignored as the program ignores it, makes the write fail with EFBIG.
TEST(AtomicFile, AFileSizeLimitIsAFailedWriteWithItsReason) {
    WorkDir wd;
    const fs::path file = wd.root() / "WYN" / "BIG.DYN";
    talwen::files::writeFile(file, "old\n");
    // The signal and limit settings are made in a child, so they never touch the test process.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // A 4096-byte limit against a 100000-byte write makes the write fail; with SIGXFSZ
        // ignored, the child survives to report the error instead of being killed.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string msg = messageOf([&] { talwen::files::writeFile(file, std::string(100000, 'x')); });
        ::_exit(msg.ends_with("BIG.DYN: File too large") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent then checks that the old contents and a lone file survived the child's failed
    // write.
    EXPECT_EQ(readFile(file), "old\n");
    EXPECT_EQ(entries(wd.root() / "WYN"), std::vector<std::string>{"BIG.DYN"});
}

TEST(AtomicFile, TheTemporaryFileOfAKilledWriterIsRemovedByTheNextOne) {
    WorkDir wd;
    const fs::path file = wd.root() / "DAN" / "X.DAN";
    talwen::files::writeFile(file, "old\n");
    for (int killed = 0; killed < 3; ++killed) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            AtomicFile out(file);
            // SIGKILL ends the child before any destructor runs, leaving a half-written temporary
            // file behind.
            out.write("half");
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // each writer removed the one before it: one left, under the first name
    EXPECT_EQ(entries(wd.root() / "DAN"), (std::vector<std::string>{".X.DAN.tmp0", "X.DAN"}));
    // Exactly the one leftover temporary file, .X.DAN.tmp0, is found and removed.
    EXPECT_EQ(talwen::files::removeStaleTemporaries(file), 1);
    // and a writer does it by itself
    const pid_t pid = ::fork();
    if (pid == 0) {
        AtomicFile out(file);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This write must clear the temporary file the killed child left, so only X.DAN remains.
    talwen::files::writeFile(file, "new\n");
    EXPECT_EQ(entries(wd.root() / "DAN"), std::vector<std::string>{"X.DAN"});
    EXPECT_EQ(readFile(file), "new\n");
}

TEST(AtomicFile, RacingWritersEachLeaveAWholeFile) {
    WorkDir wd;
    const fs::path file = wd.root() / "WYN" / "R.CSV";
    // The two contents differ in size, so a mixed or cut-off result shows up in the size printed
    // on failure.
    const std::string a(200000, 'a'), b(150000, 'b');
    for (int round = 0; round < 20; ++round) {
        std::thread first([&] { talwen::files::writeFile(file, a); });
        std::thread second([&] { talwen::files::writeFile(file, b); });
        first.join();
        second.join();
        const std::string now = readFile(file);
        EXPECT_TRUE(now == a || now == b) << now.size();
        EXPECT_EQ(entries(wd.root() / "WYN"), std::vector<std::string>{"R.CSV"});
    }
}

}  // namespace
