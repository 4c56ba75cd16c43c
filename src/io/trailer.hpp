// The trailer stamped into the data-set file after a completed run, and the
// safe replacement of a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/input_error.hpp"

namespace talwen::input {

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
