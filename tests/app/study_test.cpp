// The item table, the data-set writer and the study engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/study.hpp"
#include "app/sweep.hpp"
#include "io/checks.hpp"
#include "io/input_error.hpp"
#include "io/reader.hpp"
#include "io/writer.hpp"
#include "model/items.hpp"
#include "support/bearings.hpp"
#include "support/messages.hpp"
#include "support/workdir.hpp"

namespace {

using namespace talwen;

const std::filesystem::path kReference = std::filesystem::path(TALWEN_TEST_DATA) / "reference";

using talwen::testing::referenceData;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every item of every wedge, through the item table.
void expectSameItems(const DataSet& a, const DataSet& b) {
    for (const items::Item& item : items::all()) {
        const int most = item.perWedge ? kMaxWedges : item.perPad ? kMaxPads : 0;
        for (int k = most > 0 ? 1 : 0; k <= most; ++k) {
            const items::Ref ref{&item, k};
            EXPECT_TRUE(sameBits(items::get(a, ref), items::get(b, ref))) << ref.text();
        }
    }
}

TEST(Items, TheTableReachesEveryFieldOnce) {
    // Setting each item to its own number shows that no two items share a
    // field.
    DataSet ds;
    double n = 1;
    const auto most = [](const items::Item& item) { return item.perWedge ? kMaxWedges : item.perPad ? kMaxPads : 0; };
    for (const items::Item& item : items::all()) {
        for (int k = most(item) > 0 ? 1 : 0; k <= most(item); ++k) items::set(ds, {&item, k}, n++);
    }
    n = 1;
    for (const items::Item& item : items::all()) {
        for (int k = most(item) > 0 ? 1 : 0; k <= most(item); ++k)
            EXPECT_EQ(items::get(ds, {&item, k}), n++) << item.name;
    }
    // 25 reals, 6 integers, 5 per-wedge items; the pads: NPAD, WHIRL, 6 per-pad
    // items of record J and the pivot stiffness of record K
    EXPECT_EQ(items::all().size(), 45u);
    EXPECT_EQ(ds.PIVK[7], items::get(ds, items::parse("PIVK(7)")));
    EXPECT_EQ(ds.PRELD[12], items::get(ds, items::parse("PRELD(12)")));
    EXPECT_EQ(ds.NPFIP[3], items::get(ds, items::parse("NPFIP(3)")));
    EXPECT_EQ(ds.OBR, items::get(ds, items::parse("OBR")));
    EXPECT_EQ(ds.FIPW[3], items::get(ds, items::parse("FIPW(3)")));
    EXPECT_EQ(ds.NPFI[4], items::get(ds, items::parse("NPFI(4)")));
}

TEST(Items, NamesAndValuesThatAreRefused) {
    for (const char* text : {"obr", "SPEED", "FIPW", "FIPW(0)", "FIPW(5)", "FIPW(1", "FIPW(x)", "OBR(1)", "",
                             "PRELD", "PRELD(0)", "PRELD(13)", "NPAD(1)"}) {
        EXPECT_THROW(items::parse(text), std::invalid_argument) << text;
    }
    DataSet ds;
    EXPECT_THROW(items::set(ds, items::parse("NPZ"), 10.5), std::invalid_argument);
    EXPECT_THROW(items::set(ds, items::parse("NPZ"), 1e12), std::invalid_argument);
    EXPECT_THROW(items::set(ds, items::parse("NPZ"), std::nan("")), std::invalid_argument);
    items::set(ds, items::parse("NPZ"), 12);
    EXPECT_EQ(ds.NPZ, 12);
}

TEST(Writer, EveryReferenceDataSetReadsBackBitForBit) {
    for (const char* name : {"ABSOR002", "ABSTART1", "CYL2G001", "FLEXRB01", "FOUR4W01", "ILEP2HVY", "LOB3W001",
                             "MIXFMT01"}) {
        SCOPED_TRACE(name);
        DataSet ds = referenceData(name);
        expectSameItems(input::DANE(input::writeDataSet(ds, name), "written").data, ds);
        // values whose shortest text needs all 17 digits, extremes, -0
        ds.WZ = 1.0 / 3.0;
        ds.CR = 0.1 + 0.2;
        ds.HGRW = std::numeric_limits<double>::denorm_min();
        ds.TEMP = std::numeric_limits<double>::max();
        ds.FIO = -0.0;
        ds.FIPW[1] = 1e-300;
        expectSameItems(input::DANE(input::writeDataSet(ds, name), "written").data, ds);
    }
    // a tilting-pad bearing: the pads block reads back too
    DataSet pads = referenceData("CYL2G001");
    pads.LKL = 0;  // no wedges: their tables are not written
    pads.FIPW = pads.FIKW = pads.XSW = pads.YSW = {};
    pads.NPFI = {};
    pads.NPAD = 5;
    pads.WHIRL = 0.5;
    for (int k = 1; k <= 5; ++k) {
        const auto K = static_cast<std::size_t>(k);
        pads.PADARC[K] = 60;
        pads.PIVOT[K] = 234 + 72 * (k - 1) + 1.0 / 3.0;
        pads.POFF[K] = 0.6;
        pads.PRELD[K] = 0.1 * k;
        pads.PADJ[K] = 1e-4 * k;
        pads.NPFIP[K] = 48;
    }
    const DataSet back = input::DANE(input::writeDataSet(pads, "pads"), "written").data;
    expectSameItems(back, pads);
    EXPECT_NO_THROW(input::validateTiltingPads(back, "written"));
}

TEST(Writer, RefusesWhatCannotBeReadBack) {
    DataSet ds = referenceData("CYL2G001");
    ds.OBR = std::numeric_limits<double>::infinity();
    EXPECT_THROW(input::writeDataSet(ds, "x"), std::invalid_argument);
    ds = referenceData("CYL2G001");
    ds.LKL = 5;
    EXPECT_THROW(input::writeDataSet(ds, "x"), std::invalid_argument);
}

TEST(Study, TheFirstAxisVariesSlowest) {
    const std::vector<study::Axis> axes{study::parseAxis("OBR=1000:3000:1000"), study::parseAxis("NPZ=8:10:2")};
    ASSERT_EQ(study::pointCount(axes), 6u);
    const double expected[6][2] = {{1000, 8}, {1000, 10}, {2000, 8}, {2000, 10}, {3000, 8}, {3000, 10}};
    for (std::size_t i = 0; i < 6; ++i) {
        const study::Sample s = study::combination(axes, i);
        EXPECT_EQ(s[0].second, expected[i][0]);
        EXPECT_EQ(s[1].second, expected[i][1]);
    }
    EXPECT_THROW(study::pointCount({}), std::invalid_argument);
    EXPECT_THROW(study::pointCount({axes[0], axes[0]}), std::invalid_argument);
}

// A range's values are the numbers the user wrote, not FROM + i*STEP with
// the rounding of binary arithmetic: the point is then the data set with
// that value written in it, and the CSV prints it as written.
TEST(Study, AxisValuesAreTheNumbersWritten) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"CR=8e-5:1.5e-4:1e-5", {8e-5, 9e-5, 1e-4, 1.1e-4, 1.2e-4, 1.3e-4, 1.4e-4, 1.5e-4}},
        {"ETA=0.1:0.3:0.1", {0.1, 0.2, 0.3}},
        {"ALFW=0.3:-0.3:-0.1", {0.3, 0.2, 0.1, 0.0, -0.1, -0.2, -0.3}},
        {"OBR=1000:3000:1000", {1000, 2000, 3000}},
        {"WZ=12345.678:12345.679:0.0005", {12345.678, 12345.6785, 12345.679}},
    };
    for (const Case& c : cases) {
        const study::Axis axis = study::parseAxis(c.text);
        ASSERT_EQ(axis.values.size(), c.values.size()) << c.text;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_TRUE(sameBits(axis.values[i], c.values[i]))
                << c.text << " value " << i << ": " << axis.values[i] << " for " << c.values[i];
        }
    }
}

