/*
 * Checks the report formatter in two layers: the single fields fieldF, fieldE and fieldI, which
 * right-justify a value in a given width or fill it with asterisks, and format, which walks a
 * layout string of edit items, literals, slashes and repeat groups and consumes a list of values.
 * The parameterised suites pin the exact text of one field, including rounding, dropped leading
 * zeros and non-finite values. The layout tests then show how lines are broken, when output stops
 * and how the layout restarts while values remain. Misuse, whether a bad width, the wrong value
 * kind, leftover values or a malformed layout, is expected to throw std::logic_error.
 */
#include "io/format.hpp"
#include "support/names.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace talwen::report {
namespace {

// Non-finite values are written as right-justified text, such as "  NaN" or " -Inf", or as
// asterisks when the width is too small.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the repeated column runs of the expected pressure rows below.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// ---------------------------------------------------------------------------
// Single real fields.

struct RealCase {
    // 'D' cases go through fieldE with 'D' as the exponent letter, as the dispatch in
    // WritesExpectedText shows.
    char kind;  // 'F', 'E' or 'D'
    double value;
    int w;
    int d;
    const char* expected;
};

// Lets googletest print a failing parameter readably, for example "F3.2 of 0.5".
std::ostream& operator<<(std::ostream& os, const RealCase& c) {
    return os << c.kind << c.w << '.' << c.d << " of " << c.value;
}

class RealField : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealField, WritesExpectedText) {
    const RealCase& c = GetParam();
    // 'F' selects fieldF; both 'E' and 'D' select fieldE with the kind passed on as the exponent
    // letter.
    const std::string got = c.kind == 'F' ? fieldF(c.value, c.w, c.d) : fieldE(c.value, c.w, c.d, c.kind);
    EXPECT_EQ(got, c.expected);
}

// Worked example: 0.5 in F3.2 gives "0.50", four characters for three columns, so the zero goes
// and ".50" fits. 1.0 in F5.4 gives "1.0000", but the 1 cannot be dropped, so the field is all
// asterisks.
INSTANTIATE_TEST_SUITE_P(Fixed, RealField, ::testing::Values(
    // leading zero dropped only when exactly one column short
    RealCase{'F', 0.5, 3, 2, ".50"},
    RealCase{'F', -0.5, 4, 2, "-.50"},
    RealCase{'F', -0.5, 5, 2, "-0.50"},
    RealCase{'F', 0.5, 6, 4, "0.5000"},
    RealCase{'F', 0.6492, 5, 4, ".6492"},
    RealCase{'F', 0.5, 2, 2, "**"},
    RealCase{'F', 312.13, 6, 2, "312.13"},
    RealCase{'F', 300.0, 5, 1, "300.0"},
    RealCase{'F', 10.0, 5, 1, " 10.0"},
    RealCase{'F', -72.45, 7, 2, " -72.45"},
    RealCase{'F', 2.5, 3, 0, " 3."},
    // an integer part other than 0 never loses a digit
    RealCase{'F', 1.0, 5, 4, "*****"},
    RealCase{'F', 10.0, 6, 4, "******"},
    RealCase{'F', 1e300, 10, 2, "**********"},
    // ties away from zero, and values just off a tie
    RealCase{'F', 0.25, 4, 1, " 0.3"},
    RealCase{'F', -0.25, 4, 1, "-0.3"},
    RealCase{'F', 1.125, 5, 2, " 1.13"},
    RealCase{'F', 0.15, 4, 1, " 0.1"},   // 0.1499999...
    RealCase{'F', 9.995, 5, 2, " 9.99"}, // 9.99499999...
    // carry into a new digit
    RealCase{'F', 99.96, 4, 1, "****"},
    RealCase{'F', 99.96, 5, 1, "100.0"},
    RealCase{'F', 0.96, 3, 1, "1.0"},
    RealCase{'F', 0.996, 3, 2, "***"},
    RealCase{'F', 0.0004, 5, 3, "0.000"},
    RealCase{'F', 0.0005, 5, 3, "0.001"},  // 0.000500000000000000010...
    // zero, negative zero, negative values that round to zero
    RealCase{'F', 0.0, 6, 2, "  0.00"},
    RealCase{'F', -0.0, 6, 2, "  0.00"},
    RealCase{'F', -0.001, 6, 2, " -0.00"},
    // more decimals than the short expansion holds
    RealCase{'F', 0.1, 48, 45, " 0.100000000000000005551115123125782702118158340"},
    // non-finite
    RealCase{'F', kNaN, 5, 1, "  NaN"},
    RealCase{'F', kInf, 3, 0, "Inf"},
    RealCase{'F', -kInf, 5, 1, " -Inf"},
    RealCase{'F', -kInf, 3, 1, "***"}),
    talwen::testing::PrintedName());

