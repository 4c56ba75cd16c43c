// The pictures of runs and sweeps: one well-formed SVG file per picture, with
// the titles, axis labels and legends an engineer reads them by.
#include "plots/plots.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/trailer.hpp"
#include "analysis/operating_point.hpp"
#include "app/sweep.hpp"
#include "plots/canvas.hpp"
#include "plots/svg_check.hpp"
#include "support/bearings.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace talwen;
using talwen::testing::checkSvg;
using talwen::testing::readFile;
using talwen::testing::Svg;

using talwen::testing::referenceData;

// Every data set is computed once for all tests.
const OperatingPoint& results(const std::string& name) {
    // Results are kept for the whole test program, keyed by data set name, so each data set is
    // computed once however many tests ask for it; references into a std::map stay valid when
    // later names are inserted.
    static std::map<std::string, OperatingPoint> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        // The computation's events go to a NullEvents log that nothing here reads.
        NullEvents log;
        // emplace returns an (iterator, inserted) pair; .first points at the new entry, so the
        // return below serves a fresh and a cached name alike.
        it = cache.emplace(name, analysis::computeOperatingPoint(referenceData(name), log)).first;
    }
    return it->second;
}

// Whether `text` holds "nan" or "inf" as a word of its own (not inside a
// longer word such as "dominant-baseline").
bool hasNonNumber(const std::string& text) {
    // The cast to unsigned char keeps std::isalpha defined for the bytes of UTF-8 text such as
    // "µ", which are negative as plain char.
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    for (const char* word : {"nan", "inf", "NaN", "INF"}) {
        // Every occurrence is tried, stepping one byte past the last, so that a later standalone
        // "nan" is still found after an earlier one embedded in a word. All four words are three
        // letters long, which is why the neighbours are at p - 1 and p + 3.
        for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
            // Example: in "dominant-baseline" the "nan" is preceded by 'i' and followed by 't', so
            // it is skipped; in "x=\"nan\"" both neighbours are quotes and the text counts.
            const bool before = p > 0 && letter(text[p - 1]);
            const bool after = p + 3 < text.size() && letter(text[p + 3]);
            if (!before && !after) return true;
        }
    }
    return false;
}

// The document checked: well-formed, and no coordinate that is not a
// number (a division by zero in a scale shows up as "nan" or "inf").
Svg picture(const plots::Picture& p) {
    // EXPECT rather than ASSERT, so a bad document still returns its Svg (with the texts collected
    // up to the failure) and the caller's label checks still run and report.
    Svg svg = checkSvg(p.svg);
    EXPECT_TRUE(svg.ok) << p.name << ": " << svg.error;
    EXPECT_FALSE(hasNonNumber(p.svg)) << p.name;
    return svg;
}

// Names in the order the pictures came, for comparing against an expected list in one assertion.
std::vector<std::string> namesOf(const std::vector<plots::Picture>& pictures) {
    std::vector<std::string> names;
    for (const plots::Picture& p : pictures) names.push_back(p.name);
    return names;
}

// ------------------------------------------------------------- run pictures

struct RunCase {
    const char* name;
    int wedges;
    // When true, the bearing picture must have the legend entry for numbered bore centres.
    bool lobed;  // wedges with their own bore centres
    bool rotor;  // the run computes the rotor-centre orbit
};

