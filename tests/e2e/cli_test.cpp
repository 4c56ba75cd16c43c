// The command line through the real executable: sweeps against classic runs
// of the edited data set, several data sets at once against one at a time,
// the JSON and CSV outputs against the reports, and refused arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "io/format.hpp"
#include "support/names.hpp"
#include "support/workdir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using talwen::report::fieldE;
using talwen::report::format;
using talwen::testing::readFile;
using talwen::testing::lines;
using talwen::testing::referenceDataSet;
using talwen::testing::WorkDir;

// Directory of stored outputs from reference runs, with one subdirectory per data set holding its
// console.txt and report files. Tests compare fresh runs against these byte for byte.
const fs::path kReference = fs::path(TALWEN_TEST_DATA) / "reference";

// Splits a CSV row on commas with no quoting, so no cell may hold a comma. An empty row gives no
// cells at all.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(row);
    while (std::getline(in, cell, ',')) out.push_back(cell);
    // getline yields no final empty field, so a trailing comma would lose a cell: "a,b," gives
    // {"a","b"} until this line adds "". The refused and completed rows of a sweep end in such an
    // empty cell.
    if (!row.empty() && row.back() == ',') out.emplace_back();
    return out;
}

// The data set with the first value of line `index` (0-based) replaced:
// line 10 holds record A (WZ first), line 13 record B (OBR first) in the
// reference data sets.
std::string withFirstValue(const std::string& text, std::size_t index, const std::string& value) {
    // Replaces the first space-separated value of line `index` and writes every line back with a
    // newline. The leading blanks go with the old value: "  3000 1" with "2000" becomes "2000 1".
    // The line must hold a space after its first value, or substr is handed npos and throws.
    std::vector<std::string> l = lines(text);
    const std::size_t start = l.at(index).find_first_not_of(' ');
    const std::size_t end = l[index].find(' ', start);
    l[index] = value + l[index].substr(end);
    std::string out;
    for (const auto& s : l) out += s + '\n';
    return out;
}

// Returns the `width` characters that follow the first occurrence of `key`. A missing key records
// a non-fatal failure and yields "", so the caller's comparison fails as well instead of reading
// past the text.
std::string afterKey(const std::string& text, const std::string& key, std::size_t width) {
    const std::size_t p = text.find(key);
    EXPECT_NE(p, std::string::npos) << key;
    return p == std::string::npos ? "" : text.substr(p + key.size(), width);
}

// A CSV row of a sweep, column by name.
struct Row {
    std::vector<std::string> header, values;
    // A missing column records a failure. Indexing then runs one past the header's end, so
    // values.at throws unless the row is longer than its header.
    const std::string& operator[](const std::string& column) const {
        const auto it = std::find(header.begin(), header.end(), column);
        EXPECT_NE(it, header.end()) << column;
        return values.at(static_cast<std::size_t>(it - header.begin()));
    }
    // stod throws on an empty cell, so this is only for columns a completed point fills. Aborted
    // and refused rows leave their result cells empty.
    double number(const std::string& column) const { return std::stod((*this)[column]); }
};

std::vector<Row> readCsv(const fs::path& file) {
    const auto l = lines(readFile(file));
    std::vector<Row> rows;
    for (std::size_t i = 1; i < l.size(); ++i) rows.push_back(Row{cells(l[0]), cells(l[i])});
    return rows;
}