// The mantissa is always 0.d1...dd. A two-digit exponent follows the letter, and a three-digit
// exponent takes the letter's place. For example, 9.9996e98 rounds to 0.1000 x 10^100 and is
// written ".1000+100"; 5e-324 rounds to 0.494 x 10^-323.
INSTANTIATE_TEST_SUITE_P(Exponent, RealField, ::testing::Values(
    RealCase{'E', 12345.0, 9, 4, ".1235E+05"},  // tie
    RealCase{'E', 12345.0, 10, 4, "0.1235E+05"},
    RealCase{'E', -12345.0, 9, 3, "-.123E+05"},
    RealCase{'E', -12345.0, 8, 3, "********"},
    RealCase{'E', 0.125, 8, 2, "0.13E+00"},
    RealCase{'E', -0.125, 8, 2, "-.13E+00"},
    RealCase{'E', 0.0, 9, 4, ".0000E+00"},
    RealCase{'E', 0.0, 10, 4, "0.0000E+00"},
    RealCase{'E', -0.0, 10, 4, "0.0000E+00"},
    RealCase{'D', 0.0, 9, 3, "0.000D+00"},
    RealCase{'D', -1.25, 9, 3, "-.125D+01"},
    RealCase{'D', 0.906, 9, 3, "0.906D+00"},
    RealCase{'E', 1.0e5, 9, 4, ".1000E+06"},
    RealCase{'E', 1.0e5, 8, 4, "********"},
    RealCase{'E', 0.9463, 9, 4, ".9463E+00"},
    RealCase{'E', 5.615e-5, 9, 4, ".5615E-04"},
    RealCase{'E', 2.925e6, 9, 4, ".2925E+07"},
    RealCase{'E', -2.067, 10, 4, "-.2067E+01"},
    RealCase{'E', 4987.0, 10, 4, "0.4987E+04"},
    RealCase{'E', 728.0, 9, 3, "0.728E+03"},
    RealCase{'E', 0.1, 9, 4, ".1000E+00"},
    RealCase{'E', 0.02, 12, 4, "  0.2000E-01"},
    // carry into a new digit raises the exponent
    RealCase{'E', 0.99996, 9, 4, ".1000E+01"},
    RealCase{'E', 0.99994, 9, 4, ".9999E+00"},
    RealCase{'E', 9.9996e98, 9, 4, ".1000+100"},
    // three-digit exponents
    RealCase{'E', 1.234e99, 10, 4, "0.1234+100"},
    RealCase{'E', 1.234e-101, 10, 4, "0.1234-100"},
    RealCase{'E', -1.234e99, 10, 4, "-.1234+100"},
    RealCase{'E', -1.234e99, 9, 4, "*********"},
    RealCase{'D', 1.234e99, 10, 4, "0.1234+100"},
    RealCase{'E', 5e-324, 9, 3, "0.494-323"},
    // an exact tie further out than the short expansion reaches (2^-60)
    RealCase{'E', 8.67361737988403547205962240695953369140625e-19, 47, 41,
             "0.86736173798840354720596224069595336914063E-18"},
    // non-finite
    RealCase{'E', kNaN, 9, 4, "      NaN"},
    RealCase{'E', -kInf, 9, 4, "     -Inf"},
    RealCase{'D', kInf, 2, 1, "**"}),
    talwen::testing::PrintedName());

