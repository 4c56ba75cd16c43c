/*
 * Checks the data-set input path end to end. DANE reads records A to H from text, where values are
 * separated by blanks, commas or tabs and heading lines are skipped, into a DataSet, and reports
 * as `end` the offset just past the line holding the last value of record H. validate then checks
 * the values the model needs, stamp inserts or replaces the trailer right after that offset, and
 * readControlName, checkName and replaceFile handle the control file, the data-set name and the
 * rewriting of the data file. Errors are compared by their full message text, which names the
 * label, the line, the record and the item. Reference data sets under TALWEN_TEST_DATA tie the
 * reading and the stamping to stored expected files.
 */
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/trailer.hpp"
#include "support/messages.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using talwen::DataSet;
using namespace talwen::input;

// Each subdirectory holds NAME.DAN, exit.txt and stamped.DAN. ReferenceDataSetsRead expects
// exactly eight such subdirectories.
const fs::path kReference = fs::path(TALWEN_TEST_DATA) / "reference";
// Every message starts with this label, followed by the line or by a colon.
constexpr const char* kLabel = "DAN/TEST0001.DAN";

// Binary mode keeps CR bytes, so CRLF files compare byte for byte.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes in binary mode as well, so the line endings of the test text reach the file unchanged.
void writeFile(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// pos jumps past the replacement. Otherwise, replacing "\n" with "\r\n" would find the inserted
// "\n" again and never finish.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
        s.replace(pos, from.size(), to);
    }
    return s;
}

using talwen::testing::messageOf;

// The expected trailer is an empty line, 80 stars, "     ZBIOR " plus the name and ".DAN", and 80
// stars, each line ended by eol. The caller passes the name already padded to 8 characters.
std::string trailer(std::string_view name8, std::string_view eol = "\n") {
    const std::string stars(80, '*');
    return std::string(eol) + stars + std::string(eol) + "     ZBIOR " + std::string(name8) + ".DAN" +
           std::string(eol) + stars + std::string(eol);
}

// ------------------------------------------------------------------ layout --

// Records A .. H as the values of a two-wedge bearing, each on one line.
struct Records {
    // The last item of A is ILEP. B ends with LKL = 2, so C, D and E hold the values of two
    // wedges.
    std::string A = "5000.0 270.0 0.5 300.0 50.0 0.02 0";
    std::string B = "3000.0 0.1 0.05 0.04 0.0001 2";
    std::string C = "10.0 170.0 190.0 350.0";
    std::string D = "0.0 0.1 -0.2 0.0";
    std::string E = "32 30";
    std::string F = "10 1e-05 3000 0.005 300 0.05 1";
    std::string G = "100000.0 870.0 1.0 5e-06";
    std::string H = "0.1 0.5 1.0 1.5 30.0 1.2 0.8";
};

// Any letter other than A to G returns H.
std::string& record(Records& r, char letter) {
    switch (letter) {
        case 'A': return r.A;
        case 'B': return r.B;
        case 'C': return r.C;
        case 'D': return r.D;
        case 'E': return r.E;
        case 'F': return r.F;
        case 'G': return r.G;
        default: return r.H;
    }
}

// The data set with its heading lines (lines 1-10, A 11, B 14, C 17, D 20,
// E 23, F 26, G 29, H 35).
std::string compose(const Records& r) {
    // Numbered filler lines that the reader must skip.
    const auto head = [](int n) {
        std::string s;
        for (int i = 1; i <= n; ++i) s += "   naglowek " + std::to_string(i) + "\n";
        return s;
    };
    // A record holding "\n" spans several lines and moves every later record down, and the
    // expected line numbers in the error cases depend on this.
    return head(10) + r.A + "\n" + head(2) + r.B + "\n" + head(2) + r.C + "\n" + head(2) + r.D + "\n" + head(2) +
           r.E + "\n" + head(2) + r.F + "\n" + head(2) + r.G + "\n" + head(5) + r.H + "\n";
}

// The same values spread over lines, with commas, blanks around commas, tabs,
// empty lines inside records and text after the last value of a record.
const char* const kSpread =
    "TALWEN\n\n\n\n\n\n\n\n\n\n"
    "5000.0, 270.0, 0.5, 300.0, 50.0, 0.02, 0   RECORD A, TEKST\n"
    "\n"
    "\n"
    "3000.0,0.1,0.05,0.04,0.0001,2,  LKL=2\n"
    "   katy\n"
    "\n"
    "10.0, 170.0,\n"
    "190.0, 350.0   (rekord C na dwoch liniach)\n"
    "\n"
    "\n"
    "0.0\t0.1 ,\t-0.2\n"
    "\n"
    "   , 0.0 koniec rekordu D\n"
    "NPFI\n"
    "\n"
    "32,30,\n"
    "\n"
    "\n"
    "10\n"
    "1e-05\n"
    "3000\n"
    "0.005\n"
    "300\n"
    "0.05\n"
    "1   <- IDRUK\n"
    "\n"
    "\n"
    "100000.0 , 870.0 , 1.0 , 5e-06 , dodatkowy tekst\n"
    "\n\n\n\n\n"
    "0.1,0.5,1.0,1.5,30.0,1.2,0.8, KONIEC\n";

