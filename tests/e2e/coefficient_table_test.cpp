// `sweep --speed ... --coefficients` for a rotor program: the columns and
// the header that states the frame, the figures of the classic .WSP report
// at the data set's own temperature (negated in the rotor frame, as they
// stand in the film frame), the JSON with the same arrays, and with
// --thermal every row the operating point `talwen thermal` finds for the
// data set at that speed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using talwen::testing::readFile;
using talwen::testing::WorkDir;

// Splits on sep with getline. Empty parts between two separators are kept, a trailing separator
// adds no empty last part, and empty text gives no parts.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

// One parsed CSV file. rows and status run in parallel, one entry per data line, and each row
// holds every cell before the last.
struct Table {
    std::vector<std::string> comments, columns;
    std::vector<std::vector<double>> rows;  // the numbers of each row
    std::vector<std::string> status;        // the last column of each row
};

Table parseCsv(const std::string& text) {
    Table t;
    for (const std::string& line : split(text, '\n')) {
        // A line beginning "# " counts as a comment wherever it stands, even after the data. The
        // first other line, even an empty one, is taken as the column header.
        if (line.rfind("# ", 0) == 0) {
            t.comments.push_back(line);
        } else if (t.columns.empty()) {
            t.columns = split(line, ',');
        } else if (!line.empty()) {
            std::vector<std::string> cells = split(line, ',');
            t.status.push_back(cells.back());
            cells.pop_back();
            std::vector<double> row;
            // stod throws on a cell that is not a number, which fails the test instead of silently
            // giving a row.
            for (const std::string& cell : cells) row.push_back(std::stod(cell));
            t.rows.push_back(row);
        }
    }
    return t;
}

// The eight numbers of a .WSP report: C11 C21 C12 C22 D11 D21 D12 D22, with
// the unit of the last printed digit of each.
std::vector<std::pair<double, double>> wspFigures(const std::string& wsp) {
    std::vector<std::pair<double, double>> out;
    // The groups are the sign, the integer digits (possibly none), the fraction digits and the
    // signed exponent, as in "-.1234E+05".
    static const std::regex number(R"(([+-]?)(\d*)\.(\d+)E([+-]\d+))");
    std::string lastLine;
    for (const std::string& line : split(wsp, '\n'))
        if (line.find("E+") != std::string::npos || line.find("E-") != std::string::npos) lastLine = line;
    for (std::sregex_iterator it(lastLine.begin(), lastLine.end(), number), end; it != end; ++it) {
        const std::smatch& m = *it;
        const int e = std::stoi(m[4]);
        // The unit is 10^(exponent - fraction digits). For example, "-1.2345E+06" has exponent 6
        // and 4 fraction digits, giving a unit of 10^2 = 100 and the value -1234500.
        out.emplace_back(std::stod(m[0]), std::pow(10.0, e - static_cast<int>(m[3].length())));
    }
    return out;
}

const std::string kName = "PRZYKLAD";

// Each test gets a fresh working directory named PRZYKLAD, holding the example data set that sits
// two folders above TALWEN_TEST_DATA.
struct Example : WorkDir {
    Example() {
        setName(kName);
        putDataSet(kName, readFile(fs::path(TALWEN_TEST_DATA) / ".." / ".." / "examples" / "DAN" / "PRZYKLAD.DAN"));
    }
};

TEST(CoefficientTable, ColumnsFrameAndTheClassicFiguresAtTheDataSetsTemperature) {
    Example w;
    // Empty arguments make the classic run, which writes the .WSP report read just below.
    const auto classic = w.run(TALWEN_EXE, "");
    ASSERT_EQ(classic.status, 0) << classic.err;
    const auto wsp = wspFigures(w.report(kName, ".WSP"));
    ASSERT_EQ(wsp.size(), 8u);
    // C11 C21 C12 C22 D11 D21 D12 D22 of the report as kxx kyx kxy kyy cxx cyx cxy cyy
    const std::size_t column[8] = {2, 4, 3, 5, 6, 8, 7, 9};

    // Both frames are checked against the same report, which was computed once at the data set's
    // own temperature.
    for (const std::string frame : {"rotor", "film"}) {
        const auto r = w.run(TALWEN_EXE, "sweep --speed 3000 --coefficients k.csv --frame " + frame);
        ASSERT_EQ(r.status, 0) << r.err;
        const Table t = parseCsv(readFile(w.root() / "k.csv"));
        EXPECT_EQ(t.columns, (std::vector<std::string>{"speed_rpm", "frequency_rad_s", "kxx", "kxy", "kyx", "kyy",
                                                        "cxx", "cxy", "cyx", "cyy", "status"}));
        ASSERT_EQ(t.rows.size(), 1u);
        EXPECT_EQ(t.status, std::vector<std::string>{"completed"});
        std::string header;
        for (const std::string& c : t.comments) header += c + '\n';
        EXPECT_NE(header.find("the shaft turning from x to y"), std::string::npos) << header;
        EXPECT_NE(header.find("frame " + frame), std::string::npos) << header;
        EXPECT_EQ(t.rows[0][0], 3000.0);
        // 3000 rpm times 2π/60 gives 314.159265... rad/s.
        EXPECT_NEAR(t.rows[0][1], 314.159265358979, 1e-9);
        // In the rotor frame the table holds the report's figures negated, so multiplying by the
        // sign puts them back into the report's frame before comparing.
        const double sign = frame == "rotor" ? -1.0 : 1.0;
        for (std::size_t i = 0; i < 8; ++i) {
            const auto [printed, unit] = wsp[i];
            // The allowed gap is half a unit of the last printed digit, for example 50 for a unit
            // of 100. The 1e-9 factor keeps the bound itself from failing on rounding.
            EXPECT_LE(std::fabs(sign * t.rows[0][column[i]] - printed), 0.5 * unit * (1 + 1e-9))
                << frame << " column " << t.columns[column[i]];
        }
        if (frame == "rotor") {
            EXPECT_GT(t.rows[0][2], 0.0);  // a restoring film: positive direct terms
            EXPECT_GT(t.rows[0][5], 0.0);
        }
    }

    // the JSON holds the same arrays, number for number
    const auto j = w.run(TALWEN_EXE, "sweep --speed 1000:3000:1000 --coefficients k.json");
    const auto c = w.run(TALWEN_EXE, "sweep --speed 1000:3000:1000 --coefficients k.csv");
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(c.status, 0) << c.err;
    const json doc = json::parse(readFile(w.root() / "k.json"));
    const Table t = parseCsv(readFile(w.root() / "k.csv"));
    EXPECT_EQ(doc["frame"], "rotor");
    ASSERT_EQ(t.rows.size(), 3u);
    for (std::size_t col = 0; col < t.columns.size(); ++col) {
        ASSERT_EQ(doc[t.columns[col]].size(), 3u);
        for (std::size_t row = 0; row < 3; ++row) {
            if (t.columns[col] == "status") {
                EXPECT_EQ(doc["status"][row], t.status[row]);
            } else {
                // The comparison is exact, not within a tolerance, so the JSON and the CSV must
                // print the same doubles.
                EXPECT_EQ(doc[t.columns[col]][row].get<double>(), t.rows[row][col]);
            }
        }
    }
}

