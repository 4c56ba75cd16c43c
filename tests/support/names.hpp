// Names of parameterised cases made from the way a case prints itself, for
// tables whose cases carry no name of their own: "WX=0 WY=-1" becomes
// WX_0_WY_minus1, "F5.1 of -inf" F5p1_of_minusinf.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace talwen::testing {

// Letters and digits as they are; a sign becomes a word, a decimal point
// between digits a 'p', and every other run of characters one '_'.
inline std::string identifier(const std::string& text) {
    std::string out;
    const auto digitAt = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) out += c;
        else if (c == '-' && (digitAt(i + 1) || text.compare(i + 1, 1, ".") == 0 ||
                              text.compare(i + 1, 3, "inf") == 0 || text.compare(i + 1, 3, "nan") == 0))
            out += "minus";
        else if (c == '+' && digitAt(i + 1)) out += "plus";
        else if (c == '.' && digitAt(i + 1) && i > 0 && digitAt(i - 1)) out += 'p';
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "blank" : out;
}

// The name generator: INSTANTIATE_TEST_SUITE_P(..., PrintedName()).
struct PrintedName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return identifier(::testing::PrintToString(info.param));
    }
};

}  // namespace talwen::testing
