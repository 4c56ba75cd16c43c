// The registry of the items: every entry complete, every value reached by its
// name, the ranges as the checks word them, and the manual's item tables
// exactly what the registry generates.
//
// TALWEN_REFRESH_DOCS=1 makes the manual test write the generated tables
// into docs/data-set.md (between the markers) instead of failing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "model/bearing_type.hpp"
#include "model/items.hpp"

namespace {

using namespace talwen;

TEST(ItemRegistry, EveryEntryIsCompleteAndHoldsItsOwnField) {
    std::set<std::string_view> names, keys;
    for (const items::Item& item : items::all()) {
        SCOPED_TRACE(std::string(item.name));
        EXPECT_TRUE(names.insert(item.name).second) << "a name given twice";
        EXPECT_TRUE(keys.insert(item.json).second) << "a JSON key given twice";
        EXPECT_FALSE(item.json.empty());
        EXPECT_FALSE(item.meaning.empty());
        EXPECT_FALSE(item.manual.meaning.empty());
        EXPECT_FALSE(item.manual.accepted.empty());
        EXPECT_FALSE(item.manual.typical.empty());
        EXPECT_FALSE(item.perWedge && item.perPad);
        // the field the entry names is the one its value goes to: a distinct
        // value set by name comes back by name and changes nothing else
        DataSet ds;
        ds.LKL = kMaxWedges;
        ds.NPAD = kMaxPads;
        const items::Ref ref{&item, item.indexed() ? 2 : 0};
        const double value = item.integer ? 7 : 0.625;
        if (item.name == "LKL" || item.name == "NPAD") continue;
        items::set(ds, ref, value);
        EXPECT_EQ(items::get(ds, ref), value);
        for (const items::Item& other : items::all()) {
            if (&other == &item || other.name == "LKL" || other.name == "NPAD") continue;
            const items::Ref o{&other, other.indexed() ? 2 : 0};
            EXPECT_NE(items::get(ds, o), value) << "set " << ref.text() << " changed " << o.text();
        }
    }
}

// The ranges of the registry, at their edges, with the words the checks
// refuse a value with.
TEST(ItemRegistry, RangesAcceptUpToTheirEdges) {
    struct Case {
        const char* item;
        double accepted, refused;
    };
    const Case cases[] = {
        {"OBR", 1e-300, 0.0},     {"CR", 1e-9, -1e-9},     {"IMAX", 2, 1},         {"NPZ", 2, 3},
        {"NPZ", 1000, 0},         {"NPFI", 4, 5},          {"PRELD", 0.0, 1.0},    {"PRELD", 0.999, -0.001},
        {"POFF", 1.0, 1.0001},    {"PADARC", 359.9, 360.0}, {"PADARC", 0.001, 0.0}, {"PIVOT", -720.0, 720.5},
        {"WHIRL", 0.0, -1e-12},   {"PIVK", 0.0, -1.0},     {"PADJ", 0.0, -1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const items::Range& r = items::find(c.item)->range;
        ASSERT_TRUE(r.checked());
        EXPECT_TRUE(r.accepts(c.accepted));
        EXPECT_FALSE(r.accepts(c.refused));
    }
    EXPECT_EQ(items::find("TOL")->range.why, "must be greater than 0");
    EXPECT_EQ(items::find("DOKW")->range.applies, items::Applies::TiltingPads);
    EXPECT_FALSE(items::find("RA")->range.checked());
}

// The bearing type is the one test of LKL and NPAD.
TEST(BearingType, NoWedgesWithPadsIsATiltingPadBearing) {
    struct Case {
        int LKL, NPAD;
        BearingType type;
    };
    for (const Case c : {Case{2, 0, BearingType::FixedBore}, Case{0, 4, BearingType::TiltingPads},
                         Case{1, 4, BearingType::FixedBore}, Case{0, 0, BearingType::FixedBore}}) {
        DataSet ds;
        ds.LKL = c.LKL;
        ds.NPAD = c.NPAD;
        EXPECT_EQ(bearingTypeOf(ds), c.type) << "LKL " << c.LKL << ", NPAD " << c.NPAD;
    }
    // every item of a type's own records belongs to that type's records only
    for (const BearingTypeEntry& e : kBearingTypeEntries) {
        for (const BearingTypeEntry& other : kBearingTypeEntries) {
            if (&e == &other) continue;
            for (const char r : e.records) EXPECT_EQ(other.records.find(r), std::string_view::npos) << e.name;
        }
    }
}

// docs/data-set.md holds the tables the registry generates, between
// "<!-- items RECORDS -->" and "<!-- end of items -->".
TEST(ItemRegistry, TheManualsTablesAreTheRegistrys) {
    const std::string path = std::string(TALWEN_TEST_DATA) + "/../../docs/data-set.md";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string doc = buffer.str();
    const std::string open = "<!-- items ", close = "<!-- end of items -->";
    const bool refresh = std::getenv("TALWEN_REFRESH_DOCS") != nullptr;
    std::set<char> covered;
    std::size_t tables = 0;
    for (std::size_t at = doc.find(open); at != std::string::npos; at = doc.find(open, at + 1)) {
        const std::size_t nameEnd = doc.find(" -->\n", at);
        ASSERT_NE(nameEnd, std::string::npos);
        const std::string records = doc.substr(at + open.size(), nameEnd - at - open.size());
        const std::size_t body = nameEnd + 5;
        const std::size_t end = doc.find(close, body);
        ASSERT_NE(end, std::string::npos) << records;
        const std::string expected = items::manualTable(records);
        if (refresh) {
            doc.replace(body, end - body, expected);
        } else {
            EXPECT_EQ(doc.substr(body, end - body), expected)
                << "the table of records " << records
                << " differs from the registry; TALWEN_REFRESH_DOCS=1 rewrites it";
        }
        for (const char r : records) covered.insert(r);
        ++tables;
    }
    EXPECT_GT(tables, 0u);
    // every record of the registry has its table
    for (const items::Item& item : items::all()) EXPECT_TRUE(covered.count(item.record)) << item.name;
    if (refresh) std::ofstream(path, std::ios::binary) << doc;
}

}  // namespace
