// Safety of a run against what happens around it and against odd input,
// through the real executable: edits during a run, interrupts, values that
// overflow, nonsense and implausible data sets, machine-readable output on
// standard output, short names, grids beyond the memory budget.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/execution.hpp"
#include "io/memory.hpp"
#include "io/reader.hpp"
#include "support/process.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using talwen::testing::Process;
using talwen::testing::readFile;
using talwen::testing::waitForFile;
using talwen::testing::lines;
using talwen::testing::WorkDir;
using talwen::testing::writeFile;

// Root of the reference data sets; each one has its own folder holding the input `.DAN`, the
// expected reports, the console text and the stamped data set.
const fs::path kReference = fs::path(TALWEN_TEST_DATA) / "reference";

std::string referenceFile(const std::string& name, const std::string& file) {
    return readFile(kReference / name / file);
}
std::string referenceDataSet(const std::string& name) { return referenceFile(name, name + ".DAN"); }

// The text with the first occurrence of `from` replaced by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    // A missing `from` records a failure but does not stop the test, and the text comes back
    // unchanged. The run that follows then uses the unedited data set, so a typo in a case shows
    // up as this failure rather than as a misleading pass.
    const auto p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}

// Files in DAN/ other than the data sets and the control file: temporary
// files left behind.
std::vector<std::string> strayFiles(const WorkDir& wd) {
    // Used as a yes-or-no check. A name can be pushed twice (for example a dot file that does not
    // end in `.DAN`), which does not matter here.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(wd.root() / "DAN")) {
        const std::string n = e.path().filename().string();
        if (n != "AANAZWA" && !n.ends_with(".DAN")) out.push_back(n);
        // Hidden names count even when they end in `.DAN`, so a temporary file such as
        // `.CYL2G001.DAN.tmp`-style names cannot slip through the first test.
        if (n.starts_with(".")) out.push_back(n);
    }
    return out;
}

// The data set CYL2G001 ready for a classic run.
struct Cyl2g {
    // Members are initialised in declaration order, so `wd`, `name` and `text` all exist before
    // the constructor body puts the data set into the folder and points the control file at it.
    WorkDir wd;
    std::string name = "CYL2G001";
    std::string text = referenceDataSet("CYL2G001");
    fs::path data() const { return wd.root() / "DAN" / (name + ".DAN"); }
    Cyl2g() {
        wd.setName(name);
        wd.putDataSet(name, text);
    }
};

// ------------------------------------------------ 1. edits during a run --

// A run paused before it writes the trailer; `edit` changes the data set
// meanwhile. Returns the run's exit status and standard error.
struct Paused {
    // Exit status of the paused process, and its whole standard error read after it ended.
    int status;
    std::string err;
};
Paused runWithEditBeforeStamp(const Cyl2g& c, const std::vector<std::string>& args,
                              const std::function<void()>& edit) {
    const fs::path marker = c.wd.root() / "paused";
    // The marker's path reaches the executable through the environment. The test waits for the
    // marker to appear, edits the data set, and then removes the marker; removing it is what lets
    // the paused run go on to write its trailer.
    Process p(TALWEN_EXE, args, c.wd.root(), {"TALWEN_TEST_PAUSE=stamp:" + marker.string()});
    EXPECT_TRUE(p.started());
    // EXPECT rather than ASSERT. If the marker never appears, the edit and the wait still run, so
    // the child process is still reaped.
    EXPECT_TRUE(waitForFile(marker));
    edit();
    fs::remove(marker);
    const int status = p.wait();
    return {status, readFile(p.err())};
}

