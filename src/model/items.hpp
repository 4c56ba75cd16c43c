// The items of a data set: one registered entry per item, the one
// description that the reader, the writer, the checks, `talwen new`, the JSON
// and HTML outputs, the Python module and the manual's item tables walk. An
// entry maps the name a user writes (OBR, CR, FIPW(2) ...) to the field of
// DataSet that holds it and says how it is read, checked, written and shown.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "model/data_set.hpp"

namespace talwen::items {

// How many values an item has.
enum class Index {
    Plain,     // one value per data set
    PerWedge,  // one value per wedge, NKL = 1 .. LKL
    PerPad,    // one value per pad of a tilting-pad bearing, 1 .. NPAD
};

// The bearings an item's range is checked for, or its row is shown for.
enum class Applies { Always, FixedBore, TiltingPads };

// The values an item accepts on its own (what it needs from other items is
// checked by the code of the checks). A range without `why` is not checked.
struct Range {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool lowIncluded = true;
    bool highIncluded = true;
    bool even = false;        // an even number (grid intervals for Simpson's rule)
    std::string_view why;     // the refusal: "must be greater than 0"
    Applies applies = Applies::Always;

    bool checked() const { return !why.empty(); }
    bool accepts(double v) const {
        const bool aboveLow = lowIncluded ? v >= low : v > low;
        const bool belowHigh = highIncluded ? v <= high : v < high;
        return aboveLow && belowHigh && (!even || (v == static_cast<double>(static_cast<long long>(v)) &&
                                                   static_cast<long long>(v) % 2 == 0));
    }
};

// How a report shows the item: an HTML input table's row (label, symbol,
// the unit typeset, and an engineering unit with its factor beside it) and,
// for the items a picture or a study table names in words of its own, those
// words and that symbol.
struct Display {
    std::string_view label;        // "static load"
    std::string_view symbol;       // "W"
    std::string_view unit;         // "N", "°", "Pa·s"
    std::string_view engineering;  // "kN"; empty: shown in `unit` only
    double factor = 1.0;           // value in `engineering` = factor × value
    std::string_view words;        // "load" (pictures, study tables); empty: the meaning
    std::string_view wordsSymbol;  // "W" beside `words`
    std::string_view group;        // the report's input table that shows it ("Geometry"); empty: none
    int rank = 0;                  // its place in that table: by rank, then in the order of the records
    Applies shownFor = Applies::Always;
    bool inWords = false;          // the row says what the value means (the viscosity law)
};

// The item's row in the manual's tables (docs/data-set.md).
struct Manual {
    std::string_view meaning;   // the manual's sentence
    std::string_view accepted;  // "> 0", "even, ≥ 2"
    std::string_view typical;   // "0.02 .. 0.5"
};

struct Item {
    std::string_view name;     // item name as in the data set ("OBR", "FIPW")
    char record = 'A';         // record that holds it (A .. H, then I, J, K of the pads)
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
    std::string_view json;     // key in the JSON documents ("OBR_rpm")
    Display display;
    Range range;
    double fallback = 0.0;     // the value when an optional record is left out (and what `new` writes)
    bool optional = false;     // its record may be left out of a data set (record K)
    Manual manual;

    Index index() const { return perWedge ? Index::PerWedge : perPad ? Index::PerPad : Index::Plain; }
    bool indexed() const { return perWedge || perPad; }

    // Builders of the table of items.
    constexpr Item withJson(std::string_view key) const { Item i = *this; i.json = key; return i; }
    constexpr Item shown(Display d) const {
        Item i = *this;
        d.group = display.group;
        d.rank = display.rank;
        d.shownFor = display.shownFor;
        i.display = d;
        return i;
    }
    constexpr Item inGroup(std::string_view group, int rank = 0, Applies shownFor = Applies::Always) const {
        Item i = *this;
        i.display.group = group;
        i.display.rank = rank;
        i.display.shownFor = shownFor;
        return i;
    }
    constexpr Item accepts(Range r) const { Item i = *this; i.range = r; return i; }
    constexpr Item documented(Manual m) const { Item i = *this; i.manual = m; return i; }
    constexpr Item optionalWith(double value) const {
        Item i = *this;
        i.optional = true;
        i.fallback = value;
        return i;
    }
    constexpr Item defaultsTo(double value) const { Item i = *this; i.fallback = value; return i; }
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

// How many entries an item of that index kind has in `ds`: 1, the wedges
// (LKL within 0 .. 4) or the pads (NPAD within 0 .. 12).
int count(const DataSet& ds, const Item& item);

// The values of one record in the order the reader takes them: the plain
// items, or the per-wedge (per-pad) items wedge by wedge. `entries` limits
// a per-wedge or per-pad record to that many wedges or pads.
template <class Visit>
void forEachInRecord(char record, int entries, Visit&& visit) {
    bool indexedRecord = false;
    for (const Item& i : all())
        if (i.record == record && i.indexed()) indexedRecord = true;
    if (!indexedRecord) {
        for (const Item& i : all())
            if (i.record == record) visit(Ref{&i, 0});
        return;
    }
    for (int k = 1; k <= entries; ++k)
        for (const Item& i : all())
            if (i.record == record) visit(Ref{&i, k});
}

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

// The field that holds a real (integer) item in `ds`; nullptr for an item of
// the other kind.
double* realField(DataSet& ds, const Ref& ref);
int* wholeField(DataSet& ds, const Ref& ref);

// Sets the item. An integer item takes only a whole number within the range
// of an int; throws std::invalid_argument naming the item otherwise.
void set(DataSet& ds, const Ref& ref, double value);

// The manual's tables of the items of the records `records` ("A", "IJK"):
// Markdown, one row per item, as docs/data-set.md holds them.
std::string manualTable(std::string_view records);

}  // namespace talwen::items
