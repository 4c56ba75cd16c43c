// Values no data set may hold: refused with the reader's words wherever they
// come from (the reader, a study, the Python module), the item named as the
// reader names it, and long texts shown cut.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "io/checks.hpp"
#include "io/item_values.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "io/writer.hpp"
#include "model/items.hpp"
#include "support/messages.hpp"
#include "support/workdir.hpp"

namespace {

using namespace talwen;
using namespace talwen::input;

DataSet fourWedges() {
    return DANE(talwen::testing::referenceDataSet("FOUR4W01"), "FOUR4W01").data;
}

using talwen::testing::messageOf;

// The four-wedge data set made a tilting-pad bearing of twelve pads.
DataSet twelvePads() {
    DataSet ds = fourWedges();
    ds.LKL = 0;
    ds.NPAD = kMaxPads;
    for (int k = 1; k <= kMaxPads; ++k) {
        const auto K = static_cast<std::size_t>(k);
        ds.PADARC[K] = 25;
        ds.PIVOT[K] = 30.0 * k;
        ds.POFF[K] = 0.5;
        ds.NPFIP[K] = 16;
    }
    return ds;
}

// Every item of every wedge of a data set of four wedges, and every item of
// every pad of one of twelve pads.
template <class F>
void forEachItem(F&& f) {
    for (const items::Item& item : items::all()) {
        const int most = item.perWedge ? kMaxWedges : item.perPad ? kMaxPads : 0;
        for (int k = most > 0 ? 1 : 0; k <= most; ++k) f(items::Ref{&item, k});
    }
}

TEST(ItemPlace, EveryItemIsWhereTheReaderFindsIt) {
    // Each item in turn is written as a text the reader cannot read; the
    // reader's message names the record, the number and the name of the
    // value it stopped at.
    forEachItem([](const items::Ref& ref) {
        // the counts of the per-wedge and per-pad values: checked below
        if (ref.item->name == "LKL" || ref.item->name == "NPAD") return;
        DataSet ds = ref.item->record >= 'I' ? twelvePads() : fourWedges();
        const double sentinel = ref.item->integer ? 424242 : 123456.789;
        items::set(ds, ref, sentinel);
        std::string text = writeDataSet(ds, "probe");
        const std::string shown = ref.item->integer ? "424242" : "123456.789";
        const std::size_t at = text.find(shown);
        ASSERT_NE(at, std::string::npos) << ref.text();
        ASSERT_EQ(text.find(shown, at + 1), std::string::npos) << ref.text();
        text.replace(at, shown.size(), "x!");
        const std::string msg = messageOf([&] { DANE(text, "L"); });
        const std::size_t colon = msg.find(": ");
        ASSERT_NE(colon, std::string::npos) << msg;
        EXPECT_EQ(msg.substr(colon + 2, msg.find(": ", colon + 2) - colon - 2), itemPlace("", ref)) << msg;
    });
    EXPECT_EQ(itemPlace("L", items::parse("LKL")), "L: record B item 6 (LKL)");
    EXPECT_EQ(itemPlace("", items::parse("FIKW(2)")), "record C item 4 (FIKW(2))");
    EXPECT_EQ(itemPlace("", items::parse("NPFI(3)")), "record E item 3 (NPFI(3))");
    EXPECT_EQ(itemPlace("", items::parse("NPAD")), "record I item 1 (NPAD)");
    EXPECT_EQ(itemPlace("", items::parse("PIVOT(2)")), "record J item 8 (PIVOT(2))");
}

TEST(ItemValues, EveryRealItemRefusesNaNAndInfinitiesInTheReadersWords) {
    forEachItem([](const items::Ref& ref) {
        if (ref.item->integer) return;
        const std::string place = itemPlace("X", ref);
        const struct {
            double value;
            std::string why;
        } cases[] = {
            {std::numeric_limits<double>::quiet_NaN(), "'nan' is not a number"},
            {std::numeric_limits<double>::infinity(),
             "'inf' is out of the range of a real number (magnitude at most 1.7976931348623157e+308)"},
            {-std::numeric_limits<double>::infinity(), "'-inf' is out of the range of a real number"},
        };
        for (const auto& c : cases) {
            DataSet ds = ref.item->record >= 'I' ? twelvePads() : fourWedges();
            items::set(ds, ref, c.value);
            const std::string msg = messageOf([&] { validate(ds, "X"); });
            EXPECT_TRUE(msg.starts_with(place + ": " + c.why)) << msg;
            EXPECT_TRUE(messageOf([&] { checkItemValue("X", ref, c.value); }).starts_with(place + ": " + c.why));
        }
        EXPECT_EQ(messageOf([&] { checkItemValue("X", ref, std::numeric_limits<double>::max()); }), "");
    });
    // a wedge the data set does not have holds no value to check
    DataSet two = fourWedges();
    two.LKL = 2;
    two.FIPW[3] = std::nan("");
    EXPECT_EQ(messageOf([&] { checkItemValue("X", items::parse("FIPW(1)"), two.FIPW[1]); }), "");
}

TEST(ItemValues, IntegerItemsTakeWholeNumbersWithinAnInt) {
    const items::Ref npz = items::parse("NPZ");
    const struct {
        double value;
        std::string message;
    } cases[] = {
        {2147483647, ""},
        {-2147483648.0, ""},
        {2147483648.0, "X: record F item 1 (NPZ): '2147483648' is out of the range of an integer (-2147483648 .. "
                       "2147483647)"},
        {-2147483649.0, "X: record F item 1 (NPZ): '-2147483649' is out of the range of an integer"},
        {1099511627776.0, "X: record F item 1 (NPZ): '1099511627776' is out of the range of an integer"},
        {std::numeric_limits<double>::infinity(), "X: record F item 1 (NPZ): 'inf' is out of the range of an integer"},
        {12.5, "X: record F item 1 (NPZ): '12.5' is not an integer"},
        {std::nan(""), "X: record F item 1 (NPZ): 'nan' is not a number"},
    };
    for (const auto& c : cases) {
        const std::string msg = messageOf([&] { checkItemValue("X", npz, c.value); });
        if (c.message.empty()) {
            EXPECT_EQ(msg, "") << c.value;
        } else {
            EXPECT_TRUE(msg.starts_with(c.message)) << msg;
        }
    }
    EXPECT_EQ(messageOf([&] { refuseIntegerText("", items::parse("NPFI(2)"), "-1180591620717411303424"); }),
              "record E item 2 (NPFI(2)): '-1180591620717411303424' is out of the range of an integer "
              "(-2147483648 .. 2147483647)");
}

TEST(ItemValues, TheReaderSaysTheRangeItRefused) {
    std::string big = talwen::testing::referenceDataSet("CYL2G001");
    big.replace(big.find("5000.0 270.0"), 6, "1e999");
    EXPECT_NE(messageOf([&] { DANE(big, "L"); })
                  .find("record A item 1 (WZ): '1e999' is out of the range of a real number (magnitude at most "
                        "1.7976931348623157e+308)"),
              std::string::npos);
}

TEST(ItemValues, AHugeTokenIsQuotedByItsBeginningAndItsLength) {
    // A megabyte of digits where WZ stands, and a megabyte of letters: the
    // message stays one short line.
    for (const char fill : {'7', 'x'}) {
        std::string text = talwen::testing::referenceDataSet("CYL2G001");
        const std::string token(1 << 20, fill);
        text.replace(text.find("5000.0 270.0"), 6, token);
        const std::string msg = messageOf([&] { DANE(text, "L"); });
        EXPECT_LT(msg.size(), 200u) << msg.substr(0, 300);
        EXPECT_NE(msg.find("record A item 1 (WZ): '" + std::string(32, fill) + "... (1048576 characters)'"),
                  std::string::npos)
            << msg.substr(0, 300);
    }
    EXPECT_EQ(printable(std::string(40, 'a')), std::string(40, 'a'));
    EXPECT_EQ(printable(std::string(41, 'a')), std::string(32, 'a') + "... (41 characters)");
    const std::string longName(5000, 'N');
    EXPECT_LT(messageOf([&] { paddedName(longName); }).size(), 120u);
}

}  // namespace
