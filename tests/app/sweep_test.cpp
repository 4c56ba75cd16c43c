// Sweep ranges and points, the thread pool, data-set names for batch runs,
// and the CSV and JSON tables of a sweep (a study of one axis).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/operating_point.hpp"
#include "app/batch.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/trailer.hpp"
#include "analysis/execution.hpp"
#include "app/sweep.hpp"
#include "frontend/csv_output.hpp"
#include "frontend/json_output.hpp"
#include "frontend/study_output.hpp"
#include "app/coefficient_table.hpp"
#include "app/study.hpp"
#include "support/bearings.hpp"
#include "support/workdir.hpp"

namespace {

using namespace talwen;

using talwen::testing::referenceData;

// ---------------------------------------------------------------- ranges --

struct RangeCase {
    const char* text;
    std::vector<double> expected;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

// The range as it is written: "4000:2000:-1000" is From4000To2000ByMinus1000.
std::string rangeName(const ::testing::TestParamInfo<RangeCase>& info) {
    // The three names follow one another at the colons, so a range of FROM:TO:STEP becomes
    // From…To…By…; the instantiated texts have at most two colons, so part never passes index 2.
    // Test names allow only letters, digits and underscores, which is why '-' becomes Minus and
    // '.' becomes p: "0:0.3:0.1" gives From0To0p3By0p1.
    static const char* const parts[] = {"From", "To", "By"};
    std::string name = parts[0];
    std::size_t part = 0;
    for (const char* c = info.param.text; *c != '\0'; ++c) {
        if (*c == ':') name += parts[++part];
        else if (*c == '-') name += "Minus";
        else if (*c == '.') name += "p";
        else name += *c;
    }
    return name;
}

class RangeValues : public ::testing::TestWithParam<RangeCase> {};

// Values are compared with exact double equality, so each expected list fixes the arithmetic:
// "1000:2500:1000" stops at 2000 because TO is off the grid, and "0:0.3:0.1" must keep a fourth
// value, 3*0.1 = 0.30000000000000004, although 0.3/0.1 is just under 3.
TEST_P(RangeValues, AreFromPlusIStepWithToIncludedOnTheGrid) {
    const RangeCase& c = GetParam();
    const sweep::Range r = sweep::parseRange(sweep::Variable::Speed, c.text);
    const std::vector<double> v = sweep::values(r);
    ASSERT_EQ(v.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], c.expected[i]) << c.text << " value " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, RangeValues,
    ::testing::Values(RangeCase{"2000:4000:1000", {2000, 3000, 4000}},
                      RangeCase{"1000:2500:1000", {1000, 2000}},  // TO off the grid
                      RangeCase{"3000", {3000}},                  // one value
                      RangeCase{"3000:3000:500", {3000}},
                      RangeCase{"4000:2000:-1000", {4000, 3000, 2000}},  // descending
                      RangeCase{"1e3:2e3:5e2", {1000, 1500, 2000}},
                      // 0.3/0.1 is 2.9999999999999996: the grid point TO is not lost,
                      // and the values are FROM + i*STEP, not a running sum
                      RangeCase{"0:0.3:0.1", {0, 0.1, 0.2, 0.30000000000000004}}),
    rangeName);

// With FROM 0 and STEP 0.1 the eleventh value is 0 + 10*0.1, which the test demands bit for bit
// instead of the sum of ten tenths.
TEST(SweepRange, ElevenPointsFromZeroToOneByATenth) {
    const auto v = sweep::values(sweep::parseRange(sweep::Variable::Load, "0:1:0.1"));
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v.back(), 10 * 0.1);
}

// Each case pairs a text with a fragment of the message it must be refused with; the fragment is
// looked for anywhere in what(), and a text that parses counts as a failure without ending the
// loop.
TEST(SweepRange, RefusesMalformedRanges) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"4000:2000:1000", "TO is below FROM"},
        {"2000:4000:-1000", "TO is above FROM"},
        {"1000:2000:0", "STEP must not be 0"},
        {"1000:x:100", "TO 'x' is not a number"},
        {"1000:2000", "expected FROM:TO:STEP"},
        {"1:2:3:4", "expected FROM:TO:STEP"},
        {"", "is not a number"},
        {"1000::100", "is not a number"},
        {"0:1e9:1", "more than"},
        {"inf:inf:1", "is not a number"},
    };
    for (const auto& [text, why] : cases) {
        try {
            sweep::parseRange(sweep::Variable::Speed, text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << text << ": " << e.what();
        }
    }
}

