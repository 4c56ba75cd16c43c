// The guards of the input layer: the trailer written only onto the data set
// as it is, and never half-written when a step fails; the layout of the
// wedges, the groove, grid sizes and derived scales; the memory budget;
// warnings for implausible values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/checks.hpp"
#include "io/memory.hpp"
#include "io/reader.hpp"
#include "io/trailer.hpp"
#include "model/constants.hpp"
#include "model/derived.hpp"
#include "model/outcome.hpp"
#include "support/messages.hpp"

namespace {

namespace fs = std::filesystem;
using talwen::DataSet;
using namespace talwen::input;

const fs::path kReference = fs::path(TALWEN_TEST_DATA) / "reference";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

using talwen::testing::messageOf;

DataSet reference(const std::string& name) {
    return DANE(readFile(kReference / name / (name + ".DAN")), name).data;
}

// A folder of its own holding one data set.
class Folder {
public:
    Folder() {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("talwen-replace-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path file(const std::string& name) const { return root_ / name; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root_)) out.push_back(e.path().filename().string());
        return out;
    }

private:
    fs::path root_;
};

// ------------------------------------------------------ replaceFile steps --

TEST(ReplaceFile, AFailedWriteOrRenameLeavesTheFileIntactAndNoTemporaryFile) {
    struct Case {
        const char* what;
        std::function<void(ReplaceSteps&)> fault;
        std::string message;
    };
    const std::vector<Case> cases{
        {"no space while writing",
         [](ReplaceSteps& s) {
             s.write = [](std::FILE*, std::string_view) {
                 errno = ENOSPC;
                 return false;
             };
         },
         "cannot write the temporary file"},
        {"half written, then no space",
         [](ReplaceSteps& s) {
             s.write = [](std::FILE* f, std::string_view text) {
                 std::fwrite(text.data(), 1, text.size() / 2, f);
                 errno = ENOSPC;
                 return false;
             };
         },
         "No space left on device"},
        {"rename refused",
         [](ReplaceSteps& s) { s.rename = [](const fs::path&, const fs::path&) { return EACCES; }; },
         "cannot replace the file: Permission denied"},
        {"rename across devices",
         [](ReplaceSteps& s) { s.rename = [](const fs::path&, const fs::path&) { return EXDEV; }; },
         "cannot replace the file: Invalid cross-device link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const fs::path file = folder.file("X.DAN");
        writeFile(file, "old text\n");
        ReplaceSteps steps;
        c.fault(steps);
        const std::string msg = messageOf([&] { replaceFile(file, "new text, longer than the old\n", steps); });
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        EXPECT_EQ(readFile(file), "old text\n");
        EXPECT_EQ(folder.names(), std::vector<std::string>{"X.DAN"});
    }
}

TEST(ReplaceFile, ACheckBeforeTheRenameCanAbandonIt) {
    Folder folder;
    const fs::path file = folder.file("X.DAN");
    writeFile(file, "old\n");
    ReplaceSteps steps;
    steps.beforeRename = [] { return false; };
    EXPECT_FALSE(replaceFile(file, "new\n", steps));
    EXPECT_EQ(readFile(file), "old\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"X.DAN"});
    steps.beforeRename = [] { return true; };
    EXPECT_TRUE(replaceFile(file, "new\n", steps));
    EXPECT_EQ(readFile(file), "new\n");
}

// -------------------------------------------------------- stampDataSet --

TEST(StampDataSet, WritesOnlyOntoTheFileAsItIsNow) {
    const std::string text = readFile(kReference / "CYL2G001" / "CYL2G001.DAN");
    const std::string stamped = readFile(kReference / "CYL2G001" / "stamped.DAN");
    const std::size_t end = DANE(text, "x").end;
    Folder folder;
    const fs::path file = folder.file("CYL2G001.DAN");

    writeFile(file, text);
    EXPECT_EQ(stampDataSet(file, text, end, "CYL2G001"), StampResult::Written);
    EXPECT_EQ(readFile(file), stamped);

    // edited in the records: left alone
    std::string edited = text;
    edited[end - 3] = '9';
    writeFile(file, edited);
    EXPECT_EQ(stampDataSet(file, text, end, "CYL2G001"), StampResult::Changed);
    EXPECT_EQ(readFile(file), edited);

    // shortened, or removed
    writeFile(file, text.substr(0, end - 1));
    EXPECT_EQ(stampDataSet(file, text, end, "CYL2G001"), StampResult::Changed);
    fs::remove(file);
    EXPECT_EQ(stampDataSet(file, text, end, "CYL2G001"), StampResult::Changed);
    EXPECT_FALSE(fs::exists(file));

    // edited while the new text is being written: the edit is kept
    writeFile(file, text);
    ReplaceSteps steps;
    steps.write = [&](std::FILE* f, std::string_view content) {
        writeFile(file, text + "dopisane\n");
        return std::fwrite(content.data(), 1, content.size(), f) == content.size();
    };
    EXPECT_EQ(stampDataSet(file, text, end, "CYL2G001", steps), StampResult::Changed);
    EXPECT_EQ(readFile(file), text + "dopisane\n");

    // the caller's own check says no
    writeFile(file, text);
    ReplaceSteps no;
    no.beforeRename = [] { return false; };
    EXPECT_EQ(stampDataSet(file, text, end, "CYL2G001", no), StampResult::Abandoned);
    EXPECT_EQ(readFile(file), text);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"CYL2G001.DAN"});
}

TEST(StampDataSet, ALastLineEndedByALoneCarriageReturnIsStampedTheSameEveryTime) {
    // found by fuzzing: the first run wrote an LF trailer, the second a CR LF one
    const std::string text = readFile(kReference / "CYL2G001" / "CYL2G001.DAN");
    for (const std::string& last : {std::string("\r"), std::string("\r\r\r5..\r"), std::string(" KONIEC\r")}) {
        std::string odd = text.substr(0, text.size() - 1) + last;  // no final LF
        const std::string once = stamp(odd, DANE(odd, "x").end, "CYL2G001");
        EXPECT_EQ(stamp(once, DANE(once, "x").end, "CYL2G001"), once);
        EXPECT_NE(once.find("\r\n     ZBIOR CYL2G001.DAN\r\n"), std::string::npos);
    }
}

// ------------------------------------------------------- data-set stem --

TEST(DataSetStem, TheBlankFilledNameFirstThenTheTrimmedOne) {
    Folder folder;
    const fs::path dan = folder.file("");
    EXPECT_EQ(dataSetStem(dan, "MYBRG   "), "MYBRG   ");  // neither: the classic name, for the message
    writeFile(folder.file("MYBRG.DAN"), "x");
    EXPECT_EQ(dataSetStem(dan, "MYBRG   "), "MYBRG");
    writeFile(folder.file("MYBRG   .DAN"), "x");
    EXPECT_EQ(dataSetStem(dan, "MYBRG   "), "MYBRG   ");
    EXPECT_EQ(dataSetStem(dan, "ABCDEFGH"), "ABCDEFGH");
    EXPECT_EQ(dataSetStem(dan, "        "), "        ");
}

TEST(PaddedName, ANameOfBlanksIsRefusedLikeAnEmptyOne) {
    // found by fuzzing: " " became the file "        .DAN"
    for (const char* blank : {"", " ", "        "}) {
        EXPECT_EQ(messageOf([&] { paddedName(blank); }), "data-set name: empty") << "'" << blank << "'";
    }
    EXPECT_EQ(paddedName(" A"), " A      ");
}

// ----------------------------------------------------------- layout --

TEST(WedgeLayout, ReferenceLayoutsPassAndBadOnesAreRefusedNamingTheWedges) {
    for (const char* name : {"CYL2G001", "FOUR4W01", "LOB3W001", "MIXFMT01", "FLEXRB01"}) {
        EXPECT_NO_THROW(validate(reference(name), name)) << name;
    }
    struct Case {
        int wedges;
        std::vector<double> angles;  // FIPW(1), FIKW(1), FIPW(2), ...
        std::string message;         // "" = accepted
    };
    const std::vector<Case> cases{
        {1, {0, 360}, ""},                        // one wedge all round, a groove of width 0
        {1, {-30, 330}, ""},                      // negative start angles are fine
        {1, {10, 370.5}, "wedge 1 (10 .. 370.5 deg) spans 360.5 deg, more than a full turn"},
        {2, {10, 170, 170, 350}, ""},             // wedges that meet
        {2, {10, 170, 169, 350}, "wedge 1 (10 .. 170 deg) and wedge 2 (169 .. 350 deg) overlap by 1 deg"},
        {2, {300, 420, 70, 310}, "wedge 1 (300 .. 420 deg) and wedge 2 (70 .. 310 deg) overlap by 10 deg"},
        {2, {300, 420, 70, 250}, ""},             // across 0 degrees
        {2, {-60, 60, 380, 460}, "wedge 1 (-60 .. 60 deg) and wedge 2 (380 .. 460 deg) overlap by 40 deg"},
        {3, {0, 100, 240, 340, 120, 220},
         "the wedges are not in order around the bore: after wedge 3 (120 .. 220 deg) comes wedge 2 (240 .. 340 deg), "
         "not wedge 1"},
        {3, {0, 100, 120, 220, 240, 340}, ""},
        // a wedge given a turn later: the groove before it would be a turn wider
        {2, {10, 170, 550, 710}, "wedge 1 (10 .. 170 deg) does not start within one turn after the end of wedge 2 (550 .. 710 deg)"},
        {2, {370, 530, 190, 350}, ""},
        {1, {-721, -700}, "item 1 (FIPW(1)) = -721: angles must lie within -720 .. 720 deg"},
        {4, {50, 130, 140, 220, 230, 310, 320, 400}, ""},
        {4, {50, 130, 140, 220, 230, 310, 320, 411}, "wedge 1 (50 .. 130 deg) and wedge 4 (320 .. 411 deg) overlap"},
        // angles with a few decimals, not exact in binary: the last wedge ends a turn after the first starts
        {3, {292.022, 412.022, 412.022, 532.022, 532.022, 652.022}, ""},
        {2, {323.291, 503.291, 503.291, 683.291}, ""},
        {1, {330.489, 690.489}, ""},
        {1, {167.2, 527.2}, ""},
        {1, {50.5, 410.5}, ""},
        {2, {-36.7, 143.3, 143.3, 323.3}, ""},
        // ... while real overlaps, gaps and turns a few millionths of a degree wide stay refused or kept
        {1, {167.2, 527.200001}, "wedge 1 (167.2 .. 527.200001 deg) spans 360.0000010"},
        {2, {323.291, 503.291, 503.291, 683.292}, "wedge 1 (323.291 .. 503.291 deg) and wedge 2 (503.291 .. "
                                                   "683.292 deg) overlap by 0.00100000"},
        {2, {323.291, 503.291, 503.290999, 683.291}, "overlap by 9.99999"},
        {2, {323.291, 503.291, 503.291001, 683.291}, ""},  // a groove of a millionth of a degree
        {2, {323.291, 503.291, 863.291, 1043.291}, "item 3 (FIPW(2)) = 863.291: angles must lie within"},
        {3, {292.022, 412.022, 532.022, 652.022, 412.022, 532.022}, "the wedges are not in order around the bore"},
        {2, {30.022, 150.022, 510.022, 690.022},
         "wedge 1 (30.022 .. 150.022 deg) does not start within one turn after the end of wedge 2"},
        // two spellings of one angle, the start a hair before the end: the groove would be a whole turn
        {2, {10, 150.1, 150.09999999999997, 330}, "wedge 2 (150.09999999999997 .. 330 deg) starts 2.8421709"},
        // a wedge narrower than the overlap the layout forgives: it could hide within another
        // wedge; a wedge of a millionth of a degree is still a wedge
        {2, {0, 1e-320, 1e-320, 360}, "item 2 (FIKW(1)) = 1e-320: the wedge from FIPW(1) = 0 spans only 1e-320 deg"},
        {2, {10, 170, 190, 190.00000000000003}, "item 4 (FIKW(2)) = 190.00000000000003: the wedge from FIPW(2)"},
        {2, {10, 370, 190, 190.000000000003}, "the wedge from FIPW(2) = 190 spans only 3"},
        {2, {10, 370, 190, 190.000000002}, "wedge 1 (10 .. 370 deg) and wedge 2 (190 .. 190.000000002 deg) overlap"},
        {2, {10, 170, 190, 190.000001}, ""},
    };
    const DataSet good = reference("FOUR4W01");
    for (const Case& c : cases) {
        DataSet d = good;
        d.LKL = c.wedges;
        for (int k = 1; k <= c.wedges; ++k) {
            d.FIPW[static_cast<std::size_t>(k)] = c.angles[static_cast<std::size_t>(2 * k - 2)];
            d.FIKW[static_cast<std::size_t>(k)] = c.angles[static_cast<std::size_t>(2 * k - 1)];
        }
        const std::string msg = messageOf([&] { validate(d, "X"); });
        SCOPED_TRACE(msg);
        if (c.message.empty()) {
            EXPECT_EQ(msg, "");
        } else {
            EXPECT_TRUE(msg.starts_with("X: record C")) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        }
    }
}

// A wedge wide enough to be one, but laid with so many grid intervals that
// neighbouring lines would fall on one angle, is refused; the same wedge on
// a grid the angles can hold is kept.
TEST(WedgeLayout, AWedgeTooNarrowForItsGridIsRefused) {
    DataSet d = reference("FOUR4W01");
    d.LKL = 2;
    d.FIPW[1] = 10, d.FIKW[1] = 170, d.FIPW[2] = 190, d.FIKW[2] = 190.00000001;
    d.NPFI[2] = 1000000;
    const std::string msg = messageOf([&] { validate(d, "X"); });
    EXPECT_NE(msg.find("X: record C item 4 (FIKW(2)) = 190.00000001: the wedge from FIPW(2) = 190 is too narrow for "
                       "its 1000000 grid intervals (NPFI(2))"),
              std::string::npos)
        << msg;
    d.NPFI[2] = 1000;
    EXPECT_EQ(messageOf([&] { validate(d, "X"); }), "");
}

// Layouts written with three decimals, as a user or a program printing
// rounded angles writes them: wedges of random lengths, meeting or with
// grooves, the last ending exactly a turn after the first starts. Each is
// accepted and its wedges and grooves make one turn; the same layout with its
// last wedge given a turn later is refused.
TEST(WedgeLayout, AnglesWrittenWithDecimalsCloseTheTurn) {
    std::mt19937 rng(20261215);
    const auto decimal = [](long thousandths) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld.%03ld", thousandths / 1000, std::labs(thousandths % 1000));
        if (thousandths < 0 && thousandths > -1000) return -std::stod(text + 1);
        return std::stod(text);
    };
    const DataSet good = reference("FOUR4W01");
    int accepted = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 4);
        const long start = static_cast<long>(rng() % 720000) - 360000;  // thousandths of a degree
        // n wedges and n grooves (some of width 0) sharing 360000 thousandths
        std::vector<long> cuts{0, 360000};
        for (int k = 1; k < 2 * n; ++k) cuts.push_back(static_cast<long>(rng() % 360000));
        std::sort(cuts.begin(), cuts.end());
        if (rng() % 2 == 0)
            for (int k = 1; k < n; ++k) cuts[static_cast<std::size_t>(2 * k)] = cuts[static_cast<std::size_t>(2 * k - 1)];
        if (std::adjacent_find(cuts.begin(), cuts.end(), [](long a, long b) { return b - a < 10; }) != cuts.end() &&
            n > 1)
            continue;  // wedges of a few thousandths: not what this is about
        DataSet d = good;
        d.LKL = n;
        for (int k = 1; k <= n; ++k) {
            const auto K = static_cast<std::size_t>(k);
            d.FIPW[K] = decimal(start + cuts[2 * K - 2]);
            d.FIKW[K] = decimal(start + (k == n ? 360000 : cuts[2 * K - 1]));
        }
        if (std::fabs(d.FIKW[static_cast<std::size_t>(n)]) > 720) continue;
        const std::string msg = messageOf([&] { validate(d, "X"); });
        ASSERT_EQ(msg, "") << "trial " << trial;
        ++accepted;
        const talwen::Derived derived = talwen::derive(d);
        double turn = 0;
        for (int k = 1; k <= n; ++k) {
            const auto K = static_cast<std::size_t>(k);
            turn += derived.geometry.wedgeEnd[K] - derived.geometry.wedgeStart[K] + derived.geometry.grooveWidth[K];
        }
        ASSERT_NEAR(turn, 2 * talwen::kPi, 1e-9) << "trial " << trial;