TEST(CoefficientTable, ThermalRowsAreTheThermalCommandAtEachSpeed) {
    Example w;
    // The range 1000:5000:2000 gives the speeds 1000, 3000 and 5000.
    const auto r = w.run(TALWEN_EXE, "sweep --speed 1000:5000:2000 --thermal --inlet 40 --oil VG46 -q "
                                     "--coefficients k.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const Table t = parseCsv(readFile(w.root() / "k.csv"));
    ASSERT_EQ(t.rows.size(), 3u);
    std::string header;
    for (const std::string& c : t.comments) header += c + '\n';
    EXPECT_NE(header.find("operating temperature"), std::string::npos) << header;
    const std::string text = readFile(w.root() / "DAN" / (kName + ".DAN"));
    for (const std::vector<double>& row : t.rows) {
        // the data set at that speed, through `talwen thermal`
        WorkDir one;
        one.setName(kName);
        char speed[32];
        // The speed is printed with one decimal, so 1000 becomes "1000.0", matching the form of
        // the "3000.0 0.1 " line it replaces. If that text is absent, regex_replace returns the
        // data set unchanged.
        std::snprintf(speed, sizeof speed, "%.1f", row[0]);
        one.putDataSet(kName, std::regex_replace(text, std::regex("\n3000.0 0.1 "), std::string("\n") + speed + " 0.1 "));
        const auto th = one.run(TALWEN_EXE, "thermal --inlet 40 --oil VG46 --json t.json");
        ASSERT_EQ(th.status, 0) << th.err;
        const json si = json::parse(readFile(one.root() / "t.json"))["si"];
        // Columns 2 to 9 are kxx kxy kyx kyy cxx cxy cyx cyy, which map to C11 C12 C21 C22 D11 D12
        // D21 D22. Each is negated for the rotor frame and compared exactly.
        EXPECT_EQ(row[2], -si["C11_N_m"].get<double>()) << row[0];
        EXPECT_EQ(row[3], -si["C12_N_m"].get<double>()) << row[0];
        EXPECT_EQ(row[4], -si["C21_N_m"].get<double>()) << row[0];
        EXPECT_EQ(row[5], -si["C22_N_m"].get<double>()) << row[0];
        EXPECT_EQ(row[6], -si["D11_Ns_m"].get<double>()) << row[0];
        EXPECT_EQ(row[7], -si["D12_Ns_m"].get<double>()) << row[0];
        EXPECT_EQ(row[8], -si["D21_Ns_m"].get<double>()) << row[0];
        EXPECT_EQ(row[9], -si["D22_Ns_m"].get<double>()) << row[0];
    }
}

TEST(CoefficientTable, Refusals) {
    Example w;
    struct Case {
        const char* args;
        const char* message;
    };
    // The cases cover --frame without --coefficients, --frame together with --coefficients-sign,
    // an unknown frame, --coefficients-sign with --thermal, and --coefficients with a load sweep.
    for (const Case& c : {Case{"sweep --speed 3000 --frame rotor", "--frame requires --coefficients"},
                          Case{"sweep --speed 3000 --coefficients k.csv --frame film --coefficients-sign film",
                               "excludes"},
                          Case{"sweep --speed 3000 --coefficients k.csv --frame sideways", "--frame"},
                          Case{"sweep --speed 3000 --thermal --inlet 40 --coefficients k.csv --coefficients-sign film",
                               "--coefficients-sign writes the older isothermal table"},
                          Case{"sweep --speed 3000 --load 1000 --thermal --inlet 40 --coefficients k.csv",
                               "--coefficients takes a speed sweep"}}) {
        const auto r = w.run(TALWEN_EXE, c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        // One working directory serves every case, so this check holds only because none of the
        // refused runs leaves k.csv behind.
        EXPECT_FALSE(fs::exists(w.root() / "k.csv")) << c.args;
    }
}

}  // namespace