// Lets googletest print a case by its data set name instead of its raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunPictures : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunPictures, OneWellFormedDocumentForEachPictureWithItsTitlesAndLabels) {
    const RunCase& c = GetParam();
    const std::string name = c.name;
    // The pictures come in a fixed order: one per wedge, then the bearing, then the orbit; the
    // assertion below pins that order, and the indexing further down relies on it.
    const auto files = plots::runPictures(results(name), name);

    std::vector<std::string> expected;
    // Example: LOB3W001 has 3 wedges, so the expected names are pressure_wedge1, pressure_wedge2,
    // pressure_wedge3, bearing, orbit.
    for (int k = 1; k <= c.wedges; ++k) expected.push_back("pressure_wedge" + std::to_string(k));
    expected.push_back("bearing");
    expected.push_back("orbit");
    ASSERT_EQ(namesOf(files), expected);
    for (const auto& f : files) EXPECT_FALSE(f.caption.empty()) << f.name;

    for (int k = 1; k <= c.wedges; ++k) {
        // Wedge k is at index k - 1 by the order asserted above.
        const Svg svg = picture(files[static_cast<std::size_t>(k - 1)]);
        EXPECT_TRUE(svg.hasText(name + ": pressure field of wedge " + std::to_string(k)));
        for (const char* label : {"angle φ [deg]", "axial position from mid-plane [mm]", "p [MPa]",
                                  "mid-plane pressure p [MPa]", "film thickness h [µm]",
                                  "mid-plane pressure", "film thickness",
                                  "cavitated (p = 0 at the mid-plane)"})
            EXPECT_TRUE(svg.hasText(label)) << "wedge " << k << ": " << label;
    }

    // The bearing is second to last, just before the orbit.
    const Svg bearing = picture(files[files.size() - 2]);
    EXPECT_TRUE(bearing.hasText(name + ": bearing seen along its axis"));
    for (const char* label : {"x/CR [-]", "y/CR [-]", "groove"}) EXPECT_TRUE(bearing.hasText(label)) << label;
    for (int k = 1; k <= c.wedges; ++k) EXPECT_TRUE(bearing.hasText("wedge " + std::to_string(k)));
    EXPECT_TRUE(bearing.hasTextContaining("journal centre: ε = "));
    EXPECT_TRUE(bearing.hasTextContaining("carried load "));
    EXPECT_TRUE(bearing.hasText("rotation"));
    EXPECT_TRUE(bearing.hasTextContaining("sense of rotation"));
    // hmin is in metres; times 1e6 gives the µm figure, formatted by plots::number with 4 as its
    // second argument, so the picture must print it in exactly that form.
    EXPECT_TRUE(bearing.hasTextContaining("minimum film h min = " + plots::number(results(name).results.hmin * 1e6, 4) +
                                          " µm at "));
    // Compared with a bool, so the entry must be present for lobed cases and absent for the
    // others.
    EXPECT_EQ(bearing.hasText("bore centre of wedge N (numbered)"), c.lobed);

    const Svg orbit = picture(files.back());
    // Rotor cases name both orbits in the title; the others name only the journal centre.
    EXPECT_TRUE(orbit.hasText(name + (c.rotor ? ": orbits of the journal and rotor centres"
                                              : ": orbit of the journal centre")));
    for (const char* label : {"x/CR [-]", "y/CR [-]", "major axis", "operating point",
                              "to scale, in the clearance circle", "enlarged about the operating point"})
        EXPECT_TRUE(orbit.hasText(label)) << label;
    EXPECT_TRUE(orbit.hasTextContaining("phase θ = 0"));
    EXPECT_TRUE(orbit.hasTextContaining("journal centre orbit, semi-axes"));
    EXPECT_EQ(orbit.hasTextContaining("rotor centre orbit, semi-axes"), c.rotor);
}

