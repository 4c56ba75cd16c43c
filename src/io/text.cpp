/*
 * Text helpers for reading input: splitting text into lines with byte offsets, writing numbers
 * briefly, making strings printable for messages, and reading a whole file.
 */
#include "io/text.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

namespace talwen::input {

// Each Line holds its start, its length without '\n' or a trailing '\r', and the offset of the
// next line. For "ab\r\ncd" that gives {0,2,4} and {4,2,6}. Empty text gives no lines, and a final
// '\n' adds no empty line.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t nl = text.find('\n', begin);
        const std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
        std::size_t length = stop - begin;
        if (length > 0 && text[begin + length - 1] == '\r') --length;
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back({begin, length, next});
        begin = next;
    }
    return lines;
}

// std::to_chars without a precision writes the shortest form that reads back to the same double.
std::string shortestNumber(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string printable(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    const bool cut = s.size() > kMostShownCharacters;
    // Control characters become \xNN. A string longer than kMostShownCharacters is cut to eight
    // fewer characters and its full length is appended.
    for (const char c : cut ? s.substr(0, kMostShownCharacters - 8) : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    if (cut) out += "... (" + std::to_string(s.size()) + " characters)";
    return out;
}

// Returns nullopt for anything that is not a regular file, a file that will not open, or a read
// error. Reading in binary mode keeps '\r', which splitLines then strips.
std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

}  // namespace talwen::input
