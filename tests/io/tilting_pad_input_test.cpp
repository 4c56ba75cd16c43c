#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/trailer.hpp"
#include "io/writer.hpp"
#include "support/messages.hpp"

namespace {

using talwen::DataSet;
using namespace talwen::input;

constexpr const char* kLabel = "DAN/PADS0001.DAN";

std::string head(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "   heading " + std::to_string(i) + "\n";
    return s;
}

// Records A .. H with `wedges` in record B (records C, D, E one line each
// when there are none), then `after`.
std::string dataSet(const std::string& lkl, const std::string& after) {
    const bool none = lkl == "0";
    return head(10) + "2500 270 0.2 270 50 0.02 0\n" + head(2) + "3000 0.1 0.05 0 0.0001 " + lkl + "\n" + head(2) +
           (none ? "\n" : "10 170 190 350\n") + head(2) + (none ? "\n" : "0 0 0 0\n") + head(2) +
           (none ? "\n" : "32 32\n") + head(2) + "16 1e-06 20000 0.0001 100 0.05 0\n" + head(2) + "0 870 1 1e-07\n" +
           head(5) + "0 0.1 1 1 0 1 0\n" + after;
}

// Four pads, load between pads, preload 0.25, pivots at 60 % of the arc.
const std::string kPads =
    "TILTING PADS (a tilting-pad bearing: LKL = 0 above)\n"
    "   NPAD   WHIRL\n"
    "4 1.0\n"
    "   PADARC[ST] PIVOT[ST] POFF PRELD PADJ[KG*M2] NPFIP\n"
    "80 225 0.6 0.25 0.0001 64\n"
    "80 315 0.6 0.25 0.0001 64\n"
    "80 405 0.6 0.25 0.0001 64\n"
    "80 495 0.6 0.25 0.0001 64\n";

using talwen::testing::messageOf;

TEST(TiltingPadInput, ThePadsBlockAfterRecordHMakesATiltingPadBearing) {
    for (const std::string& between : {std::string(), std::string("a comment\n\n"),
                                       std::string("\n") + std::string(80, '*') + "\n     ZBIOR PADS0001.DAN\n" +
                                           std::string(80, '*') + "\n"}) {
        const std::string text = dataSet("0", between + kPads);
        const ReadResult r = DANE(text, kLabel);
        const DataSet& d = r.data;
        EXPECT_EQ(r.end, dataSet("0", "").size());  // the records end where they did
        EXPECT_EQ(d.LKL, 0);
        EXPECT_EQ(d.NPAD, 4);
        EXPECT_EQ(d.WHIRL, 1.0);
        EXPECT_EQ(d.PIVOT[1], 225);
        EXPECT_EQ(d.PIVOT[4], 495);
        EXPECT_EQ(d.POFF[2], 0.6);
        EXPECT_EQ(d.PRELD[3], 0.25);
        EXPECT_EQ(d.PADJ[4], 0.0001);
        EXPECT_EQ(d.NPFIP[1], 64);
        EXPECT_EQ(d.PADARC[4], 80);
        EXPECT_NO_THROW(validateTiltingPads(d, kLabel));
        EXPECT_NO_THROW(validate(d, kLabel));
    }
}

// A data set with wedges never becomes a tilting-pad bearing, whatever text
// follows record H; one without wedges and without pads is refused as ever.
TEST(TiltingPadInput, FixedBoresAreNeverTakenForPads) {
    const DataSet d = DANE(dataSet("2", kPads), kLabel).data;
    EXPECT_EQ(d.NPAD, 0);
    EXPECT_EQ(d.LKL, 2);
    EXPECT_NO_THROW(validate(d, kLabel));

    const DataSet none = DANE(dataSet("0", "TILTING PAD text that is no block\n"), kLabel).data;
    EXPECT_EQ(none.NPAD, 0);
    EXPECT_EQ(messageOf([&] { validate(none, kLabel); }),
              "DAN/PADS0001.DAN: record B item 6 (LKL) = 0: the number of wedges must be from 1 to 4");
}

// The trailer of a completed run goes right after record H; the pads block
// stays after it and reads the same.
TEST(TiltingPadInput, TheTrailerKeepsThePadsBlock) {
    const std::string text = dataSet("0", kPads);
    const ReadResult r = DANE(text, kLabel);
    const std::string once = stamp(text, r.end, "PADS0001");
    const std::string twice = stamp(once, DANE(once, kLabel).end, "PADS0001");
    EXPECT_EQ(once, twice);
    EXPECT_NE(once.find(kPads), std::string::npos);
    const DataSet again = DANE(twice, kLabel).data;
    EXPECT_EQ(again.NPAD, 4);
    EXPECT_EQ(again.PIVOT, r.data.PIVOT);
}

// Record K, optional: the pivots' stiffness (0 = rigid, as without it). The
// writer adds it only when a pivot is elastic, so a data set of rigid
// pivots is written as before; what it writes reads back the same.
TEST(TiltingPadInput, PivotStiffnessIsAnOptionalRecordK) {
    const DataSet rigid = DANE(dataSet("0", kPads), kLabel).data;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rigid.PIVK[static_cast<std::size_t>(k)], 0.0);
    const std::string written = writeDataSet(rigid, "pads");
    EXPECT_EQ(written.find("PIVOT STIFFNESS"), std::string::npos);