// Every field of two data sets, compared exactly.
void expectSameData(const DataSet& a, const DataSet& b) {
// The macro adds the field name to a failure. Doubles are compared exactly, because each spelling
// must give the same bits.
#define TALWEN_SAME(field) EXPECT_EQ(a.field, b.field) << #field
    TALWEN_SAME(WZ);
    TALWEN_SAME(ALFW);
    TALWEN_SAME(EPS);
    TALWEN_SAME(GAM);
    TALWEN_SAME(TEMP);
    TALWEN_SAME(ETA);
    TALWEN_SAME(ILEP);
    TALWEN_SAME(OBR);
    TALWEN_SAME(D);
    TALWEN_SAME(L);
    TALWEN_SAME(BR);
    TALWEN_SAME(CR);
    TALWEN_SAME(LKL);
    TALWEN_SAME(FIPW);
    TALWEN_SAME(FIKW);
    TALWEN_SAME(XSW);
    TALWEN_SAME(YSW);
    TALWEN_SAME(NPFI);
    TALWEN_SAME(NPZ);
    TALWEN_SAME(TOL);
    TALWEN_SAME(IMAX);
    TALWEN_SAME(DOKW);
    TALWEN_SAME(ISOM);
    TALWEN_SAME(DXY0);
    TALWEN_SAME(IDRUK);
    TALWEN_SAME(PZW);
    TALWEN_SAME(RO);
    TALWEN_SAME(KPAR);
    TALWEN_SAME(HGRW);
    TALWEN_SAME(RA);
    TALWEN_SAME(RB);
    TALWEN_SAME(KOM);
    TALWEN_SAME(KLA);
    TALWEN_SAME(FIO);
    TALWEN_SAME(RG);
    TALWEN_SAME(MI);
#undef TALWEN_SAME
}

// ---------------------------------------------------------------- reading --

TEST(DANE, OneRecordPerLineFillsEveryField) {
    // Default Records, so no heading or record line is changed.
    const std::string text = compose({});
    const ReadResult r = DANE(text, kLabel);
    const DataSet& d = r.data;
    EXPECT_EQ(d.WZ, 5000.0);
    EXPECT_EQ(d.ALFW, 270.0);
    EXPECT_EQ(d.EPS, 0.5);
    EXPECT_EQ(d.GAM, 300.0);
    EXPECT_EQ(d.TEMP, 50.0);
    EXPECT_EQ(d.ETA, 0.02);
    EXPECT_EQ(d.ILEP, 0);
    EXPECT_EQ(d.OBR, 3000.0);
    EXPECT_EQ(d.D, 0.1);
    EXPECT_EQ(d.L, 0.05);
    EXPECT_EQ(d.BR, 0.04);
    EXPECT_EQ(d.CR, 0.0001);
    EXPECT_EQ(d.LKL, 2);
    // The wedge tables are indexed from 1. Index 0 and the wedges beyond LKL stay 0.
    EXPECT_EQ(d.FIPW, (std::array<double, 5>{0, 10.0, 190.0, 0, 0}));
    EXPECT_EQ(d.FIKW, (std::array<double, 5>{0, 170.0, 350.0, 0, 0}));
    EXPECT_EQ(d.XSW, (std::array<double, 5>{0, 0.0, -0.2, 0, 0}));
    EXPECT_EQ(d.YSW, (std::array<double, 5>{0, 0.1, 0.0, 0, 0}));
    EXPECT_EQ(d.NPFI, (std::array<int, 5>{0, 32, 30, 0, 0}));
    EXPECT_EQ(d.NPZ, 10);
    EXPECT_EQ(d.TOL, 1e-05);
    EXPECT_EQ(d.IMAX, 3000);
    EXPECT_EQ(d.DOKW, 0.005);
    EXPECT_EQ(d.ISOM, 300);
    EXPECT_EQ(d.DXY0, 0.05);
    EXPECT_EQ(d.IDRUK, 1);
    EXPECT_EQ(d.PZW, 100000.0);
    EXPECT_EQ(d.RO, 870.0);
    EXPECT_EQ(d.KPAR, 1.0);
    EXPECT_EQ(d.HGRW, 5e-06);
    EXPECT_EQ(d.RA, 0.1);
    EXPECT_EQ(d.RB, 0.5);
    EXPECT_EQ(d.KOM, 1.0);
    EXPECT_EQ(d.KLA, 1.5);
    EXPECT_EQ(d.FIO, 30.0);
    EXPECT_EQ(d.RG, 1.2);
    EXPECT_EQ(d.MI, 0.8);
    // Nothing follows record H, so end is the whole text.
    EXPECT_EQ(r.end, text.size());
}

