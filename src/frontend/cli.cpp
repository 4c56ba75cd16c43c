/*
 * Entry point of the command-line program. main runs commandLine and turns any exception that
 * escapes it into one line on standard error and an exit status. commandLine installs the
 * interrupt handlers and builds one execution context. Without arguments it runs the classic
 * computation in the current directory; otherwise it parses at most one subcommand with CLI11 and
 * dispatches to it with that context.
 */
#include "frontend/cli.hpp"

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/build_info.hpp"
#include "app/classic.hpp"
#include "app/context.hpp"
#include "app/safety.hpp"
#include "frontend/command.hpp"
#include "frontend/html_report.hpp"
#include "frontend/new_data_set.hpp"
#include "frontend/thermal_command.hpp"
#include "io/input_error.hpp"
#include "io/memory.hpp"

namespace talwen::frontend {

namespace {

// Shown as the footer of the top-level help.
constexpr const char* kExitStatusText =
    "Exit status: 0 completed; 1 the calculation ended the run early; 2 input error\n"
    "(control file, data set, a value, or the command line refused); 3 internal error (a fault\n"
    "of the program); 130 or 143 stopped by SIGINT (Ctrl-C) or SIGTERM, the data set untouched\n"
    "and no output file written (the reports of a run keep what had been written so far).\n";

int commandLine(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    // Every command ends here: a refusal is one line and status 2, a fault of
    // the program "internal error" and status 3.
    try {
        return commandLine(argc, argv);
    } catch (const input::InputError& e) {
        // Standard output is flushed first, so that output already printed comes before the
        // message when both streams share a terminal.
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
    // The interrupt token of the handlers installed above becomes the cancel token of the context
    // every command receives.
    context.cancel = safety::interruptToken();
    // No arguments: the classic run in the current directory, as always.
    if (argc <= 1) return runClassic(".", std::cout, std::cerr, context);

    CLI::App app{"Hydrodynamic journal bearings: static and dynamic characteristics of the oil film.\n"
                 "Without arguments: the classic run of the data set named in DAN/AANAZWA.",
                 "talwen"};
    app.set_version_flag("--version", app::versionText());
    // Zero or one subcommand; a parse without one falls through to the classic run at the end.
    app.require_subcommand(0, 1);
    app.footer(kExitStatusText);

    // The same memory-limit and equilibrium strings are bound to several subcommands; since only
    // one can be parsed, they hold that command's values.
    std::string memoryLimit;
    RunOptions run;
    CLI::App* runCmd = addRunCommand(app, run, memoryLimit);
    SweepOptions sw;
    CLI::App* sweepCmd = addSweepCommand(app, sw, memoryLimit);
    ThermalOptions thermalOptions;
    CLI::App* thermalCmd = addThermalCommand(app, thermalOptions);
    addMemoryLimitOption(*thermalCmd, memoryLimit, kOneDataSetMemoryHelp);
    NewOptions nw;
    CLI::App* newCmd = addNewCommand(app, nw);

    ReportOptions rep;
    CLI::App* reportCmd = addReportCommand(app, rep, memoryLimit);
    std::string equilibrium;
    for (CLI::App* cmd : {runCmd, sweepCmd, thermalCmd}) addEquilibriumOption(*cmd, equilibrium);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports help and version requests as ParseError as well. app.exit prints them and
        // returns 0, which maps to a completed run; any other code maps to an input error.
        const int code = app.exit(e, std::cout, std::cerr);
        return code == 0 ? kExitCompleted : kExitInputError;
    }

    // Both options are applied to the context after parsing and before dispatch, so the chosen
    // command sees them.
    if (!memoryLimit.empty()) context.memoryLimit = input::parseMemorySize(memoryLimit);
    if (!equilibrium.empty()) context.equilibrium = parseEquilibriumMethod(equilibrium);
    if (runCmd->parsed()) return runCommand(run, context, std::cout, std::cerr);
    if (thermalCmd->parsed()) return thermalCommand(thermalOptions, context, std::cout, std::cerr);
    if (newCmd->parsed()) return newCommand(nw, context, std::cout, std::cerr);
    if (reportCmd->parsed()) return reportCommand(rep, context, std::cout, std::cerr);
    if (sweepCmd->parsed()) return sweepCommand(sw, context, std::cout, std::cerr);
    return runClassic(".", std::cout, std::cerr, context);
}

}  // namespace

}  // namespace talwen::frontend
