// `talwen sweep`: its options, and the coefficient table it writes (the
// command itself: study_command.cpp).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/classic.hpp"
#include "app/coefficient_table.hpp"
#include "app/context.hpp"
#include "app/safety.hpp"
#include "app/setup.hpp"
#include "app/study.hpp"
#include "app/sweep.hpp"
#include "frontend/cli.hpp"
#include "frontend/command.hpp"
#include "frontend/csv_output.hpp"
#include "frontend/html_report.hpp"
#include "frontend/json_output.hpp"
#include "frontend/plots_module.hpp"
#include "frontend/progress.hpp"
#include "frontend/thermal_options.hpp"
#include "io/text.hpp"
#include "plots/plots.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;

// Adds the sweep subcommand to app and binds its options to sw, except the memory limit, which is
// bound to memoryLimit. Returns the subcommand.
CLI::App* addSweepCommand(CLI::App& app, SweepOptions& sw, std::string& memoryLimit) {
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
    // The data-set name and working directory are bound to sw.name and sw.directory.
    addDataSetOptions(*sweepCmd, sw.name, sw.directory, "Working directory holding DAN/");
    // Each range is kept as text. sweepCommand prefixes it with "OBR=" or "WZ=" and parses it as
    // an axis.
    sweepCmd->add_option("--speed", sw.speed, "Speeds FROM:TO:STEP [rpm] (TO included when on the grid; "
                                                  "a negative STEP goes down)")
            ->type_name("FROM:TO:STEP");
    sweepCmd->add_option("--load", sw.load, "Loads FROM:TO:STEP [N]")->type_name("FROM:TO:STEP");
    sweepCmd->add_option("--vary", sw.vary,
                         "Vary a data-set item, e.g. CR=8e-5:1.2e-4:1e-5 or FIPW(2)=190:200:5 (repeatable: "
                         "every combination; --speed and --load join as OBR and WZ)")
        ->type_name("ITEM=FROM:TO:STEP");
    addJobsOption(*sweepCmd, sw.jobs, "Threads (default: one per core)");
    addMemoryLimitOption(*sweepCmd, memoryLimit,
                         "Refuse a sweep whose grid arrays, for all points computed at once, need more memory "
                         "than SIZE (e.g. 8G; default 4G or TALWEN_MEMORY_LIMIT)");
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
    // CLI11 refuses --frame without --coefficients and accepts only rotor or film.
    // capture_default_str shows the default from sw.frameName in the help.
    CLI::Option* frameOption =
        sweepCmd->add_option("--frame", sw.frameName,
                             "Frame of the coefficient table: rotor (F = -k x - c v on the journal) or film "
                             "(derivatives of the film force, as the reports)")
            ->check(CLI::IsMember({"rotor", "film"}).description(""))
            ->type_name("rotor|film")
            ->capture_default_str()
            ->needs(coefficientsOption);
    // CLI11 refuses --coefficients-sign together with --frame. sweepCommand further refuses it
    // with --thermal.
    sweepCmd->add_option("--coefficients-sign", sw.coefficientsSign,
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
    // The flag is passed to addThermalOptions together with the thermal settings.
    CLI::Option* thermalFlag = sweepCmd->add_flag(
        "--thermal", sw.thermal,
        "Compute every point by the heat balance (as `talwen thermal`, with its options below) and add the "
        "temperatures and the design checks to the table, CSV and JSON");
    addThermalOptions(*sweepCmd, sw.thermalSettings, thermalFlag);

    return sweepCmd;
}

// Any value other than "rotordynamic", the empty one included, gives Film. sweepCommand calls this
// only when --coefficients-sign was given.
CoefficientSign coefficientSign(const SweepOptions& o) {
    return o.coefficientsSign == "rotordynamic" ? CoefficientSign::Rotordynamic : CoefficientSign::Film;
}

// isJsonFile decides between the JSON document and the CSV. Both carry the about lines and go
// through writeOutput.
void writeCoefficientTable(const std::string& file, const std::string& name8, const app::CoefficientTable& table,
                           const std::vector<std::string>& about, std::ostream& out) {
    if (isJsonFile(file)) {
        writeOutput(file, coefficientTableJson(name8, table, about).dump(1) + '\n', out);
    } else {
        writeOutput(file, coefficientTableCsv(table, about), out);
    }
}

// Reports which signal stopped the sweep and how many of the points finished. The exit status is
// the one safety derives from the interrupt.
int interruptedSweep(std::ostream& err, std::size_t done, std::size_t total) {
    err << "talwen: sweep interrupted by " << safety::interruptName() << " after " << done << " of " << total
        << " points; nothing was written\n";
    return safety::interruptedExitStatus();
}

}  // namespace talwen::frontend
