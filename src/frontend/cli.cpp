#include "frontend/cli.hpp"

#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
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
#include "app/sweep.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "frontend/json_output.hpp"
#include "frontend/plots_module.hpp"
#include "frontend/progress.hpp"
#include "plots/plots.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = TALWEN_VERSION;

constexpr const char* kExitStatusText =
    "Exit status: 0 completed; 1 the calculation ended the run early; 2 input error\n"
    "(control file, data set, a value, or the command line refused).\n";

std::string controlName(const fs::path& dir) {
    return input::readControlName(dir / "DAN" / "AANAZWA", "DAN/AANAZWA");
}

// The cores this process may run on (its affinity mask: `taskset -c 0`
// leaves one), at least 1.
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Threads for -j N: N, or one per usable core for 0.
int threadsFor(int jobs) { return jobs > 0 ? jobs : static_cast<int>(usableCores()); }

// A run's own copy of what it computed, for the JSON document.
struct Kept {
    std::optional<DataSet> data;
    std::optional<OperatingPoint> point;
};

}  // namespace

int runCommand(const RunOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path dir = o.directory;
    std::vector<std::string> names8;
    try {
        names8 = o.names.empty() ? std::vector<std::string>{controlName(dir)} : input::paddedNames(o.names);
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    if (!o.json.empty() && names8.size() != 1) {
        err << "talwen: --json takes exactly one data set (" << names8.size() << " given)\n";
        return kExitInputError;
    }

    // Pictures of each completed run, written on the thread that made it; a
    // picture that cannot be written is reported once the runs are done.
    std::vector<std::string> plotErrors(names8.size());  // one element per run
    const auto plot = [&](std::size_t index, const ClassicOutcome& outcome) {
        if (o.plots.empty() || !outcome.point.outcome.completed()) return;
        try {
            writeRunPlots(outcome.point, names8[index], o.plots);
        } catch (const std::exception& e) {
            plotErrors[index] = "pictures of " + plots::fileStem(names8[index]) + ": " + e.what();
        }
    };
    const auto reportPlotErrors = [&](int status) {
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
        if (!o.json.empty() || !o.plots.empty()) {
            keep = [&](const ClassicOutcome& outcome) {
                plot(0, outcome);
                if (o.json.empty()) return;
                kept.data = outcome.data;
                kept.point = outcome.point;
            };
        }
        // One data set: the threads go to the wedges of its calculation.
        int status = runClassicNamed(dir, names8[0], out, err, keep,
                                     analysis::ExecutionContext{static_cast<unsigned>(threadsFor(o.jobs))});
        out.flush();
        status = reportPlotErrors(status);
        if (kept.data) {
            try {
                const nlohmann::ordered_json j = runJson(names8[0], *kept.data, *kept.point);
                writeOutput(o.json, j.dump(1) + '\n', out);
            } catch (const std::exception& e) {
                err << "talwen: " << e.what() << '\n';
                status = std::max(status, kExitInputError);
            }
        }
        return status;
    }

    batch::Observer observer;
    if (!o.plots.empty()) observer = plot;
    const int status = batch::runAll(
        dir, names8, threadsFor(o.jobs),
        [&](const batch::RunOutput& r) {
            out << r.console;
            out.flush();
            err << r.err;
            err.flush();
        },
        observer);
    return reportPlotErrors(status);
}

int sweepCommand(const SweepOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path dir = o.directory;
    std::string name8;
    sweep::Range range;
    DataSet data;
    try {
        if (o.speed.empty() == o.load.empty()) throw std::invalid_argument("give one of --speed and --load");
        range = o.speed.empty() ? sweep::parseRange(sweep::Variable::Load, o.load)
                                : sweep::parseRange(sweep::Variable::Speed, o.speed);
        if (!o.coefficients.empty() && range.variable != sweep::Variable::Speed) {
            throw std::invalid_argument("--coefficients needs a speed sweep (--speed)");
        }
        name8 = o.name.empty() ? controlName(dir) : input::paddedName(o.name);
        const std::string label = "DAN/" + name8 + ".DAN";
        const std::optional<std::string> text = input::readWholeFile(dir / "DAN" / (name8 + ".DAN"));
        if (!text) throw input::InputError(label + ": cannot open the data set");
        data = input::DANE(*text, label).data;
        input::validate(data, label);
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }

    std::vector<sweep::Point> points;
    {
        ProgressBar bar("sweep", ProgressBar::stderrIsTerminal());
        points = sweep::run(data, range, threadsFor(o.jobs), [&bar](std::size_t done, std::size_t total) {
            bar.update(done, total);
        });
    }

    try {
        if (!o.quiet && o.csv != "-") out << sweepTable(points);
        out.flush();
        if (!o.csv.empty()) writeOutput(o.csv, sweepCsv(points), out);
        if (!o.json.empty()) writeOutput(o.json, sweepJson(name8, range, points).dump(1) + '\n', out);
        if (!o.coefficients.empty()) writeOutput(o.coefficients, coefficientsCsv(points, o.sign), out);
        if (!o.plots.empty()) writeSweepPlots(points, range.variable, name8, o.plots);
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    return kExitCompleted;
}

int main(int argc, char** argv) {
    // No arguments: the classic run in the current directory, as always.
    if (argc <= 1) return runClassic(".", std::cout, std::cerr, analysis::ExecutionContext{usableCores()});

    CLI::App app{"Hydrodynamic journal bearings: static and dynamic characteristics of the oil film.\n"
                 "Without arguments: the classic run of the data set named in DAN/AANAZWA.",
                 "talwen"};
    app.set_version_flag("--version", std::string("talwen ") + kVersion);
    app.require_subcommand(0, 1);
    app.footer(kExitStatusText);

    RunOptions run;
    CLI::App* runCmd = app.add_subcommand(
        "run", "Classic runs of the named data sets, several at once");
    runCmd->footer("Each run writes its five reports and trailer as a classic run does; the console output\n"
                   "of each run is printed as one block, in the order the names were given. Exit status:\n"
                   "the highest of the runs (0 completed, 1 aborted, 2 input error).\n");
    runCmd->add_option("names", run.names, "Data sets DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")
        ->type_name("NAME");
    runCmd->add_option("-C,--directory", run.directory, "Working directory holding DAN/ and WYN/")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    runCmd->add_option("-j,--jobs", run.jobs, "Runs at the same time; with one data set, the threads of its calculation "
                                       "(default: one per core)")
        ->check(CLI::NonNegativeNumber.description(""))->type_name("N");
    runCmd->add_option("--json", run.json,
                       "Write every result of the run (one data set) as JSON to FILE ('-' = standard output)")
        ->type_name("FILE");
    runCmd->add_option("--plots", run.plots,
                       "Write SVG pictures of each completed run into DIR (created if needed): the pressure "
                       "field of every wedge, the bearing seen along its axis, the orbit")
        ->type_name("DIR");

    SweepOptions sw;
    std::string sign = "film";
    CLI::App* sweepCmd = app.add_subcommand(
        "sweep", "The data set at a range of speeds or loads");
    sweepCmd->footer(
        "Every point is the data set with that one value changed, computed from the data set's own\n"
        "start position; no reports are written. A point that is refused or aborted does not stop\n"
        "the sweep: its status says why. Exit status 0 when the sweep ran, 2 for bad arguments or a\n"
        "data set that cannot be read.\n"
        "Coefficient table: Kij, Cij = force in direction i per displacement (velocity) in direction j,\n"
        "the program's Cij and Dij. With --coefficients-sign film (default) they are the derivatives of\n"
        "the film force on the journal, negative direct terms for a restoring film; rotordynamic\n"
        "negates all eight (k = -dF/dx).\n");
    sweepCmd->add_option("name", sw.name, "Data set DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")
        ->type_name("NAME");
    sweepCmd->add_option("-C,--directory", sw.directory, "Working directory holding DAN/")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    CLI::Option* speed =
        sweepCmd->add_option("--speed", sw.speed, "Speeds FROM:TO:STEP [rpm] (TO included when on the grid; "
                                                  "a negative STEP goes down)")
            ->type_name("FROM:TO:STEP");
    CLI::Option* load = sweepCmd->add_option("--load", sw.load, "Loads FROM:TO:STEP [N]")->type_name("FROM:TO:STEP");
    speed->excludes(load);
    sweepCmd->add_option("-j,--jobs", sw.jobs, "Threads (default: one per core)")->check(CLI::NonNegativeNumber.description(""))->type_name("N");
    sweepCmd->add_option("--csv", sw.csv, "Write the table as CSV to FILE ('-' = standard output, in place "
                                          "of the printed table)")
        ->type_name("FILE");
    sweepCmd->add_option("--json", sw.json, "Write the points as JSON to FILE ('-' = standard output)")
        ->type_name("FILE");
    sweepCmd->add_option("--coefficients", sw.coefficients,
                         "Write the stiffness K11..K22 [N/m] and damping C11..C22 [N s/m] per speed as CSV "
                         "to FILE (Kij: force i per displacement j)")
        ->type_name("FILE");
    sweepCmd->add_option("--coefficients-sign", sign,
                         "film: derivatives of the film force, as the reports; rotordynamic: negated "
                         "(k = -dF/dx)")
        ->check(CLI::IsMember({"film", "rotordynamic"}).description(""))
        ->type_name("film|rotordynamic")
        ->capture_default_str();
    sweepCmd->add_flag("-q,--quiet", sw.quiet, "Print no table");
    sweepCmd->add_option("--plots", sw.plots,
                         "Write SVG charts against the swept speed or load into DIR (created if needed): "
                         "position, film, losses, stiffness, damping, stability limit")
        ->type_name("DIR");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, std::cout, std::cerr);
        return code == 0 ? kExitCompleted : kExitInputError;
    }

    if (runCmd->parsed()) return runCommand(run, std::cout, std::cerr);
    if (sweepCmd->parsed()) {
        sw.sign = sign == "rotordynamic" ? CoefficientSign::Rotordynamic : CoefficientSign::Film;
        return sweepCommand(sw, std::cout, std::cerr);
    }
    return runClassic(".", std::cout, std::cerr, analysis::ExecutionContext{usableCores()});
}

}  // namespace talwen::frontend