// ---------------------------------------------------------------- points --

TEST(SweepPoint, ZeroSpeedIsRefusedWithTheReasonNotComputed) {
    // Only the speed is edited, so the load stays the data set's 5000; the status shows a point
    // refused by the input checks, before any calculation.
    const sweep::Point p = sweep::computePoint(referenceData("CYL2G001"), sweep::Variable::Speed, 0.0);
    EXPECT_FALSE(p.completed);
    EXPECT_EQ(p.speed, 0.0);
    EXPECT_EQ(p.load, 5000.0);
    EXPECT_EQ(p.status, "refused: record B item 1 (OBR) = 0: must be greater than 0");
}

// A load of 305000 keeps the data set's speed of 3000 and must end as aborted, with a reason that
// names both iteration limits.
TEST(SweepPoint, ALoadBeyondTheIterationLimitIsAbortedWithTheReason) {
    const sweep::Point p = sweep::computePoint(referenceData("CYL2G001"), sweep::Variable::Load, 305000.0);
    EXPECT_FALSE(p.completed);
    EXPECT_EQ(p.speed, 3000.0);
    EXPECT_EQ(p.status,
              "aborted: no equilibrium: the step search used its ISOM = 300 evaluations and Newton's method 300 more from its last point without balancing the load");
}

// The sweep point and a direct calculation on a copy edited by hand must agree exactly, so a sweep
// point is nothing more than the operating point of the data set with that one value changed.
TEST(SweepPoint, EqualsTheOperatingPointOfTheEditedDataSet) {
    DataSet ds = referenceData("CYL2G001");
    const sweep::Point p = sweep::computePoint(ds, sweep::Variable::Speed, 2500.0);
    ds.OBR = 2500.0;
    NullEvents log;
    const OperatingPoint r = analysis::computeOperatingPoint(ds, log);
    ASSERT_TRUE(p.completed) << p.status;
    EXPECT_EQ(p.status, "completed");
    EXPECT_EQ(p.results.eps, r.results.eps);
    EXPECT_EQ(p.results.gamDeg, r.results.gamDeg);
    EXPECT_EQ(p.results.pmax, r.results.pmax);
    EXPECT_EQ(p.results.stiffness, r.results.stiffness);
    EXPECT_EQ(p.results.damping, r.results.damping);
    EXPECT_EQ(p.OMEGAGR, r.dynamics.OMEGAGR);
}

// Threads must not change a digit: every point starts from the data set's own
// start position, whichever thread computes it and in whatever order.
TEST(SweepRun, GivesTheSameBitsOnOneThreadAndOnSeveralInTheOrderOfTheValues) {
    // "0:6000:750" gives nine speeds, 0, 750, …, 6000; the first is refused because the speed is
    // 0, and the last completes.
    const DataSet ds = referenceData("CYL2G001");
    const sweep::Range range = sweep::parseRange(sweep::Variable::Speed, "0:6000:750");
    std::mutex m;
    std::vector<std::size_t> seen;
    analysis::ExecutionContext oneThread;
    const auto one = sweep::run(ds, range, oneThread);
    analysis::ExecutionContext four;
    four.threads = 4;
    // The progress callback can come from any of the four threads, so the counts are collected
    // under the mutex.
    four.progress = [&](std::size_t done, std::size_t total) {
        const std::lock_guard lock(m);
        EXPECT_EQ(total, 9u);
        seen.push_back(done);
    };
    const auto many = sweep::run(ds, range, four);
    ASSERT_EQ(one.size(), 9u);
    ASSERT_EQ(many.size(), 9u);
    // Results come back in the order of the values (speed 750*i at index i) even though the
    // threads finish them in another order.
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(many[i].speed, 750.0 * static_cast<double>(i));
        EXPECT_EQ(many[i].status, one[i].status);
        EXPECT_EQ(many[i].results.eps, one[i].results.eps);
        EXPECT_EQ(many[i].results.hmin, one[i].results.hmin);
        EXPECT_EQ(many[i].results.stiffness, one[i].results.stiffness);
        EXPECT_EQ(many[i].results.damping, one[i].results.damping);
        EXPECT_EQ(many[i].OMOGR, one[i].OMOGR);
    }
    EXPECT_FALSE(many[0].completed);
    EXPECT_TRUE(many[8].completed);
    // one call per point, each count once
    EXPECT_EQ(std::set<std::size_t>(seen.begin(), seen.end()).size(), 9u);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 9u);
}

