// The report field notation: a layout is a comma-separated list of items
//
//   nX          n blanks
//   "text"      the text as it stands
//   A / Aw      a string value (Aw: right-justified in w columns, or its
//               first w characters)
//   Iw          integer, right-justified in w columns
//   Fw.d        fixed point, d decimals
//   Ew.d, Dw.d  0.dddE+ee / 0.dddD+ee
//   /           ends the line (a line with nothing on it is an empty line)
//   n(...)      the group repeated n times
//
// Values are consumed by the data items in order. Writing stops at the first
// data item for which no value is left (items before it, blanks included, are
// written); when the layout is used up and values remain, the line ends and
// writing goes on with the last top-level group from its start.
//
// Numbers that need exactly one column more than the field drop the leading
// zero (.50 in F3.2, .1235E+05 in E9.4, -.123E+05 in E9.3); numbers that do
// not fit even so are written as w asterisks. Ties in the decimal value round
// away from zero. Non-finite values are written right-justified as NaN, Inf
// or -Inf.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace talwen::report {

using Value = std::variant<long long, double, std::string>;

// The text of one record: every line ends in '\n'.
std::string format(std::string_view layout, std::span<const Value> values);
std::string format(std::string_view layout, std::initializer_list<Value> values = {});

// Single fields.
std::string fieldI(long long value, int w);
std::string fieldF(double value, int w, int d);
std::string fieldE(double value, int w, int d, char letter = 'E');

}  // namespace talwen::report
