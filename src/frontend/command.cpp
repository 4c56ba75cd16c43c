/*
 * Builds the CLI11 options that the subcommands share: the data set name, -C directory, -j jobs,
 * --memory-limit and --equilibrium, with validators on all but the name that refuse bad text at
 * parse time. It also supplies the helpers a command runs around its work. accepted turns a
 * refusing reader into one error line and false, interrupted reports a stop by signal, and
 * reportPictures makes the report pictures without letting a plotting failure escape.
 */
#include "frontend/command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <ostream>
#include <stdexcept>

#include "app/classic.hpp"
#include "app/safety.hpp"
#include "frontend/plots_module.hpp"
#include "io/input_error.hpp"
#include "io/memory.hpp"

namespace talwen::frontend {

namespace {

// A --jobs value: 0 (one per core) or a number of threads.
const CLI::Validator kJobs(
    [](std::string& text) -> std::string {
        // from_chars must consume the whole text: "4x" stops early, so ptr falls short of the end,
        // and "-1" parses but is below zero, so both are refused. A value too large for int sets
        // an error code and is refused as well.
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
        // The text is only parsed to see whether it throws; the value is dropped, and the
        // exception message becomes the validator's error text.
        try {
            input::parseMemorySize(text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    },
    "", "memory size");

}  // namespace

void addDataSetOptions(CLI::App& cmd, std::string& name, std::string& directory, const std::string& directoryHelp) {
    cmd.add_option("name", name, "Data set DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")->type_name("NAME");
    addDirectoryOption(cmd, directory, directoryHelp);
}

void addDirectoryOption(CLI::App& cmd, std::string& directory, const std::string& help) {
    cmd.add_option("-C,--directory", directory, help)->check(CLI::ExistingDirectory.description(""))->type_name("DIR");
}

void addJobsOption(CLI::App& cmd, int& jobs, const std::string& help) {
    cmd.add_option("-j,--jobs", jobs, help)->check(kJobs)->type_name("N");
}

void addMemoryLimitOption(CLI::App& cmd, std::string& limit, const std::string& help) {
    cmd.add_option("--memory-limit", limit, help)->check(kMemorySize)->type_name("SIZE");
}

void addEquilibriumOption(CLI::App& cmd, std::string& method) {
    cmd.add_option("--equilibrium", method,
                   "How the equilibrium is searched: classic (the step search; where it has used its ISOM "
                   "evaluations, Newton's method goes on from its last point) or newton (Newton's method on the "
                   "film stiffness from the start position). Default: classic")
        ->check(CLI::IsMember({"classic", "newton"}).description(""))
        ->type_name("classic|newton");
}

analysis::EquilibriumMethod parseEquilibriumMethod(const std::string& method) {
    // Any text other than "newton" gives Classic, so an empty string, left when the option is not
    // given, means the classic step search.
    return method == "newton" ? analysis::EquilibriumMethod::Newton : analysis::EquilibriumMethod::Classic;
}

bool accepted(std::ostream& err, const std::function<void()>& read, std::string_view prefix) {
    // Only std::invalid_argument and input::InputError are caught here; any other exception from
    // read passes through to the caller.
    try {
        read();
        return true;
    } catch (const std::invalid_argument& e) {
        err << prefix << e.what() << '\n';
    } catch (const input::InputError& e) {
        err << prefix << e.what() << '\n';
    }
    return false;
}

int interrupted(std::ostream& err, std::string_view command) {
    err << "talwen: " << command << ": interrupted by " << safety::interruptName() << "; nothing was written\n";
    return safety::interruptedExitStatus();
}

std::vector<plots::Picture> reportPictures(const OperatingPoint& point, const std::string& name8, std::ostream& err,
                                           int& status) {
    // A run that did not complete gets no pictures and no attempt to make them, and status is left
    // as it is.
    if (!point.outcome.completed()) return {};
    try {
        return runPictures(point, name8);
    } catch (const std::runtime_error& e) {
        err << "talwen: the report has no pictures: " << e.what() << '\n';
        // Only std::runtime_error is caught. std::max raises status to kExitInputError but keeps a
        // higher status already set.
        status = std::max(status, kExitInputError);
        return {};
    }
}

}  // namespace talwen::frontend
