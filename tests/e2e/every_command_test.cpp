// One way in: every command gives the same guarantees, because every one of
// them takes its data set through the same setup and runs with the same
// execution context. One table: every command against every guarantee, each
// cell either checked or saying why it does not apply. The Python cells are
// the table in python/tests/test_one_way.py.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::Process;
using talwen::testing::readFile;
using talwen::testing::referenceDataSet;
using talwen::testing::waitForFile;
using talwen::testing::WorkDir;
using talwen::testing::writeFile;

#if defined(TALWEN_THREAD_SANITIZER)
constexpr bool kSignalsDeferred = true;  // ThreadSanitizer holds signals back until its own safe points
#else
constexpr bool kSignalsDeferred = false;
#endif

// A command of the program. `args` name the data set NAME (replaced by the
// name of the cell); the classic run names it in DAN/AANAZWA.
struct Command {
    std::string name;
    std::vector<std::string> args;
    std::string pause;                        // TALWEN_TEST_PAUSE point reached once a calculation ran
    std::vector<std::string> twoDocuments;    // options that put two documents on '-'; empty: why not
    std::string noTwoDocuments;               // why the cell does not apply
    bool writesReports = false;               // writes into WYN/
    bool needsRun = false;                    // takes the reports of a run made before
};

const std::vector<Command>& commands() {
    static const std::vector<Command> all{
        {"classic", {}, "evaluation", {}, "the classic run writes no document, only its reports", true},
        {"run", {"run", "NAME"}, "evaluation", {"--json", "-", "--html", "-"}, "", true},
        {"run --equilibrium newton", {"run", "NAME", "--equilibrium", "newton"}, "evaluation",
         {"--json", "-", "--html", "-"}, "", true},
        {"sweep --speed",
         {"sweep", "NAME", "--speed", "1000:9000:1000", "-j", "1"},
         "sweep-point",
         {"--csv", "-", "--json", "-"},
         ""},
        {"sweep --vary",
         {"sweep", "NAME", "--vary", "CR=8e-5:1.2e-4:5e-6", "-j", "1"},
         "sweep-point",
         {"--csv", "-", "--json", "-"},
         ""},
        {"sweep --equilibrium newton",
         {"sweep", "NAME", "--equilibrium", "newton", "--speed", "1000:9000:1000", "-j", "1"},
         "sweep-point",
         {"--csv", "-", "--json", "-"},
         ""},
        {"sweep --thermal",
         {"sweep", "NAME", "--thermal", "--inlet", "40", "--oil", "VG46", "--speed", "1000:5000:1000", "-j", "1"},
         "sweep-point",
         {"--json", "-", "--csv", "-"},
         ""},
        {"thermal", {"thermal", "NAME", "--inlet", "40", "--oil", "VG46"}, "thermal-point", {"--json", "-", "--html", "-"},
         ""},
        {"report", {"report", "NAME"}, "evaluation", {},
         "report has one document option (--html)", true, true},
    };
    return all;
}

// A working directory with CYL2G001 as DAN/<file>.DAN, named `name` in
// DAN/AANAZWA.
struct Cell {
    WorkDir wd;
    std::string text = referenceDataSet("CYL2G001");
    Cell(const std::string& file, const std::string& name) {
        wd.setName(name);
        wd.putDataSet(file, text);
    }
    // For a command that takes the reports of a run: the run, and the data
    // set as it stamped it.
    Cell(const std::string& file, const std::string& name, const Command& c) : Cell(file, name) {
        if (!c.needsRun) return;
        EXPECT_EQ(wd.run(TALWEN_EXE, "run " + name).status, 0);
        text = readFile(wd.root() / "DAN" / (file + ".DAN"));
    }
};