        if (n > 1 && d.FIKW[static_cast<std::size_t>(n)] + 360 <= 720) {
            DataSet later = d;
            later.FIPW[static_cast<std::size_t>(n)] += 360;
            later.FIKW[static_cast<std::size_t>(n)] += 360;
            EXPECT_NE(messageOf([&] { validate(later, "X"); }), "") << "trial " << trial;
        }
    }
    EXPECT_GT(accepted, 1000);
}

TEST(Validate, RefusesGroovesGridsAndScalesBeyondWhatTheModelTakes) {
    struct Case {
        std::function<void(DataSet&)> change;
        std::string message;
    };
    const std::vector<Case> cases{
        {[](DataSet& d) { d.BR = d.L; }, ""},
        {[](DataSet& d) { d.BR = 0; }, ""},
        {[](DataSet& d) { d.BR = 0.0500001; }, "record B item 4 (BR) = 0.0500001: the groove is longer than"},
        {[](DataSet& d) { d.BR = -1e-3; }, "record B item 4 (BR) = -0.001: the groove length must not be negative"},
        {[](DataSet& d) { d.NPFI[2] = 1000000; }, ""},
        {[](DataSet& d) { d.NPFI[2] = 1000002; }, "record E item 2 (NPFI(2)) = 1000002: more than 1000000 intervals"},
        {[](DataSet& d) { d.NPZ = 2147483646; }, "record F item 1 (NPZ) = 2147483646: more than 1000000 intervals; "
                                                 "the grid would need 2.6 TiB"},
        {[](DataSet& d) { d.OBR = 1e308; }, "the derived quantity OMEGA (angular speed) = inf"},
        {[](DataSet& d) { d.CR = 1e-300; }, "the derived quantity F0 (force unit L*D*ETA*OMEGA/WLUZ^2) = inf"},
        {[](DataSet& d) { d.D = 1e-320; }, "the derived quantity WLUZ (clearance ratio 2*CR/D) = inf"},
        {[](DataSet& d) { d.ETA = 1e-320; }, "the derived quantity SOZ (load number WZ/F0) = inf is not a finite "
                                            "number; it comes from WZ, L, D, ETA, OBR, CR: check their values"},
        {[](DataSet& d) { d.RO = 1e308, d.ETA = 1e-10; }, "REM (inertia number of the groove flow) = inf"},
    };
    const DataSet good = reference("CYL2G001");
    for (const Case& c : cases) {
        DataSet d = good;
        c.change(d);
        const std::string msg = messageOf([&] { validate(d, "X"); });
        SCOPED_TRACE(msg);
        if (c.message.empty()) {
            EXPECT_EQ(msg, "");
        } else {
            EXPECT_NE(msg.find(c.message), std::string::npos);
        }
    }
}

