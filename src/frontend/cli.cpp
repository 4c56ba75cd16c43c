#include "frontend/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/batch.hpp"
#include "app/classic.hpp"
#include "app/context.hpp"
#include "app/setup.hpp"
#include "app/study.hpp"
#include "app/safety.hpp"
#include "app/sweep.hpp"
#include "io/checks.hpp"
#include "io/memory.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "frontend/html_report.hpp"
#include "frontend/json_output.hpp"
#include "frontend/new_data_set.hpp"
#include "frontend/plots_module.hpp"
#include "frontend/progress.hpp"
#include "frontend/thermal_command.hpp"
#include "frontend/thermal_options.hpp"
#include "app/orbit_validity.hpp"
#include "plots/plots.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;

namespace {


constexpr const char* kExitStatusText =
    "Exit status: 0 completed; 1 the calculation ended the run early; 2 input error\n"
    "(control file, data set, a value, or the command line refused); 3 internal error (a fault\n"
    "of the program); 130 or 143 stopped by SIGINT (Ctrl-C) or SIGTERM, the data set untouched\n"
    "and no output file written (the reports of a run keep what had been written so far).\n";

// A run's own copy of what it computed, for the JSON document.
struct Kept {
    std::optional<DataSet> data;
    std::optional<OperatingPoint> point;
};

}  // namespace