TEST(DANE, EveryWritingOfTheSameValuesReadsTheSame) {
    const std::string plain = compose({});
    const DataSet expected = DANE(plain, kLabel).data;

    Records exponents;
    // D and d exponents are read like E, and leading plus signs, leading zeros and a trailing or
    // leading point are accepted.
    exponents.A = "5.0D3 2.7d2 .5 3.0D+02 5.D1 2.0E-2 +0";
    exponents.B = "3.D3 1.0D-1 5.0e-2 4.0E-02 1.0d-4 +2";
    exponents.C = "1D1 1.7E2 190 350.";
    exponents.D = "0 1d-1 -2.0D-01 -0.0";
    exponents.E = "+32 030";
    exponents.F = "10 1.0D-5 3000 5.0d-3 300 .05 1";
    exponents.G = "1.0E+5 8.7D2 1 5.0D-06";
    exponents.H = "1.0E-1 .5 1 1.5d0 3D1 1.2 0.8";

    const std::vector<std::pair<std::string, std::string>> variants{
        {"spread over lines", kSpread},
        {"CRLF", replaceAll(plain, "\n", "\r\n")},
        {"spread, CRLF", replaceAll(kSpread, "\n", "\r\n")},
        {"exponent forms", compose(exponents)},
        {"no newline at the end", plain.substr(0, plain.size() - 1)},
    };
    // Each variant must give the same fields, and end must cover the whole text, because any text
    // after H's last value is on that same line.
    for (const auto& [name, text] : variants) {
        SCOPED_TRACE(name);
        const ReadResult r = DANE(text, kLabel);
        expectSameData(r.data, expected);
        EXPECT_EQ(r.end, text.size());
    }
}

TEST(DANE, EndIsJustPastTheLineOfTheLastValueOfRecordH) {
    const std::string plain = compose({});
    // Lines after record H are not part of the data set, so end stays at the length of the
    // composed text.
    EXPECT_EQ(DANE(plain + "uwagi po rekordzie H\n1 2 3\n", kLabel).end, plain.size());

    const std::string crlf = replaceAll(plain, "\n", "\r\n");
    EXPECT_EQ(DANE(crlf + "\r\nuwagi\r\n", kLabel).end, crlf.size());

    // Record H over two lines: the end follows the second one.
    Records split;
    // Text after the last value on the second line counts as part of that line.
    split.H = "0.1 0.5 1.0\n1.5 30.0 1.2 0.8 koniec";
    const std::string text = compose(split);
    EXPECT_EQ(DANE(text + "reszta\n", kLabel).end, text.size());
}

TEST(DANE, WithoutWedgesRecordsCDAndETakeOneLineEach) {
    // With LKL 0 or negative, C, D and E are each taken as one line whatever they hold. No wedge
    // values are stored, and F to H are still read at their usual lines.
    for (const char* lkl : {"0", "-1"}) {
        Records r;
        r.B = std::string("3000.0 0.1 0.05 0.04 0.0001 ") + lkl;
        r.C = "brak klinow";
        r.D = "";
        r.E = "7 7 7";
        const ReadResult read = DANE(compose(r), kLabel);
        EXPECT_EQ(read.data.LKL, std::stoi(lkl));
        EXPECT_EQ(read.data.NPFI, (std::array<int, 5>{}));
        EXPECT_EQ(read.data.NPZ, 10);
        EXPECT_EQ(read.data.MI, 0.8);
    }
}

// With four wedges, C holds start and end pairs, D holds x and y pairs and E holds four counts,
// filling indices 1 to 4.
TEST(DANE, FourWedgesFillTheWholeTables) {
    Records r;
    r.B = "3000.0 0.1 0.05 0.04 0.0001 4";
    r.C = "50 130 140 220 230 310 320 400";
    r.D = "0 0 0 0 0 0 0.25 -0.25";
    r.E = "16 16 16 18";
    const DataSet d = DANE(compose(r), kLabel).data;
    EXPECT_EQ(d.FIPW, (std::array<double, 5>{0, 50, 140, 230, 320}));
    EXPECT_EQ(d.FIKW, (std::array<double, 5>{0, 130, 220, 310, 400}));
    EXPECT_EQ(d.XSW[4], 0.25);
    EXPECT_EQ(d.YSW[4], -0.25);
    EXPECT_EQ(d.NPFI, (std::array<int, 5>{0, 16, 16, 16, 18}));
}

