// `talwen report NAME`: the HTML report of the last run of a data set.
//
// The last run of a data set is what its reports in WYN/ hold. The
// calculation gives the same bits for the same data set on any number of
// threads, so the command computes the data set as it is now, without
// writing anything into DAN/ or WYN/, and checks that the static
// characteristics it finds are those of WYN/<stem>.CHA, line for line; a
// data set edited since its last run (or never run) is refused, so that the
// report never shows numbers that are not those of the reports beside it.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "analysis/operating_point.hpp"
#include "app/classic.hpp"
#include "app/context.hpp"
#include "app/safety.hpp"
#include "app/setup.hpp"
#include "frontend/cli.hpp"
#include "frontend/command.hpp"
#include "frontend/html_report.hpp"
#include "frontend/json_output.hpp"
#include "frontend/plots_module.hpp"
#include "io/input_error.hpp"
#include "io/reports.hpp"
#include "model/events.hpp"
#include "model/outcome.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;

CLI::App* addReportCommand(CLI::App& app, ReportOptions& rep, std::string& memoryLimit) {
    CLI::App* reportCmd = app.add_subcommand("report", "The HTML report of the last run of a data set");
    reportCmd->footer(
        "The last run of a data set is what its reports in WYN/ hold. The data set is computed again as it\n"
        "is now (the same numbers on any number of threads; nothing is written into DAN/ or WYN/ but the\n"
        "report) and its static characteristics must be those of WYN/<name>.CHA: a data set edited since\n"
        "its last run, or never run, is refused. The report is one self-contained HTML file, as run --html\n"
        "writes it. Exit status: 0 written, 1 the last run aborted (the report says so), 2 refused.\n");
    addDataSetOptions(*reportCmd, rep.name, rep.directory, "Working directory holding DAN/ and WYN/");
    reportCmd->add_option("--html", rep.html, "The report file (default WYN/<name>.html; '-' = standard output)")
        ->type_name("FILE");
    addMemoryLimitOption(*reportCmd, memoryLimit, kOneDataSetMemoryHelp);
    return reportCmd;
}

int reportCommand(const ReportOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
                  std::ostream& err) {
    const fs::path dir = o.directory;
    setup::Accepted in;
    std::string name8;
    std::string lastReport;
    fs::path chaFile;
    const auto read = [&] {
        documentOnStandardOutput({{"--html", o.html}});
        name8 = setup::dataSetName(dir, o.name);
        in = setup::open(dir, name8, context);
        chaFile = dir / "WYN" / (in.where.stem + ".CHA");
        std::ifstream cha(chaFile, std::ios::binary);
        if (!cha) {
            throw input::InputError("WYN/" + in.where.stem + ".CHA: no report of a run of " + in.where.label +
                                    ": run it first (talwen run " + in.where.stem + ")");
        }
        lastReport.assign(std::istreambuf_iterator<char>(cha), std::istreambuf_iterator<char>());
    };
    if (!accepted(err, read)) return kExitInputError;
    setup::printWarnings(err, in.where.label, in.warnings);

    const app::RunClock clock(context, context.threads);
    NullEvents none;
    safety::PauseAfterFirstEvaluation events(none, context.cancel);  // a test hook, nothing otherwise
    const OperatingPoint point = analysis::computeOperatingPoint(in.data(), events, context);
    if (context.cancel.requested()) return interrupted(err, "report");
    const std::string expected =
        report::headerCHA(name8) + (point.outcome.completed() ? report::resultsCHA(point.results) : std::string());
    if (expected != lastReport) {
        err << "talwen: WYN/" << in.where.stem << ".CHA is not the report of " << in.where.label
            << " as it is now (edited since its last run?): run it again (talwen run " << in.where.stem
            << ") and then ask for the report\n";
        return kExitInputError;
    }

    const std::string file = o.html.empty() ? (dir / "WYN" / (in.where.stem + ".html")).string() : o.html;
    int status = point.outcome.completed() ? kExitCompleted : kExitAborted;
    try {
        nlohmann::ordered_json j = runJson(name8, in.data(), point);
        j["run"] = runRecordJson(clock.finish(point.nodeUpdates));
        const std::vector<plots::Picture> pictures = reportPictures(point, name8, err, status);
        writeOutput(file, runReportHtml(j, pictures, reportMaking()), out);
    } catch (const std::runtime_error& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    if (!point.outcome.completed()) {
        err << "talwen: " << in.where.label << ": the last run aborted: " << reason(point.outcome, point.derived)
            << (file != "-" ? "; its report written to " + file : std::string()) << '\n';
    } else if (file != "-") {
        err << "talwen: report of the last run of " << in.where.label << " written to " << file << '\n';
    }
    return status;
}

}  // namespace talwen::frontend
