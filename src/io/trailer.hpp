// The trailer stamped into the data-set file after a completed run, and the
// safe replacement of a file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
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

// The steps of a replacement that a caller can add to or, in tests, replace
// to make them fail.
struct ReplaceSteps {
    // Called once the temporary file is complete, just before it is renamed
    // over the file: returning false abandons the replacement (the temporary
    // file is removed, the file stays as it is).
    std::function<bool()> beforeRename;
    // Writes the bytes to the open temporary file; false with errno set on
    // failure. Default: fwrite and fflush.
    std::function<bool(std::FILE*, std::string_view)> write;
    // Renames the temporary file over the target; 0 or the errno of the
    // failure. Default: std::filesystem::rename.
    std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
};

// replaceFile with those steps. Returns false when beforeRename abandoned it;
// throws InputError, leaving the file intact and no temporary file, when a
// step fails.
bool replaceFile(const std::filesystem::path& file, std::string_view content, const ReplaceSteps& steps);

enum class StampResult {
    Written,    // the trailer was written
    Changed,    // the file no longer begins with the records the run read: left as it is
    Abandoned,  // the caller's check before the rename said no: left as it is
};

// Writes the trailer onto the data-set file as it is now, never onto the text
// the run read at its start: when the file no longer holds `readText` up to
// `end` (it was edited, replaced or removed during the run), or changes while
// the new text is being written, it is left exactly as it is (Changed).
// `steps.beforeRename` is the caller's last check (e.g. an interrupt), its
// write and rename are used as in replaceFile.
StampResult stampDataSet(const std::filesystem::path& file, std::string_view readText, std::size_t end,
                         std::string_view name8, const ReplaceSteps& steps = {});

}  // namespace talwen::input