TEST(DANE, ReferenceDataSetsRead) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(kReference)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string text = readFile(entry.path() / (name + ".DAN"));
        ReadResult r;
        // ASSERT stops this data set here if reading throws, so validate never sees an empty
        // result.
        ASSERT_NO_THROW(r = DANE(text, "DAN/" + name + ".DAN"));
        EXPECT_NO_THROW(validate(r.data, "DAN/" + name + ".DAN"));
        ++count;
    }
    EXPECT_EQ(count, 8u);
}

TEST(DANE, ReferenceSpreadDataSetReadsItsValues) {
    const DataSet d = DANE(readFile(kReference / "MIXFMT01" / "MIXFMT01.DAN"), "DAN/MIXFMT01.DAN").data;
    EXPECT_EQ(d.WZ, 9000.0);
    EXPECT_EQ(d.ILEP, 0);
    EXPECT_EQ(d.CR, 0.00011);
    EXPECT_EQ(d.LKL, 2);
    EXPECT_EQ(d.FIPW[2], 192.0);
    EXPECT_EQ(d.FIKW[2], 348.0);
    EXPECT_EQ(d.NPFI, (std::array<int, 5>{0, 26, 26, 0, 0}));
    EXPECT_EQ(d.NPZ, 8);
    EXPECT_EQ(d.TOL, 1.0e-5);
    EXPECT_EQ(d.IDRUK, 1);
    EXPECT_EQ(d.PZW, 1.0e5);
    EXPECT_EQ(d.HGRW, 5.5e-6);
    EXPECT_EQ(d.RA, 0.2);
    EXPECT_EQ(d.FIO, 30.0);
    EXPECT_EQ(d.MI, 0.0);
}

// ------------------------------------------------------------ read errors --

TEST(DANE, MessageNamesFileLineRecordAndItem) {
    Records r;
    r.F = "10 1e-05 abc 0.005 300 0.05 1";
    EXPECT_EQ(messageOf([&] { DANE(compose(r), kLabel); }),
              "DAN/TEST0001.DAN line 26: record F item 3 (IMAX): 'abc' is not an integer");
}

