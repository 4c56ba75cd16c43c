// The fields of the report notation: integers, fixed and exponent forms,
// right-justified with ties rounded away from zero (see format.hpp). Used by
// the layout writer.
#pragma once

#include <string>
#include <string_view>

namespace talwen::report::detail {

// Widths, decimals, blank counts and repeat counts above this are taken for
// typing errors.
inline constexpr int kMaxCount = 1000;

[[noreturn]] void misuse(const std::string& what);
void checkWidth(int w);
void appendStars(std::string& out, int w);
// `text` right-justified in w columns, or w asterisks when it is too long.
void appendRight(std::string& out, std::string_view text, int w);
// NaN, Inf or -Inf right-justified; false for a finite value.
bool appendNonFinite(std::string& out, double value, int w);
void appendI(std::string& out, long long value, int w);
// An I field for a real value: rounded to the nearest integer, halves away from zero.
void appendIReal(std::string& out, double value, int w);
void appendF(std::string& out, double value, int w, int d);
void appendE(std::string& out, double value, int w, int d, char letter);

}  // namespace talwen::report::detail
