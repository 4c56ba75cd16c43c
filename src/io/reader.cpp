#include "io/reader.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <optional>
#include <vector>

#include "io/item_values.hpp"
#include "io/text.hpp"
#include "model/bearing_type.hpp"
#include "model/items.hpp"
#include "model/names.hpp"

namespace talwen::input {

namespace {

// Heading lines at the top of a data set, before record A.
constexpr int kHeadingLines = 10;

// ---------------------------------------------------------------- numbers --

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits
bool hasIntegerForm(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i) {
        if (!isDigit(t[i])) return false;
    }
    return true;
}

// [sign] (digits [. [digits]] | . digits) [(E|e|D|d) [sign] digits]
bool hasRealForm(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i == t.size()) return true;
    if (t[i] != 'E' && t[i] != 'e' && t[i] != 'D' && t[i] != 'd') return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i) {
        if (!isDigit(t[i])) return false;
    }
    return true;
}

// -------------------------------------------------------------- the reader --

enum class Kind { Real, Integer };

struct Item {
    std::string name;
    Kind kind;
    double* real = nullptr;
    int* integer = nullptr;
};

// The values of one record as the registry lists them, bound to the fields
// of `ds`; `entries` wedges or pads of a per-wedge or per-pad record.
std::vector<Item> recordItems(char record, DataSet& ds, int entries = 0) {
    std::vector<Item> out;
    items::forEachInRecord(record, entries, [&](const items::Ref& ref) {
        out.push_back({ref.text(), ref.item->integer ? Kind::Integer : Kind::Real, items::realField(ds, ref),
                       items::wholeField(ds, ref)});
    });
    return out;
}

// Reads the records of a data set line by line.
class RecordReader {
public:
    RecordReader(std::string_view text, std::string_view label)
        : text_(text), label_(label), lines_(splitLines(text)) {}

    // Throws away `count` heading lines in front of the record `record`.
    void skip(int count, char record, const std::vector<Item>& items) {
        for (int n = 0; n < count; ++n) {
            if (next_ >= lines_.size()) failEnd(record, items, 0);
            ++next_;
        }
    }

