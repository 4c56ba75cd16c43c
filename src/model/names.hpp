// Data-set names: the control file and the report headers hold them filled
// up with blanks to eight characters; file stems and documents show them
// without the blanks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace talwen {

inline constexpr std::size_t kNameLength = 8;

// The first eight characters of `name`, filled up with blanks to eight.
inline std::string padName(std::string_view name) {
    std::string out(name.substr(0, std::min(name.size(), kNameLength)));
    out.resize(kNameLength, ' ');
    return out;
}

// `name` without its trailing blanks.
inline std::string trimName(std::string_view name) {
    const std::size_t end = name.find_last_not_of(' ');
    return std::string(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace talwen