std::vector<std::string> argsFor(const Command& c, const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> out;
    for (const std::string& a : c.args) out.push_back(a == "NAME" ? name : a);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------- the table --

TEST(EveryCommand, StopsOnSigintAndSigtermWithinOneSolverSweepAndWritesNothing) {
    if (kSignalsDeferred) GTEST_SKIP() << "signal delivery is deferred by ThreadSanitizer";
    for (const Command& c : commands()) {
        for (const int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(c.name + (sig == SIGINT ? " SIGINT" : " SIGTERM"));
            Cell cell("CYL2G001", "CYL2G001", c);
            const fs::path marker = cell.wd.root() / "paused";
            const fs::path csv = cell.wd.root() / "out.csv";
            std::vector<std::string> extra;
            if (c.name.starts_with("sweep")) extra = {"--csv", csv.string()};
            if (c.name == "thermal") extra = {"--json", csv.string()};
            Process p(TALWEN_EXE, argsFor(c, "CYL2G001", extra), cell.wd.root(),
                      {"TALWEN_TEST_PAUSE=" + c.pause + ":" + marker.string()});
            ASSERT_TRUE(waitForFile(marker));
            p.signal(sig);
            EXPECT_EQ(p.wait(), 128 + sig);
            const std::string err = readFile(p.err());
            EXPECT_TRUE(contains(err, sig == SIGINT ? "interrupted by SIGINT" : "interrupted by SIGTERM")) << err;
            EXPECT_FALSE(contains(err, "internal error")) << err;
            EXPECT_EQ(readFile(cell.wd.root() / "DAN" / "CYL2G001.DAN"), cell.text);  // no trailer
            EXPECT_FALSE(fs::exists(csv));
            if (!c.writesReports) {
                EXPECT_TRUE(filesIn(cell.wd.root() / "WYN").empty());
                EXPECT_EQ(readFile(p.out()), "");
            }
        }
    }
}

TEST(EveryCommand, KeepsTheMemoryBudgetFromTheEnvironmentAndTheCommandLine) {
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        Cell cell("CYL2G001", "CYL2G001", c);
        {
            Process p(TALWEN_EXE, argsFor(c, "CYL2G001"), cell.wd.root(), {"TALWEN_MEMORY_LIMIT=1K"});
            EXPECT_EQ(p.wait(), 2);
            const std::string err = readFile(p.err());
            EXPECT_TRUE(contains(err, "more than the memory limit of 1 KiB")) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        if (c.name != "classic") {  // the classic run takes no options
            Process p(TALWEN_EXE, argsFor(c, "CYL2G001", {"--memory-limit", "2K"}), cell.wd.root(), {});
            EXPECT_EQ(p.wait(), 2);
            EXPECT_TRUE(contains(readFile(p.err()), "more than the memory limit of 2 KiB")) << readFile(p.err());
        }
        if (!c.writesReports || c.name.starts_with("run")) {
            EXPECT_TRUE(filesIn(cell.wd.root() / "WYN").empty());
        }
        EXPECT_EQ(readFile(cell.wd.root() / "DAN" / "CYL2G001.DAN"), cell.text);
    }
    // `new` writes a data set whose grid the budget refuses, and no file
    WorkDir wd;
    Process p(TALWEN_EXE, {"new", "BIG"}, wd.root(), {"TALWEN_MEMORY_LIMIT=1K"});
    EXPECT_EQ(p.wait(), 2);
    EXPECT_TRUE(contains(readFile(p.err()), "more than the memory limit of 1 KiB")) << readFile(p.err());
    EXPECT_FALSE(fs::exists(wd.root() / "DAN" / "BIG     .DAN"));
}

TEST(EveryCommand, FindsTheDataSetByItsShortName) {
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        Cell cell("MYBRG", "MYBRG", c);  // DAN/MYBRG.DAN; "DAN/MYBRG   .DAN" does not exist
        Process p(TALWEN_EXE, argsFor(c, "MYBRG"), cell.wd.root(), {});
        EXPECT_EQ(p.wait(), 0) << readFile(p.err());
        EXPECT_FALSE(contains(readFile(p.err()), "cannot open")) << readFile(p.err());
        if (c.writesReports) {
            EXPECT_TRUE(fs::exists(cell.wd.root() / "WYN" / "MYBRG.CHA"));
        }
    }
    // `new` counts the short name as an existing data set and does not write
    // "DAN/MYBRG   .DAN" beside it (which every command would then take)
    Cell cell("MYBRG", "MYBRG");
    Process p(TALWEN_EXE, {"new", "MYBRG"}, cell.wd.root(), {});
    EXPECT_EQ(p.wait(), 2);
    EXPECT_TRUE(contains(readFile(p.err()), "DAN/MYBRG.DAN exists")) << readFile(p.err());
    EXPECT_FALSE(fs::exists(cell.wd.root() / "DAN" / "MYBRG   .DAN"));
}