// ---------------------------------------------------------- warnings --

TEST(PlausibilityWarnings, NoneForTheReferenceDataSetsOneNamingEachOddValue) {
    for (const char* name : {"CYL2G001", "FOUR4W01", "LOB3W001", "MIXFMT01", "FLEXRB01", "ILEP2HVY", "ABSOR002",
                             "ABSTART1"}) {
        EXPECT_EQ(plausibilityWarnings(reference(name)), std::vector<std::string>{}) << name;
    }
    DataSet d = reference("CYL2G001");
    d.CR = 1e-1;     // millimetres typed as metres
    d.L = 0.5;       // L/D = 5
    d.ETA = 20;      // mPa·s typed as Pa·s
    d.D = 0.1;
    const std::vector<std::string> w = plausibilityWarnings(d);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NE(w[0].find("2*CR/D = 2 (CR = 0.1 m, D = 0.1 m)"), std::string::npos) << w[0];
    EXPECT_NE(w[0].find("check units: CR is in metres"), std::string::npos) << w[0];
    EXPECT_NE(w[1].find("L/D = 5"), std::string::npos) << w[1];
    EXPECT_NE(w[2].find("the viscosity ETA = 20 Pa*s: the usual range is 0.0001 .. 10 Pa*s"), std::string::npos)
        << w[2];
    DataSet floor = reference("CYL2G001");
    floor.HGRW = floor.CR;
    const std::vector<std::string> f = plausibilityWarnings(floor);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NE(f[0].find("the film floor HGRW = 1e-04 m is not below the clearance CR = 1e-04 m"), std::string::npos)
        << f[0];

    DataSet law = reference("FOUR4W01");  // ILEP = 1
    law.TEMP = 0.3;
    const std::vector<std::string> hot = plausibilityWarnings(law);
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_NE(hot[0].find("the oil law ILEP = 1 at TEMP = 0.3 C gives the viscosity 14.2"), std::string::npos) << hot[0];
}