// Runs the classic executable on `dataSet` and checks that its reports print
// the values of `row` with the same digits.
void expectRowMatchesClassicRun(const Row& row, const std::string& dataSet) {
    // Runs in a WorkDir of its own under a fixed name, so the sweep's directory is never touched.
    // setName makes this data set the one a run without arguments computes, as the Run test with
    // the control file shows.
    const std::string name = "EDITED01";
    WorkDir wd;
    wd.setName(name);
    wd.putDataSet(name, dataSet);
    const auto r = wd.run(TALWEN_EXE);
    ASSERT_EQ(r.status, 0) << r.err;

    const auto cha = lines(wd.report(name, ".CHA"));
    // The format result ends in a newline and lines() strips it, hence the appended '\n'. Equality
    // means the CSV number, printed back in the report's fields, gives the report's digits.
    EXPECT_EQ(format("1X, F5.4, 2X, F6.2, 1X, F6.2, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4",
                     {row.number("EPS"), row.number("GAM_deg"), row.number("FI_deg"), row.number("GM_kW"),
                      row.number("QC_m3_s"), row.number("PMAX_Pa"), row.number("HMIN_m")}),
              cha.at(6) + '\n');
    // In the line-11 layout "2X, E10.4, 1X, E10.4, 1X, E10.4, 1X, E10.4", the third field starts
    // at 2+10+1+10+1 = 24 and the fourth at 24+10+1 = 35.
    EXPECT_EQ(fieldE(row.number("SOZ"), 10, 4), cha.at(11).substr(24, 10));
    EXPECT_EQ(fieldE(row.number("SO"), 10, 4), cha.at(11).substr(35, 10));

    std::vector<talwen::report::Value> c;
    for (const char* k : {"C11_N_m", "C21_N_m", "C12_N_m", "C22_N_m", "D11_Ns_m", "D21_Ns_m", "D12_Ns_m", "D22_Ns_m"})
        c.emplace_back(row.number(k));
    EXPECT_EQ(format("8(E9.3, 1X)", c), lines(wd.report(name, ".WSP")).at(6) + '\n');

    const std::string dyn = wd.report(name, ".DYN");
    EXPECT_EQ(fieldE(row.number("OMOGR"), 10, 4), afterKey(dyn, "OMOGR=", 10));
    EXPECT_EQ(fieldE(row.number("OMEGAGR_rad_s"), 10, 4), afterKey(dyn, "OMEGAGR=", 10));
}

TEST(Sweep, EverySpeedPrintsWhatAClassicRunOfTheEditedDataSetReports) {
    const std::string name = "CYL2G001";
    const std::string text = referenceDataSet(name);
    WorkDir wd;
    wd.putDataSet(name, text);
    // FROM:TO:STEP of 2000:4000:1000 gives the speeds 2000, 3000 and 4000, so three rows. They are
    // computed on three jobs but still read back in speed order.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 2000:4000:1000 --csv speed.csv --jobs 3");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress bar when standard error is no terminal
    // no reports, no trailer
    EXPECT_TRUE(fs::is_empty(wd.root() / "WYN"));
    EXPECT_EQ(readFile(wd.root() / "DAN" / (name + ".DAN")), text);

    const auto rows = readCsv(wd.root() / "speed.csv");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // OBR is compared as text, so the CSV must print a whole speed without a decimal point.
        const std::string speed = std::to_string(2000 + 1000 * i);
        SCOPED_TRACE("speed " + speed);
        EXPECT_EQ(rows[i]["OBR"], speed);
        EXPECT_EQ(rows[i]["status"], "completed");
        expectRowMatchesClassicRun(rows[i], withFirstValue(text, 13, speed));
    }
}