TEST(EveryCommand, RefusesTwoDocumentsOnStandardOutput) {
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        if (c.twoDocuments.empty()) {
            EXPECT_FALSE(c.noTwoDocuments.empty()) << "a command without the cell says why";
            continue;
        }
        Cell cell("CYL2G001", "CYL2G001");
        Process p(TALWEN_EXE, argsFor(c, "CYL2G001", c.twoDocuments), cell.wd.root(), {});
        EXPECT_EQ(p.wait(), 2);
        // one line naming the options of the command that write documents
        const std::string err = readFile(p.err());
        EXPECT_EQ(err.rfind("talwen: only one of ", 0), 0u) << err;
        EXPECT_NE(err.find(" can write to standard output ('-')\n"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        for (std::size_t i = 0; i < c.twoDocuments.size(); i += 2)
            EXPECT_NE(err.find(c.twoDocuments[i]), std::string::npos) << err;
        EXPECT_EQ(readFile(p.out()), "");
    }
}

// ------------------------------------------------------ exit status 3 --

TEST(EveryCommand, AFaultOfTheProgramIsAnInternalErrorWithStatus3) {
    std::vector<Command> all = commands();
    for (const Command& c : all) {
        SCOPED_TRACE(c.name);
        Cell cell("CYL2G001", "CYL2G001", c);
        Process p(TALWEN_EXE, argsFor(c, "CYL2G001"), cell.wd.root(), {"TALWEN_TEST_FAULT=internal"});
        EXPECT_EQ(p.wait(), 3);
        const std::string err = readFile(p.err());
        EXPECT_TRUE(err.starts_with("talwen: internal error: ")) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(readFile(cell.wd.root() / "DAN" / "CYL2G001.DAN"), cell.text);
    }
    // refused input stays 2
    Cell cell("CYL2G001", "CYL2G001");
    EXPECT_EQ(cell.wd.run(TALWEN_EXE, "run NOSUCH").status, 2);
    EXPECT_EQ(cell.wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 1:2:0").status, 2);
}

// ------------------------------------- nothing written before acceptance --

TEST(EveryCommand, RunWritesNothingIntoWynUntilTheDataSetIsAccepted) {
    Cell cell("CYL2G001", "CYL2G001");
    const auto missing = cell.wd.run(TALWEN_EXE, "run NOSUCH");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "talwen: DAN/NOSUCH  .DAN: cannot open the data set\n");
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(filesIn(cell.wd.root() / "WYN").empty());

    // a good run, then the data set broken: its reports stay those of the good run
    ASSERT_EQ(cell.wd.run(TALWEN_EXE, "run CYL2G001").status, 0);
    std::vector<std::string> good;
    for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"}) good.push_back(cell.wd.report("CYL2G001", ext));
    std::string broken = cell.text;
    broken.replace(broken.find("32 32"), 5, "32 x");
    cell.wd.putDataSet("CYL2G001", broken);
    for (const std::string args : {"run CYL2G001", "run CYL2G001 --json -", "run CYL2G001 --memory-limit 1K"}) {
        SCOPED_TRACE(args);
        if (args.ends_with("1K")) cell.wd.putDataSet("CYL2G001", cell.text);
        const auto refused = cell.wd.run(TALWEN_EXE, args);
        EXPECT_EQ(refused.status, 2) << refused.err;
        std::size_t i = 0;
        for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
            EXPECT_EQ(cell.wd.report("CYL2G001", ext), good[i++]) << ext;
        EXPECT_EQ(refused.out, "");
    }

    // the classic run keeps its way: the reports are created before the data
    // set is read, and a refused data set leaves their headers
    cell.wd.putDataSet("CYL2G001", broken);
    const auto classic = cell.wd.run(TALWEN_EXE);
    EXPECT_EQ(classic.status, 2);
    EXPECT_TRUE(contains(cell.wd.report("CYL2G001", ".CHA"), "ZBIOR CYL2G001"));
    EXPECT_LT(cell.wd.report("CYL2G001", ".CHA").size(), good[0].size());
}

TEST(EveryCommand, SweepsAndThermalWriteNoReports) {
    for (const Command& c : commands()) {
        if (c.writesReports) continue;
        SCOPED_TRACE(c.name);
        Cell cell("CYL2G001", "CYL2G001");
        Process p(TALWEN_EXE, argsFor(c, "CYL2G001"), cell.wd.root(), {});
        EXPECT_EQ(p.wait(), 0) << readFile(p.err());
        EXPECT_TRUE(filesIn(cell.wd.root() / "WYN").empty());
    }
}

}  // namespace
