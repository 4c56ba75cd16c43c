// The one way in: how every command and the Python module get from a name
// (or a dict of items) to a data set the calculation may take.
//
//   name      the name given, or the one in DAN/AANAZWA (eight characters)
//   stem      DAN/<name8>.DAN, or DAN/<name>.DAN without the blanks when only
//             that one exists (the reports take the same stem)
//   read      the text of the data set and its records
//   validate  the limits of every value (io/checks.hpp)
//   warnings  values that are possible but most often a mistake
//   memory    the grid arrays of the calculations run at once, against the
//             memory budget of the execution context
//
// Each step throws input::InputError with the one line the user sees.
// Commands differ only in what they do after it; the classic run opens its
// reports between `stem` and `read`, as it always has.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/execution.hpp"
#include "io/reader.hpp"
#include "model/data_set.hpp"

namespace talwen::setup {

// Where a named data set lies.
struct Located {
    std::string name8;             // the name, eight characters with its blanks
    std::string stem;              // file stem of the data set and its reports
    std::string label;             // "DAN/<stem>.DAN", for messages
    std::filesystem::path file;    // the data set
};

// A data set read and accepted.
struct Accepted {
    Located where;
    std::string text;               // as read (the classic run writes its trailer onto it)
    input::ReadResult read;         // the values, and where the records end
    std::vector<std::string> warnings;  // plausibility warnings, for standard error or Python

    const DataSet& data() const { return read.data; }
};

// The name given on the command line (filled up to eight characters), or
// the one in `workdir`/DAN/AANAZWA when none is given.
std::string dataSetName(const std::filesystem::path& workdir, std::string_view given);

// name -> stem.
Located locate(const std::filesystem::path& workdir, const std::string& name8);

// read; then validate -> warnings -> memory for `concurrent` calculations at once.
Accepted read(const Located& where);
void accept(Accepted& in, const analysis::ExecutionContext& context, unsigned concurrent = 1);

// Every step, for the commands that open nothing before the data set is accepted.
Accepted open(const std::filesystem::path& workdir, const std::string& name8,
              const analysis::ExecutionContext& context, unsigned concurrent = 1);

// The steps after reading, for a data set that comes as values (the Python
// module): validate -> warnings -> memory. Returns the warnings.
std::vector<std::string> acceptValues(const DataSet& ds, std::string_view label,
                                      const analysis::ExecutionContext& context, unsigned concurrent = 1);

// The warnings on `err`, one line each: "talwen: warning: <label>: <text>".
void printWarnings(std::ostream& err, std::string_view label, const std::vector<std::string>& warnings);

}  // namespace talwen::setup