TEST(Sweep, AnAbortedPointShowsItsReasonAndTheOtherPointsComplete) {
    const std::string name = "CYL2G001";
    const std::string text = referenceDataSet(name);
    WorkDir wd;
    wd.putDataSet(name, text);
    // The loads are 5000, 155000 and 305000. The last one finds no equilibrium, while the sweep
    // still exits with status 0.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --load 5000:305000:150000 --csv load.csv --json load.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = readCsv(wd.root() / "load.csv");
    ASSERT_EQ(rows.size(), 3u);
    const std::string reason =
        "aborted: no equilibrium: the step search used its ISOM = 300 evaluations and Newton's method 300 more from its last point without balancing the load";
    EXPECT_EQ(rows[2]["status"], reason);
    // An aborted row keeps the full column count, with empty result cells after its reason.
    EXPECT_EQ(rows[2].values.size(), rows[2].header.size());
    for (const char* k : {"EPS", "PMAX_Pa", "C11_N_m", "OMEGAGR_rad_s"}) EXPECT_EQ(rows[2][k], "") << k;
    EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;  // the printed table

    for (std::size_t i = 0; i < 2; ++i) {
        const std::string load = std::to_string(5000 + 150000 * i);
        SCOPED_TRACE("load " + load);
        EXPECT_EQ(rows[i]["status"], "completed");
        expectRowMatchesClassicRun(rows[i], withFirstValue(text, 10, load));
    }
    // the classic run of the aborted point ends early as well
    WorkDir classic;
    classic.setName(name);
    classic.putDataSet(name, withFirstValue(text, 10, "305000"));
    const auto c = classic.run(TALWEN_EXE);
    // The classic run of that load exits with status 1 and prints its own abort message instead of
    // reports.
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.out.find("OBLICZENIA PRZERWANO ISO>ISOM"), std::string::npos);

    // the JSON document holds the same numbers, null for the aborted point
    const json j = json::parse(readFile(wd.root() / "load.json"));
    EXPECT_EQ(j["data_set"], "CYL2G001");
    EXPECT_EQ(j["items"], json::parse(R"([{"item": "WZ", "unit": "N", "values": [5000.0, 155000.0, 305000.0]}])"));
    ASSERT_EQ(j["points"].size(), 3u);
    EXPECT_EQ(j["points"][2]["status"], reason);
    EXPECT_TRUE(j["points"][2]["EPS"].is_null());
    EXPECT_FALSE(j["points"][2]["completed"].get<bool>());
    for (std::size_t i = 0; i < 2; ++i) {
        const json& p = j["points"][i];
        // Exact equality: the text in the CSV must parse back to the very double the JSON holds.
        for (const char* k : {"WZ", "EPS", "GAM_deg", "HMIN_m", "QC_m3_s", "C12_N_m", "D22_Ns_m", "OMOGR"})
            EXPECT_EQ(p[k].get<double>(), rows[i].number(k)) << k;
    }
}

// --speed and --load are the study of one axis, OBR or WZ: the table, the
// CSV, the JSON points and the charts are those of --vary over that item.
TEST(Sweep, ASpeedOrLoadSweepIsTheStudyOfThatOneItemInEveryOutput) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    // Speed 0 exercises a refused point and load 305000 an aborted one, so the two forms must also
    // agree on failures.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--speed 0:3000:1500", "--vary OBR=0:3000:1500"},              // a refused point
        {"--load 5000:305000:150000", "--vary WZ=5000:305000:150000"},  // an aborted one
    };
    for (const auto& [sweep, vary] : cases) {
        SCOPED_TRACE(sweep);
        const std::string outputs = " --csv {}.csv --json {}.json --plots {} --html {}.html";
        // Replaces every "{}" with the tag, searching again from the start each time. This ends
        // because the tag holds no braces. "a" gives " --csv a.csv --json a.json --plots a --html
        // a.html".
        const auto with = [&](const std::string& tag) {
            std::string o = outputs;
            for (std::size_t at; (at = o.find("{}")) != std::string::npos;) o.replace(at, 2, tag);
            return o;
        };
        const auto a = wd.run(TALWEN_EXE, "sweep CYL2G001 " + sweep + with("a"));
        const auto b = wd.run(TALWEN_EXE, "sweep CYL2G001 " + vary + with("b"));
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(a.out, b.out);  // the printed table
        EXPECT_EQ(a.err, b.err);
        EXPECT_EQ(readFile(wd.root() / "a.csv"), readFile(wd.root() / "b.csv"));
        json ja = json::parse(readFile(wd.root() / "a.json")), jb = json::parse(readFile(wd.root() / "b.json"));
        // The "run" member is dropped from both documents before comparing, so only the results
        // and the study must agree.
        ja.erase("run");
        jb.erase("run");
        EXPECT_EQ(ja, jb);
        std::vector<std::string> charts;
        // Every chart written for the --speed or --load form must exist with the same name and
        // content under the --vary form's directory.
        for (const auto& f : fs::directory_iterator(wd.root() / "a")) {
            charts.push_back(f.path().filename().string());
            EXPECT_EQ(readFile(f.path()), readFile(wd.root() / "b" / f.path().filename())) << charts.back();
        }
        EXPECT_EQ(charts.size(), 6u);  // position, film, losses, stiffness, damping, stability
        EXPECT_NE(readFile(wd.root() / "a.html").find(">Results of the points<"), std::string::npos);
    }
}