// The width counts the sign. -1000 needs five columns, so width 4 gives "****". The most negative
// long long fills exactly 20 columns.
TEST(IntegerField, RightJustifiedOrAsterisks) {
    EXPECT_EQ(fieldI(5, 4), "   5");
    EXPECT_EQ(fieldI(-5, 4), "  -5");
    EXPECT_EQ(fieldI(-999, 4), "-999");
    EXPECT_EQ(fieldI(-1000, 4), "****");
    EXPECT_EQ(fieldI(12345, 4), "****");
    EXPECT_EQ(fieldI(0, 1), "0");
    EXPECT_EQ(fieldI(10, 1), "*");
    EXPECT_EQ(fieldI(std::numeric_limits<long long>::min(), 20), "-9223372036854775808");
}

// A width of 0, negative decimals, an exponent field with no digits and a letter other than E or D
// are all refused.
TEST(SingleField, BadWidthOrDigitsIsAProgrammingError) {
    EXPECT_THROW(fieldI(1, 0), std::logic_error);
    EXPECT_THROW(fieldF(1.0, 0, 1), std::logic_error);
    EXPECT_THROW(fieldF(1.0, 5, -1), std::logic_error);
    EXPECT_THROW(fieldE(1.0, 9, 0), std::logic_error);
    EXPECT_THROW(fieldE(1.0, 9, 3, 'Q'), std::logic_error);
}

// ---------------------------------------------------------------------------
// Layouts.

TEST(Layout, HeaderLineWithName) {
    // The data-set name fills A8 exactly, so no blanks are added around it.
    EXPECT_EQ(format(R"(2X, "ZBIOR", 1X, A8, ".CHA", 3X, "WYNIKI OBLICZEN PROG.", "TALWEN - CHARAKT.STATYCZNE")",
                     {"CYL2G001"}),
              "  ZBIOR CYL2G001.CHA   WYNIKI OBLICZEN PROG.TALWEN - CHARAKT.STATYCZNE\n");
    // a name padded with blanks keeps them
    EXPECT_EQ(format(R"(5X, "ZBIOR", 1X, A8, ".DAN")", {std::string("AB      ")}), "     ZBIOR AB      .DAN\n");
}

TEST(Layout, StringWidths) {
    // A shorter string is right-justified in An and a longer one keeps its first n characters. A
    // bare A takes the string's own length.
    EXPECT_EQ(format("A8", {"AB"}), "      AB\n");
    EXPECT_EQ(format("A3", {"ABCDEF"}), "ABC\n");
    EXPECT_EQ(format("A, \"|\"", {"free length"}), "free length|\n");
}

TEST(Layout, SlashesAndEmptyLines) {
    // Every line, including the last, ends in a newline, so an empty layout gives one line and a
    // single slash gives two.
    EXPECT_EQ(format(""), "\n");
    EXPECT_EQ(format("/"), "\n\n");
    EXPECT_EQ(format(R"(/ 10X, "MAPKA ITERACJI" /)"), "\n          MAPKA ITERACJI\n\n");
    EXPECT_EQ(format(R"("A" / / "B")"), "A\n\nB\n");
    EXPECT_EQ(format(R"(/, /, 30X, "UWAGA-IP=IMAX  -  PROCEDURA SOR1 ", /, /)"),
              "\n\n                              UWAGA-IP=IMAX  -  PROCEDURA SOR1 \n\n\n");
    // Inside a literal, a doubled quote writes a single quote.
    EXPECT_EQ(format(R"("A""B")"), "A\"B\n");
}