TEST(DANE, RefusesBadRecords) {
    struct Case {
        const char* what;
        char record;
        std::string values;
        std::string message;
    };
    // For records spread over lines, the reported line is the line of the bad value: C starts on
    // 17 and its empty value is on 18, while F starts on 26 and "zero" is three lines down, on 29.
    const std::vector<Case> cases{
        {"real for an integer", 'F', "10 1e-05 3000.0 0.005 300 0.05 1",
         "line 26: record F item 3 (IMAX): '3000.0' is not an integer"},
        {"exponent for an integer", 'E', "32 3E1", "line 23: record E item 2 (NPFI(2)): '3E1' is not an integer"},
        {"letters in a real", 'A', "5000.0 270.0 x0.5 300.0 50.0 0.02 0",
         "line 11: record A item 3 (EPS): 'x0.5' is not a number"},
        {"empty value", 'A', "5000.0,,270.0 0.5 300.0 50.0 0.02 0",
         "line 11: record A item 2 (ALFW): a comma with no value before it"},
        {"empty first value", 'G', ", 100000.0 870.0 1.0 5e-06",
         "line 29: record G item 1 (PZW): a comma with no value before it"},
        {"empty value over a line break", 'C', "10.0, 170.0,\n, 190.0 350.0",
         "line 18: record C item 3 (FIPW(2)): a comma with no value before it"},
        {"slash", 'B', "3000.0 0.1 / 0.04 0.0001 2", "line 14: record B item 3 (L): '/'"},
        {"repeat count", 'D', "4*0.0", "line 20: record D item 1 (XSW(1)): '4*0.0': repeat counts are not supported"},
        {"too many wedges", 'B', "3000.0 0.1 0.05 0.04 0.0001 5",
         "line 14: record B item 6 (LKL): 5 wedges, at most 4 are allowed"},
        {"integer out of range", 'E', "99999999999 30",
         "line 23: record E item 1 (NPFI(1)): '99999999999' is out of the range of an integer"},
        {"real out of range", 'G', "1e999 870.0 1.0 5e-06",
         "line 29: record G item 1 (PZW): '1e999' is out of the range of a real number"},
        {"bad value on a continuation line", 'F', "10\n1e-05\n3000\nzero",
         "line 29: record F item 4 (DOKW): 'zero' is not a number"},
        {"record H cut short", 'H', "0.1 0.5 1.0 1.5",
         "line 35: record H item 5 (FIO): the file ends before this value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records r;
        record(r, c.record) = c.values;
        const std::string msg = messageOf([&] { DANE(compose(r), kLabel); });
        // starts_with is used because some messages carry more text after the part checked, such
        // as the slash case, which checks only "'/'".
        EXPECT_TRUE(msg.starts_with(std::string(kLabel) + " " + c.message)) << msg;
    }
}

TEST(DANE, RefusesTokensThatAreNotRealNumbers) {
    // Each token takes the place of RA. Signs, points or exponents without digits, misplaced
    // signs, hex, quoted values and the words inf and nan are all refused.
    for (const char* token : {"abc", "1.5e", "1.0x", "e5", ".", "-", "+", "inf", "nan", "0x10", "1.5e+", "1.0+5",
                              "--1", "1..0", "'1.0'"}) {
        SCOPED_TRACE(token);
        Records r;
        r.H = std::string(token) + " 0.5 1.0 1.5 30.0 1.2 0.8";
        const std::string msg = messageOf([&] { DANE(compose(r), kLabel); });
        EXPECT_TRUE(msg.starts_with(std::string(kLabel) + " line 35: record H item 1 (RA): '")) << msg;
        EXPECT_TRUE(msg.ends_with("is not a number")) << msg;
    }
}

TEST(DANE, RefusesFilesThatEndEarly) {
    const std::string plain = compose({});
    // Returns the first n lines, each with its newline.
    const auto upToLine = [&](int n) {
        std::size_t pos = 0;
        for (int i = 0; i < n; ++i) pos = plain.find('\n', pos) + 1;
        return plain.substr(0, pos);
    };
    EXPECT_EQ(messageOf([&] { DANE("", kLabel); }),
              std::string(kLabel) + " line 1: record A item 1 (WZ): the file ends before this value");
    EXPECT_EQ(messageOf([&] { DANE(upToLine(5), kLabel); }),
              std::string(kLabel) + " line 5: record A item 1 (WZ): the file ends before this value");
    EXPECT_EQ(messageOf([&] { DANE(upToLine(29), kLabel); }),
              std::string(kLabel) + " line 29: record H item 1 (RA): the file ends before this value");
    EXPECT_EQ(messageOf([&] { DANE(upToLine(34), kLabel); }),
              std::string(kLabel) + " line 34: record H item 1 (RA): the file ends before this value");

    // With no wedges, C is taken as a whole line, so running out before it gives a record-level
    // message without an item.
    Records none;
    none.B = "3000.0 0.1 0.05 0.04 0.0001 0";
    const std::string noWedges = compose(none);
    std::size_t pos = 0;
    for (int i = 0; i < 16; ++i) pos = noWedges.find('\n', pos) + 1;  // through the headings after B
    EXPECT_EQ(messageOf([&] { DANE(noWedges.substr(0, pos), kLabel); }),
              std::string(kLabel) + " line 16: record C: the file ends before this record");
}

// ---------------------------------------------------------------- validate --

TEST(Validate, AcceptsTheReadDataSet) {
    // The default records pass validation.
    DataSet d = DANE(compose({}), kLabel).data;
    EXPECT_NO_THROW(validate(d, kLabel));

    // The oil law replaces a zero viscosity of the data set.
    d.ILEP = 1;
    d.ETA = 0.0;
    EXPECT_NO_THROW(validate(d, kLabel));

    // Angles are not normalised: a wedge may run past 360 degrees.
    d.FIPW[2] = 190.0;
    d.FIKW[2] = 365.0;
    EXPECT_NO_THROW(validate(d, kLabel));
}

TEST(Validate, RefusesWhatTheModelCannotCompute) {
    struct Case {
        std::function<void(DataSet&)> change;
        std::string message;
    };
    // The ranges checked are: LKL from 1 to 4, positive sizes, speed, clearance, tolerance and
    // HGRW, a positive ETA, a positive TEMP when ILEP is 1 or 2, IMAX of at least 2, each wedge
    // ending beyond its start, and even counts of at least 2. Values are printed in short form, as
    // in -1e-05.
    const std::vector<Case> cases{
        {[](DataSet& d) { d.LKL = 0; }, "record B item 6 (LKL) = 0: the number of wedges must be from 1 to 4"},
        {[](DataSet& d) { d.LKL = 5; }, "record B item 6 (LKL) = 5: the number of wedges must be from 1 to 4"},
        {[](DataSet& d) { d.LKL = -3; }, "record B item 6 (LKL) = -3:"},
        {[](DataSet& d) { d.OBR = 0; }, "record B item 1 (OBR) = 0: must be greater than 0"},
        {[](DataSet& d) { d.D = 0; }, "record B item 2 (D) = 0: must be greater than 0"},
        {[](DataSet& d) { d.L = -0.05; }, "record B item 3 (L) = -0.05: must be greater than 0"},
        {[](DataSet& d) { d.CR = 0; }, "record B item 5 (CR) = 0: must be greater than 0"},
        {[](DataSet& d) { d.ETA = 0; }, "record A item 6 (ETA) = 0: must be greater than 0"},
        {[](DataSet& d) { d.ETA = -0.02; }, "record A item 6 (ETA) = -0.02: must be greater than 0"},
        {[](DataSet& d) { d.ILEP = 1, d.TEMP = 0; }, "record A item 5 (TEMP) = 0: must be greater than 0 C"},
        {[](DataSet& d) { d.ILEP = 2, d.TEMP = -10; }, "record A item 5 (TEMP) = -10: must be greater than 0 C"},
        {[](DataSet& d) { d.HGRW = 0; }, "record G item 4 (HGRW) = 0: must be greater than 0"},
        {[](DataSet& d) { d.TOL = 0; }, "record F item 2 (TOL) = 0: must be greater than 0"},
        {[](DataSet& d) { d.TOL = -1e-5; }, "record F item 2 (TOL) = -1e-05: must be greater than 0"},
        {[](DataSet& d) { d.IMAX = 1; }, "record F item 3 (IMAX) = 1: must be at least 2"},
        {[](DataSet& d) { d.FIKW[2] = 190; },
         "record C item 4 (FIKW(2)) = 190: the wedge must end beyond its start angle FIPW(2) = 190"},
        {[](DataSet& d) { d.FIKW[1] = 5; },
         "record C item 2 (FIKW(1)) = 5: the wedge must end beyond its start angle FIPW(1) = 10"},
        {[](DataSet& d) { d.NPFI[2] = 31; }, "record E item 2 (NPFI(2)) = 31: must be an even number of at least 2"},
        {[](DataSet& d) { d.NPFI[1] = 0; }, "record E item 1 (NPFI(1)) = 0: must be an even number of at least 2"},
        {[](DataSet& d) { d.NPFI[1] = -2; }, "record E item 1 (NPFI(1)) = -2: must be an even number"},
        {[](DataSet& d) { d.NPZ = 9; }, "record F item 1 (NPZ) = 9: must be an even number of at least 2"},
        {[](DataSet& d) { d.NPZ = 0; }, "record F item 1 (NPZ) = 0: must be an even number of at least 2"},
    };
    // Each case changes a fresh copy, so only one value is wrong at a time.
    const DataSet good = DANE(compose({}), kLabel).data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DataSet d = good;
        c.change(d);
        const std::string msg = messageOf([&] { validate(d, kLabel); });
        EXPECT_TRUE(msg.starts_with(std::string(kLabel) + ": " + c.message)) << msg;
    }
}