TEST(EditDuringRun, AnEditOfTheRecordsIsKeptAndTheTrailerIsNotWritten) {
    // Runs once with no arguments (the classic run, where the name comes from DAN/AANAZWA) and
    // once with the `run` command. Both paths must detect the edit.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"run", "CYL2G001"}}) {
        SCOPED_TRACE(args.empty() ? "classic" : "run");
        Cyl2g c;
        // Only the load changes, from 5000 to 6000; the edited text must survive exactly as
        // written.
        const std::string mine = edited(c.text, "5000.0 270.0", "6000.0 270.0");
        const Paused r = runWithEditBeforeStamp(c, args, [&] { writeFile(c.data(), mine); });
        EXPECT_EQ(r.status, 0);  // the run itself completed
        // Status 0: the calculation itself finished. Only the stamping is skipped, and that is
        // reported as a warning.
        EXPECT_EQ(r.err, "talwen: warning: DAN/CYL2G001.DAN changed during the run; its trailer was not written\n");
        EXPECT_EQ(readFile(c.data()), mine);
        // The reports equal the reference for 5000 N, because the records were read before the
        // pause. The edit affects only the file on disk.
        EXPECT_EQ(c.wd.report(c.name, ".CHA"), referenceFile(c.name, "CYL2G001.CHA"));
        EXPECT_TRUE(strayFiles(c.wd).empty());
    }
}

TEST(EditDuringRun, ADataSetRemovedDuringTheRunIsNotCreatedAgain) {
    Cyl2g c;
    // The file is removed while the run is paused. The run must notice this and must not recreate
    // the file when it stamps.
    const Paused r = runWithEditBeforeStamp(c, {}, [&] { fs::remove(c.data()); });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("changed during the run"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(c.data()));
}

