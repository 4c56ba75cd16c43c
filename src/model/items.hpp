// The items of a data set by name: one table that maps the name a user writes
// (OBR, CR, FIPW(2) ...) to the field of DataSet that holds it. Studies, the
// command line's --vary and the Python module edit data sets through it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/data_set.hpp"

namespace talwen::items {

struct Item {
    std::string_view name;     // item name as in the data set ("OBR", "FIPW")
    char record = 'A';         // record that holds it (A .. H)
    bool integer = false;      // an integer item (LKL, NPFI, NPZ, ...)
    bool perWedge = false;     // one value per wedge, NKL = 1 .. LKL
    bool perPad = false;       // one value per pad of a tilting-pad bearing, 1 .. NPAD
    std::string_view unit;     // "rpm", "m", "deg", "-" ...
    std::string_view meaning;  // a few words
    double DataSet::*real = nullptr;
    int DataSet::*whole = nullptr;
    std::array<double, 5> DataSet::*realTable = nullptr;
    std::array<int, 5> DataSet::*wholeTable = nullptr;
    PadTable DataSet::*padTable = nullptr;
    std::array<int, kMaxPads + 1> DataSet::*padWholeTable = nullptr;
};

// Every item, in the order of the records A .. H, then the pads block of a
// tilting-pad bearing (records I, J and the optional record K).
std::span<const Item> all();

// The item of that name (exact, upper case), or nullptr.
const Item* find(std::string_view name);

// An item of one data set: a plain item (wedge 0), one wedge's entry of a
// per-wedge item (wedge 1 .. 4) or one pad's entry of a per-pad item (pad
// 1 .. 12, held in `wedge`).
struct Ref {
    const Item* item = nullptr;
    int wedge = 0;
    std::string text() const;  // "OBR", "FIPW(2)"
};

// The number of the item in its record, as the reader counts the values:
// "record B item 5 (CR)"; per-wedge items wedge by wedge, FIPW(1) FIKW(1)
// FIPW(2) ... (FIKW(2) is item 4 of record C); per-pad items pad by pad,
// PADARC(1) .. NPFIP(1) PADARC(2) ... (PIVOT(2) is item 8 of record J).
int position(const Ref& ref);

// Whether the data set has the item: a per-wedge item only for its wedges
// 1 .. LKL, a per-pad item only for its pads 1 .. NPAD.
bool present(const DataSet& ds, const Ref& ref);

// Reads "OBR", "FIPW(2)" (the wedge number NKL as in the data set, 1 .. 4)
// or "PRELD(3)" (the pad number, 1 .. 12).
// Throws std::invalid_argument naming the text for an unknown item, a
// per-wedge item without its wedge (or a plain item with one), or a wedge
// number outside 1 .. 4.
Ref parse(std::string_view text);

// The value of the item in `ds` (an integer item as a double).
double get(const DataSet& ds, const Ref& ref);

// Sets the item. An integer item takes only a whole number within the range
// of an int; throws std::invalid_argument naming the item otherwise.
void set(DataSet& ds, const Ref& ref, double value);

}  // namespace talwen::items