TEST(AbortReason, AnImplausibleClearanceIsNamedInsteadOfGridAdvice) {
    DataSet d = reference("CYL2G001");
    talwen::Outcome sor;
    sor.status = talwen::Status::StaticSolverLimit;
    sor.wedge = 2;
    const std::string usual = talwen::reason(sor, talwen::derive(d));
    EXPECT_EQ(usual, "static pressure solver did not converge in wedge 2 within IMAX = 3000 sweeps at each of 4 "
                     "relaxation factors (IP=IMAX in SOR); raise IMAX (record F item 3) or TOL (item 2)");
    d.CR = 1e-4 * 1000;
    EXPECT_EQ(talwen::reason(sor, talwen::derive(d)),
              "static pressure solver did not converge in wedge 2 within IMAX = 3000 sweeps at each of 4 "
              "relaxation factors (IP=IMAX in SOR); the clearance ratio 2*CR/D = 2 is outside the usual 0.0002 .. "
              "0.01: check units (CR in record B item 5 is in metres)");
    // no comma in a reason: a sweep's CSV cell stays unquoted
    for (int s = 0; s <= static_cast<int>(talwen::Status::NonFiniteResult); ++s) {
        talwen::Outcome o;
        o.status = static_cast<talwen::Status>(s);
        EXPECT_EQ(talwen::reason(o).find(','), std::string::npos) << talwen::reason(o);
        EXPECT_EQ(talwen::reason(o, talwen::derive(d)).find(','), std::string::npos) << s;
    }
}