TEST(Study, APointIsTheSweepPointOfTheSameEdit) {
    const DataSet ds = referenceData("CYL2G001");
    analysis::ExecutionContext two;
    two.threads = 2;
    const std::vector<study::Point> points = study::run(ds, {study::parseAxis("OBR=0:4000:2000")}, two);
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const sweep::Point s = sweep::computePoint(ds, sweep::Variable::Speed, points[i].values[0]);
        EXPECT_EQ(points[i].status, s.status);
        EXPECT_EQ(points[i].completed, s.completed);
        if (!s.completed) continue;
        EXPECT_TRUE(sameBits(points[i].results.eps, s.results.eps));
        EXPECT_TRUE(sameBits(points[i].results.hmin, s.results.hmin));
        EXPECT_TRUE(sameBits(points[i].OMEGAGR, s.OMEGAGR));
    }
    EXPECT_EQ(points[0].status.rfind("refused: record B item 1 (OBR)", 0), 0u) << points[0].status;
}

TEST(Study, AttitudeAngleAndStabilityMargin) {
    EXPECT_EQ(study::attitudeAngle(312.0, 270.0), 42.0);
    EXPECT_EQ(study::attitudeAngle(10.0, 330.0), 40.0);    // across 0
    EXPECT_EQ(study::attitudeAngle(250.0, 270.0), -20.0);  // against the sense of rotation
    EXPECT_EQ(study::attitudeAngle(90.0, 270.0), 180.0);
    EXPECT_EQ(study::stabilityMargin(600.0, 300.0), 2.0);
    EXPECT_TRUE(std::isnan(study::stabilityMargin(-600.0, 300.0)));
}