// LKL is 2, so bad values in wedges 3 and 4 are ignored.
TEST(Validate, OnlyTheWedgesInUseAreChecked) {
    DataSet d = DANE(compose({}), kLabel).data;
    d.NPFI[3] = 1;
    d.FIKW[4] = -1;
    EXPECT_NO_THROW(validate(d, kLabel));
}

// ------------------------------------------------------------------- stamp --

TEST(Stamp, ReferenceDataSetsGetTheirTrailerAndDoNotGrow) {
    for (const auto& entry : fs::directory_iterator(kReference)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (readFile(entry.path() / "exit.txt").substr(0, 1) != "0") continue;  // run ended early: no trailer
        SCOPED_TRACE(name);
        const std::string text = readFile(entry.path() / (name + ".DAN"));
        const std::string expected = readFile(entry.path() / "stamped.DAN");

        // The stamped text must match the stored file exactly.
        const std::string once = stamp(text, DANE(text, name).end, name);
        EXPECT_EQ(once, expected);

        // Reading the stamped text gives the same data, and stamping it again changes nothing.
        const ReadResult again = DANE(once, name);
        expectSameData(again.data, DANE(text, name).data);
        EXPECT_EQ(stamp(once, again.end, name), expected);
    }
}

TEST(Stamp, KeepsOtherTextAfterTheTrailer) {
    const std::string plain = compose({});
    // The notes stay after the inserted trailer, and a second stamp leaves the text unchanged.
    const std::string notes = "uwagi do obliczen\n\n1 2 3\n";
    const std::string once = stamp(plain + notes, plain.size(), "TEST0001");
    EXPECT_EQ(once, plain + trailer("TEST0001") + notes);
    EXPECT_EQ(stamp(once, DANE(once, kLabel).end, "TEST0001"), once);
}