TEST(Sweep, ASpeedOfZeroIsRefusedAndTheSweepGoesOn) {
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    // "--csv -" sends the CSV to standard output in place of the table. --coefficients writes the
    // separate coefficient table in the film's sign.
    const auto r = wd.run(TALWEN_EXE, "sweep CYL2G001 --speed 0:3000:3000 --csv - --coefficients k.csv --coefficients-sign film");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto l = lines(r.out);  // --csv - puts the CSV in place of the table
    // A header and the two points, 0 and 3000: the refused speed still has its row.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_TRUE(l[1].ends_with(",refused: record B item 1 (OBR) = 0: must be greater than 0,")) << l[1];
    EXPECT_TRUE(l[2].ends_with(",completed,")) << l[2];
    // the older coefficient table (--coefficients-sign) has the completed speed only
    const auto k = lines(readFile(wd.root() / "k.csv"));
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0], "speed_rpm,K11_N_m,K12_N_m,K21_N_m,K22_N_m,C11_Ns_m,C12_Ns_m,C21_Ns_m,C22_Ns_m");
    // Pairs the completed row with the CSV header so the coefficient file can be checked column by
    // column.
    const Row row{cells(l[0]), cells(l[2])};
    const auto kc = cells(k[1]);
    EXPECT_EQ(kc.at(0), "3000");
    // k.csv columns are speed, K11, K12, K21, K22, C11, C12, C21, C22, so index 2 is K12 (CSV
    // C12_N_m) and index 7 is C21 (CSV D21_Ns_m). In the film sign they must match as the same
    // text.
    EXPECT_EQ(kc.at(2), row["C12_N_m"]);   // K12: force x per displacement y
    EXPECT_EQ(kc.at(3), row["C21_N_m"]);
    EXPECT_EQ(kc.at(7), row["D21_Ns_m"]);  // C21
}

// ------------------------------------------------------------------ run --

TEST(Run, SeveralDataSetsAtOnceGiveWhatClassicRunsOneAtATimeGive) {
    const std::vector<std::string> names = {"CYL2G001", "ABSOR002", "LOB3W001"};  // ABSOR002 aborts
    WorkDir batch, elsewhere;
    for (const auto& n : names) batch.putDataSet(n, referenceDataSet(n));
    // Run from an unrelated directory with -C pointing at the batch. Reports go beside the data
    // sets, and `elsewhere` must gain none.
    const auto r = elsewhere.run(TALWEN_EXE, "run -C '" + batch.root().string() + "' CYL2G001 ABSOR002 LOB3W001");

    std::string console, errors;
    int highest = 0;
    // Each data set is also run classically in its own directory. The console and error texts are
    // concatenated in name order, and the highest exit status is kept for comparison with the
    // batch.
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        WorkDir one;
        one.setName(n);
        one.putDataSet(n, referenceDataSet(n));
        const auto c = one.run(TALWEN_EXE);
        console += c.out;
        errors += c.err;
        highest = std::max(highest, c.status);
        for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
            EXPECT_EQ(batch.report(n, ext), one.report(n, ext)) << ext;
        EXPECT_EQ(readFile(batch.root() / "DAN" / (n + ".DAN")), readFile(one.root() / "DAN" / (n + ".DAN")));
    }
    EXPECT_EQ(highest, 1);
    // The batch exits with the highest status of its runs: 1, from ABSOR002's abort.
    EXPECT_EQ(r.status, highest);
    EXPECT_EQ(r.out, console);  // one block per run, in the order of the names
    EXPECT_EQ(r.err, errors);
    EXPECT_TRUE(fs::is_empty(elsewhere.root() / "WYN"));
}

