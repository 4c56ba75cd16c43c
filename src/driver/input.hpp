// Reading the control file and the data set, the limits a data set must keep
// before the calculation starts, and the trailer stamped into the data-set
// file after a completed run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "driver/dataset.hpp"

namespace talwen::input {

// A control file or data set that cannot be used. The message is one line
// naming the file and, where there is one, the line, record and item, e.g.
// "DAN/TEST0001.DAN line 27: record F item 3 (IMAX): 'abc' is not an integer".
class InputError : public std::runtime_error {
    using runtime_error::runtime_error;
};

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
ReadResult DANE(std::string_view text, std::string_view label);

// Refuses a data set that the model cannot compute, before any calculation:
// the message names the record, the item, its value and the limit.
void validate(const DataSet& ds, std::string_view label);

// The new contents of the data-set file after a completed run: the text up to
// `end` unchanged, then the trailer (an empty line, 80 '*', the line
// "     ZBIOR <name8>.DAN", 80 '*'), then whatever followed record H except the
// trailer of an earlier run, so that repeated runs do not make the file grow.
// The trailer lines use the line ending of the line before them.
std::string stamp(std::string_view text, std::size_t end, std::string_view name8);

// Replaces the contents of `file` by `content` through a temporary file in the
// same folder that is renamed over it, so that an interrupted write never
// leaves a half-written file. Throws InputError on failure.
void replaceFile(const std::filesystem::path& file, std::string_view content);

}  // namespace talwen::input