TEST(Layout, ResultLinesOfTheReports) {
    // Each field is checked on its own: 0.6492 in F5.4 loses its leading zero, while 312.13 in
    // F6.2 fills all six columns.
    EXPECT_EQ(format("1X, F5.4, 2X, F6.2, 1X, F6.2, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4",
                     {0.6492, 312.13, 270.02, 0.9463, 5.615e-5, 2.925e6, 3.512e-5}),
              " .6492  312.13 270.02 .9463E+00 .5615E-04 .2925E+07 .3512E-04\n");
    EXPECT_EQ(format(R"(2X, "EPS=", F6.4, 1X, "GAM=", F5.1, 1X, "FI=", F5.1, 1X, "WX=", E9.3, 1X, "WY=", E9.3, 1X, "ISO=", I4)",
                     {0.5, 300.0, 251.3, 728.0, 2150.0, 1}),
              "  EPS=0.5000 GAM=300.0 FI=251.3 WX=0.728E+03 WY=0.215E+04 ISO=   1\n");
    // the group's trailing blank stays on the line
    EXPECT_EQ(format("8(E9.3, 1X)", {-8.58e7, 1.88e8, -4.58e6, -2.02e8, -2.61e5, 3.05e5, 3.05e5, -1.06e6}),
              "-.858E+08 0.188E+09 -.458E+07 -.202E+09 -.261E+06 0.305E+06 0.305E+06 -.106E+07 \n");
    // D9.3 writes the same text as E9.3, with D as the exponent letter; zero is written
    // "0.000D+00".
    EXPECT_EQ(format(R"(/ 1X, "WAR.TLUM. U/OMEGA", 1X, 6(D9.3, 1X))", {-1.25, -0.251, -0.251, -6.54, 0.0, 0.0}),
              "\n WAR.TLUM. U/OMEGA -.125D+01 -.251D+00 -.251D+00 -.654D+01 0.000D+00 0.000D+00 \n");
    // I2 of 0 is " 0", preceded by the 5X, the literal and the 7X blanks.
    EXPECT_EQ(format(R"(/ 5X, "KOD BLEDU IER=", 7X, I2)", {0}), "\n     KOD BLEDU IER=        0\n");
}

TEST(Layout, GroupsOfLiteralsAndNestedGroups) {
    // A repeat count in front of a parenthesised literal repeats the literal, here 79 dashes.
    const std::string rule = " " + std::string(79, '-') + "\n";
    EXPECT_EQ(format(R"(1X, 79("-"))"), rule);
    EXPECT_EQ(format(R"(1X, 79("-") / 1X, "|", 5X, "OMOGR=", E10.4, 17X, "|", 5X, "OMEGAGR=", E10.4, " [ RADIAN/S ]", 5X, "|" / 1X, 79("-"))",
                     {2.646, 828.7}),
              rule + " |     OMOGR=0.2646E+01                 |     OMEGAGR=0.8287E+03 [ RADIAN/S ]     |\n" + rule);
    // The inner group takes two values on each pass of the outer group, giving " 12" and then "
    // 34".
    EXPECT_EQ(format("2(1X, 2(I1))", {1, 2, 3, 4}), " 12 34\n");
    EXPECT_EQ(format("3I2, 2(1X, A)", {1, 2, 3, "x", "y"}), " 1 2 3 x y\n");
}

TEST(Layout, TrailingBlanksAndTrailingSlash) {
    // The blanks from 38X stay at the end of their line, and the final slash adds one empty line.
    EXPECT_EQ(format(R"(/ 15X, "DANE TRAJEKTORII RUCHU SRODKA CZOPA - ELIPSY", 38X / / 1X, "RODZAJ OBC.", 2X, "RA=", F6.3, 3X, "RB=", F6.3, 3X, "KLA=", F6.3, 3X, "KOM=", F6.3, 3X, "FIO=", F6.2 / 1X, "RODZAJ WIRNIKA  MI=", F7.3, 2X, "RG=", F7.3 /)",
                     {0.0, 0.5, 1.0, 1.0, 0.0, 0.0, 1.0}),
              "\n"
              "               DANE TRAJEKTORII RUCHU SRODKA CZOPA - ELIPSY" + std::string(38, ' ') + "\n"
              "\n"
              " RODZAJ OBC.  RA= 0.000   RB= 0.500   KLA= 1.000   KOM= 1.000   FIO=  0.00\n"
              " RODZAJ WIRNIKA  MI=  0.000  RG=  1.000\n"
              "\n");
}

