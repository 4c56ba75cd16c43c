// The report field notation: a layout is a comma-separated list of items
//
//   nX          n blanks
//   "text"      the text as it stands ("" inside the text is one ")
//   A / Aw      a string value (Aw: right-justified in w columns, or its
//               first w characters)
//   Iw          integer, right-justified in w columns
//   Fw.d        fixed point, d decimals
//   Ew.d, Dw.d  0.dddE+ee / 0.dddD+ee
//   /           ends the line (a line with nothing on it is an empty line);
//               needs no commas around it
//   n(...)      the group repeated n times (groups nest)
//
// A data item may carry a repeat count (6D9.3 is six D9.3 items in a row,
// not a group). Letters may be written in either case; blanks are allowed
// between items.
//
// Values are consumed by the data items in order. Writing stops at the first
// data item for which no value is left (items before it, blanks included, are
// written); when the layout is used up and values remain, the line ends and
// writing goes on with the last top-level group from its start (with its
// repeat count), or with the whole layout when it has no group.
//
// Numbers that need exactly one column more than the field drop the leading
// zero (.50 in F3.2, .1235E+05 in E9.4, -.123E+05 in E9.3); numbers that do
// not fit even so are written as w asterisks. An exponent of three digits
// takes the place of the letter (0.1234+100, 0.1234-100). Ties in the decimal
// value round away from zero. Non-finite values are written right-justified
// as NaN, Inf or -Inf. A negative zero is written as zero without a sign; a
// negative value that rounds to zero keeps its minus (-0.00 in F5.2).
//
// A value of the wrong kind for its item (a string for F, a number for A), a
// malformed layout, or values left over for a layout without data items are
// programming errors: std::logic_error. Integers are accepted by F, E and D;
// an I item rounds a real value to the nearest integer (halves away from
// zero).
//
// Parsed layouts are kept in a small cache of each thread.
#pragma once

#include <concepts>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace talwen::report {

using Value = std::variant<long long, double, std::string>;

// One value of a braced value list: lets `format("I4", {5})`, `{n, 0.5}` or
// `{name}` be written with plain ints, sizes, floats and strings.
struct Arg {
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Arg(T v) : value(toLongLong(v)) {}
    template <std::floating_point T>
    Arg(T v) : value(static_cast<double>(v)) {}
    Arg(const char* s) : value(std::string(s)) {}
    Arg(std::string_view s) : value(std::string(s)) {}
    Arg(std::string s) : value(std::move(s)) {}
    Arg(Value v) : value(std::move(v)) {}

    Value value;

private:
    template <std::integral T>
    static long long toLongLong(T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(long long)) {
            if (v > static_cast<T>(std::numeric_limits<long long>::max()))
                throw std::logic_error("report value too large for an integer field");
        }
        return static_cast<long long>(v);
    }
};

// The text of one record: every line ends in '\n'.
std::string format(std::string_view layout, std::span<const Value> values);
std::string format(std::string_view layout, std::initializer_list<Arg> values = {});

// Single fields.
std::string fieldI(long long value, int w);
std::string fieldF(double value, int w, int d);
std::string fieldE(double value, int w, int d, char letter = 'E');

}  // namespace talwen::report