    // Reads one record: starts on a new line and stops after the line that
    // holds its last value.
    void read(char record, const std::vector<Item>& items) {
        if (next_ >= lines_.size()) failEnd(record, items, 0);
        const bool firstSuspect = !suspect_.empty();  // a decimal comma seen before this record
        std::size_t line = next_++;
        std::size_t pos = 0;
        bool commaIsEmptyValue = true;  // a comma here would stand for a null value
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::string_view s = content(line);
            for (;;) {
                while (pos < s.size() && isBlank(s[pos])) ++pos;
                if (pos == s.size()) {
                    if (next_ >= lines_.size()) failEnd(record, items, i);
                    line = next_++;
                    s = content(line);
                    pos = 0;
                    continue;
                }
                if (s[pos] == ',') {
                    noteDecimalComma(line, s, pos);
                    if (commaIsEmptyValue) {
                        fail(line, record, items, i,
                             "a comma with no value before it (empty values are not supported)");
                    }
                    commaIsEmptyValue = true;
                    ++pos;
                    continue;
                }
                if (s[pos] == '/') {
                    fail(line, record, items, i, "'/' before the last value (ending a record early is not supported)");
                }
                break;
            }
            std::size_t stop = pos;
            while (stop < s.size() && !isBlank(s[stop]) && s[stop] != ',' && s[stop] != '/') ++stop;
            store(s.substr(pos, stop - pos), line, record, items, i);
            pos = stop;
            commaIsEmptyValue = false;
        }
        last_ = line;
        refuseLeftOverAfterDecimalComma(line, pos, record, items, firstSuspect);
    }

    // Index of the line that holds the last value read.
    std::size_t lastLine() const { return last_; }

    // Moves on to the line after the first line from here on whose text,
    // leading blanks aside, begins with `marker`; false when there is none.
    bool seekMarker(std::string_view marker) {
        for (std::size_t line = next_; line < lines_.size(); ++line) {
            std::string_view s = content(line);
            std::size_t pos = 0;
            while (pos < s.size() && isBlank(s[pos])) ++pos;
            if (s.substr(pos).starts_with(marker)) {
                next_ = line + 1;
                return true;
            }
        }
        return false;
    }

    // Offset just past the line ending of that line.
    std::size_t endOfLastLine() const { return lines_[last_].next; }

    [[noreturn]] void fail(std::size_t line, char record, const std::vector<Item>& items, std::size_t item,
                           std::string_view what) const {
        std::string msg = std::string(label_) + " line " + std::to_string(line + 1) + ": record " + record;
        if (item < items.size()) {
            msg += " item " + std::to_string(item + 1) + " (" + items[item].name + ")";
        }
        msg += ": ";
        msg += what;
        if (!suspect_.empty()) msg += "; " + suspect_;
        throw InputError(msg);
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
    static bool isSeparator(char c) { return isBlank(c) || c == ',' || c == '/'; }

    // A comma between digits with no blank beside it ("5000,0") separates
    // two values, but it is most often meant as a decimal comma. The first
    // one is kept to explain the error it leads to.
    void noteDecimalComma(std::size_t line, std::string_view s, std::size_t comma) {
        if (!suspect_.empty() || comma == 0 || comma + 1 >= s.size()) return;
        std::size_t begin = comma;
        while (begin > 0 && !isSeparator(s[begin - 1])) --begin;
        std::size_t end = comma + 1;
        while (end < s.size() && !isSeparator(s[end])) ++end;
        const std::string_view before = s.substr(begin, comma - begin);
        const std::string_view after = s.substr(comma + 1, end - comma - 1);
        const bool digitsOnly =
            !after.empty() && std::all_of(after.begin(), after.end(), [](char c) { return isDigit(c); });
        if (!hasIntegerForm(before) || !digitsOnly) return;
        suspect_ = "line " + std::to_string(line + 1) + " has '" + printable(s.substr(begin, end - begin)) +
                   "', read as the two values " + printable(before) + " and " + printable(after) +
                   ": a comma separates values, the decimal separator is a point (write " + printable(before) +
                   "." + printable(after) + ")";
        suspectInRecord_ = true;
    }

    // A record read with a decimal comma in it ends one value early: the
    // value left over on its last line shows the shift.
    void refuseLeftOverAfterDecimalComma(std::size_t line, std::size_t pos, char record,
                                         const std::vector<Item>& items, bool seenBefore) {
        const bool here = suspectInRecord_ && !seenBefore;
        suspectInRecord_ = false;
        if (!here) return;
        const std::string_view s = content(line);
        while (pos < s.size() && isBlank(s[pos])) ++pos;
        if (pos < s.size() && s[pos] == ',') ++pos;
        while (pos < s.size() && isBlank(s[pos])) ++pos;
        std::size_t stop = pos;
        while (stop < s.size() && !isSeparator(s[stop])) ++stop;
        const std::string_view token = s.substr(pos, stop - pos);
        if (token.empty() || !hasRealForm(token)) return;
        fail(line, record, items, items.size(),
             "the value '" + printable(token) + "' is left over after the last item");
    }

    std::string_view content(std::size_t line) const {
        return text_.substr(lines_[line].begin, lines_[line].length);
    }

    [[noreturn]] void failEnd(char record, const std::vector<Item>& items, std::size_t item) const {
        const std::size_t line = lines_.empty() ? 0 : lines_.size() - 1;
        fail(line, record, items, item,
             item < items.size() ? "the file ends before this value" : "the file ends before this record");
    }

    void store(std::string_view token, std::size_t line, char record, const std::vector<Item>& items,
               std::size_t i) const {
        std::string shown(1, '\'');
        shown += printable(token);
        shown += '\'';
        if (token.find('*') != std::string_view::npos) {
            fail(line, record, items, i, shown + ": repeat counts are not supported");
        }
        // from_chars takes no leading '+'; the Fortran exponent letter D is E.
        std::string digits(token.front() == '+' ? token.substr(1) : token);
        const Item& item = items[i];
        if (item.kind == Kind::Integer) {
            if (!hasIntegerForm(token)) fail(line, record, items, i, shown + " is not an integer");
            int value = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) {
                fail(line, record, items, i, integerOutOfRange(token));
            }
            *item.integer = value;
        } else {
            if (!hasRealForm(token)) fail(line, record, items, i, shown + " is not a number");
            for (char& c : digits) {
                if (c == 'D' || c == 'd') c = 'E';
            }
            double value = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) {
                fail(line, record, items, i, realOutOfRange(token));
            }
            *item.real = value;
        }
    }

    std::string_view text_;
    std::string_view label_;
    std::vector<Line> lines_;
    std::size_t next_ = 0;  // index of the next line not yet read
    std::size_t last_ = 0;  // index of the line of the last value read
    std::string suspect_;   // the first decimal comma seen, explained
    bool suspectInRecord_ = false;
};

}  // namespace

// ----------------------------------------------------------- control file --

