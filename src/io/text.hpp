// Small text helpers of the reader and the writers: the lines of a text, a
// number as its shortest exact text, a name as it can stand in a one-line
// message, and a whole file read at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talwen::input {

// One physical line of a text: its content (without the line ending) and the
// offset just past its line ending.
struct Line {
    std::size_t begin = 0;
    std::size_t length = 0;
    std::size_t next = 0;
};

// The lines of `text`; a line ending is LF or CR LF.
std::vector<Line> splitLines(std::string_view text);

// The shortest text that reads back to the same double ("0.1", "1e-05").
std::string shortestNumber(double v);

// Most characters of a text a message shows.
inline constexpr std::size_t kMostShownCharacters = 40;

// `s` with control characters shown as \xNN, for a one-line message; a text
// longer than kMostShownCharacters as its beginning and its length:
// "12345678901234567890123456789012... (1048576 characters)".
std::string printable(std::string_view s);

// The contents of a regular file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace talwen::input