TEST(Stamp, ReplacesOnlyATrailerRightAfterRecordH) {
    const std::string plain = compose({});
    const std::string stars(80, '*');
    struct Case {
        const char* what;
        std::string after;     // text after record H before the run
        std::string expected;  // text after record H after the run
    };
    // An old trailer is replaced only when it directly follows record H and keeps the exact form:
    // an empty line, 80 stars, ZBIOR with an 8-character name and .DAN, then the stars. It may use
    // CRLF or lack a final newline. In every other case the new trailer is inserted and the old
    // text is kept after it.
    const std::vector<Case> cases{
        {"earlier trailer of another name", trailer("OLDNAME ") + "dalej\n", trailer("NEWNAME1") + "dalej\n"},
        {"earlier trailer in CRLF", trailer("OLDNAME ", "\r\n"), trailer("NEWNAME1")},
        {"earlier trailer without a final newline", "\n" + stars + "\n     ZBIOR OLDNAME .DAN\n" + stars,
         trailer("NEWNAME1")},
        {"a line between record H and the old trailer", "x\n" + trailer("OLDNAME "),
         trailer("NEWNAME1") + "x\n" + trailer("OLDNAME ")},
        {"79 stars", "\n" + stars.substr(1) + "\n     ZBIOR OLDNAME .DAN\n" + stars + "\n",
         trailer("NEWNAME1") + "\n" + stars.substr(1) + "\n     ZBIOR OLDNAME .DAN\n" + stars + "\n"},
        {"name of seven characters", "\n" + stars + "\n     ZBIOR OLDNAM.DAN\n" + stars + "\n",
         trailer("NEWNAME1") + "\n" + stars + "\n     ZBIOR OLDNAM.DAN\n" + stars + "\n"},
        {"blank instead of the empty line", " \n" + stars + "\n     ZBIOR OLDNAME .DAN\n" + stars + "\n",
         trailer("NEWNAME1") + " \n" + stars + "\n     ZBIOR OLDNAME .DAN\n" + stars + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stamp(plain + c.after, plain.size(), "NEWNAME1"), plain + c.expected);
    }
}

TEST(Stamp, FollowsTheLineEndingOfTheFile) {
    const std::string plain = compose({});
    const std::string crlf = replaceAll(plain, "\n", "\r\n");
    // The trailer uses CRLF when the file does.
    EXPECT_EQ(stamp(crlf, crlf.size(), "TEST0001"), crlf + trailer("TEST0001", "\r\n"));

    // Record H on the last line without a line ending: one is added first.
    const std::string bare = plain.substr(0, plain.size() - 1);
    // The bare variants start from DANE's end, which is the full text length here.
    EXPECT_EQ(stamp(bare, DANE(bare, kLabel).end, "TEST0001"), plain + trailer("TEST0001"));
    const std::string bareCrlf = crlf.substr(0, crlf.size() - 2);
    EXPECT_EQ(stamp(bareCrlf, DANE(bareCrlf, kLabel).end, "TEST0001"), crlf + trailer("TEST0001", "\r\n"));
}

TEST(Stamp, PadsAShortNameWithBlanks) {
    const std::string plain = compose({});
    // A short name is padded to 8 columns.
    EXPECT_EQ(stamp(plain, plain.size(), "AB"), plain + trailer("AB      "));
}

// ------------------------------------------------------------------- files --

class InputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name plus a random number gives each test its own folder.
        std::random_device rd;
        dir_ = fs::temp_directory_path() /
               ("talwen_input_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing in TearDown.
        fs::remove_all(dir_, ec);
    }

    // Sorted, so the comparisons do not depend on directory order.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(InputFiles, ControlFileNamesTheDataSetOnLine10) {
    const std::string nine = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
    const fs::path control = dir_ / "AANAZWA";
    const std::vector<std::pair<std::string, std::string>> cases{
        {nine + "TEST0001 reszta linii\n11\n", "TEST0001"},
        {nine + "TEST0001", "TEST0001"},
        {nine + "ABC\n", "ABC     "},
        {replaceAll(nine, "\n", "\r\n") + "ABC\r\n", "ABC     "},
        {nine + "\n", "        "},
        {nine + "  A B\n", "  A B   "},
    };
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(name);
        writeFile(control, text);
        EXPECT_EQ(readControlName(control, "DAN/AANAZWA"), name);
    }
}