// Four data sets covering two, three and four wedges, lobed and not, with and without a rotor
// orbit; the last argument names each instance after its data set.
INSTANTIATE_TEST_SUITE_P(DataSets, RunPictures,
                         ::testing::Values(RunCase{"CYL2G001", 2, false, false},
                                           RunCase{"LOB3W001", 3, true, true},
                                           RunCase{"FLEXRB01", 2, false, true},
                                           RunCase{"FOUR4W01", 4, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wedge pictures show the run's own peak pressure and thinnest film: the
// largest "p max" and the smallest "h min" of the wedge subtitles are those
// of the run.
TEST(RunPictureValues, PeakPressureAndMinimumFilmOfTheRun) {
    // FOUR4W01 has four wedges per the run table, so its first four pictures are the wedge
    // pictures.
    const OperatingPoint& r = results("FOUR4W01");
    const auto files = plots::runPictures(r, "FOUR4W01");
    // pmax times 1e-6 gives the figure in MPa, as the text shows it.
    const std::string pmax = "p max = " + plots::number(r.results.pmax * 1e-6, 4) + " MPa";
    const std::string hmin = "h min = " + plots::number(r.results.hmin * 1e6, 4) + " µm";
    int withPmax = 0, withHmin = 0;
    for (int k = 0; k < 4; ++k) {
        const Svg svg = picture(files[static_cast<std::size_t>(k)]);
        // A bool adds 0 or 1, so these count the wedge pictures that show each value.
        withPmax += svg.hasTextContaining(pmax);
        withHmin += svg.hasTextContaining(hmin);
    }
    // Only one wedge picture needs to show the run's extreme; the others carry their own.
    EXPECT_GE(withPmax, 1) << pmax;
    EXPECT_GE(withHmin, 1) << hmin;
}

TEST(PictureNames, StemIsTheNameWithoutTrailingBlanks) {
    // The stem drops trailing blanks but keeps inner ones.
    EXPECT_EQ(plots::fileStem("PRZYKLAD"), "PRZYKLAD");
    EXPECT_EQ(plots::fileStem("AB      "), "AB");
    EXPECT_EQ(plots::fileStem("A B     "), "A B");
    // A name of blanks only has no stem of its own and falls back to "talwen".
    EXPECT_EQ(plots::fileStem("        "), "talwen");
}

// A name with a blank and PLplot's escape character keeps both, in the file
// names and in the titles.
TEST(PictureNames, BlanksAndHashKeptInFilesAndTitles) {
    // CYL2G001 has two wedges, so there are four pictures and index 2 is the bearing.
    const auto files = plots::runPictures(results("CYL2G001"), "A#B 1   ");
    ASSERT_EQ(files.size(), 4u);
    // Example: stem "A#B 1" plus "_" plus the picture name "bearing" plus ".svg".
    EXPECT_EQ(plots::fileName("A#B 1   ", files[2]), "A#B 1_bearing.svg");
    EXPECT_TRUE(picture(files[2]).hasText("A#B 1: bearing seen along its axis"));
    EXPECT_TRUE(picture(files[0]).hasText("A#B 1: pressure field of wedge 1"));
}

// A wedge that carries little of the load gets a colour scale of its own
// (and says so); the loaded wedge keeps the bearing's scale.
TEST(RunPictureValues, LightlyLoadedWedgeHasItsOwnColourScale) {
    const auto files = plots::runPictures(results("CYL2G001"), "CYL2G001");
    ASSERT_GE(files.size(), 2u);
    int own = 0;
    // k + 2 < size stops before the bearing and orbit pictures without subtracting from the
    // unsigned size.
    for (std::size_t k = 0; k + 2 < files.size(); ++k)
        own += picture(files[k]).hasTextContaining("lightly loaded wedge: own colour scale");
    // Exactly one of CYL2G001's two wedges is lightly loaded.
    EXPECT_EQ(own, 1);
}

// Runs of several data sets plot at the same time: every picture comes out
// whole and the same as when drawn alone.
TEST(PictureThreads, ParallelWritersGiveTheSamePictures) {
    // The shared results are computed here on the main thread, so the threads only read them
    // through a const reference.
    const OperatingPoint& r = results("CYL2G001");
    const auto alone = plots::runPictures(r, "CYL2G001");
    constexpr int kThreads = 4;
    std::vector<std::vector<plots::Picture>> written(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { written[static_cast<std::size_t>(t)] = plots::runPictures(r, "CYL2G001"); });
    // All threads are joined before any of their pictures are read.
    for (auto& th : threads) th.join();
    for (const auto& files : written) {
        ASSERT_EQ(files.size(), alone.size());
        // Compared as whole strings, so any byte of difference from the picture drawn alone fails.
        for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i].svg, alone[i].svg) << files[i].name;
    }
}

// ----------------------------------------------------------- sweep charts

std::vector<sweep::Point> speedPoints() {
    const DataSet ds = referenceData("CYL2G001");
    std::vector<sweep::Point> points;
    // The points are not in speed order; index 2 is the refused 0 rpm point.
    for (double n : {4000.0, 2000.0, 0.0, 3000.0})  // 0 rpm is refused
        points.push_back(sweep::computePoint(ds, sweep::Variable::Speed, n));
    return points;
}

// Suffixes of the sweep picture names, in the order sweepPictures returns them.
const std::vector<std::string> kSweepFiles = {"position", "film", "losses",
                                              "stiffness", "damping", "stability"};

TEST(SweepCharts, SpeedSweepChartsWithTitlesAndLabels) {
    const auto points = speedPoints();
    // The refused point is present but not completed, which gives the "1 of 4" note checked below.
    ASSERT_FALSE(points[2].completed);
    const auto files = plots::sweepPictures(points, sweep::Variable::Speed, "CYL2G001");
    ASSERT_EQ(files.size(), kSweepFiles.size());
    std::vector<Svg> svg;
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].name, "sweep_" + kSweepFiles[i]);
        svg.push_back(picture(files[i]));
        EXPECT_TRUE(svg.back().hasText("speed n [rpm]")) << files[i].name;
        EXPECT_TRUE(svg.back().hasTextContaining("1 of 4 points did not complete")) << files[i].name;
    }
    // Checks each text as a whole text element of the given chart, naming the chart on failure.
    const auto has = [&](std::size_t chart, const std::vector<std::string>& texts) {
        for (const auto& t : texts) EXPECT_TRUE(svg[chart].hasText(t)) << kSweepFiles[chart] << ": " << t;
    };
    has(0, {"CYL2G001: eccentricity and attitude angle against speed", "eccentricity ratio ε [-]",
            "attitude angle GAM − FI [deg]"});
    has(1, {"CYL2G001: minimum film and peak pressure against speed", "minimum film h min [µm]",
            "peak pressure p max [MPa]"});
    has(2, {"CYL2G001: power loss and oil flow against speed", "power loss [kW]", "oil flow [l/min]"});
    has(3, {"CYL2G001: stiffness coefficients against speed", "stiffness [MN/m]", "C11", "C21", "C12",
            "C22"});
    has(4, {"CYL2G001: damping coefficients against speed", "damping [MN·s/m]", "D11", "D21", "D12",
            "D22"});
    has(5, {"CYL2G001: stability limit against speed", "shaft speed [rpm]", "running speed n",
            "stability limit ngr = 30·ωgr/π"});
}