TEST(EditDuringRun, TextAddedAfterTheRecordsIsKeptBelowTheTrailer) {
    Cyl2g c;
    const std::string notes = "uwagi dopisane w trakcie obliczen\n";
    const Paused r = runWithEditBeforeStamp(c, {}, [&] { writeFile(c.data(), c.text + notes); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Text appended during the pause is not a change to the records. The trailer is written as
    // usual and the extra text stays after it, so the result is the reference stamped file
    // followed by the notes.
    EXPECT_EQ(readFile(c.data()), referenceFile(c.name, "stamped.DAN") + notes);
}

// Writing or renaming the temporary file fails: the data set is intact, no
// temporary file is left, and the run says so with a non-zero status.
TEST(EditDuringRun, AFailedTrailerWriteLeavesTheDataSetIntact) {
    // Each fault name makes the executable fail at one step of writing the trailer: writing the
    // temporary file, or renaming it over the data set.
    for (const std::string fault : {"stamp-write", "stamp-rename"}) {
        SCOPED_TRACE(fault);
        Cyl2g c;
        Process p(TALWEN_EXE, {}, c.wd.root(), {"TALWEN_TEST_FAULT=" + fault});
        EXPECT_EQ(p.wait(), 2);
        const std::string err = readFile(p.err());
        EXPECT_NE(err.find("DAN/CYL2G001.DAN"), std::string::npos) << err;
        // The injected failures surface as the standard system texts for a full disk and a refused
        // permission.
        EXPECT_NE(err.find(fault == "stamp-write" ? "No space left on device" : "Permission denied"),
                  std::string::npos)
            << err;
        EXPECT_EQ(readFile(c.data()), c.text);
        EXPECT_TRUE(strayFiles(c.wd).empty());
    }
}

// ----------------------------------------------------- 9. interrupts --

// ThreadSanitizer holds a signal back until the thread it lands on reaches
// one of its own safe points, and under load the run can end first: the
// interrupt tests run in the other builds.
#if defined(TALWEN_THREAD_SANITIZER)
#define SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "signal delivery is deferred by ThreadSanitizer"
#else
// Expands to a no-op expression so the macro can still be used as a statement followed by a
// semicolon.
#define SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

TEST(Interrupt, StopsTheRunWithoutTouchingTheDataSet) {
    SKIP_UNDER_THREAD_SANITIZER();
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        Cyl2g c;
        const fs::path marker = c.wd.root() / "paused";
        // The run pauses during the evaluation, after the report headers and the first iteration
        // row have been written.
        Process p(TALWEN_EXE, {}, c.wd.root(), {"TALWEN_TEST_PAUSE=evaluation:" + marker.string()});
        ASSERT_TRUE(waitForFile(marker));
        p.signal(sig);
        // The exit status is 128 plus the signal number: 130 for SIGINT and 143 for SIGTERM.
        EXPECT_EQ(p.wait(), 128 + sig);
        const std::string err = readFile(p.err());
        EXPECT_NE(err.find(sig == SIGINT ? "interrupted by SIGINT" : "interrupted by SIGTERM"), std::string::npos)
            << err;
        EXPECT_EQ(readFile(c.data()), c.text);
        EXPECT_TRUE(strayFiles(c.wd).empty());
        // the reports hold what was written before the interrupt: the headers,
        // and the iteration log its first row
        const std::string sld = c.wd.report(c.name, ".SLD");
        // The first row of the iteration log; it proves the `.SLD` file was flushed before the
        // process stopped.
        EXPECT_NE(sld.find("ISO=   1"), std::string::npos) << sld;
        for (const char* ext : {".CHA", ".WSP", ".DYN", ".CIS"}) {
            const std::string report = c.wd.report(c.name, ext);
            EXPECT_NE(report.find("ZBIOR CYL2G001"), std::string::npos) << ext;
        }
    }
}

TEST(Interrupt, ASweepStopsAndWritesNothing) {
    SKIP_UNDER_THREAD_SANITIZER();
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    const fs::path marker = wd.root() / "paused";
    // With `-j 1` the points are computed one at a time. The speed range 1000:9000:1000 gives 9
    // points, and the pause at the first point makes the expected count "1 of 9" exact.
    Process p(TALWEN_EXE, {"sweep", "CYL2G001", "--speed", "1000:9000:1000", "-j", "1", "--csv", "s.csv"},
              wd.root(), {"TALWEN_TEST_PAUSE=sweep-point:" + marker.string()});
    ASSERT_TRUE(waitForFile(marker));
    p.signal(SIGINT);
    // 130 = 128 + SIGINT.
    EXPECT_EQ(p.wait(), 130);
    EXPECT_NE(readFile(p.err()).find("sweep interrupted by SIGINT after 1 of 9 points"), std::string::npos)
        << readFile(p.err());
    // An interrupted sweep leaves no partial CSV file and prints nothing on standard output.
    EXPECT_FALSE(fs::exists(wd.root() / "s.csv"));
    EXPECT_EQ(readFile(p.out()), "");
}

// ---------------------------------------------- 2. values that overflow --

TEST(NonFinite, ADataSetWhoseScalesOverflowIsRefusedNamingTheQuantity) {
    struct Case {
        std::string from, to, message;
    };
    // Each case writes one extreme input value whose derived quantity overflows to infinity. The
    // message must name that derived quantity, not just the value that was edited.
    for (const Case& k : {Case{"3000.0 0.1 0.05", "1e308 0.1 0.05", "OMEGA (angular speed) = inf"},
                          Case{"3000.0 0.1 0.05", "1e300 0.1 0.05", "GM factor (power loss unit) = inf is not a finite number"},
                          Case{"0.0001 2", "1e-300 2", "it comes from"},
                          Case{"50.0 0.02 0", "50.0 1e-320 0", "SOZ (load number WZ/F0) = inf"}}) {
        SCOPED_TRACE(k.to);
        Cyl2g c;
        c.wd.putDataSet(c.name, edited(c.text, k.from, k.to));
        const auto r = c.wd.run(TALWEN_EXE);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
        // Neither a crash nor a completed run: the success line must not be printed.
        EXPECT_EQ(r.out.find("OBLICZENIA ZAKONCZONO POPRAWNIE"), std::string::npos);
    }
}

TEST(NonFinite, ASweepPointWhoseScalesOverflowIsRefusedAndTheSweepGoesOn) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    // Start 3000, end 1e308, step about 1e308. This gives two points: 3000, and 3000 + step, which
    // rounds to about 1e308. The second point overflows, while the first completes and the sweep
    // still exits 0.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 3000:1e308:9.9999999999999997e307 --json -");
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    ASSERT_EQ(j["points"].size(), 2u);
    EXPECT_EQ(j["points"][0]["status"], "completed");
    EXPECT_NE(j["points"][1]["status"].get<std::string>().find("refused: the derived quantity OMEGA"),
              std::string::npos);
}