TEST_F(InputFiles, ControlFileErrors) {
    const fs::path control = dir_ / "AANAZWA";
    // A missing file, too few lines, a slash and a control character each have their own message.
    // The tab is shown escaped as \x09, in the padded name.
    EXPECT_EQ(messageOf([&] { readControlName(control, "DAN/AANAZWA"); }),
              "DAN/AANAZWA: the control file cannot be opened");

    writeFile(control, "1\n2\n3\n4\n5\n6\n7\n8\n9\n");
    EXPECT_EQ(messageOf([&] { readControlName(control, "DAN/AANAZWA"); }),
              "DAN/AANAZWA: the control file has 9 lines, the data-set name is expected on line 10");

    writeFile(control, "1\n2\n3\n4\n5\n6\n7\n8\n9\n../x/abc\n");
    EXPECT_EQ(messageOf([&] { readControlName(control, "DAN/AANAZWA"); }),
              "DAN/AANAZWA line 10: the data-set name '../x/abc' contains '/'");

    writeFile(control, "1\n2\n3\n4\n5\n6\n7\n8\n9\nAB\tCD\n");
    EXPECT_EQ(messageOf([&] { readControlName(control, "DAN/AANAZWA"); }),
              "DAN/AANAZWA line 10: the data-set name 'AB\\x09CD   ' contains a control character");
}

TEST(CheckName, RefusesNamesThatLeaveTheFolderOrBreakTheFileName) {
    using namespace std::string_view_literals;
    // Slashes, backslashes, "..", NUL, CR, LF and DEL are refused. The message must not contain a
    // raw newline even when the name does.
    for (const std::string_view name : std::vector<std::string_view>{"ab/cdefg", "ab\\cdefg", "..abcdef", "abc..def", "ab\0cdefg"sv, "ab\ncdefg",
          "ab\rcdefg", "ab\x7f" "cdefg"}) {
        SCOPED_TRACE(name);
        const std::string msg = messageOf([&] { checkName(name, "DAN/AANAZWA"); });
        EXPECT_TRUE(msg.starts_with("DAN/AANAZWA: the data-set name '")) << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
    // Blanks, an all-blank name, single dots and non-ASCII bytes are accepted.
    for (const std::string_view name : std::vector<std::string_view>{"TEST0001", "AB CD   ", "        ", "a.b.c.d.", "zbiór1"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(checkName(name, "DAN/AANAZWA"));
    }
}

TEST_F(InputFiles, ReplaceFileSwapsTheContentAndLeavesNoTemporaryFile) {
    const fs::path file = dir_ / "TEST0001.DAN";
    writeFile(file, "stara tresc, dluzsza niz nowa\n");
    // The owner-only mode set here must survive the replacement.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    // The new content is shorter, so any old bytes left behind would show in the file.
    replaceFile(file, "nowa\n");
    EXPECT_EQ(readFile(file), "nowa\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"TEST0001.DAN"});
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A file that does not exist yet is created.
    replaceFile(dir_ / "NEW.DAN", "");
    EXPECT_TRUE(fs::exists(dir_ / "NEW.DAN"));
    EXPECT_EQ(fs::file_size(dir_ / "NEW.DAN"), 0u);
}

TEST_F(InputFiles, ReplaceFileWorksAroundALeftOverTemporaryFile) {
    // A temporary file that a live writer holds (its lock) is left alone and
    // worked around; one left by a writer that died is removed.
    const fs::path file = dir_ / "TEST0001.DAN";
    writeFile(file, "stara\n");
    writeFile(dir_ / ".TEST0001.DAN.tmp0", "resztki");
    // An exclusive flock on the temporary file stands for a writer that is still running.
    const int held = ::open((dir_ / ".TEST0001.DAN.tmp0").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    replaceFile(file, "nowa\n");
    EXPECT_EQ(readFile(file), "nowa\n");
    EXPECT_EQ(readFile(dir_ / ".TEST0001.DAN.tmp0"), "resztki");
    // The locked temporary file is left as it was.
    EXPECT_EQ(entries(), (std::vector<std::string>{".TEST0001.DAN.tmp0", "TEST0001.DAN"}));
    ::close(held);  // the writer is gone

    // After the lock is gone, .tmp7 matches this data set's temporary name with a digit, so it is
    // removed. The .tmpx file and the other data set's file are kept.
    writeFile(dir_ / ".TEST0001.DAN.tmp7", "resztki");
    writeFile(dir_ / ".TEST0001.DAN.tmpx", "cudze");   // not a temporary file of this program
    writeFile(dir_ / ".TEST0002.DAN.tmp0", "cudze");   // of another data set
    replaceFile(file, "trzecia\n");
    EXPECT_EQ(readFile(file), "trzecia\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{".TEST0001.DAN.tmpx", ".TEST0002.DAN.tmp0", "TEST0001.DAN"}));
}

TEST_F(InputFiles, ReplaceFileFailsCleanlyInAMissingFolder) {
    // The missing folder gives InputError, and nothing is created in the test folder.
    EXPECT_THROW(replaceFile(dir_ / "BRAK" / "TEST0001.DAN", "x"), InputError);
    EXPECT_TRUE(entries().empty());
}

}  // namespace
