#include "io/format_fields.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace talwen::report::detail {

[[noreturn]] void misuse(const std::string& what) {
    throw std::logic_error("report field: " + what);
}

void checkWidth(int w) {
    if (w < 1 || w > kMaxCount) misuse("width " + std::to_string(w) + " out of range");
}

void appendStars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

void appendRight(std::string& out, std::string_view text, int w) {
    const auto width = static_cast<std::size_t>(w);
    if (text.size() > width) {
        appendStars(out, w);
        return;
    }
    out.append(width - text.size(), ' ');
    out.append(text);
}

// ---------------------------------------------------------------------------
// Decimal rounding with ties away from zero.
//
// std::to_chars with a precision writes the exact decimal value of a double
// correctly rounded to any number of digits (as printf does, without its
// locale and at a fraction of its cost). Twenty significant digits decide
// the rounding at an earlier digit unless the digits after the cut read
// 5000...0: the exact value may then lie just below, on, or just above the
// halfway point, and the full expansion (at most 767 significant digits for
// a double) decides. (Any count of digits beyond the cut would do: rounding
// to it moves a value across the halfway point only onto 5000...0.)

constexpr int kShortDigits = 20;
constexpr int kFullDigits = 800;

// ax = 0.d1 d2 ... dn × 10^exp, ax > 0 and finite; digits correctly rounded.
struct Decimal {
    std::array<char, kFullDigits + 1> digits;
    int count = 0;
    int exp = 0;
};

void decompose(double ax, int precision, Decimal& dec) {
    std::array<char, kFullDigits + 32> buf;
    // d.ddd...e±XX
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), ax, std::chars_format::scientific,
                                   precision - 1);
    const char* end = res.ptr;
    const char* p = buf.data();
    dec.count = 0;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') dec.digits[dec.count++] = *p;
    }
    int e10 = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, e10);
    dec.exp = e10 + 1;
}

// The rounded digits of ax > 0: `digits[0 .. count)` with ax ≈ 0.digits × 10^exp.
// In fixed mode the last kept digit is the one of 10^-places (count may be
// 0: the value rounds to zero there); otherwise `places` significant digits
// are kept. A carry out of the first digit gives "1" and zeros and raises
// exp (count grows by one in fixed mode, stays in significant mode).
struct Rounded {
    std::array<char, 2 * kMaxCount + 400> digits;
    int count = 0;
    int exp = 0;
};

void roundDecimal(double ax, bool fixed, int places, Rounded& r) {
    Decimal dec;
    decompose(ax, kShortDigits, dec);
    int keep = fixed ? dec.exp + places : places;
    auto tieLike = [&] {
        if (dec.digits[keep] != '5') return false;
        for (int i = keep + 1; i < dec.count; ++i)
            if (dec.digits[i] != '0') return false;
        return true;
    };
    if (keep >= kShortDigits || (keep >= 0 && tieLike())) {
        decompose(ax, kFullDigits, dec);
        keep = fixed ? dec.exp + places : places;
    }
    r.exp = dec.exp;
    if (keep < 0) {  // below half a unit of the last kept place
        r.count = 0;
        return;
    }
    // Short digits that do not look like a tie, and exact digits, decide by
    // the first digit cut off: from the halfway point up the value rounds up.
    const bool up = keep < dec.count && dec.digits[keep] >= '5';
    const int fromDigits = keep < dec.count ? keep : dec.count;
    for (int i = 0; i < fromDigits; ++i) r.digits[i] = dec.digits[i];
    for (int i = fromDigits; i < keep; ++i) r.digits[i] = '0';
    r.count = keep;
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
    if (i >= 0) {
        ++r.digits[i];
        return;
    }
    // All nines (or nothing kept): the value becomes 0.1 × 10^(exp+1).
    r.digits[0] = '1';
    for (int j = 1; j <= keep; ++j) r.digits[j] = '0';
    r.count = fixed ? keep + 1 : keep;
    r.exp += 1;
}

bool appendNonFinite(std::string& out, double value, int w) {
    if (std::isnan(value)) {
        appendRight(out, "NaN", w);
        return true;
    }
    if (std::isinf(value)) {
        appendRight(out, value < 0 ? "-Inf" : "Inf", w);
        return true;
    }
    return false;
}

void appendI(std::string& out, long long value, int w) {
    checkWidth(w);
    std::array<char, 24> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    appendRight(out, std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())), w);
}

// Real value in an I field: nearest integer, halves away from zero.
void appendIReal(std::string& out, double value, int w) {
    checkWidth(w);
    const double r = std::round(value);
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) {
        appendStars(out, w);
        return;
    }
    appendI(out, static_cast<long long>(r), w);
}

void appendF(std::string& out, double value, int w, int d) {
    checkWidth(w);
    if (d < 0 || d > kMaxCount) misuse("F with " + std::to_string(d) + " decimals");
    if (appendNonFinite(out, value, w)) return;

    const bool negative = value < 0;  // -0.0 is written as 0
    const double ax = std::fabs(value);
    Rounded r;
    if (ax == 0) {
        r.count = 0;
    } else {
        roundDecimal(ax, true, d, r);
    }
    // r.digits[0 .. count) is round(|value| × 10^d).
    std::string text;
    text.reserve(static_cast<std::size_t>(r.count + d + 3));
    if (negative) text += '-';
    const bool zeroInteger = r.count <= d;
    if (zeroInteger) {
        text += '0';
        text += '.';
        text.append(static_cast<std::size_t>(d - r.count), '0');
        text.append(r.digits.data(), static_cast<std::size_t>(r.count));
    } else {
        text.append(r.digits.data(), static_cast<std::size_t>(r.count - d));
        text += '.';
        text.append(r.digits.data() + (r.count - d), static_cast<std::size_t>(d));
    }
    const auto width = static_cast<std::size_t>(w);
    if (text.size() == width + 1 && zeroInteger && d > 0) {
        text.erase(negative ? 1 : 0, 1);  // 0.50 -> .50, -0.50 -> -.50
    }
    appendRight(out, text, w);
}

void appendE(std::string& out, double value, int w, int d, char letter) {
    checkWidth(w);
    if (d < 1 || d > kMaxCount) misuse("E/D with " + std::to_string(d) + " digits");
    if (letter != 'E' && letter != 'D') misuse(std::string("exponent letter ") + letter);
    if (appendNonFinite(out, value, w)) return;

    const bool negative = value < 0;  // -0.0 is written as 0
    const double ax = std::fabs(value);
    Rounded r;
    int exp = 0;
    if (ax == 0) {
        for (int i = 0; i < d; ++i) r.digits[i] = '0';
    } else {
        roundDecimal(ax, false, d, r);
        exp = r.exp;
    }
    const int aexp = exp < 0 ? -exp : exp;
    if (aexp > 999) {
        appendStars(out, w);
        return;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(d + 8));
    if (negative) text += '-';
    text += "0.";
    text.append(r.digits.data(), static_cast<std::size_t>(d));
    if (aexp <= 99) text += letter;
    text += exp < 0 ? '-' : '+';
    if (aexp > 99) text += static_cast<char>('0' + aexp / 100);
    text += static_cast<char>('0' + aexp / 10 % 10);
    text += static_cast<char>('0' + aexp % 10);
    if (text.size() == static_cast<std::size_t>(w) + 1) text.erase(negative ? 1 : 0, 1);
    appendRight(out, text, w);
}

}  // namespace talwen::report::detail