// A pressure row: the angle, then the pressures of the axial lines, nine on
// a line.
class PressureRow : public ::testing::Test {
protected:
    // The 9( ) group takes nine pressures, and each of them is followed by 1X.
    static constexpr const char* kRow = "1X, F5.1, 2X, 9(E9.4, 1X)";

    // The first value is the angle. It is followed by `pressures` values, all 1e5 except the last,
    // which is 0.0.
    static std::vector<Value> row(double angle, int pressures) {
        std::vector<Value> v{angle};
        for (int j = 0; j < pressures; ++j) v.emplace_back(j + 1 < pressures ? 1.0e5 : 0.0);
        return v;
    }
};

TEST_F(PressureRow, ElevenPressuresRunOntoASecondLine) {
    // The values left after nine pressures restart only the group on a new line, without the 1X,
    // F5.1, 2X prefix.
    EXPECT_EQ(format(kRow, row(10.0, 11)),
              "  10.0  " + repeat(".1000E+06 ", 9) + "\n" + ".1000E+06 .0000E+00 \n");
}

TEST_F(PressureRow, NinePressuresFillOneLine) {
    // Nine pressures use the group exactly once, so no second line starts.
    EXPECT_EQ(format(kRow, row(15.0, 9)), "  15.0  " + repeat(".1000E+06 ", 8) + ".0000E+00 \n");
}

TEST_F(PressureRow, TwentyPressuresTakeThreeLines) {
    EXPECT_EQ(format(kRow, row(20.0, 20)),
              "  20.0  " + repeat(".1000E+06 ", 9) + "\n" + repeat(".1000E+06 ", 9) + "\n" +
                  ".1000E+06 .0000E+00 \n");
}

TEST(Layout, StopsAtFirstDataItemWithoutValue) {
    // Literals up to the first data item without a value are still written, so "B=" appears and
    // F5.1 does not.
    EXPECT_EQ(format(R"(1X, "A=", F5.1, 1X, "B=", F5.1)", {1.0}), " A=  1.0 B=\n");
    // With no values, output stops at I2, so neither the slash nor "END" is written.
    EXPECT_EQ(format(R"("N=", I2, /, "END")", {}), "N=\n");
    // once the values are used up the layout goes on to the next data item
    EXPECT_EQ(format(R"(I2, "|", /, "END", I2, "X")", {7}), " 7|\nEND\n");
    // The third value ends the output inside the second pass of the outer group.
    EXPECT_EQ(format("2(1X, 2(I1))", {1, 2, 3}), " 12 3\n");
}

// The existing comments describe the restart rule. The worked case below is: R 1 2| on the first
// pass, then the group with its "|" for 3 4, then only " 5", because the next I2 has no value.
TEST(Layout, RestartsWithTheLastTopLevelGroup) {
    // the group's repeat count and the items after it come again
    EXPECT_EQ(format(R"("R", 2(I2), "|")", {1, 2, 3, 4, 5}), "R 1 2|\n 3 4|\n 5\n");
    EXPECT_EQ(format("2(1X, 2(I1))", {1, 2, 3, 4, 5, 6}), " 12 34\n 56 \n");
    // without a group the whole layout comes again
    EXPECT_EQ(format(R"("V=", I3)", {1, 2, 3}), "V=  1\nV=  2\nV=  3\n");
    // Each pass ends with the trailing slash, so every value is followed by an empty line.
    EXPECT_EQ(format(R"("A", I2, /)", {1, 2}), "A 1\n\nA 2\n\n");
}