// A study may vary only the items the data set has: FIPW(3) of a data set
// of two wedges is refused before any point, naming the item, unless LKL is
// varied with it (then the points without the wedge are refused one by one).
TEST(Study, ItemsTheDataSetDoesNotHaveAreRefusedNamingThem) {
    const DataSet two = referenceData("CYL2G001");  // LKL = 2
    using talwen::testing::messageOf;
    const auto axis = [](const char* item, std::vector<double> values) {
        return study::Axis{items::parse(item), std::move(values)};
    };
    struct Case {
        std::vector<study::Axis> axes;
        std::string message;  // "" = accepted
    };
    const std::vector<Case> cases{
        {{axis("FIPW(2)", {200, 205})}, ""},
        {{axis("FIPW(3)", {1, 2})}, "L: record C item 5 (FIPW(3)): the data set has no wedge 3 (LKL = 2)"},
        {{axis("OBR", {1000}), axis("NPFI(4)", {8})}, "L: record E item 4 (NPFI(4)): the data set has no wedge 4"},
        {{axis("YSW(3)", {0.1}), axis("LKL", {2, 3})}, ""},
        {{axis("RB", {0.1, std::nan("")})}, "L: record H item 2 (RB): 'nan' is not a number"},
        {{axis("NPZ", {1099511627776.0})}, "L: record F item 1 (NPZ): '1099511627776' is out of the range"},
    };
    for (const Case& c : cases) {
        const std::string msg = messageOf([&] { study::checkItems(two, c.axes, "L"); });
        if (c.message.empty()) {
            EXPECT_EQ(msg, "");
        } else {
            EXPECT_TRUE(msg.starts_with(c.message)) << msg;
            // run refuses it as well, before any point
            EXPECT_THROW(study::run(two, c.axes, analysis::ExecutionContext{}), input::InputError);
        }
    }
    // samples: each on its own
    const study::Sample fine{{items::parse("FIKW(2)"), 340}};
    const study::Sample absent{{items::parse("OBR"), 2000}, {items::parse("XSW(4)"), 0.1}};
    EXPECT_EQ(messageOf([&] { study::checkItems(two, std::vector<study::Sample>{fine}); }), "");
    EXPECT_EQ(messageOf([&] { study::checkItems(two, std::vector<study::Sample>{fine, absent}); }),
              "record D item 7 (XSW(4)): the data set has no wedge 4 (LKL = 2)");
    EXPECT_THROW(study::runSamples(two, {fine, absent}, analysis::ExecutionContext{}), input::InputError);
    // with LKL in the sample, a point without the wedge is refused by itself
    const study::Sample fewer{{items::parse("LKL"), 1}, {items::parse("FIPW(2)"), 200}};
    EXPECT_EQ(messageOf([&] { study::checkItems(two, std::vector<study::Sample>{fewer}); }), "");
    const study::Point p = study::computeSample(two, fewer);
    EXPECT_FALSE(p.completed);
    EXPECT_EQ(p.status, "refused: record C item 3 (FIPW(2)): the data set has no wedge 2 (LKL = 1)");
}

}  // namespace
