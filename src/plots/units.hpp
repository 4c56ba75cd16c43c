// How a data-set item is shown to an engineer: in words, with a symbol and
// in the unit engineers read it in (µm for a clearance, kN for a load, rpm
// for a speed). Header only, so that the front end words its tables and the
// pictures their axes from the same table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/items.hpp"
#include "plots/labels.hpp"

namespace talwen::plots {

struct ShownItem {
    std::string words;   // "radial clearance"
    std::string symbol;  // "c"
    std::string unit;    // "µm"
    double factor = 1;   // shown value = factor × value in the data set's unit
};

// The item `ref` as an engineer reads it: the words, symbol and unit of its
// registered display; items without words of their own keep their meaning,
// name and unit.
inline ShownItem shown(const items::Ref& ref) {
    const std::string wedge = ref.item->perWedge ? " " + std::to_string(ref.wedge) : std::string();
    const items::Display& d = ref.item->display;
    if (!d.words.empty()) {
        const bool engineering = !d.engineering.empty();
        return {std::string(d.words) + wedge, ref.item->perWedge ? ref.text() : std::string(d.wordsSymbol),
                std::string(engineering ? d.engineering : d.unit), engineering ? d.factor : 1.0};
    }
    std::string unit(ref.item->unit);
    if (unit == "kg/m3") unit = "kg/m³";
    if (unit == "Pa s") unit = "Pa·s";
    if (unit == "C") unit = "°C";
    return {std::string(ref.item->meaning), ref.text(), unit, 1.0};
}

// "radial clearance c [µm]"
inline std::string axisTitle(const items::Ref& ref) {
    const ShownItem s = shown(ref);
    return s.words + " " + s.symbol + " [" + s.unit + "]";
}

// A value of the item in its shown unit, as the user would write it (six
// significant digits, so that 1.5e-4 + 2 × 2.5e-5 shows as 200, not
// 199.99999999999997).
inline std::string shownValue(const items::Ref& ref, double value) {
    return number(value * shown(ref).factor, 6);
}

// "c = 175 µm"
inline std::string legendText(const items::Ref& ref, double value) {
    const ShownItem s = shown(ref);
    const bool bare = s.unit == "-" || s.unit.empty();
    return s.symbol + " = " + shownValue(ref, value) + (bare ? "" : (s.unit == "°" ? "" : " ") + s.unit);
}

// Text with the signs of a typeset unit: "46 mm2/s at 40 C" becomes
// "46 mm²/s at 40 °C", "kg/m3" "kg/m³".
inline std::string typesetUnits(std::string text) {
    const auto replaceAll = [&text](std::string_view from, std::string_view to) {
        for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
    };
    replaceAll("mm2/s", "mm²/s");
    replaceAll("kg/m3", "kg/m³");
    // a temperature: a digit, a blank and a C that ends a word
    for (std::size_t p = text.find(" C"); p != std::string::npos; p = text.find(" C", p + 1)) {
        const bool afterDigit = p > 0 && text[p - 1] >= '0' && text[p - 1] <= '9';
        const bool wordEnds = p + 2 == text.size() || text[p + 2] == ',' || text[p + 2] == ')' ||
                              text[p + 2] == ' ' || text[p + 2] == ';';
        if (afterDigit && wordEnds) text.replace(p, 2, " °C");
    }
    return text;
}

}  // namespace talwen::plots