TEST(Layout, ValueKinds) {
    // Value holds reals, strings and integers, as the cases below show.
    std::vector<Value> values{Value{2.0}, Value{std::string("x")}};
    EXPECT_EQ(format("F4.1, 1X, A", values), " 2.0 x\n");
    // Integers are converted for real fields: 3 in F5.1 gives "  3.0", and 2 in E9.2 gives
    // "0.20E+01".
    EXPECT_EQ(format("F5.1, E9.2", {3, std::size_t{2}}), "  3.0 0.20E+01\n");  // integers in real fields
    // Reals are rounded half away from zero in integer fields (2.5 to 3, -2.5 to -3), and 1e30
    // overflows I3 into asterisks.
    EXPECT_EQ(format("I3, I3, I3", {2.5, -2.5, 1e30}), "  3 -3***\n");       // reals in an integer field
    EXPECT_EQ(format("I2", {static_cast<long long>(42)}), "42\n");
    EXPECT_EQ(format("E10.3", {1.5f}), " 0.150E+01\n");
}

TEST(Layout, WrongValueKindIsAProgrammingError) {
    // A string for a numeric item, or a number for an A item, is refused.
    EXPECT_THROW(format("F5.1", {"x"}), std::logic_error);
    EXPECT_THROW(format("E9.3", {"x"}), std::logic_error);
    EXPECT_THROW(format("I4", {"x"}), std::logic_error);
    EXPECT_THROW(format("A8", {1.0}), std::logic_error);
    EXPECT_THROW(format("A8", {1}), std::logic_error);
}

TEST(Layout, LeftOverValuesWithoutDataItemsAreAProgrammingError) {
    // Values remain, but the layout has no data item to take them.
    EXPECT_THROW(format(R"("TEXT")", {1}), std::logic_error);
    EXPECT_THROW(format(R"(I2, 3("-"))", {1, 2}), std::logic_error);
}

TEST(Layout, MalformedLayoutIsAProgrammingError) {
    for (const char* bad : {R"("abc)", "I4 F5.1", "I4F5.1", "2(I4", "I4)", ",I4", "I4,", "I4,,I5", "()", "2(,I4)",
                            "F5", "F5.", "F5.1.2", "E9.0", "X", "0X", "Q4", R"(3"x")", "I0", "A0", "I", "5",
                            "99999999999X", "2 ", "F5.1 2X"}) {
        EXPECT_THROW(format(bad), std::logic_error) << bad;
    }
}

TEST(Layout, AcceptsBlanksLowerCaseAndOptionalCommasAroundSlashes) {
    // Blanks around items, lowercase letters and a slash without commas are all accepted.
    EXPECT_EQ(format(R"(  1x ,i2 , 2 ( f4.1 ) /,"B"  )", {1, 2.0, 3.0}), "  1 2.0 3.0\nB\n");
}

TEST(Layout, SameTextFromSeveralThreads) {
    // Every thread uses its own layouts and shared ones, so the shared
    // cache is filled and read at the same time.
    std::vector<std::string> results(8);
    // Each thread builds its text on its own and writes only its own slot of results, so the
    // results vector needs no lock.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &results] {
            std::string text;
            for (int i = 0; i < 200; ++i) {
                text += format("1X, F5.1, 2X, 9(E9.4, 1X)", {t * 1.0, 1.0e5, 2.0e5});
                // i % 40 gives 40 different integer layouts, I3 to I42.
                text += format("I" + std::to_string(3 + i % 40), {i});
            }
            results[static_cast<std::size_t>(t)] = text;
        });
    }
    // All threads are joined before the results are read.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) {
        std::string expected;
        for (int i = 0; i < 200; ++i) {
            // 1X then F5.1 equals fieldF with width 6. After the two E9.4 values and their blanks,
            // the group finds no value left and the line ends.
            expected += fieldF(t * 1.0, 6, 1) + "  .1000E+06 .2000E+06 \n";
            expected += fieldI(i, 3 + i % 40) + "\n";
        }
        // The expected text comes from the single-field functions, so this also checks that format
        // gives the same text as fieldF and fieldI.
        EXPECT_EQ(results[static_cast<std::size_t>(t)], expected) << "thread " << t;
    }
}

}  // namespace
}  // namespace talwen::report