// ------------------------------------------------------------ memory --

TEST(MemorySize, ReadsUnitsAsPowersOf1024AndRefusesTheRest) {
    struct Case {
        std::string text;
        std::uint64_t bytes;  // 0 = refused
    };
    const std::vector<Case> cases{
        {"4096", 4096},       {"8G", 8ull << 30},   {"8g", 8ull << 30},   {"8GiB", 8ull << 30},
        {"8GB", 8ull << 30},  {"512M", 512ull << 20}, {"1.5K", 1536},     {"2T", 2ull << 40},
        {"100b", 100},        {"0.5", 0},           {"0", 0},             {"", 0},
        {"G", 0},             {"-1G", 0},           {"8 G", 0},           {"8Gi", 0},
        {"8Q", 0},            {"1e3", 0},           {"5000000T", 0},      {"4194305T", 0},
        {"4194304T", 4194304ull << 40},             {"..1", 0},           {"1.2.3K", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.bytes == 0) {
            EXPECT_NE(messageOf([&] { parseMemorySize(c.text); }).find("memory size '" + c.text + "'"),
                      std::string::npos);
        } else {
            EXPECT_EQ(parseMemorySize(c.text), c.bytes);
        }
    }
}

TEST(MemoryBudget, CountsEveryGridArrayAndRefusesBeyondTheLimit) {
    DataSet d = reference("CYL2G001");  // 2 wedges of 33 lines, 11 axial lines
    const double lines = 66, most = 33, axial = 11;
    // the work arrays, and the results' pressure field, film, angles and axial positions
    EXPECT_EQ(gridBytes(d), 8 * (6 * lines + most + axial + lines * axial + most * axial) +
                                8 * (2 * lines + axial + lines * axial));
    // a calculation holds its grid arrays and each thread's scratch besides
    const double one = calculationBytes(d, 1);
    EXPECT_GT(one, gridBytes(d));
    EXPECT_GT(calculationBytes(d, 2), one);
    EXPECT_NO_THROW(checkMemory(d, 1 << 20, "X"));
    EXPECT_EQ(messageOf([&] { checkMemory(d, 1 << 15, "X"); }),
              "X: the grid (NPFI, NPZ) needs " + bytesText(one) +
                  " on 1 thread, more than the memory limit of 32 KiB; use a coarser grid or "
                  "raise the limit (--memory-limit, TALWEN_MEMORY_LIMIT)");
    // calculations side by side: one thread each, the command's threads
    // beyond them joining the calculations still running
    EXPECT_EQ(messageOf([&] { checkMemory(d, 1 << 15, "X", 3, 3); }),
              "X: the grid (NPFI, NPZ) needs " + bytesText(one) + " per calculation, " + bytesText(3 * one) +
                  " for 3 at once on 3 threads, more than the memory limit of 32 KiB; use a coarser grid or "
                  "raise the limit (--memory-limit, TALWEN_MEMORY_LIMIT)");
    EXPECT_NO_THROW(checkMemory(d, static_cast<std::uint64_t>(3 * one) + 1, "X", 3, 3));
    EXPECT_THROW(checkMemory(d, static_cast<std::uint64_t>(3 * one) + 1, "X", 3, 8), InputError);
    // the largest grid validate lets through does not overflow the estimate
    d.NPFI = {0, 1000000, 1000000, 0, 0};
    d.NPZ = 1000000;
    EXPECT_GT(gridBytes(d), 1e13);
    const std::string huge = messageOf([&] { checkMemory(d, std::uint64_t{1} << 40, "X"); });
    EXPECT_NE(huge.find("needs " + bytesText(calculationBytes(d, 1)) + " on 1 thread, more than the memory limit of 1 TiB"),
              std::string::npos)
        << huge;
    EXPECT_EQ(bytesText(gridBytes(d)), "36.4 TiB");
    EXPECT_EQ(bytesText(1023), "1023 bytes");
    EXPECT_EQ(bytesText(4.0 * (1 << 30)), "4 GiB");
    EXPECT_EQ(bytesText(1.5 * (1 << 20)), "1.5 MiB");
}

// ---------------------------------------------------- decimal commas --

TEST(DecimalComma, ValuesListedWithCommasStayValid) {
    // MIXFMT01 separates values with commas without blanks ("4500.0,0.11"
    // and "26,26,"): read as before, no message.
    EXPECT_NO_THROW(DANE(readFile(kReference / "MIXFMT01" / "MIXFMT01.DAN"), "x"));
}

}  // namespace