// The dearest points start first: the points of lightest load for their
// speed. A refused point (speed 0) and a point without load come last.
struct OrderCase {
    const char* name;
    sweep::Variable variable;
    const char* range;
    std::vector<std::size_t> expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class SweepOrder : public ::testing::TestWithParam<OrderCase> {};

// dearestFirst gives indices into the range's values, in the order the points are started.
TEST_P(SweepOrder, StartsTheDearestPointsFirst) {
    const OrderCase& c = GetParam();
    const sweep::Range range = sweep::parseRange(c.variable, c.range);
    EXPECT_EQ(sweep::dearestFirst(referenceData("CYL2G001"), range), c.expected);
}

// For speeds 0, 1500, …, 6000 the highest starts first and the refused speed 0 comes last; for
// loads 0, 5000, …, 20000 the lightest nonzero load starts first and load 0 comes last.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepOrder,
    ::testing::Values(OrderCase{"speedUp", sweep::Variable::Speed, "0:6000:1500", {4, 3, 2, 1, 0}},
                      OrderCase{"speedDown", sweep::Variable::Speed, "6000:1500:-1500", {0, 1, 2, 3}},
                      OrderCase{"loadUp", sweep::Variable::Load, "0:20000:5000", {1, 2, 3, 4, 0}},
                      OrderCase{"onePoint", sweep::Variable::Load, "7000", {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the order rests on: a lighter load for the speed takes more work, here
// counted in node updates rather than time.
TEST(SweepOrder, HighSpeedsOfAReferenceBearingTakeMoreNodeUpdates) {
    // Same load at both speeds; the event log is reused because it only discards events.
    DataSet ds = referenceData("CYL2G001");
    NullEvents log;
    ds.OBR = 1000;
    const long long slow = analysis::computeOperatingPoint(ds, log).nodeUpdates;
    ds.OBR = 6000;
    const long long fast = analysis::computeOperatingPoint(ds, log).nodeUpdates;
    // Node updates count the work done, so the comparison does not depend on how busy the machine
    // is.
    EXPECT_GT(fast, slow);
}

// ----------------------------------------------------------------- pool --

TEST(ParallelFor, RunsEveryIndexOnceAndRethrowsAfterAllHaveRun) {
    // Fifty tasks on four threads with task 7 throwing: every index must still run exactly once,
    // so a failure does not cancel the others and is rethrown only at the end.
    std::vector<std::atomic<int>> hits(50);
    EXPECT_THROW(analysis::parallelFor(hits.size(), 4,
                             [&](std::size_t i) {
                                 ++hits[i];
                                 if (i == 7) throw std::runtime_error("task 7");
                             }),
                 std::runtime_error);
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].load(), 1) << i;

    int calls = 0;
    // With no tasks the body is never called, and nothing is thrown.
    analysis::parallelFor(0, 4, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// threadCount(requested, tasks) is capped by the number of tasks and never drops below one: 8 for
// 3 tasks gives 3, and 4 for 0 tasks gives 1. A request of 0 is only required to give at least
// one.
TEST(ParallelFor, ThreadCountIsBetweenOneAndTheNumberOfTasks) {
    EXPECT_EQ(analysis::threadCount(8, 3), 3u);
    EXPECT_EQ(analysis::threadCount(2, 100), 2u);
    EXPECT_EQ(analysis::threadCount(4, 0), 1u);
    EXPECT_GE(analysis::threadCount(0, 100), 1u);
}

// ---------------------------------------------------------------- names --

TEST(BatchNames, ArePaddedToEightAndRefusedWhenTooLongRepeatedOrUnsafe) {
    // Names are padded with blanks to eight characters; nine characters, an empty name and a name
    // with path separators are refused.
    EXPECT_EQ(input::paddedName("CYL2G001"), "CYL2G001");
    EXPECT_EQ(input::paddedName("AB"), "AB      ");
    EXPECT_THROW(input::paddedName("CYL2G0012"), input::InputError);
    EXPECT_THROW(input::paddedName(""), input::InputError);
    EXPECT_THROW(input::paddedName("../X"), input::InputError);
    EXPECT_EQ(input::paddedNames({"A", "B"}), (std::vector<std::string>{"A       ", "B       "}));
    // the same file whether or not the blanks are written
    EXPECT_THROW(input::paddedNames({"AB", "AB      "}), input::InputError);
}

// ------------------------------------------------------------------ CSV --

// The speed sweep 3000, 0 [rpm] as the study of one axis the command line makes of it.
study::Axis speeds() { return study::parseAxis("OBR=3000:0:-3000"); }

// Stiffness element (i,j) holds the number ij, so the output order of the four coefficients can be
// read straight off the text. OMEGAGR is 1/3 so that it needs all 16 significant digits, while
// OMOGR keeps its default and prints as 0.
study::Point completedPoint() {
    study::Point p;
    p.values = {3000};
    p.completed = true;
    p.status = "completed";
    p.results.eps = 0.1;
    p.results.stiffness = {{{11, 12}, {21, 22}}};
    p.results.damping = {{{0.11, 0.12}, {0.21, 0.22}}};
    p.OMEGAGR = 1.0 / 3.0;
    return p;
}

// An aborted point has only its value and its status; its results keep their defaults, so the
// tables show them as empty.
study::Point abortedPoint(const std::string& status) {
    study::Point p;
    p.values = {0};
    p.status = status;
    return p;
}

const auto splitLines = talwen::testing::lines;

// 21 commas make 22 columns. The study CSV writes the coefficients as 11,21,12,22, and the
// film-floor flag appears as a warning text.
TEST(SweepCsv, OneRowPerPointWithEveryColumnAndEmptyResultsForAnAbortedPoint) {
    study::Point floor = completedPoint();
    floor.filmAtFloor = true;
    const auto lines = splitLines(frontend::studyCsv(
        {speeds()}, {floor, abortedPoint("aborted: reason, with a comma and a \"quote\"")}));
    ASSERT_EQ(lines.size(), 3u);
    const auto columns = [](const std::string& l) { return std::count(l.begin(), l.end(), ','); };
    EXPECT_EQ(columns(lines[0]), 21);
    EXPECT_TRUE(lines[0].starts_with("OBR,EPS,GAM_deg,"));
    EXPECT_TRUE(lines[0].ends_with(",OMOGR,OMEGAGR_rad_s,status,warnings"));
    EXPECT_TRUE(lines[1].starts_with("3000,0.1,"));
    EXPECT_TRUE(lines[1].ends_with(",11,21,12,22,0.11,0.21,0.12,0.22,0,0.3333333333333333,completed,"
                                   "film at the floor HGRW"))
        << lines[1];
    // The aborted row leaves every result empty and quotes the status because it contains a comma,
    // with each inner quote doubled, as CSV requires.
    EXPECT_EQ(lines[2], "0,,,,,,,,,,,,,,,,,,,,\"aborted: reason, with a comma and a \"\"quote\"\"\",");
}

// In this table the order is row-major (11,12,21,22), unlike the study CSV; a point that did not
// complete gets no row at all, so the output is the header and one line.
TEST(CoefficientsCsv, IsRowMajorKijFromCijAndDijAndSkipsPointsThatDidNotComplete) {
    const std::vector<double> at = speeds().values;
    const std::vector<study::Point> points{completedPoint(), abortedPoint("aborted: x")};
    const std::string film = frontend::coefficientsCsv(at, points, frontend::CoefficientSign::Film);
    EXPECT_EQ(film,
              "speed_rpm,K11_N_m,K12_N_m,K21_N_m,K22_N_m,C11_Ns_m,C12_Ns_m,C21_Ns_m,C22_Ns_m\n"
              "3000,11,12,21,22,0.11,0.12,0.21,0.22\n");
    // The rotordynamic sign negates every coefficient of the film sign.
    const std::string rd = frontend::coefficientsCsv(at, points, frontend::CoefficientSign::Rotordynamic);
    EXPECT_EQ(splitLines(rd).at(1), "3000,-11,-12,-21,-22,-0.11,-0.12,-0.21,-0.22");
}

// Here every speed gets a row even if it failed. Lines beginning with "# " carry the notes passed
// in, such as the data-set line, and are dropped before the rows are counted.
TEST(CoefficientTable, EverySpeedIsARowAndOneThatDidNotCompleteSaysWhyInCsvAndJson) {
    const std::vector<study::Point> points{completedPoint(), abortedPoint("refused: OBR = 0, with a comma")};
    const app::CoefficientTable t = app::coefficientTable(speeds().values, points, CoefficientFrame::Film);
    std::vector<std::string> rows;
    for (const std::string& line : splitLines(frontend::coefficientTableCsv(t, {"data set AB"})))
        if (!line.starts_with("# ")) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "speed_rpm,frequency_rad_s,kxx,kxy,kyx,kyy,cxx,cxy,cyx,cyy,status");
    // 3000 rpm is 3000*2π/60 = 314.159… rad/s.
    EXPECT_TRUE(rows[1].starts_with("3000,314.15926535897")) << rows[1];
    EXPECT_TRUE(rows[1].ends_with(",11,12,21,22,0.11,0.12,0.21,0.22,completed")) << rows[1];
    // The refused point keeps its speed and frequency (both 0), leaves all eight coefficients
    // empty and quotes its status.
    EXPECT_EQ(rows[2], "0,0,,,,,,,,,\"refused: OBR = 0, with a comma\"");

    // The JSON form holds one array per column; the point without results gives null in the
    // coefficient arrays, and no key is added for it.
    const nlohmann::ordered_json j = frontend::coefficientTableJson("AB      ", t, {"data set AB"});
    EXPECT_EQ(j["status"], nlohmann::ordered_json::array({"completed", "refused: OBR = 0, with a comma"}));
    EXPECT_EQ(j["speed_rpm"], nlohmann::ordered_json::array({3000.0, 0.0}));
    EXPECT_EQ(j["kxy"][0].get<double>(), 12.0);
    EXPECT_TRUE(j["kxy"][1].is_null());
    EXPECT_FALSE(j.contains("missing"));
}

TEST(CsvNumber, ReadsBackToTheSameDouble) {
    // The values include ones that need 17 significant digits and extremes; each text must parse
    // back to exactly the same double.
    for (double v : {0.1, 1.0 / 3.0, -2.0667796050426097, 5.6146208542011074e-05, 1e300, 0.0}) {
        EXPECT_EQ(std::stod(frontend::csvNumber(v)), v);
    }
    EXPECT_EQ(frontend::csvNumber(std::numeric_limits<double>::quiet_NaN()), "nan");
}

// ----------------------------------------------------------------- JSON --

TEST(SweepJson, WritesNullForNumbersThatAreNotFiniteAndTheNameWithoutItsBlanks) {
    // NaN and minus infinity cannot be written as JSON numbers, so both must come out as null.
    study::Point p = completedPoint();
    p.OMOGR = std::numeric_limits<double>::quiet_NaN();
    p.OMEGAGR = -std::numeric_limits<double>::infinity();
    // The name is passed with its padding blanks; the JSON must hold it as "AB".
    const std::string text = frontend::studyJson("AB      ", {study::parseAxis("OBR=3000")}, {p}).dump();
    EXPECT_NE(text.find("\"data_set\":\"AB\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"items\":[{\"item\":\"OBR\",\"unit\":\"rpm\",\"values\":[3000.0]}]"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"OMOGR\":null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"OMEGAGR_rad_s\":null"), std::string::npos) << text;
    // Parsing the text back checks the point's fields by key, among them an empty warnings array
    // for a point without warnings.
    const auto back = nlohmann::json::parse(text);
    EXPECT_EQ(back["points"][0]["OBR"].get<double>(), 3000.0);
    EXPECT_EQ(back["points"][0]["EPS"].get<double>(), 0.1);
    EXPECT_EQ(back["points"][0]["C12_N_m"].get<double>(), 12.0);
    EXPECT_EQ(back["points"][0]["warnings"], nlohmann::json::array());
}

}  // namespace