void checkName(std::string_view name8, std::string_view label) {
    const auto refuse = [&](std::string_view why) {
        throw InputError(std::string(label) + ": the data-set name '" + printable(name8) + "' " + std::string(why));
    };
    for (const char c : name8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) refuse("contains a control character");
        if (c == '/') refuse("contains '/'");
        if (c == '\\') refuse("contains '\\'");
    }
    if (name8.find("..") != std::string_view::npos) refuse("contains '..'");
}

std::string readControlName(const std::filesystem::path& controlFile, std::string_view label) {
    const std::optional<std::string> text = readWholeFile(controlFile);
    if (!text) throw InputError(std::string(label) + ": the control file cannot be opened");
    const std::vector<Line> lines = splitLines(*text);
    if (lines.size() < 10) {
        throw InputError(std::string(label) + ": the control file has " + std::to_string(lines.size()) +
                         " lines, the data-set name is expected on line 10");
    }
    const Line& line = lines[9];
    const std::string name = padName(std::string_view(*text).substr(line.begin, line.length));
    checkName(name, std::string(label) + " line 10");
    return name;
}

std::string paddedName(std::string_view name) {
    // A name of blanks only would name the file "        .DAN".
    if (name.find_first_not_of(' ') == std::string_view::npos) throw InputError("data-set name: empty");
    if (name.size() > kNameLength) {
        throw InputError("data-set name '" + printable(name) + "': longer than 8 characters");
    }
    const std::string name8 = padName(name);
    checkName(name8, "data-set name '" + printable(name) + "'");
    return name8;
}

std::string dataSetStem(const std::filesystem::path& dataFolder, const std::string& name8) {
    std::error_code ec;
    if (std::filesystem::exists(dataFolder / (name8 + ".DAN"), ec)) return name8;
    const std::string trimmed = trimName(name8);
    if (!trimmed.empty() && trimmed != name8 && std::filesystem::exists(dataFolder / (trimmed + ".DAN"), ec)) {
        return trimmed;
    }
    return name8;
}

std::vector<std::string> paddedNames(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& n : names) {
        std::string name8 = paddedName(n);
        if (!seen.insert(name8).second) throw InputError("data-set name '" + printable(n) + "': given more than once");
        out.push_back(std::move(name8));
    }
    return out;
}

// --------------------------------------------------------------- data set --

ReadResult DANE(std::string_view text, std::string_view label) {
    ReadResult result;
    DataSet& ds = result.data;
    RecordReader in(text, label);

    const std::vector<Item> a = recordItems('A', ds);
    in.skip(kHeadingLines, 'A', a);
    in.read('A', a);

    const std::vector<Item> b = recordItems('B', ds);
    in.skip(2, 'B', b);
    in.read('B', b);
    if (ds.LKL > kMaxWedges) {
        in.fail(in.lastLine(), 'B', b, 5,
                std::to_string(ds.LKL) + " wedges, at most " + std::to_string(kMaxWedges) + " are allowed");
    }

    const int n = std::max(ds.LKL, 0);
    for (const char record : {'C', 'D', 'E'}) {
        const std::vector<Item> wedges = recordItems(record, ds, n);
        in.skip(2, record, wedges);
        in.read(record, wedges);
    }
    // heading lines above records F, G and H
    for (const auto& [record, heading] : {std::pair{'F', 2}, std::pair{'G', 2}, std::pair{'H', 5}}) {
        const std::vector<Item> values = recordItems(record, ds);
        in.skip(heading, record, values);
        in.read(record, values);
    }

    result.end = in.endOfLastLine();

    // A tilting-pad bearing: no wedges (LKL = 0, which no fixed bore may
    // have) and the pads block somewhere after record H. Any text after
    // record H of a data set with wedges stays ignored.
    if (mayHavePads(ds) && in.seekMarker(kTiltingPadsMarker)) {
        const std::vector<Item> i = recordItems('I', ds);
        in.skip(1, 'I', i);
        in.read('I', i);
        if (ds.NPAD > kMaxPads || ds.NPAD < 1) {
            in.fail(in.lastLine(), 'I', i, 0,
                    std::to_string(ds.NPAD) + " pads, from 1 to " + std::to_string(kMaxPads) + " are allowed");
        }
        const std::vector<Item> j = recordItems('J', ds, ds.NPAD);
        in.skip(1, 'J', j);
        in.read('J', j);
        if (in.seekMarker(kPivotStiffnessMarker)) in.read('K', recordItems('K', ds, ds.NPAD));
    }
    return result;
}

}  // namespace talwen::input
