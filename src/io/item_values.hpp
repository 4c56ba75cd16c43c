// The values an item may take, and the words the reader and every other way
// in (studies, the Python module) refuse the others with.
#pragma once

#include <string>
#include <string_view>

#include "io/input_error.hpp"
#include "model/items.hpp"

namespace talwen::input {

// "'99999999999' is out of the range of an integer (-2147483648 .. 2147483647)"
std::string integerOutOfRange(std::string_view shown);
// "'1e999' is out of the range of a real number (magnitude at most 1.7976931348623157e+308)"
std::string realOutOfRange(std::string_view shown);
// "'nan' is not a number"
std::string notANumber(std::string_view shown);
// "'1.5' is not an integer"
std::string notAnInteger(std::string_view shown);

// "LABEL: record H item 2 (RB)": the item as the reader names it.
std::string itemPlace(std::string_view label, const items::Ref& ref);

// Refuses a value the reader could not have read for the item: NaN, an
// infinity, and for an integer item a fraction or a number beyond the range
// of an int. Throws InputError "LABEL: record H item 2 (RB): 'nan' is not a
// number" (no "LABEL: " when the label is empty).
void checkItemValue(std::string_view label, const items::Ref& ref, double value);

// Refuses, for an integer item, the text of a whole number beyond the range
// of an int (as Python's int gives it): the same message as the reader's.
[[noreturn]] void refuseIntegerText(std::string_view label, const items::Ref& ref, std::string_view text);

}  // namespace talwen::input
