// The types of bearing a data set describes, as registered entries. Each
// entry holds its identity (its name and the records of its own items); the
// layers above register their part of it (how it is checked, how much memory
// it needs, how its operating point is computed, what its reports, JSON,
// HTML and Python show) in a table keyed by the type, and dispatch on
// bearingTypeOf. A new bearing type is a new entry here and one row in each
// of those tables.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "model/data_set.hpp"

namespace talwen {

enum class BearingType : std::size_t {
    FixedBore,    // a bore of 1 .. 4 wedges (records C, D, E), each with its own centre
    TiltingPads,  // 1 .. 12 pads on pivots (records I, J, K after record H), no wedges
};

inline constexpr std::size_t kBearingTypes = 2;

struct BearingTypeEntry {
    BearingType type;
    std::string_view name;     // "fixed bore"
    std::string_view records;  // the records of its own items ("CDE")
};

inline constexpr std::array<BearingTypeEntry, kBearingTypes> kBearingTypeEntries{{
    {BearingType::FixedBore, "fixed bore", "CDE"},
    {BearingType::TiltingPads, "tilting pads", "IJK"},
}};

// The one test of the type: a data set without wedges (LKL = 0, which no
// fixed bore may have) and with pads is a tilting-pad bearing; every other
// data set is read, checked and computed as a fixed bore.
inline constexpr BearingType bearingTypeOf(const DataSet& ds) {
    return ds.LKL == 0 && ds.NPAD >= 1 ? BearingType::TiltingPads : BearingType::FixedBore;
}

// Whether the records read so far leave room for a pads block: no wedges.
inline constexpr bool mayHavePads(const DataSet& ds) { return ds.LKL == 0; }

inline constexpr const BearingTypeEntry& entryOf(BearingType type) {
    return kBearingTypeEntries[static_cast<std::size_t>(type)];
}

// A layer's part of every bearing type: one value per type, looked up by
// the type.
template <class T>
struct ByBearingType {
    std::array<T, kBearingTypes> parts;
    constexpr const T& operator[](BearingType type) const { return parts[static_cast<std::size_t>(type)]; }
    constexpr const T& operator[](const DataSet& ds) const { return (*this)[bearingTypeOf(ds)]; }
};

}  // namespace talwen