// The speed at which the running speed crosses the stability limit is
// marked, between the last stable and the first unstable point.
TEST(SweepCharts, OnsetOfInstabilityIsMarked) {
    const DataSet ds = referenceData("CYL2G001");
    std::vector<sweep::Point> points;
    // Twelve points, 1000 to 12000 rpm in steps of 1000.
    for (double n = 1000.0; n <= 12000.0; n += 1000.0)
        points.push_back(sweep::computePoint(ds, sweep::Variable::Speed, n));
    double lastStable = 0, firstUnstable = 0;
    for (const sweep::Point& p : points) {
        if (!p.completed) continue;
        // OMEGAGR converted to rpm as ngr = 30·ω/π, e.g. 314.159 gives about 3000 rpm; a
        // non-positive value is taken as no limit at all, so that point counts as stable.
        const double limitRpm = p.OMEGAGR > 0 ? p.OMEGAGR * 30.0 / 3.141592653589793 : 1e300;
        // Both updates stop once the first unstable speed is found; 0 means none found yet, which
        // is safe because no point runs at 0 rpm.
        if (limitRpm > p.speed && firstUnstable == 0) lastStable = p.speed;
        if (limitRpm <= p.speed && firstUnstable == 0) firstUnstable = p.speed;
    }
    const Svg svg = picture(plots::sweepPictures(points, sweep::Variable::Speed, "CYL2G001").back());
    // With no crossing there must be no marker, and the rest of the test cannot apply.
    if (firstUnstable == 0) {
        EXPECT_FALSE(svg.hasText("onset of instability"));
        GTEST_SKIP() << "the bearing stays stable up to 12000 rpm";
    }
    EXPECT_TRUE(svg.hasText("onset of instability"));
    bool marked = false;
    for (const std::string& t : svg.texts) {
        // Only texts that start with "onset " and contain " rpm" are parsed, so the legend text
        // "onset of instability" never reaches std::stod.
        if (t.rfind("onset ", 0) != 0 || t.find(" rpm") == std::string::npos) continue;
        // Parses the number after the six characters of "onset ", e.g. "onset 4500 rpm" gives
        // 4500.
        const double at = std::stod(t.substr(6));
        // The last such text decides; it must lie after the last stable speed and no later than
        // the first unstable one.
        marked = at > lastStable && at <= firstUnstable;
    }
    EXPECT_TRUE(marked) << lastStable << " .. " << firstUnstable;
}

TEST(SweepCharts, LoadSweepIsDrawnAgainstTheLoad) {
    const DataSet ds = referenceData("CYL2G001");
    std::vector<sweep::Point> points;
    for (double w : {3000.0, 5000.0})
        points.push_back(sweep::computePoint(ds, sweep::Variable::Load, w));
    const auto files = plots::sweepPictures(points, sweep::Variable::Load, "CYL2G001");
    ASSERT_EQ(files.size(), kSweepFiles.size());
    for (const auto& f : files) {
        const Svg svg = picture(f);
        EXPECT_TRUE(svg.hasText("load W [kN]")) << f.name;
        // Both load points complete, so no chart carries the note.
        EXPECT_FALSE(svg.hasTextContaining("did not complete")) << f.name;
    }
    EXPECT_TRUE(picture(files[0]).hasText("CYL2G001: eccentricity and attitude angle against load"));
    // In a load sweep the speed stays fixed, and the stability chart says so.
    EXPECT_TRUE(picture(files[5]).hasText("running speed n (fixed)"));
}

// No completed point, or a single one: the charts are still drawn, with
// finite scales.
TEST(SweepCharts, NoOrOneCompletedPoint) {
    const auto all = speedPoints();
    // Three cases: no point at all, only the refused 0 rpm point, and one completed point.
    const std::vector<std::vector<sweep::Point>> cases = {{}, {all[2]}, {all[0]}};
    for (const auto& points : cases) {
        const auto files = plots::sweepPictures(points, sweep::Variable::Speed, "CYL2G001");
        ASSERT_EQ(files.size(), kSweepFiles.size());
        // picture() asserts well-formedness and no "nan" or "inf", which is what finite scales
        // mean here.
        for (const auto& f : files) picture(f);
    }
}

}  // namespace
