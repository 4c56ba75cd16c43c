// --plots on the command line, through the real executable: the pictures of
// completed runs and sweeps, nothing else changed, and no picture at all
// without the option.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "plots/svg_check.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::testing::checkSvg;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

const fs::path kReference = fs::path(TALWEN_TEST_DATA) / "reference";

void putReference(const WorkDir& wd, const std::string& name) {
    wd.putDataSet(name, readFile(kReference / name / (name + ".DAN")));
}

// Names of the files directly in `dir`.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Every SVG file below `dir`.
std::vector<fs::path> svgBelow(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".svg") out.push_back(e.path());
    return out;
}

void expectWellFormed(const fs::path& dir) {
    for (const auto& f : svgBelow(dir)) {
        const auto svg = checkSvg(readFile(f));
        EXPECT_TRUE(svg.ok) << f << ": " << svg.error;
    }
}

// The run's reports and console output are those of the run without
// pictures; the pictures are in the folder. This data set's rotating load
// (half the static load) drives the journal orbit into the bore, which the
// run reports as a warning on standard error.
TEST(PlotsCommandLine, RunWritesThePicturesAndChangesNothingElse) {
    const std::string name = "CYL2G001";
    WorkDir wd;
    wd.setName(name);
    putReference(wd, name);
    const auto r = wd.run(TALWEN_EXE, "run --plots pics");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "talwen: CYL2G001: warning: the journal orbit (semi-major axis 0.863 CR about EPS = 0.649) "
              "reaches the bore: the linear orbit is not valid there\n");
    EXPECT_EQ(r.out, readFile(kReference / name / "console.txt"));
    for (const char* ext : {".CHA", ".WSP", ".DYN", ".CIS"})
        EXPECT_EQ(wd.report(name, ext), readFile(kReference / name / (name + ext))) << ext;
    EXPECT_EQ(filesIn(wd.root() / "pics"),
              (std::set<std::string>{"CYL2G001_pressure_wedge1.svg", "CYL2G001_pressure_wedge2.svg",
                                     "CYL2G001_bearing.svg", "CYL2G001_orbit.svg"}));
    expectWellFormed(wd.root() / "pics");
}

// Without --plots no picture is written anywhere, by the classic run, by
// `run` or by `sweep`.
TEST(PlotsCommandLine, NoPictureWithoutTheOption) {
    const std::string name = "CYL2G001";
    WorkDir wd;
    wd.setName(name);
    putReference(wd, name);
    EXPECT_EQ(wd.run(TALWEN_EXE).status, 0);
    EXPECT_EQ(wd.run(TALWEN_EXE, "run").status, 0);
    EXPECT_EQ(wd.run(TALWEN_EXE, "sweep --speed 2000:3000:1000 -q").status, 0);
    EXPECT_TRUE(svgBelow(wd.root()).empty());
}

// Several data sets: the pictures of each completed run, side by side under
// its own name; an aborted run has none and keeps its exit status.
TEST(PlotsCommandLine, SeveralDataSetsOnlyCompletedRunsArePictured) {
    WorkDir wd;
    for (const char* n : {"CYL2G001", "LOB3W001", "ABSTART1"}) putReference(wd, n);
    const auto r = wd.run(TALWEN_EXE, "run CYL2G001 LOB3W001 ABSTART1 -j 3 --plots pics");
    EXPECT_EQ(r.status, 1) << r.err;
    const auto files = filesIn(wd.root() / "pics");
    EXPECT_EQ(files.size(), 4u + 5u);
    EXPECT_EQ(files.count("LOB3W001_pressure_wedge3.svg"), 1u);
    EXPECT_EQ(files.count("CYL2G001_orbit.svg"), 1u);
    for (const auto& f : files) EXPECT_NE(f.rfind("ABSTART1", 0), 0u) << f;
    expectWellFormed(wd.root() / "pics");
}

TEST(PlotsCommandLine, SweepWritesItsCharts) {
    WorkDir wd;
    putReference(wd, "CYL2G001");
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 2000:4000:1000 -q --plots charts");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(wd.root() / "charts"),
              (std::set<std::string>{"CYL2G001_sweep_position.svg", "CYL2G001_sweep_film.svg",
                                     "CYL2G001_sweep_losses.svg", "CYL2G001_sweep_stiffness.svg",
                                     "CYL2G001_sweep_damping.svg", "CYL2G001_sweep_stability.svg"}));
    expectWellFormed(wd.root() / "charts");
}

// A picture folder that cannot be made: the run itself completes (reports,
// trailer), the error is named, the status says something went wrong.
TEST(PlotsCommandLine, UnwritableFolderIsReported) {
    const std::string name = "CYL2G001";
    WorkDir wd;
    putReference(wd, name);
    talwen::testing::writeFile(wd.root() / "afile", "x");
    const auto r = wd.run(TALWEN_EXE, "run CYL2G001 --plots afile/pics");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("talwen: pictures of CYL2G001: "), std::string::npos) << r.err;
    EXPECT_EQ(wd.report(name, ".CHA"), readFile(kReference / name / (name + ".CHA")));

    const auto s = wd.run(TALWEN_EXE, "sweep CYL2G001 --load 4000:5000:1000 -q --plots afile/pics");
    EXPECT_EQ(s.status, 2);
    EXPECT_NE(s.err.find("talwen: "), std::string::npos);
}

}  // namespace

namespace {

// The plotting library is a module loaded on the first picture: a copy of
// the executable without the module beside it runs, and only a run that
// asks for pictures says that it cannot draw them (after its reports).
TEST(PlotsCommandLine, RunsWithoutThePictureModuleUntilPicturesAreAskedFor) {
    const std::string name = "CYL2G001";
    WorkDir wd;
    wd.setName(name);
    putReference(wd, name);
    const fs::path lonely = wd.root() / "bin" / "talwen";
    fs::create_directories(lonely.parent_path());
    fs::copy_file(TALWEN_EXE, lonely);

    const auto plain = wd.run(lonely.string());
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(wd.report("CYL2G001", ".WSP"), readFile(kReference / name / (name + ".WSP")));

    const auto pictures = wd.run(lonely.string(), "run --plots pics");
    EXPECT_EQ(pictures.status, 2);
    EXPECT_EQ(pictures.err.rfind("talwen: pictures of CYL2G001: the picture module cannot be loaded (", 0), 0u)
        << pictures.err;
    EXPECT_EQ(std::count(pictures.err.begin(), pictures.err.end(), '\n'), 1);
    EXPECT_EQ(wd.report("CYL2G001", ".WSP"), readFile(kReference / name / (name + ".WSP")));
    EXPECT_TRUE(filesIn(wd.root() / "pics").empty());
}

}  // namespace