TEST(Run, WithoutNamesRunsTheDataSetOfTheControlFileAndAShortNameIsPadded) {
    WorkDir wd;
    wd.setName("AB");
    // The data set file carries the name padded with blanks to eight characters, which is what
    // "AB" from the control file or the command line must find.
    wd.putDataSet("AB      ", referenceDataSet("CYL2G001"));
    const auto r = wd.run(TALWEN_EXE, "run");
    EXPECT_EQ(r.status, 0) << r.err;
    // A fragment of the reference result line proves the padded file was the one computed.
    EXPECT_NE(wd.report("AB      ", ".CHA").find(" .6492  312.13 270.02"), std::string::npos);
    const auto again = wd.run(TALWEN_EXE, "run AB");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, r.out);
}

// ----------------------------------------------------------------- JSON --

TEST(RunJson, HoldsEveryResultAndPrintsToTheDigitsOfTheReports) {
    const std::string name = "CYL2G001";
    WorkDir wd;
    wd.putDataSet(name, referenceDataSet(name));
    // Adding --json must leave the console text and all five reports identical to the stored
    // reference run.
    const auto r = wd.run(TALWEN_EXE, "run CYL2G001 --json result.json");
    ASSERT_EQ(r.status, 0) << r.err;
    // the classic run is unchanged
    EXPECT_EQ(r.out, readFile(kReference / name / "console.txt"));
    for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
        EXPECT_EQ(wd.report(name, ext), readFile(kReference / name / (name + ext))) << ext;

    const json j = json::parse(readFile(wd.root() / "result.json"));
    EXPECT_EQ(j["data_set"], name);
    EXPECT_EQ(j["status"], "completed");
    EXPECT_EQ(j["input"]["OBR_rpm"].get<double>(), 3000.0);
    EXPECT_EQ(j["input"]["wedges"].size(), 2u);
    EXPECT_EQ(j["input"]["wedges"][1]["FIKW_deg"].get<double>(), 350.0);

    const json& s = j["si"];
    const auto cha = lines(wd.report(name, ".CHA"));
    EXPECT_EQ(format("1X, F5.4, 2X, F6.2, 1X, F6.2, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4",
                     {s["EPS"].get<double>(), s["GAM_deg"].get<double>(), s["FI_deg"].get<double>(),
                      s["GM_kW"].get<double>(), s["QC_m3_s"].get<double>(), s["PMAX_Pa"].get<double>(),
                      s["HMIN_m"].get<double>()}),
              cha.at(6) + '\n');
    EXPECT_EQ(format("2X, E10.4, 1X, E10.4, 1X, E10.4, 1X, E10.4",
                     {s["WX_N"].get<double>(), s["WY_N"].get<double>(), s["SOZ"].get<double>(), s["SO"].get<double>()}),
              cha.at(11) + '\n');
    std::vector<talwen::report::Value> c;
    for (const char* k : {"C11_N_m", "C21_N_m", "C12_N_m", "C22_N_m", "D11_Ns_m", "D21_Ns_m", "D12_Ns_m", "D22_Ns_m"})
        c.emplace_back(s[k].get<double>());
    EXPECT_EQ(format("8(E9.3, 1X)", c), lines(wd.report(name, ".WSP")).at(6) + '\n');

    // dimensionless and SI agree
    const json& d = j["dimensionless"];
    EXPECT_EQ(d["EPS"].get<double>(), s["EPS"].get<double>());
    // Exact equality: the SI maximum pressure is the dimensionless one times P0.
    EXPECT_EQ(d["WYNIK"]["PMAX"].get<double>() * j["derived"]["P0_Pa"].get<double>(), s["PMAX_Pa"].get<double>());

    // the pressure fields print as the pressure report; the film holds HMIN
    std::string cis;
    double pmax = 0, hmin = 1e9;
    for (const json& w : j["wedges"]) {
        cis += format(R"(/, 5X, "KLIN SMARNY NR ", I1, /, /, 1X, "PSI", 3X, "SRODEK PANWI", 49X, "BRZEG PANWI", /)",
                      {w["NKL"].get<int>()});
        ASSERT_EQ(w["pressure_Pa"].size(), w["angle_deg"].size());
        ASSERT_EQ(w["film_m"].size(), w["angle_deg"].size());
        EXPECT_EQ(w["z_m"].size(), 11u);
        // Eleven axial points from the middle to the bush edge at 0.025 m.
        EXPECT_EQ(w["z_m"].back().get<double>(), 0.025);  // the bush edge, L/2
        for (std::size_t k = 0; k < w["angle_deg"].size(); ++k) {
            std::vector<talwen::report::Value> row{w["angle_deg"][k].get<double>()};
            for (const json& p : w["pressure_Pa"][k]) {
                row.emplace_back(p.get<double>());
                pmax = std::max(pmax, p.get<double>());
            }
            cis += format("1X, F5.1, 2X, 9(E9.4, 1X)", row);
            hmin = std::min(hmin, w["film_m"][k].get<double>());
        }
    }
    EXPECT_TRUE(wd.report(name, ".CIS").ends_with(cis));
    EXPECT_EQ(pmax, s["PMAX_Pa"].get<double>());
    EXPECT_EQ(hmin, s["HMIN_m"].get<double>());

    // the dynamics as the .DYN report prints them
    const json& dy = j["dynamics"];
    const std::string dyn = wd.report(name, ".DYN");
    EXPECT_EQ(fieldE(dy["OMEGAGR_rad_s"].get<double>(), 10, 4), afterKey(dyn, "OMEGAGR=", 10));
    std::vector<talwen::report::Value> rr;
    // The RR value of each root goes into one report line of D9.3 fields, six at most by the
    // format.
    for (const json& root : dy["roots"]) rr.emplace_back(root["RR"].get<double>());
    EXPECT_NE(dyn.find(format(R"(1X, "WAR.TLUM. U/OMEGA", 1X, 6(D9.3, 1X))", rr)), std::string::npos);
    EXPECT_EQ(fieldE(dy["journal_orbit"]["AEL"].get<double>(), 10, 4), afterKey(dyn, "AEL=", 10));
    // This data set yields no rotor orbit, and the JSON states that as null rather than omitting
    // it.
    EXPECT_TRUE(dy["rotor_orbit"].is_null());
}