// ------------------------------------- 3. nonsense and implausible values --

TEST(Nonsense, IsRefusedNamingTheWedgesOrItems) {
    struct Case {
        std::string from, to, message;
    };
    // Worked example for the second case: wedge 2 ends at 375, which is 15 degrees past a full
    // turn, so it runs 5 degrees into wedge 1, which starts at 10. In the third case, 10..380
    // spans 370 degrees, more than 360.
    for (const Case& k :
         {Case{"10.0 170.0 190.0 350.0", "10.0 200.0 190.0 350.0",
               "record C: wedge 1 (10 .. 200 deg) and wedge 2 (190 .. 350 deg) overlap by 10 deg"},
          Case{"10.0 170.0 190.0 350.0", "10.0 170.0 190.0 375.0",
               "record C: wedge 1 (10 .. 170 deg) and wedge 2 (190 .. 375 deg) overlap by 5 deg"},
          Case{"10.0 170.0 190.0 350.0", "10.0 380.0 390.0 400.0",
               "record C: wedge 1 (10 .. 380 deg) spans 370 deg, more than a full turn of 360 deg"},
          Case{"0.05 0.04 0.0001", "0.05 0.06 0.0001",
               "record B item 4 (BR) = 0.06: the groove is longer than the bearing length L = 0.05"},
          Case{"0.05 0.04 0.0001", "0.05 -0.01 0.0001", "record B item 4 (BR) = -0.01: the groove length must not"}}) {
        SCOPED_TRACE(k.to);
        Cyl2g c;
        const std::string text = edited(c.text, k.from, k.to);
        c.wd.putDataSet(c.name, text);
        const auto r = c.wd.run(TALWEN_EXE);
        EXPECT_EQ(r.status, 2);
        // The reason must come right after the file prefix, with nothing in between.
        EXPECT_TRUE(r.err.starts_with("talwen: DAN/CYL2G001.DAN: " + k.message)) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // A refused data set is left byte for byte as it was.
        EXPECT_EQ(readFile(c.data()), text);
    }
}

TEST(Nonsense, WedgesOutOfOrderAroundTheBoreAreRefused) {
    Cyl2g c;
    // Wedges 2 and 3 are swapped, so the starts go 50, 230, 140 and are no longer increasing
    // around the bore. FOUR4W01 goes into the same folder and is run by name.
    c.wd.putDataSet("FOUR4W01", edited(referenceDataSet("FOUR4W01"), "50.0 130.0 140.0 220.0 230.0 310.0",
                                       "50.0 130.0 230.0 310.0 140.0 220.0"));
    const auto r = c.wd.run(TALWEN_EXE, "run FOUR4W01");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the wedges are not in order around the bore: after wedge 1 (50 .. 130 deg) comes wedge 3"),
              std::string::npos)
        << r.err;
}

