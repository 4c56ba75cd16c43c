// Reading the control file, data-set names and the data set.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_error.hpp"
#include "model/data_set.hpp"

namespace talwen::input {

// The data-set name from the control file: lines 1 .. 9 are skipped, the
// first eight characters of line 10 are the name, filled up with blanks to
// eight. `label` names the file in messages (e.g. "DAN/AANAZWA"). Throws
// InputError for a missing file, a file of fewer than 10 lines or a name that
// checkName refuses.
std::string readControlName(const std::filesystem::path& controlFile, std::string_view label);

// Refuses a data-set name that would lead out of the data folder or corrupt
// the file names built from it: a '/', a '\\', "..", or a control character
// (below 0x20, or 0x7f). Blanks are allowed and stay part of the name.
void checkName(std::string_view name8, std::string_view label);

// A data-set name given on the command line, as the control file holds it:
// filled up with blanks to eight characters. Throws InputError for a name
// longer than eight characters, an empty name, or one that checkName refuses.
std::string paddedName(std::string_view name);

// The stem of the data-set file of `name8` in `dataFolder`, used for the data
// set and its five reports: the name with its blanks when DAN/<name8>.DAN
// exists, else the name without trailing blanks when that file exists
// (DAN/MYBRG.DAN for "MYBRG   "), else the name with its blanks.
std::string dataSetStem(const std::filesystem::path& dataFolder, const std::string& name8);

// The padded names, refusing (InputError) a name given twice.
std::vector<std::string> paddedNames(const std::vector<std::string>& names);

struct ReadResult {
    DataSet data;
    // Byte offset just past the line ending of the line that holds the last
    // value of record H (the end of the text when that line has none).
    std::size_t end = 0;
};

// Reads the data set from its text: 10 heading lines, then the records A .. H
// with their heading lines between them. A record is a list of numbers
// separated by blanks and/or one comma; it starts on a new line, may run over
// several lines, and the rest of the line after its last value is ignored.
// `label` names the file in messages. Throws InputError for a value that is not
// a number of the right kind, a file that ends before record H is complete, a
// null value, a slash, a repeat count, or more than four wedges.
//
// A tilting-pad bearing has LKL = 0 (records C, D, E then hold no values:
// one line each) and, anywhere after record H, the line that begins with
// kTiltingPadsMarker followed by one heading line, record I (NPAD WHIRL),
// one heading line and record J (PADARC PIVOT POFF PRELD PADJ NPFIP for
// each pad), optionally followed by the line that begins with
// kPivotStiffnessMarker and record K (PIVK for each pad; without it every
// pivot is rigid). With LKL ≠ 0 whatever follows record H is ignored, as ever.
ReadResult DANE(std::string_view text, std::string_view label);

// The line that opens the pads block of a tilting-pad data set.
inline constexpr std::string_view kTiltingPadsMarker = "TILTING PADS";
// The line that opens the optional record K of the pads block.
inline constexpr std::string_view kPivotStiffnessMarker = "PIVOT STIFFNESS";

}  // namespace talwen::input