// The run record says what the pressure solutions used of the threads given:
// threads at once and the largest crew on one wedge.
TEST(RunJson, RecordsTheThreadsItsSolutionsUsed) {
    const std::string name = "CYL2G001";
    // With one and with three threads, the record must satisfy 1 ≤ largest_crew ≤ solve_threads ≤
    // threads.
    for (const int jobs : {1, 3}) {
        WorkDir wd;
        wd.putDataSet(name, referenceDataSet(name));
        const auto r = wd.run(TALWEN_EXE, "run CYL2G001 -j " + std::to_string(jobs) + " --json -");
        ASSERT_EQ(r.status, 0) << r.err;
        // "--json -" puts the document alone on standard output, so the whole output parses.
        const json run = json::parse(r.out).at("run");
        EXPECT_EQ(run.at("threads"), jobs);
        const int used = run.at("solve_threads"), crew = run.at("largest_crew");
        EXPECT_GE(used, 1);
        EXPECT_LE(used, jobs);
        EXPECT_GE(crew, 1);
        EXPECT_LE(crew, used);
        EXPECT_TRUE(run.at("crews_stopped").is_boolean());
    }
}

TEST(RunJson, AnAbortedRunGivesItsReasonAndTheInput) {
    WorkDir wd;
    wd.putDataSet("ABSOR002", referenceDataSet("ABSOR002"));
    const auto r = wd.run(TALWEN_EXE, "run ABSOR002 --json -");
    EXPECT_EQ(r.status, 1);
    // standard output holds the document alone; the console text goes to standard error
    const std::string console = readFile(kReference / "ABSOR002" / "console.txt");
    // Standard error starts with the classic console text of the aborted run, followed by exactly
    // one line naming the data set file and the reason.
    EXPECT_TRUE(r.err.starts_with(console)) << r.err;
    const std::string reason =
        "aborted: static pressure solver did not converge in wedge 1 within IMAX = 2 sweeps at each of 4 "
        "relaxation factors (IP=IMAX in SOR); raise IMAX (record F item 3) or TOL (item 2)";
    EXPECT_EQ(r.err.substr(console.size()), "talwen: DAN/ABSOR002.DAN: " + reason + "\n");
    const json j = json::parse(r.out);
    EXPECT_EQ(j["status"], reason);
    // The aborted document still has the input and an empty warnings array, but no SI results.
    EXPECT_EQ(j["warnings"], json::array());
    EXPECT_TRUE(j.contains("input"));
    EXPECT_FALSE(j.contains("si"));
}

