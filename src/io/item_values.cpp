/*
 * Builds the one-line messages that refuse an item value and throws InputError with them.
 * checkItemValue and refuseIntegerText both put itemPlace in front of the message, so each refusal
 * names the label, record, item number and item text in the same way.
 */
#include "io/item_values.hpp"

#include <climits>
#include <cmath>
#include <limits>

#include "io/text.hpp"

namespace talwen::input {

namespace {

std::string quoted(std::string_view shown) { return "'" + printable(shown) + "'"; }

}  // namespace

std::string integerOutOfRange(std::string_view shown) {
    return quoted(shown) + " is out of the range of an integer (" + std::to_string(INT_MIN) + " .. " +
           std::to_string(INT_MAX) + ")";
}

std::string realOutOfRange(std::string_view shown) {
    return quoted(shown) + " is out of the range of a real number (magnitude at most " +
           shortestNumber(std::numeric_limits<double>::max()) + ")";
}

std::string notANumber(std::string_view shown) { return quoted(shown) + " is not a number"; }

std::string notAnInteger(std::string_view shown) { return quoted(shown) + " is not an integer"; }

std::string itemPlace(std::string_view label, const items::Ref& ref) {
    std::string s;
    if (!label.empty()) s = std::string(label) + ": ";
    return s + "record " + ref.item->record + " item " + std::to_string(items::position(ref)) + " (" + ref.text() +
           ")";
}

void checkItemValue(std::string_view label, const items::Ref& ref, double value) {
    const std::string shown = std::isnan(value) ? "nan" : shortestNumber(value);  // never "-nan"
    // refuse throws, so the first check that fails ends the call and decides the message.
    const auto refuse = [&](const std::string& why) { throw InputError(itemPlace(label, ref) + ": " + why); };
    // NaN has to be tested first because every comparison with it is false. Otherwise an integer
    // item would refuse it as out of range, and a real item would let it through.
    if (std::isnan(value)) refuse(notANumber(shown));
    if (ref.item->integer) {
        if (std::isfinite(value) && std::trunc(value) != value) refuse(notAnInteger(shown));
        // The negated test also catches infinities, which skip the fraction test above, so +inf in
        // an integer item gets the range message. 3e9 passes the fraction test and is refused
        // here.
        if (!(value >= INT_MIN && value <= INT_MAX)) refuse(integerOutOfRange(shown));
    } else if (std::isinf(value)) {
        refuse(realOutOfRange(shown));
    }
}

void refuseIntegerText(std::string_view label, const items::Ref& ref, std::string_view text) {
    throw InputError(itemPlace(label, ref) + ": " + integerOutOfRange(text));
}

}  // namespace talwen::input