TEST(Implausible, ReferenceDataSetsRunWithoutAWarning) {
    // Each reference run's standard error is checked to be empty (completed)
    // or to hold the reason alone (aborted) by the reference test; the
    // example data set too:
    WorkDir wd;
    // The example data set is two levels above the test data root, under `examples/DAN`.
    wd.putDataSet("PRZYKLAD", readFile(fs::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN"));
    const auto r = wd.run(TALWEN_EXE, "run PRZYKLAD");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(Implausible, AClearanceInMillimetresIsWarnedAboutAndNamedAsTheCauseOfTheAbort) {
    Cyl2g c;
    // CR = 0.1 with D = 0.1 gives 2*CR/D = 2. IMAX is also cut from 3000 to 20, so the static
    // solver gives up. This makes status 1 (aborted), and the abort line also names the
    // implausible clearance.
    c.wd.putDataSet(c.name, edited(edited(c.text, "0.04 0.0001 2", "0.04 0.1 2"), "10 1e-05 3000", "10 1e-05 20"));
    const auto r = c.wd.run(TALWEN_EXE);
    EXPECT_EQ(r.status, 1);
    // Exactly two lines: the warning first, then the reason for the abort.
    const auto l = lines(r.err);
    ASSERT_EQ(l.size(), 2u) << r.err;
    EXPECT_EQ(l[0], "talwen: warning: DAN/CYL2G001.DAN: the clearance ratio 2*CR/D = 2 (CR = 0.1 m, D = 0.1 m): "
                    "the usual range is 0.0002 .. 0.01; check units: CR is in metres");
    // the report's own words stay as they are; the English line says what happened
    EXPECT_NE(r.out.find("OBLICZENIA PRZERWANO -ZWIEKSZ DOKLADNOSC PODZIALU SIATKI"), std::string::npos);
    EXPECT_EQ(l[1], "talwen: DAN/CYL2G001.DAN: aborted: static pressure solver did not converge in wedge 1 within "
                    "IMAX = 20 sweeps at each of 4 relaxation factors (IP=IMAX in SOR); the clearance ratio "
                    "2*CR/D = 2 is outside the usual 0.0002 .. 0.01: check units (CR in record B item 5 is in "
                    "metres)");
}

TEST(Implausible, OtherValuesAreWarnedAboutWithTheirUsualRange) {
    struct Case {
        std::string from, to, message;
    };
    // Worked examples: CR = 5e-06 and D = 0.1 give 2*5e-06/0.1 = 1e-4. L = 0.3 over D = 0.1 gives
    // L/D = 3. Each value is outside its usual range, so each produces a warning but not a
    // refusal.
    for (const Case& k : {Case{"0.0001 2", "0.000005 2", "the clearance ratio 2*CR/D = 0.0001 (CR = 5e-06 m, D = 0.1 m)"},
                          Case{"0.1 0.05 0.04", "0.1 0.3 0.04", "L/D = 3 (L = 0.3 m): the usual range is 0.1 .. 2"},
                          Case{"50.0 0.02 0", "50.0 20.0 0", "the viscosity ETA = 20 Pa*s: the usual range is"},
                          Case{"1.0 5e-06", "1.0 2e-04", "the film floor HGRW = 2e-04 m is not below the clearance"}}) {
        SCOPED_TRACE(k.to);
        Cyl2g c;
        c.wd.putDataSet(c.name, edited(c.text, k.from, k.to));
        const auto r = c.wd.run(TALWEN_EXE);
        EXPECT_NE(r.err.find("talwen: warning: DAN/CYL2G001.DAN: " + k.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("warning"), std::string::npos);  // never into the reports or the console
    }
}

// ------------------------------------------------ 4. the film at its floor --

TEST(FilmFloor, IsReportedOnStandardErrorInRunJsonAndInTheSweep) {
    // A load of 155000 N is heavy enough that the film falls below the floor HGRW in the final
    // evaluation.
    const std::string heavy = "155000.0 270.0";
    Cyl2g c;
    c.wd.putDataSet(c.name, edited(c.text, "5000.0 270.0", heavy));
    const auto r = c.wd.run(TALWEN_EXE, "run CYL2G001 --json out.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "talwen: warning: DAN/CYL2G001.DAN: the film fell below the floor HGRW = 5e-06 m in the final "
                     "evaluation and was raised to it: HMIN and the results near the thinnest film show the floor, "
                     "not the film\n");
    const json j = json::parse(readFile(c.wd.root() / "out.json"));
    ASSERT_EQ(j["warnings"].size(), 1u);
    EXPECT_NE(j["warnings"][0].get<std::string>().find("HGRW = 5e-06 m"), std::string::npos);
    // HMIN reports the floor value itself, which is what the warning tells the reader.
    EXPECT_EQ(j["si"]["HMIN_m"], 5e-06);

    WorkDir s;
    s.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    // Two loads, 5000 and 155000. Only the second reaches the floor, which gives the "1 of 2"
    // count and one warning in the CSV and JSON output.
    const auto sw = s.run(TALWEN_EXE, "sweep CYL2G001 --load 5000:155000:150000 --csv s.csv --json s.json");
    ASSERT_EQ(sw.status, 0) << sw.err;
    EXPECT_NE(sw.err.find("at 1 of 2 points the film fell below the floor HGRW = 5e-06 m"), std::string::npos)
        << sw.err;
    EXPECT_NE(sw.out.find("completed (film at the floor HGRW)"), std::string::npos) << sw.out;
    const auto csv = lines(readFile(s.root() / "s.csv"));
    // A header line plus one line per point.
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_TRUE(csv[0].ends_with(",status,warnings"));
    EXPECT_TRUE(csv[1].ends_with(",completed,"));
    EXPECT_TRUE(csv[2].ends_with(",completed,film at the floor HGRW"));
    const json sj = json::parse(readFile(s.root() / "s.json"));
    EXPECT_EQ(sj["points"][0]["warnings"], json::array());
    EXPECT_EQ(sj["points"][1]["warnings"], json::array({"film at the floor HGRW"}));
    EXPECT_EQ(sj["points"][1]["status"], "completed");
}

// ------------------------------------------------ 6. misleading messages --

TEST(Messages, ADecimalCommaIsNamedAsTheCause) {
    struct Case {
        std::string from, to, message;
    };
    // In both cases the comma splits one number into two values, shifting every later item by one.
    // The message must trace the error back to the comma, even when the shifted value happens to
    // fit an item and only a leftover value shows the problem.
    for (const Case& k :
         {Case{"5000.0 270.0", "5000,0 270.0",
               "DAN/CYL2G001.DAN line 11: record A item 7 (ILEP): '0.02' is not an integer; line 11 has '5000,0', "
               "read as the two values 5000 and 0: a comma separates values, the decimal separator is a point "
               "(write 5000.0)"},
          // a shift that fits every item: the value left over shows it
          Case{"0.0 0.5 1.0 1.0 0.0 1.0 0.0", "0,0 0.5 1.0 1.0 0.0 1.0 0.0",
               "DAN/CYL2G001.DAN line 35: record H: the value '0.0' is left over after the last item; line 35 has "
               "'0,0', read as the two values 0 and 0: a comma separates values, the decimal separator is a point "
               "(write 0.0)"}}) {
        SCOPED_TRACE(k.to);
        Cyl2g c;
        c.wd.putDataSet(c.name, edited(c.text, k.from, k.to));
        const auto r = c.wd.run(TALWEN_EXE);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "talwen: " + k.message + "\n");
    }
}

TEST(Messages, ReportFilesThatCannotBeCreatedSayWhy) {
    {
        Cyl2g c;
        fs::remove_all(c.wd.root() / "WYN");
        const auto r = c.wd.run(TALWEN_EXE);
        EXPECT_EQ(r.status, 2);
        // With the WYN folder gone, the first report the run fails to create is named, together
        // with the reason.
        EXPECT_EQ(r.err, "talwen: WYN/CYL2G001.WSP: cannot create the report file: the folder WYN does not exist\n");
    }
    {
        Cyl2g c;
        // A folder that has the report's name makes creating that file fail with the system's "Is
        // a directory" text.
        fs::create_directory(c.wd.root() / "WYN" / "CYL2G001.CHA");
        const auto r = c.wd.run(TALWEN_EXE);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "talwen: WYN/CYL2G001.CHA: cannot create the report file: Is a directory\n");
        // The report failure comes before stamping, so the data set is untouched.
        EXPECT_EQ(readFile(c.data()), c.text);
    }
}

TEST(Messages, PlainWordsForBadArguments) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    struct Case {
        std::string args, message;
    };
    for (const Case& k :
         {Case{"run -j -3 CYL2G001", "--jobs: '-3' is not a number of threads (0 or more; 0 = one per core)"},
          Case{"sweep CYL2G001 --speed 1000 -j x", "--jobs: 'x' is not a number of threads"},
          Case{"run --memory-limit lots CYL2G001", "memory size 'lots': expected a number with an optional unit"},
          Case{"sweep CYL2G001 --speed 1000 --memory-limit 8Q", "memory size '8Q': unknown unit 'Q' (use K, M, G or T)"},
          Case{"sweep CYL2G001 --speed 1000 --csv - --json -", "only one of --csv, --json, --coefficients and --html"},
          Case{"sweep CYL2G001 --speed 1000 --csv /no/such/dir/x.csv", "/no/such/dir/x.csv: cannot create the file: "
                                                                        "No such file or directory"}}) {
        SCOPED_TRACE(k.args);
        const auto r = wd.run(TALWEN_EXE, k.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
        // The plain message must stand on its own and not be buried in a long usage text.
        EXPECT_LT(r.err.size(), 400u) << r.err;
    }
}

// ------------------------------------------------------ 7. short names --

TEST(ShortNames, ADataSetFileWithoutTheBlanksIsFoundAndItsReportsTakeItsName) {
    const std::string text = referenceDataSet("CYL2G001");
    {
        WorkDir wd;
        wd.setName("MYBRG");
        wd.putDataSet("MYBRG", text);
        const auto r = wd.run(TALWEN_EXE);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"}) {
            EXPECT_TRUE(fs::exists(wd.root() / "WYN" / (std::string("MYBRG") + ext))) << ext;
        }
        EXPECT_EQ(wd.report("MYBRG", ".CHA"),
                  edited(referenceFile("CYL2G001", "CYL2G001.CHA"), "CYL2G001.CHA", "MYBRG   .CHA"));
        // The trailer writes the name padded with blanks to eight characters, as in the control
        // file, even though the file name itself is short.
        EXPECT_NE(readFile(wd.root() / "DAN" / "MYBRG.DAN").find("     ZBIOR MYBRG   .DAN"), std::string::npos);
        EXPECT_EQ(wd.run(TALWEN_EXE, "run MYBRG").status, 0);
        const auto s = wd.run(TALWEN_EXE, "sweep MYBRG --speed 3000 --json -");
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(json::parse(s.out)["data_set"], "MYBRG");
    }
    {
        // the name filled with blanks keeps working as before
        WorkDir wd;
        wd.setName("MYBRG");
        // The name is padded with blanks in the file name, while the control file holds the short
        // name.
        wd.putDataSet("MYBRG   ", text);
        EXPECT_EQ(wd.run(TALWEN_EXE).status, 0);
        EXPECT_TRUE(fs::exists(wd.root() / "WYN" / "MYBRG   .CHA"));
    }
}

// ------------------------------------- 8. documents on standard output --

TEST(StandardOutput, HoldsTheDocumentAloneWhenItIsTheFile) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    const auto run = wd.run(TALWEN_EXE, "run CYL2G001 --json -");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["status"], "completed");
    // When `--json -` takes standard output, the usual console text moves to standard error
    // unchanged, so the JSON can be parsed on its own.
    EXPECT_EQ(run.err, referenceFile("CYL2G001", "console.txt"));  // the console text moved to standard error

    const auto sweepJson = wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 2000:3000:1000 --json -");
    ASSERT_EQ(sweepJson.status, 0) << sweepJson.err;
    EXPECT_EQ(json::parse(sweepJson.out)["points"].size(), 2u);

    // The coefficients go to standard output and the CSV goes to a file. Two speeds give a header
    // line plus two rows.
    const auto sweepK = wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 2000:3000:1000 --coefficients - --coefficients-sign film --csv s.csv");
    ASSERT_EQ(sweepK.status, 0) << sweepK.err;
    EXPECT_TRUE(sweepK.out.starts_with("speed_rpm,K11_N_m,")) << sweepK.out;
    EXPECT_EQ(lines(sweepK.out).size(), 3u);
}

