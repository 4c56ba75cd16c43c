// `talwen new` through the real executable: the data set it writes runs to
// completion as a classic run, its options reach the data set, the load falls
// inside a wedge for every number of grooves, and it never overwrites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

json runJson(const WorkDir& w, const std::string& name) {
    const auto r = w.run(TALWEN_EXE, "run " + name + " --json run.json");
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(readFile(w.root() / "run.json"));
}

TEST(NewDataSet, ThenClassicRunCompletesAndStampsTheDataSet) {
    WorkDir w;
    fs::remove_all(w.root() / "DAN");
    fs::remove_all(w.root() / "WYN");  // new creates both
    const auto made = w.run(TALWEN_EXE, "new PUMP0001");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(made.err.empty()) << made.err;
    ASSERT_TRUE(fs::exists(w.root() / "DAN" / "AANAZWA"));

    const auto run = w.run(TALWEN_EXE);  // classic run: the name comes from DAN/AANAZWA
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("OBLICZENIA ZAKONCZONO POPRAWNIE"), std::string::npos);
    EXPECT_NE(w.report("PUMP0001", ".CHA").find("SOZ"), std::string::npos);
    EXPECT_NE(readFile(w.root() / "DAN" / "PUMP0001.DAN").find("ZBIOR PUMP0001.DAN"), std::string::npos);
}

TEST(NewDataSet, OptionsReachTheDataSetAndTheLoadIsCarried) {
    WorkDir w;
    const auto made = w.run(TALWEN_EXE,
                            "new OPTS --diameter 0.2 --length 0.1 --clearance 0.00015 --speed 1500 --load 8000 "
                            "--viscosity 0.03 --grooves 3 --load-angle 250");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::exists(w.root() / "DAN" / "OPTS    .DAN"));  // filled up with blanks like the control name
    const json doc = runJson(w, "OPTS");
    const json& in = doc["input"];
    EXPECT_EQ(in["D_m"], 0.2);
    EXPECT_EQ(in["L_m"], 0.1);
    EXPECT_EQ(in["CR_m"], 0.00015);
    EXPECT_EQ(in["OBR_rpm"], 1500.0);
    EXPECT_EQ(in["WZ_N"], 8000.0);
    EXPECT_EQ(in["ETA_Pa_s"], 0.03);
    EXPECT_EQ(in["ALFW_deg"], 250.0);
    EXPECT_EQ(in["LKL"], 3);
    EXPECT_EQ(doc["status"], "completed");
    // The equilibrium carries the given load in the given direction.
    EXPECT_NEAR(doc["si"]["FI_deg"].get<double>(), 250.0, 0.5);
    EXPECT_NEAR(doc["dimensionless"]["SO"].get<double>() / doc["dimensionless"]["SOZ"].get<double>(), 1.0, 2e-3);
}

// For 1 to 4 grooves: equally spaced wedges of equal span, and the load line
// (default 270 deg) runs through the middle of one of them.
TEST(NewDataSet, LoadFallsInTheMiddleOfAWedgeForEveryNumberOfGrooves) {
    for (int grooves = 1; grooves <= 4; ++grooves) {
        SCOPED_TRACE(grooves);
        WorkDir w;
        ASSERT_EQ(w.run(TALWEN_EXE, "new G --grooves " + std::to_string(grooves)).status, 0);
        const json doc = runJson(w, "G");
        const json& wedges = doc["input"]["wedges"];
        ASSERT_EQ(wedges.size(), static_cast<std::size_t>(grooves));
        int loaded = 0;
        for (std::size_t k = 0; k < wedges.size(); ++k) {
            const double start = wedges[k]["FIPW_deg"], end = wedges[k]["FIKW_deg"];
            EXPECT_NEAR(end - start, 360.0 / grooves - 20.0, 1e-9);
            const double next = wedges[(k + 1) % wedges.size()]["FIPW_deg"];
            EXPECT_NEAR(std::fmod(next - end + 720.0, 360.0), 20.0, 1e-9);  // the groove
            for (const double load : {270.0, 630.0}) {  // the wedge may run past 360
                if (std::abs(0.5 * (start + end) - load) < 1e-9) ++loaded;
            }
        }
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(doc["status"], "completed");
    }
}

TEST(NewDataSet, NeverOverwritesAndKeepsAnExistingControlFile) {
    WorkDir w;
    w.setName("OTHER");
    ASSERT_EQ(w.run(TALWEN_EXE, "new KEEP --load 1000").status, 0);
    const std::string first = readFile(w.root() / "DAN" / "KEEP    .DAN");
    EXPECT_NE(readFile(w.root() / "DAN" / "AANAZWA").find("OTHER"), std::string::npos);

    const auto again = w.run(TALWEN_EXE, "new KEEP --load 2000");
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;
    EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1) << again.err;
    EXPECT_EQ(readFile(w.root() / "DAN" / "KEEP    .DAN"), first);
}

TEST(NewDataSet, RefusesBadNamesAndOptionsWithOneLine) {
    WorkDir w;
    for (const std::string args : {"new TOOLONGNAME", "new A/B", "new X --grooves 5", "new X --clearance 0",
                                   "new X --load -1", "new X --groove-angle 200"}) {
        SCOPED_TRACE(args);
        const auto r = w.run(TALWEN_EXE, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(w.root() / "DAN"));
}

TEST(NewDataSet, DirectoryOptionWritesThere) {
    WorkDir w;
    const fs::path sub = w.root() / "elsewhere";
    fs::create_directories(sub);
    ASSERT_EQ(w.run(TALWEN_EXE, "new -C elsewhere HERE").status, 0);
    EXPECT_TRUE(fs::exists(sub / "DAN" / "HERE    .DAN"));
    EXPECT_TRUE(fs::is_directory(sub / "WYN"));
    EXPECT_EQ(w.run(TALWEN_EXE, "run -C elsewhere HERE").status, 0);
    EXPECT_TRUE(fs::exists(sub / "WYN" / "HERE    .CHA"));
}

}  // namespace
