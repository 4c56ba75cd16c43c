// The text of labels: numbers as a picture shows them, and text made safe for
// PLplot. Header only, so that the front end can word a picture's labels
// without loading the plotting library.
#pragma once

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>

namespace talwen::plots {

// Text as PLplot should print it: PLplot reads '#' as the start of an escape,
// so a '#' of a data-set name is doubled.
inline std::string plain(std::string_view text);

// A number with `digits` significant digits, as a label shows it.
inline std::string number(double value, int digits = 4);

// The same, with a power of ten written out for large and small values
// ("3.135·10⁶").
inline std::string scientific(double value, int digits = 4);

inline std::string plain(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '#') out += '#';
    }
    return out;
}

inline std::string number(double value, int digits) {
    std::ostringstream s;
    s << std::setprecision(digits) << value;
    return s.str();
}

inline std::string scientific(double value, int digits) {
    if (value == 0 || !std::isfinite(value) || (std::fabs(value) >= 1e-3 && std::fabs(value) < 1e5))
        return number(value, digits);
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    double mantissa = value / std::pow(10.0, exponent);
    std::string m = number(mantissa, digits);
    if (m == "10" || m == "-10") {  // rounding carried into the next decade
        ++exponent;
        m = number(mantissa / 10.0, digits);
    }
    static const char* const kSuperscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string e = exponent < 0 ? "⁻" : "";
    for (char d : std::to_string(std::abs(exponent))) e += kSuperscripts[d - '0'];
    return m + "·10" + e;
}

}  // namespace talwen::plots