// ------------------------------------------------------ arguments refused --

struct Refusal {
    std::string args;
    int status;
    // Only a substring is required, so the wording around it may change.
    std::string message;  // part of standard error
};

// Makes gtest show each case by its arguments.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.args; }

class CommandLine : public ::testing::TestWithParam<Refusal> {};

// Every refusal must exit with its status and leave standard output empty, with no reports written
// and the data set unchanged. A second data set is present so the two-name --json case fails only
// on its own rule.
TEST_P(CommandLine, RefusesWithAMessageOnStandardError) {
    const Refusal& c = GetParam();
    WorkDir wd;
    wd.putDataSet("CYL2G001", referenceDataSet("CYL2G001"));
    wd.putDataSet("FOUR4W01", referenceDataSet("FOUR4W01"));
    const auto r = wd.run(TALWEN_EXE, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(wd.root() / "WYN"));
    EXPECT_EQ(readFile(wd.root() / "DAN" / "CYL2G001.DAN"), referenceDataSet("CYL2G001"));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CommandLine,
    ::testing::Values(
        Refusal{"--bogus", 2, "--bogus"},
        Refusal{"walk", 2, "walk"},
        Refusal{"run CYL2G001 CYL2G001", 2, "given more than once"},
        Refusal{"run CYL2G0012", 2, "longer than 8 characters"},
        Refusal{"run CYL2G001 FOUR4W01 --json x.json", 2, "--json takes exactly one data set"},
        Refusal{"run -C /no/such/dir CYL2G001", 2, "/no/such/dir"},
        Refusal{"run --jobs -1 CYL2G001", 2, "--jobs"},
        Refusal{"sweep CYL2G001", 2, "give one of --speed and --load"},
        Refusal{"sweep CYL2G001 --speed 1000:2000:1000 --load 1:2:1", 2, "excludes"},
        Refusal{"sweep CYL2G001 --speed 4000:2000:1000", 2, "TO is below FROM"},
        Refusal{"sweep CYL2G001 --speed 1000:2000:0", 2, "STEP must not be 0"},
        Refusal{"sweep CYL2G001 --speed 1000:fast:100", 2, "'fast' is not a number"},
        Refusal{"sweep NODATA01 --speed 1000:2000:1000", 2, "DAN/NODATA01.DAN: cannot open the data set"},
        Refusal{"sweep CYL2G001 --load 1000:2000:1000 --coefficients k.csv", 2, "--coefficients needs a speed sweep"},
        Refusal{"sweep CYL2G001 --speed 1000 --coefficients-sign both", 2, "--coefficients-sign"}),
    talwen::testing::PrintedName());

TEST(CommandLineHelp, HelpAndVersionExitZeroOnStandardOutput) {
    WorkDir wd;
    for (const std::string args : {"--help", "run --help", "sweep --help"}) {
        const auto r = wd.run(TALWEN_EXE, args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.out.find("Usage: talwen"), std::string::npos) << args;
        EXPECT_EQ(r.err, "") << args;
    }
    const auto v = wd.run(TALWEN_EXE, "--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(v.out.starts_with("talwen ")) << v.out;
    // the commit, the compiler and the vector paths this build has
    for (const char* line : {"\ncommit ", "\ncompiler ", "\nvector paths scalar portable"})
        EXPECT_NE(v.out.find(line), std::string::npos) << line << " in " << v.out;
#if defined(__x86_64__)
    // On x86_64 the build must list the avx2 and avx512 paths and say what the running processor
    // supports.
    EXPECT_NE(v.out.find("vector paths scalar portable avx2 avx512 (this processor: "), std::string::npos) << v.out;
#endif
    EXPECT_TRUE(fs::is_empty(wd.root() / "WYN"));
}

}  // namespace