// ---------------------------------------------- 10. unbounded grids --

TEST(Memory, AGridBeyondTheBudgetIsRefusedBeforeAllocatingWithItsSize) {
    namespace input = talwen::input;
    // the estimate counts the threads of the command: the classic run's are
    // the cores this process may use
    const unsigned cores = talwen::analysis::usableCores();
    // Singular "thread" for one core, plural otherwise, matching the program's wording.
    const std::string onCores = " on " + std::to_string(cores) + (cores == 1 ? " thread" : " threads");
    Cyl2g c;
    // The grid becomes 20000 by 20000, and the first item of the record holding IMAX is raised to
    // the same size; the estimate must exceed the default 4 GiB limit.
    const std::string big = edited(edited(c.text, "32 32", "20000 20000"), "10 1e-05 3000", "20000 1e-05 3000");
    c.wd.putDataSet(c.name, big);
    const auto r = c.wd.run(TALWEN_EXE);
    EXPECT_EQ(r.status, 2);
    // The data set is parsed in-process to compute the expected byte count with the same functions
    // the executable uses. Because it counts threads, this estimate is larger than the bare grid
    // size.
    const double bigBytes = input::calculationBytes(input::DANE(big, "X").data, cores);
    EXPECT_GT(bigBytes, input::gridBytes(input::DANE(big, "X").data));
    EXPECT_EQ(r.err, "talwen: DAN/CYL2G001.DAN: the grid (NPFI, NPZ) needs " + input::bytesText(bigBytes) + onCores +
                         ", more than the memory limit of 4 GiB; use a coarser grid or raise the limit "
                         "(--memory-limit, TALWEN_MEMORY_LIMIT)\n");

    // a smaller budget refuses the reference grid; the budget for a sweep
    // counts the points computed at once
    Cyl2g small;
    const talwen::DataSet reference = input::DANE(small.text, "X").data;
    // The limit comes from the environment here; 20 KiB is below what even the reference grid
    // needs.
    Process p(TALWEN_EXE, {}, small.wd.root(), {"TALWEN_MEMORY_LIMIT=20K"});
    EXPECT_EQ(p.wait(), 2);
    EXPECT_NE(readFile(p.err()).find("the grid (NPFI, NPZ) needs " + input::bytesText(input::calculationBytes(reference, cores)) +
                                     onCores + ", more than the memory limit of 20 KiB"),
              std::string::npos)
        << readFile(p.err());
    // Four speeds run with `-j 4`, so four calculations run at once and the budget must cover 4
    // times the size of one.
    const auto s = small.wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 1000:4000:1000 -j 4 --memory-limit 100K");
    EXPECT_EQ(s.status, 2);
    const double one = input::calculationBytes(reference, 1);
    EXPECT_NE(s.err.find("needs " + input::bytesText(one) + " per calculation, " + input::bytesText(4 * one) +
                         " for 4 at once on 4 threads, more than the memory limit of 100 KiB"),
              std::string::npos)
        << s.err;
    // With 1 MiB the reference grid fits, so the limit refuses only what is over it.
    EXPECT_EQ(small.wd.run(TALWEN_EXE, "run CYL2G001 --memory-limit 1M").status, 0);
}

}  // namespace