    const DataSet elastic = DANE(dataSet("0", kPads + "\nPIVOT STIFFNESS [N/m], 0 = rigid\n2e9 0 2.5e8,\n 1e9\n"), kLabel).data;
    EXPECT_EQ(elastic.PIVK[1], 2e9);
    EXPECT_EQ(elastic.PIVK[2], 0.0);
    EXPECT_EQ(elastic.PIVK[3], 2.5e8);
    EXPECT_EQ(elastic.PIVK[4], 1e9);
    EXPECT_EQ(elastic.PIVOT, rigid.PIVOT);
    EXPECT_NO_THROW(validate(elastic, kLabel));
    const DataSet back = DANE(writeDataSet(elastic, "pads"), kLabel).data;
    EXPECT_EQ(back.PIVK, elastic.PIVK);
    EXPECT_EQ(back.PADJ, elastic.PADJ);
    // the stamped data set keeps record K
    const std::string text = dataSet("0", kPads + "PIVOT STIFFNESS\n2e9 2e9 2e9 2e9\n");
    const std::string once = stamp(text, DANE(text, kLabel).end, "PADS0001");
    EXPECT_EQ(DANE(once, kLabel).data.PIVK[4], 2e9);
}

TEST(TiltingPadInput, RefusesPadsTheModelCannotCompute) {
    struct Case {
        std::string block;
        std::string message;  // a part of it
    };
    const auto pads = [](const std::string& first) {
        return "TILTING PADS\n h\n4 1\n h\n" + first +
               "\n80 315 0.6 0.25 0 64\n80 405 0.6 0.25 0 64\n80 495 0.6 0.25 0 64\n";
    };
    const Case cases[] = {
        {"TILTING PADS\n h\n13 1\n h\n", "record I item 1 (NPAD): 13 pads, from 1 to 12 are allowed"},
        {"TILTING PADS\n h\n4 1\n h\n80 225 0.6 0.25 0 64\n", "the file ends before this value"},
        {pads("80 225 0.6 0.25 0 63"), "record J item 6 (NPFIP(1)) = 63: must be an even number"},
        {pads("80 225 1.2 0.25 0 64"), "record J item 3 (POFF(1)) = 1.2"},
        {pads("80 225 0.6 1 0 64"), "record J item 4 (PRELD(1)) = 1"},
        {pads("0 225 0.6 0.25 0 64"), "record J item 1 (PADARC(1)) = 0"},
        // arcs of no width, or so narrow for their grid that its lines would fall on one angle
        {pads("8e-318 225 0.6 0.25 0 64"), "record J item 1 (PADARC(1)) = 8e-318: a pad must span more than"},
        {pads("1e-13 225 0.6 0.25 0 64"), "record J item 1 (PADARC(1)) = 1e-13: a pad must span more than"},
        {pads("1e-8 225 0.6 0.25 0 1000000"), "(PADARC(1)) = 1e-08: the arc is too narrow for its 1000000 grid"},
        {pads("80 225 0.6 0.25 -1 64"), "record J item 5 (PADJ(1)) = -1"},
        {pads("80 300 0.6 0.25 0 64"), "the pads overlap or are not in order"},
        {pads("100 225 0.6 0.25 0 64"), "the pads overlap or are not in order"},
        {pads("80 225 0.6 0.25 0 64.0"), "record J item 6 (NPFIP(1)): '64.0' is not an integer"},
        {pads("80 225 0.6 0.25 0 64") + "PIVOT STIFFNESS\n1e9 1e9 -5 1e9\n", "record K item 3 (PIVK(3)) = -5"},
        {pads("80 225 0.6 0.25 0 64") + "PIVOT STIFFNESS\n1e9 1e9 1e9\n", "record K item 4 (PIVK(4))"},
        {"TILTING PADS\n h\n4 -1\n h\n80 225 0.6 0.25 0 64\n80 315 0.6 0.25 0 64\n80 405 0.6 0.25 0 64\n"
         "80 495 0.6 0.25 0 64\n",
         "record I item 2 (WHIRL) = -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const std::string msg = messageOf([&] { validateTiltingPads(DANE(dataSet("0", c.block), kLabel).data, kLabel); });
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        EXPECT_EQ(msg.rfind(kLabel, 0), 0u) << msg;
    }
}

}  // namespace
