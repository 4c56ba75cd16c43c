// `talwen run`: classic runs of named data sets, several at once; with one
// data set its JSON document, HTML report and pictures.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/batch.hpp"
#include "app/classic.hpp"
#include "app/context.hpp"
#include "app/orbit_validity.hpp"
#include "app/setup.hpp"
#include "frontend/cli.hpp"
#include "frontend/command.hpp"
#include "frontend/html_report.hpp"
#include "frontend/json_output.hpp"
#include "frontend/plots_module.hpp"
#include "io/reader.hpp"
#include "plots/plots.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;

namespace {

// A run's own copy of what it computed, for the JSON document.
struct Kept {
    // Both are filled only by the observer of a single run when --json or --html is asked for; an
    // empty data means no document is written.
    std::optional<DataSet> data;
    std::optional<OperatingPoint> point;
};

}  // namespace

CLI::App* addRunCommand(CLI::App& app, RunOptions& run, std::string& memoryLimit) {
    CLI::App* runCmd = app.add_subcommand(
        "run", "Classic runs of the named data sets, several at once");
    runCmd->footer("Each run writes its five reports and trailer as a classic run does, created once its data\n"
                   "set has been read and accepted; the console output of each run is printed as one block, in\n"
                   "the order the names were given. Exit status: the highest of the runs (0 completed,\n"
                   "1 aborted, 2 input error, 3 internal error); 130/143 on SIGINT/SIGTERM.\n");
    runCmd->add_option("names", run.names, "Data sets DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")
        ->type_name("NAME");
    addDirectoryOption(*runCmd, run.directory, "Working directory holding DAN/ and WYN/");
    addJobsOption(*runCmd, run.jobs,
                  "Runs at the same time; with one data set, the threads of its calculation (default: one per core)");
    addMemoryLimitOption(*runCmd, memoryLimit, kOneDataSetMemoryHelp);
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
    return runCmd;
}

int runCommand(const RunOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
               std::ostream& err) {
    const fs::path dir = o.directory;
    std::vector<std::string> names8;
    // Name resolution and the standard-output check run inside accepted; when it does not accept
    // them, the command ends with the input-error status.
    if (!accepted(err, [&] {
            // Without names, the one data set named in DAN/AANAZWA is run. Otherwise each name is
            // padded to the eight-character form the other commands use.
            names8 = o.names.empty() ? std::vector<std::string>{setup::dataSetName(dir, "")}
                                     : input::paddedNames(o.names);
            documentOnStandardOutput({{"--json", o.json}, {"--html", o.html}});
        })) {
        return kExitInputError;
    }
    // A document describes one run, so three names with --json are refused, with "3 given" in the
    // message.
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
    // There is one slot per run, and each run writes only its own index, so runs on different
    // threads never share a string.
    std::vector<std::string> orbitWarnings(names8.size());
    // A run that aborted, or a command without --plots, gets no pictures. A failure is kept as
    // text instead of being thrown, so the run's status and the other runs are not disturbed.
    const auto plot = [&](std::size_t index, const ClassicOutcome& outcome) {
        if (o.plots.empty() || !outcome.point.outcome.completed()) return;
        try {
            writePictures(runPictures(outcome.point, names8[index]), names8[index], o.plots);
            // The orbit warning is recorded only once the pictures have been written.
            if (const auto w = orbitWarning(outcome.point))
                orbitWarnings[index] = plots::fileStem(names8[index]) + ": warning: " + *w;
        } catch (const std::exception& e) {
            plotErrors[index] = "pictures of " + plots::fileStem(names8[index]) + ": " + e.what();
        }
    };
    // Orbit warnings are printed but leave the status alone. Each picture error raises the status
    // to at least the input-error status, so a completed run (0) with one failed picture ends with
    // 2.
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
        // Without a document or pictures, no observer is installed and nothing is copied.
        if (keepPoint || !o.plots.empty()) {
            keep = [&](const ClassicOutcome& outcome) {
                plot(0, outcome);
                if (!keepPoint) return;
                // The data set and the point are copied so the document can be built after
                // runClassicNamed has returned.
                kept.data = outcome.data;
                kept.point = outcome.point;
            };
        }
        // With the document on standard output, the console text goes to
        // standard error, so that standard output holds the document alone.
        // One data set: the threads go to the wedges of its calculation.
        std::ostream& console = o.json == "-" || o.html == "-" ? err : out;
        // With a single data set, the jobs count is given to the threads of its calculation rather
        // than to parallel runs.
        const analysis::ExecutionContext exec = app::withJobs(context, o.jobs);
        // The clock starts before the run, so the run record in the JSON covers the whole
        // calculation.
        const app::RunClock clock(exec, exec.threads);
        int status = runClassicNamed(dir, names8[0], console, err, keep, exec, ReportsOpen::OnAcceptance);
        // The console is flushed before the picture messages go to standard error, so the two keep
        // their order on a shared terminal.
        console.flush();
        status = reportPlotErrors(status);
        // Nothing is written when the observer never saw an outcome, for instance when the data
        // set was refused on input.
        if (kept.data) {
            try {
                nlohmann::ordered_json j = runJson(names8[0], *kept.data, *kept.point);
                j["run"] = runRecordJson(clock.finish(kept.point->nodeUpdates, kept.point->solveUse));
                if (!o.json.empty()) writeOutput(o.json, j.dump(1) + '\n', out);
                if (!o.html.empty()) {
                    const std::vector<plots::Picture> pictures = reportPictures(*kept.point, names8[0], err, status);
                    writeOutput(o.html, runReportHtml(j, pictures, reportMaking()), out);
                }
            } catch (const std::runtime_error& e) {
                err << "talwen: " << e.what() << '\n';
                status = std::max(status, kExitInputError);
            }
        }
        return status;
    }

    // With several data sets, pictures are the only per-run work; JSON and HTML were refused
    // above.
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

}  // namespace talwen::frontend