int runCommand(const RunOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
               std::ostream& err) {
    const fs::path dir = o.directory;
    std::vector<std::string> names8;
    try {
        names8 = o.names.empty() ? std::vector<std::string>{setup::dataSetName(dir, "")}
                                 : input::paddedNames(o.names);
        documentOnStandardOutput({{"--json", o.json}, {"--html", o.html}});
    } catch (const input::InputError& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    for (const auto& [option, value] : {std::pair<const char*, const std::string&>{"--json", o.json},
                                        std::pair<const char*, const std::string&>{"--html", o.html}}) {
        if (!value.empty() && names8.size() != 1) {
            err << "talwen: " << option << " takes exactly one data set (" << names8.size() << " given)\n";
            return kExitInputError;
        }
    }
    const bool keepPoint = !o.json.empty() || !o.html.empty();

    // Pictures of each completed run, written on the thread that made it; a
    // picture that cannot be written is reported once the runs are done.
    std::vector<std::string> plotErrors(names8.size());  // one element per run
    std::vector<std::string> orbitWarnings(names8.size());
    const auto plot = [&](std::size_t index, const ClassicOutcome& outcome) {
        if (o.plots.empty() || !outcome.point.outcome.completed()) return;
        try {
            writePictures(runPictures(outcome.point, names8[index]), names8[index], o.plots);
            if (const auto w = orbitWarning(outcome.point))
                orbitWarnings[index] = plots::fileStem(names8[index]) + ": warning: " + *w;
        } catch (const std::exception& e) {
            plotErrors[index] = "pictures of " + plots::fileStem(names8[index]) + ": " + e.what();
        }
    };
    const auto reportPlotErrors = [&](int status) {
        for (const std::string& w : orbitWarnings)
            if (!w.empty()) err << "talwen: " << w << '\n';
        for (const std::string& e : plotErrors) {
            if (e.empty()) continue;
            err << "talwen: " << e << '\n';
            status = std::max(status, kExitInputError);
        }
        return status;
    };

    if (names8.size() == 1) {
        Kept kept;
        ClassicObserver keep;
        if (keepPoint || !o.plots.empty()) {
            keep = [&](const ClassicOutcome& outcome) {
                plot(0, outcome);
                if (!keepPoint) return;
                kept.data = outcome.data;
                kept.point = outcome.point;
            };
        }
        // With the document on standard output, the console text goes to
        // standard error, so that standard output holds the document alone.
        // One data set: the threads go to the wedges of its calculation.
        std::ostream& console = o.json == "-" || o.html == "-" ? err : out;
        const analysis::ExecutionContext exec = app::withJobs(context, o.jobs);
        const app::RunClock clock(exec, exec.threads);
        int status = runClassicNamed(dir, names8[0], console, err, keep, exec, ReportsOpen::OnAcceptance);
        console.flush();
        status = reportPlotErrors(status);
        if (kept.data) {
            try {
                nlohmann::ordered_json j = runJson(names8[0], *kept.data, *kept.point);
                j["run"] = runRecordJson(clock.finish(kept.point->nodeUpdates, kept.point->solveUse));
                if (!o.json.empty()) writeOutput(o.json, j.dump(1) + '\n', out);
                if (!o.html.empty()) {
                    std::vector<plots::Picture> pictures;
                    if (kept.point->outcome.completed()) {
                        try {
                            pictures = runPictures(*kept.point, names8[0]);
                        } catch (const std::runtime_error& e) {
                            err << "talwen: the report has no pictures: " << e.what() << '\n';
                            status = std::max(status, kExitInputError);
                        }
                    }
                    writeOutput(o.html, runReportHtml(j, pictures, reportMaking()), out);
                }
            } catch (const std::runtime_error& e) {
                err << "talwen: " << e.what() << '\n';
                status = std::max(status, kExitInputError);
            }
        }
        return status;
    }

    batch::Observer observer;
    if (!o.plots.empty()) observer = plot;
    const int status = batch::runAll(
        dir, names8, app::withJobs(context, o.jobs),
        [&](const batch::RunOutput& r) {
            out << r.console;
            out.flush();
            err << r.err;
            err.flush();
        },
        observer);
    return reportPlotErrors(status);
}

int sweepCommand(const SweepOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
                 std::ostream& err) {
    if (!o.vary.empty() || o.thermal) return studyCommand(o, context, out, err);
    const fs::path dir = o.directory;
    const analysis::ExecutionContext exec = app::withJobs(context, o.jobs);
    std::string name8;
    sweep::Range range;
    setup::Accepted in;
    bool documentOnStdout = false;
    try {
        if (o.speed.empty() && o.load.empty()) throw std::invalid_argument("give one of --speed and --load");
        if (!o.speed.empty() && !o.load.empty()) {
            throw std::invalid_argument("--speed excludes --load in a sweep of one of them (with --vary or "
                                        "--thermal both make a study over speed and load)");
        }
        range = o.speed.empty() ? sweep::parseRange(sweep::Variable::Load, o.load)
                                : sweep::parseRange(sweep::Variable::Speed, o.speed);
        if (!o.coefficients.empty() && range.variable != sweep::Variable::Speed) {
            throw std::invalid_argument("--coefficients needs a speed sweep (--speed)");
        }
        documentOnStdout = documentOnStandardOutput(
            {{"--csv", o.csv}, {"--json", o.json}, {"--coefficients", o.coefficients}, {"--html", o.html}});
        name8 = setup::dataSetName(dir, o.name);
        const std::size_t count = sweep::values(range).size();
        in = setup::open(dir, name8, exec, study::concurrentPoints(exec, count));
    } catch (const std::invalid_argument& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    } catch (const input::InputError& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    setup::printWarnings(err, in.where.label, in.warnings);
    const DataSet& data = in.data();

    std::vector<sweep::Point> points;
    const app::RunClock clock(exec, study::concurrentPoints(exec, sweep::values(range).size()));
    {
        ProgressBar bar("sweep", ProgressBar::stderrIsTerminal());
        analysis::ExecutionContext withBar = exec;
        withBar.progress = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
        points = sweep::run(data, range, withBar);
    }
    if (exec.cancel.requested()) {
        const auto done = std::count_if(points.begin(), points.end(),
                                        [](const sweep::Point& p) { return p.status != sweep::kInterrupted; });
        return interruptedSweep(err, static_cast<std::size_t>(done), points.size());
    }
    const auto atFloor = std::count_if(points.begin(), points.end(), [](const sweep::Point& p) { return p.filmAtFloor; });
    if (atFloor > 0) {
        err << "talwen: warning: at " << atFloor << " of " << points.size()
            << " points the film fell below the floor HGRW = " << input::shortestNumber(data.HGRW)
            << " m in the final evaluation: HMIN and the results near the thinnest film show the floor "
               "(column warnings)\n";
    }

    try {
        // A document on standard output stands alone there: no table.
        if (!o.quiet && !documentOnStdout) out << sweepTable(points);
        out.flush();
        if (!o.csv.empty()) writeOutput(o.csv, sweepCsv(points), out);
        nlohmann::ordered_json doc = sweepJson(name8, range, points);
        long long nodeUpdates = 0;
        SolveUse use;
        for (const sweep::Point& p : points) {
            nodeUpdates += p.nodeUpdates;
            use = combined(use, p.solveUse);
        }
        doc["input"] = dataSetJson(data);
        doc["run"] = runRecordJson(clock.finish(nodeUpdates, use));
        if (!o.json.empty()) writeOutput(o.json, doc.dump(1) + '\n', out);
        if (!o.coefficients.empty()) {
            if (o.legacyCoefficients) {
                writeOutput(o.coefficients, coefficientsCsv(points, o.sign), out);
            } else {
                const std::vector<std::string> about{
                    "data set " + trimName(name8) + ", isothermal: the viscosity of the data set (ETA, or the "
                    "law ILEP at TEMP)"};
                writeCoefficientTable(o.coefficients, name8, app::coefficientTable(points, o.frame), about, out);
            }
        }
        std::vector<plots::Picture> pictures;
        if (!o.plots.empty() || !o.html.empty()) pictures = sweepPictures(points, range.variable, name8);
        if (!o.plots.empty()) writePictures(pictures, name8, o.plots);
        if (!o.html.empty()) writeOutput(o.html, sweepReportHtml(doc, pictures, reportMaking()), out);
    } catch (const std::runtime_error& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    return kExitCompleted;
}

void writeCoefficientTable(const std::string& file, const std::string& name8, const app::CoefficientTable& table,
                           const std::vector<std::string>& about, std::ostream& out) {
    if (isJsonFile(file)) {
        writeOutput(file, coefficientTableJson(name8, table, about).dump(1) + '\n', out);
    } else {
        writeOutput(file, coefficientTableCsv(table, about), out);
    }
}

int interruptedSweep(std::ostream& err, std::size_t done, std::size_t total) {
    err << "talwen: sweep interrupted by " << safety::interruptName() << " after " << done << " of " << total
        << " points; nothing was written\n";
    return safety::interruptedExitStatus();
}

// A --jobs value: 0 (one per core) or a number of threads.
const CLI::Validator kJobs(
    [](std::string& text) -> std::string {
        int n = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || ptr != text.data() + text.size() || n < 0) {
            return "'" + text + "' is not a number of threads (0 or more; 0 = one per core)";
        }
        return {};
    },
    "", "jobs");

// A --memory-limit value.
const CLI::Validator kMemorySize(
    [](std::string& text) -> std::string {
        try {
            input::parseMemorySize(text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    },
    "", "memory size");

namespace {

int commandLine(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    // Every command ends here: a refusal is one line and status 2, a fault of
    // the program "internal error" and status 3.
    try {
        return commandLine(argc, argv);
    } catch (const input::InputError& e) {
        std::cout.flush();
        std::cerr << "talwen: " << e.what() << '\n';
        return kExitInputError;
    } catch (const std::invalid_argument& e) {
        std::cout.flush();
        std::cerr << "talwen: " << e.what() << '\n';
        return kExitInputError;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "talwen: internal error: " << e.what() << '\n';
        return kExitInternalError;
    } catch (...) {
        std::cout.flush();
        std::cerr << "talwen: internal error: an exception of an unknown type\n";
        return kExitInternalError;
    }
}

namespace {

int commandLine(int argc, char** argv) {
    safety::installInterruptHandlers();
    keepCommandLine(argc, argv);
    // The execution context of every command: built here, once.
    analysis::ExecutionContext context = app::contextFromEnvironment(std::cerr);
    context.cancel = safety::interruptToken();
    // No arguments: the classic run in the current directory, as always.
    if (argc <= 1) return runClassic(".", std::cout, std::cerr, context);

    CLI::App app{"Hydrodynamic journal bearings: static and dynamic characteristics of the oil film.\n"
                 "Without arguments: the classic run of the data set named in DAN/AANAZWA.",
                 "talwen"};
    app.set_version_flag("--version", std::string("talwen ") + app::programVersion());
    app.require_subcommand(0, 1);
    app.footer(kExitStatusText);

    RunOptions run;
    CLI::App* runCmd = app.add_subcommand(
        "run", "Classic runs of the named data sets, several at once");
    runCmd->footer("Each run writes its five reports and trailer as a classic run does, created once its data\n"
                   "set has been read and accepted; the console output of each run is printed as one block, in\n"
                   "the order the names were given. Exit status: the highest of the runs (0 completed,\n"
                   "1 aborted, 2 input error, 3 internal error); 130/143 on SIGINT/SIGTERM.\n");
    runCmd->add_option("names", run.names, "Data sets DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")
        ->type_name("NAME");
    runCmd->add_option("-C,--directory", run.directory, "Working directory holding DAN/ and WYN/")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    runCmd->add_option("-j,--jobs", run.jobs, "Runs at the same time; with one data set, the threads of its calculation "
                                       "(default: one per core)")
        ->check(kJobs)->type_name("N");
    std::string memoryLimit;
    runCmd->add_option("--memory-limit", memoryLimit,
                       "Refuse a data set whose grid arrays need more memory than SIZE (e.g. 512M, 8G; "
                       "default 4G or TALWEN_MEMORY_LIMIT)")
        ->check(kMemorySize)->type_name("SIZE");
    runCmd->add_option("--json", run.json,
                       "Write every result of the run (one data set) as JSON to FILE ('-' = standard output)")
        ->type_name("FILE");
    runCmd->add_option("--html", run.html,
                       "Write the report of the run (one data set) as one self-contained HTML file to FILE: "
                       "record, inputs, results, coefficients, stability, orbits and pictures ('-' = standard "
                       "output)")
        ->type_name("FILE");
    runCmd->add_option("--plots", run.plots,
                       "Write SVG pictures of each completed run into DIR (created if needed): the pressure "
                       "field of every wedge, the bearing seen along its axis, the orbit")
        ->type_name("DIR");

    SweepOptions sw;
    std::string sign = "film";
    CLI::App* sweepCmd = app.add_subcommand(
        "sweep", "The data set at a range of speeds or loads, or of any items (--vary)");
    sweepCmd->footer(
        "Every point is the data set with that one value changed, computed from the data set's own\n"
        "start position; no reports are written. A point that is refused or aborted does not stop\n"
        "the sweep: its status says why. Exit status 0 when the sweep ran, 2 for bad arguments or a\n"
        "data set that cannot be read or is refused, 3 internal error, 130/143 stopped by SIGINT/SIGTERM\n"
        "(nothing is written).\n"
        "With --thermal every point is the operating point at the temperature of its heat balance (as\n"
        "`talwen thermal`, whose options it takes); the table, CSV and JSON add the temperatures and the\n"
        "design checks, and a point whose temperature does not converge says so in its status. --speed\n"
        "and --load together (with --thermal or --vary) make a study over both.\n"
        "Coefficient table (--speed ... --coefficients FILE, also with --thermal: at each speed's operating\n"
        "temperature): columns speed_rpm, frequency_rad_s, kxx, kxy, kyx, kyy [N/m], cxx, cxy, cyx, cyy\n"
        "[N s/m]; kij = force on the journal in direction i per displacement in direction j; axes x at 0 deg,\n"
        "y at 90 deg, the shaft turning from x to y. --frame rotor (default): F = -k x - c v (restoring film\n"
        "positive); film: the derivatives of the film force as the reports print them. FILE ending in .json:\n"
        "a JSON document with the same arrays. --coefficients-sign film|rotordynamic writes the older table\n"
        "(K11..K22, C11..C22 = damping) instead.\n");
    sweepCmd->add_option("name", sw.name, "Data set DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")
        ->type_name("NAME");
    sweepCmd->add_option("-C,--directory", sw.directory, "Working directory holding DAN/")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    sweepCmd->add_option("--speed", sw.speed, "Speeds FROM:TO:STEP [rpm] (TO included when on the grid; "
                                                  "a negative STEP goes down)")
            ->type_name("FROM:TO:STEP");
    sweepCmd->add_option("--load", sw.load, "Loads FROM:TO:STEP [N]")->type_name("FROM:TO:STEP");
    sweepCmd->add_option("--vary", sw.vary,
                         "Vary a data-set item, e.g. CR=8e-5:1.2e-4:1e-5 or FIPW(2)=190:200:5 (repeatable: "
                         "every combination; --speed and --load join as OBR and WZ)")
        ->type_name("ITEM=FROM:TO:STEP");
    sweepCmd->add_option("-j,--jobs", sw.jobs, "Threads (default: one per core)")->check(kJobs)->type_name("N");
    sweepCmd->add_option("--memory-limit", memoryLimit,
                         "Refuse a sweep whose grid arrays, for all points computed at once, need more memory "
                         "than SIZE (e.g. 8G; default 4G or TALWEN_MEMORY_LIMIT)")
        ->check(kMemorySize)->type_name("SIZE");
    sweepCmd->add_option("--csv", sw.csv, "Write the table as CSV to FILE ('-' = standard output, in place "
                                          "of the printed table)")
        ->type_name("FILE");
    sweepCmd->add_option("--json", sw.json, "Write the points as JSON to FILE ('-' = standard output)")
        ->type_name("FILE");
    CLI::Option* coefficientsOption =
        sweepCmd->add_option("--coefficients", sw.coefficients,
                             "Write the stiffness kxx..kyy [N/m] and damping cxx..cyy [N s/m] per speed as CSV to "
                             "FILE (a JSON document when FILE ends in .json; kij: force i per displacement j)")
            ->type_name("FILE");
    std::string frame = "rotor";
    CLI::Option* frameOption =
        sweepCmd->add_option("--frame", frame,
                             "Frame of the coefficient table: rotor (F = -k x - c v on the journal) or film "
                             "(derivatives of the film force, as the reports)")
            ->check(CLI::IsMember({"rotor", "film"}).description(""))
            ->type_name("rotor|film")
            ->capture_default_str()
            ->needs(coefficientsOption);
    CLI::Option* signOption =
        sweepCmd->add_option("--coefficients-sign", sign,
                             "The older table instead (K11..K22, C11..C22 = damping): film: derivatives of the "
                             "film force, as the reports; rotordynamic: negated (k = -dF/dx)")
            ->check(CLI::IsMember({"film", "rotordynamic"}).description(""))
            ->type_name("film|rotordynamic")
            ->excludes(frameOption);
    sweepCmd->add_flag("-q,--quiet", sw.quiet, "Print no table");
    sweepCmd->add_option("--plots", sw.plots,
                         "Write SVG charts against the swept speed or load into DIR (created if needed): "
                         "position, film, losses, stiffness, damping, stability limit; with --thermal the "
                         "temperatures and, over two items, the safe operating window")
        ->type_name("DIR");
    sweepCmd->add_option("--html", sw.html,
                         "Write the report of the sweep or study as one self-contained HTML file to FILE: "
                         "record, inputs, the table of the points and the charts ('-' = standard output)")
        ->type_name("FILE");
    CLI::Option* thermalFlag = sweepCmd->add_flag(
        "--thermal", sw.thermal,
        "Compute every point by the heat balance (as `talwen thermal`, with its options below) and add the "
        "temperatures and the design checks to the table, CSV and JSON");
    addThermalOptions(*sweepCmd, sw.thermalSettings, thermalFlag);

    ThermalOptions thermalOptions;
    CLI::App* thermalCmd = addThermalCommand(app, thermalOptions);
    thermalCmd->add_option("--memory-limit", memoryLimit,
                           "Refuse a data set whose grid arrays need more memory than SIZE (e.g. 512M, 8G; "
                           "default 4G or TALWEN_MEMORY_LIMIT)")
        ->check(kMemorySize)->type_name("SIZE");
    NewOptions nw;
    CLI::App* newCmd = addNewCommand(app, nw);

    ReportOptions rep;
    CLI::App* reportCmd = app.add_subcommand("report", "The HTML report of the last run of a data set");
    reportCmd->footer(
        "The last run of a data set is what its reports in WYN/ hold. The data set is computed again as it\n"
        "is now (the same numbers on any number of threads; nothing is written into DAN/ or WYN/ but the\n"
        "report) and its static characteristics must be those of WYN/<name>.CHA: a data set edited since\n"
        "its last run, or never run, is refused. The report is one self-contained HTML file, as run --html\n"
        "writes it. Exit status: 0 written, 1 the last run aborted (the report says so), 2 refused.\n");
    reportCmd->add_option("name", rep.name, "Data set DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")
        ->type_name("NAME");
    reportCmd->add_option("-C,--directory", rep.directory, "Working directory holding DAN/ and WYN/")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    reportCmd->add_option("--html", rep.html, "The report file (default WYN/<name>.html; '-' = standard output)")
        ->type_name("FILE");
    reportCmd->add_option("--memory-limit", memoryLimit,
                          "Refuse a data set whose grid arrays need more memory than SIZE (e.g. 512M, 8G; "
                          "default 4G or TALWEN_MEMORY_LIMIT)")
        ->check(kMemorySize)->type_name("SIZE");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, std::cout, std::cerr);
        return code == 0 ? kExitCompleted : kExitInputError;
    }

    if (!memoryLimit.empty()) context.memoryLimit = input::parseMemorySize(memoryLimit);
    if (runCmd->parsed()) return runCommand(run, context, std::cout, std::cerr);
    if (thermalCmd->parsed()) return thermalCommand(thermalOptions, context, std::cout, std::cerr);
    if (newCmd->parsed()) return newCommand(nw, context, std::cout, std::cerr);
    if (reportCmd->parsed()) return reportCommand(rep, context, std::cout, std::cerr);
    if (sweepCmd->parsed()) {
        sw.sign = sign == "rotordynamic" ? CoefficientSign::Rotordynamic : CoefficientSign::Film;
        sw.legacyCoefficients = signOption->count() > 0;
        sw.frame = parseCoefficientFrame(frame);
        return sweepCommand(sw, context, std::cout, std::cerr);
    }
    return runClassic(".", std::cout, std::cerr, context);
}

}  // namespace

}  // namespace talwen::frontend
