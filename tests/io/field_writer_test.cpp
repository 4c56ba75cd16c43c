// The report field writer against the implementation it replaced: the
// exponent and fixed fields built on the C library's printf (kept here,
// unchanged, as the reference) and the writer of io/format_fields.cpp must
// give the same bytes for every value, width and number of digits.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/format_fields.hpp"

namespace {

namespace reference {

using talwen::report::detail::appendNonFinite;
using talwen::report::detail::appendRight;
using talwen::report::detail::appendStars;
using talwen::report::detail::kMaxCount;

// ---- the former implementation (decimal digits from snprintf "%.*e") ----

constexpr int kShortDigits = 40;
constexpr int kFullDigits = 800;

// ax = 0.d1 d2 ... dn × 10^exp, ax > 0 and finite; digits correctly rounded.
struct Decimal {
    std::array<char, kFullDigits + 1> digits;
    int count = 0;
    int exp = 0;
};

void decompose(double ax, int precision, Decimal& dec) {
    std::array<char, kFullDigits + 32> buf;
    const int len = std::snprintf(buf.data(), buf.size(), "%.*e", precision - 1, ax);
    dec.count = 0;
    int i = 0;
    // Leading digit, then the decimal point (whatever the locale makes it),
    // then the other digits, up to the exponent.
    for (; i < len && buf[i] != 'e'; ++i) {
        if (std::isdigit(static_cast<unsigned char>(buf[i]))) dec.digits[dec.count++] = buf[i];
    }
    int e10 = 0;
    std::from_chars(buf.data() + i + (buf[i + 1] == '+' ? 2 : 1), buf.data() + len, e10);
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

void appendF(std::string& out, double value, int w, int d) {
    
    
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

}  // namespace reference

using talwen::report::detail::appendE;
using talwen::report::detail::appendF;

struct Field {
    char kind;  // 'F' or 'E'
    int w, d;
};

std::string written(double v, const Field& f, bool old) {
    std::string out;
    if (f.kind == 'F') {
        if (old)
            reference::appendF(out, v, f.w, f.d);
        else
            appendF(out, v, f.w, f.d);
    } else {
        if (old)
            reference::appendE(out, v, f.w, f.d, 'E');
        else
            appendE(out, v, f.w, f.d, 'E');
    }
    return out;
}

// Values of every kind a report meets and the hard cases of rounding.
class Values {
public:
    explicit Values(unsigned seed) : rng_(seed) {}

    double next() {
        switch (pick(9)) {
        case 0: {  // any finite bit pattern
            for (;;) {
                const std::uint64_t bits = rng_();
                double v;
                std::memcpy(&v, &bits, sizeof v);
                if (std::isfinite(v)) return v;
            }
        }
        case 1: return uniform(-1e6, 1e6);
        case 2: return std::ldexp(uniform(-1, 1), static_cast<int>(pick(200)) - 100);
        case 3: {  // decimal ties k/2^n: exact halves at many places
            const double k = static_cast<double>(static_cast<long long>(pick(2000000)) - 1000000);
            return std::ldexp(k, -static_cast<int>(pick(30)));
        }
        case 4: {  // short decimals (k.5, k.25 ...) and their neighbours
            const double v = static_cast<double>(pick(100000)) / std::pow(10.0, static_cast<double>(pick(8)));
            const int step = static_cast<int>(pick(3)) - 1;
            return step == 0 ? v : std::nextafter(v, step * std::numeric_limits<double>::infinity());
        }
        case 5: return static_cast<double>(static_cast<long long>(rng_() >> 11)) * (pick(2) ? 1 : -1);
        case 6: return std::ldexp(static_cast<double>(pick(1u << 20)), -1074 + static_cast<int>(pick(60)));
        case 7: {  // a value of the reports: pressures, forces, coefficients
            const double mantissa = uniform(0.1, 1.0);
            return mantissa * std::pow(10.0, static_cast<double>(pick(24)) - 12) * (pick(2) ? 1 : -1);
        }
        default: {
            const double specials[] = {0.0, -0.0, 0.5, -0.5, 0.05, 0.95, 9.5, 99.5, 999.5, 0.9999995,
                                       1e-300, 1e300, 5e-324, std::numeric_limits<double>::max()};
            return specials[pick(std::size(specials))];
        }
        }
    }

    Field field() {
        Field f;
        f.kind = pick(2) ? 'F' : 'E';
        if (pick(20) == 0) {  // long fields: the full decimal expansion decides
            f.d = f.kind == 'F' ? static_cast<int>(pick(340)) : 1 + static_cast<int>(pick(120));
            f.w = f.d + 8 + static_cast<int>(pick(320));
        } else {
            f.d = f.kind == 'F' ? static_cast<int>(pick(16)) : 1 + static_cast<int>(pick(16));
            f.w = 1 + static_cast<int>(pick(30));
        }
        return f;
    }

private:
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    std::mt19937_64 rng_;
};

TEST(FieldWriter, WritesTheBytesOfTheFormerWriterForRandomValuesAndFields) {
    Values values(20240611);
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        const double v = values.next();
        const Field f = values.field();
        const std::string expected = written(v, f, true);
        const std::string got = written(v, f, false);
        if (got != expected) {
            ++mismatches;
            ADD_FAILURE() << std::hexfloat << v << " " << f.kind << f.w << "." << f.d << ": expected '" << expected
                          << "', got '" << got << "'";
        }
    }
}

// Every tie of a few digits, in every width that shows it.
TEST(FieldWriter, WritesTheBytesOfTheFormerWriterForExactTies) {
    for (int k = -300; k <= 300; ++k) {
        for (int n = 1; n <= 10; ++n) {
            const double v = std::ldexp(static_cast<double>(k) + 0.5, -n);
            for (int d = 0; d <= 10; ++d) {
                const Field fixed{'F', 16, d};
                ASSERT_EQ(written(v, fixed, false), written(v, fixed, true)) << std::hexfloat << v << " F16." << d;
                const Field expo{'E', 20, d + 1};
                ASSERT_EQ(written(v, expo, false), written(v, expo, true)) << std::hexfloat << v << " E20." << d + 1;
            }
        }
    }
}

}  // namespace
