#include "io/memory.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "io/text.hpp"

namespace talwen::input {

double gridBytes(const DataSet& ds) {
    // Lines as the grid layout counts them, in double: no overflow whatever
    // the data set says.
    double totalLines = 0, mostLines = 0;
    for (int k = 1; k <= ds.LKL && k <= kMaxWedges; ++k) {
        const double lines = static_cast<double>(ds.NPFI[static_cast<std::size_t>(k)]) + 1.0;
        totalLines += lines;
        mostLines = std::max(mostLines, lines);
    }
    const double axialLines = static_cast<double>(ds.NPZ) + 1.0;
    // WorkArrays: six vectors over all lines, two scratch vectors, the global
    // pressure field and seven per-wedge fields; the results keep one more
    // copy of the pressure field (FilmField) and the film of every line.
    const double values = 7.0 * totalLines + mostLines + axialLines + 2.0 * totalLines * axialLines +
                          7.0 * mostLines * axialLines;
    return values * static_cast<double>(sizeof(double));
}

std::string bytesText(double bytes) {
    static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    std::size_t unit = 0;
    while (bytes >= 1024.0 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[64];
    if (unit == 0 || bytes >= 100.0 || bytes == std::floor(bytes)) {
        std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    }
    return text;
}

void checkMemory(const DataSet& ds, std::uint64_t limitBytes, std::string_view label, unsigned concurrent) {
    const double one = gridBytes(ds);
    const double all = one * static_cast<double>(concurrent == 0 ? 1 : concurrent);
    const double limit = static_cast<double>(limitBytes);
    if (!(all <= limit)) {
        std::string msg = std::string(label) + ": the grid (NPFI, NPZ) needs " + bytesText(one);
        if (concurrent > 1) msg += " per calculation, " + bytesText(all) + " for " + std::to_string(concurrent) + " at once";
        msg += ", more than the memory limit of " + bytesText(limit) +
               "; use a coarser grid or raise the limit (--memory-limit, TALWEN_MEMORY_LIMIT)";
        throw InputError(msg);
    }
}

std::uint64_t parseMemorySize(std::string_view text) {
    const auto refuse = [&](std::string_view why) -> std::uint64_t {
        throw InputError("memory size '" + printable(text) + "': " + std::string(why));
    };
    std::size_t digits = 0;
    while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.')) ++digits;
    double number = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + digits, number, std::chars_format::fixed);
    if (digits == 0 || ec != std::errc() || ptr != text.data() + digits) {
        return refuse("expected a number with an optional unit K, M, G or T (e.g. 8G)");
    }
    std::string unit(text.substr(digits));
    for (char& c : unit) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    double factor = 1;
    if (!unit.empty() && unit != "B") {
        static constexpr std::string_view kLetters = "KMGT";
        const std::size_t power = kLetters.find(unit[0]);
        const std::string_view rest = std::string_view(unit).substr(1);
        if (power == std::string_view::npos || !(rest.empty() || rest == "B" || rest == "IB")) {
            return refuse("unknown unit '" + printable(text.substr(digits)) + "' (use K, M, G or T)");
        }
        factor = std::ldexp(1.0, 10 * static_cast<int>(power + 1));
    }
    const double bytes = std::floor(number * factor);
    if (!(bytes >= 1)) return refuse("must be at least 1 byte");
    if (!(bytes <= std::ldexp(1.0, 62))) return refuse("more than 4 EiB");
    return static_cast<std::uint64_t>(bytes);
}

}  // namespace talwen::input
