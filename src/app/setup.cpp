/*
 * Carries a data set through the steps a command needs before calculating. dataSetName picks the
 * name, locate finds the file, and read loads and parses it. accept or acceptValues then runs
 * validation, plausibility warnings and the memory check, and each failure surfaces as an
 * input::InputError. open chains locate, read and accept for commands that do nothing in between.
 */
#include "app/setup.hpp"

#include <optional>
#include <ostream>
#include <stdexcept>

#include "app/safety.hpp"
#include "io/checks.hpp"
#include "io/memory.hpp"
#include "io/text.hpp"

namespace talwen::setup {

namespace fs = std::filesystem;

std::string dataSetName(const fs::path& workdir, std::string_view given) {
    // An empty `given` means no name was given, so the name is read from DAN/AANAZWA instead.
    return given.empty() ? input::readControlName(workdir / "DAN" / "AANAZWA", "DAN/AANAZWA")
                         : input::paddedName(given);
}

Located locate(const fs::path& workdir, const std::string& name8) {
    // The name is checked before it is used to build any path.
    input::checkName(name8, "data-set name");
    Located where;
    where.name8 = name8;
    where.stem = input::dataSetStem(workdir / "DAN", name8);
    where.label = "DAN/" + where.stem + ".DAN";
    where.file = workdir / "DAN" / (where.stem + ".DAN");
    return where;
}

Accepted read(const Located& where) {
    std::optional<std::string> text = input::readWholeFile(where.file);
    // A file that cannot be read becomes an InputError naming its label.
    if (!text) throw input::InputError(where.label + ": cannot open the data set");
    Accepted in;
    in.where = where;
    in.text = std::move(*text);
    in.read = input::DANE(in.text, where.label);
    return in;
}

namespace {

// TALWEN_TEST_FAULT=internal: a fault of the program once a data set is
// accepted, for the tests of its exit status.
void testInternalFault() {
    if (safety::testFault("internal")) throw std::logic_error("a fault made by TALWEN_TEST_FAULT=internal");
}

}  // namespace

void accept(Accepted& in, const analysis::ExecutionContext& context, unsigned concurrent) {
    in.warnings = acceptValues(in.read.data, in.where.label, context, concurrent);
}

std::vector<std::string> acceptValues(const DataSet& ds, std::string_view label,
                                      const analysis::ExecutionContext& context, unsigned concurrent) {
    input::validate(ds, label);
    std::vector<std::string> warnings = input::plausibilityWarnings(ds);
    input::checkMemory(ds, context.memoryLimit, label, concurrent, context.threads, context.solverPath);
    // The test fault comes last, after every real check has passed, so it fires only for a data
    // set that would otherwise have been accepted.
    testInternalFault();
    return warnings;
}

Accepted open(const fs::path& workdir, const std::string& name8, const analysis::ExecutionContext& context,
              unsigned concurrent) {
    Accepted in = read(locate(workdir, name8));
    accept(in, context, concurrent);
    return in;
}

void printWarnings(std::ostream& err, std::string_view label, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) err << "talwen: warning: " << label << ": " << w << '\n';
}

}  // namespace talwen::setup
