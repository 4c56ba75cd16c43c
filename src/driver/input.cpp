/*
 * Reads a data-set text into a DataSet, checks its limits, and rewrites the data-set file with a
 * trailer after a run. splitLines indexes the text once. A RecordReader walks those lines, and
 * each Item ties a field name to a DataSet member by pointer, so reading a token writes straight
 * into the result. DANE calls skip and read in the fixed file order A .. H and returns the offset
 * just past record H. stamp splices the trailer in at that offset, and replaceFile writes the
 * result through a temporary file. Every failure is an InputError whose one-line message names the
 * label and, where known, the line, record and item.
 */
#include "driver/input.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "film/viscosity.hpp"

namespace talwen::input {

namespace {

namespace fs = std::filesystem;

// Most wedges the common tables hold.
constexpr int kMaxWedges = 4;

// Heading lines at the top of a data set, before record A.
constexpr int kHeadingLines = 10;

// Used both to write the trailer and to recognise an earlier one, so the two always match.
const std::string kStars(80, '*');

// One physical line of a text: its content (without the line ending) and the
// offset just past its line ending.
struct Line {
    std::size_t begin = 0;
    std::size_t length = 0;
    std::size_t next = 0;
};

// Empty text gives no lines. A final "\n" adds no empty line after it, and a last line without one
// still gets an entry. Example: "ab\r\ncd" gives {0,2,4} and {4,2,6}.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t nl = text.find('\n', begin);
        const std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
        std::size_t length = stop - begin;
        // Only one '\r' directly before the line end is dropped; any '\r' inside a line stays.
        if (length > 0 && text[begin + length - 1] == '\r') --length;
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back({begin, length, next});
        begin = next;
    }
    return lines;
}

// Shortest form that reads back to the same double, e.g. 0.5 gives "0.5"; used for values shown in
// messages.
std::string number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A name or token as it can stand in a one-line message: control characters
// are shown as \xNN.
std::string printable(std::string_view s) {
    // Bytes from 0x80 up pass unchanged; a tab comes out as \x09.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// Gives nullopt for a missing path, a directory, an open failure or a read error. Binary mode
// keeps '\r', which splitLines deals with.
std::optional<std::string> readWholeFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

// ---------------------------------------------------------------- numbers --

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits
bool hasIntegerForm(std::string_view t) {
    // A lone sign or an empty token is refused; "+12" and "-0" pass.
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
    // Accepts "1.", ".5" and "1.5D-3"; refuses ".", "E5" (no digits before the exponent) and "1E"
    // (no exponent digits).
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

// Exactly one of the two pointers is set, matching kind. They point into a DataSet, which must
// outlive the items.
struct Item {
    std::string name;
    Kind kind;
    double* real = nullptr;
    int* integer = nullptr;
};

Item real(std::string name, double& target) { return {std::move(name), Kind::Real, &target, nullptr}; }
Item integer(std::string name, int& target) { return {std::move(name), Kind::Integer, nullptr, &target}; }
// indexed("FIPW", 2) gives "FIPW(2)", the name shown in messages.
std::string indexed(std::string_view name, int k) { return std::string(name) + "(" + std::to_string(k) + ")"; }

// Reads the records of a data set line by line.
class RecordReader {
public:
    // Keeps views of text and label, so both must outlive the reader.
    RecordReader(std::string_view text, std::string_view label)
        : text_(text), label_(label), lines_(splitLines(text)) {}

    // Throws away `count` heading lines in front of the record `record`.
    void skip(int count, char record, const std::vector<Item>& items) {
        // Skipped lines are not looked at; running out of lines reports record `record` with its
        // first item, or the whole record when it has no items.
        for (int n = 0; n < count; ++n) {
            if (next_ >= lines_.size()) failEnd(record, items, 0);
            ++next_;
        }
    }

    // Reads one record: starts on a new line and stops after the line that
    // holds its last value.
    void read(char record, const std::vector<Item>& items) {
        // Each record starts at the next unread line, which is how the rest of the previous
        // record's last line is ignored.
        if (next_ >= lines_.size()) failEnd(record, items, 0);
        std::size_t line = next_++;
        std::size_t pos = 0;
        // Starting true refuses a leading comma. It turns false after each value, so one comma
        // between values is allowed, and a second comma in a row fails, as in "1,,2".
        bool commaIsEmptyValue = true;  // a comma here would stand for a null value
        // With no items the loop does not run, but the record still uses up one line.
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::string_view s = content(line);
            for (;;) {
                while (pos < s.size() && isBlank(s[pos])) ++pos;
                // Values may run onto later lines. The comma state carries over, so a comma at the
                // end of one line and another at the start of the next count as two in a row.
                if (pos == s.size()) {
                    if (next_ >= lines_.size()) failEnd(record, items, i);
                    line = next_++;
                    s = content(line);
                    pos = 0;
                    continue;
                }
                if (s[pos] == ',') {
                    if (commaIsEmptyValue) {
                        fail(line, record, items, i,
                             "a comma with no value before it (empty values are not supported)");
                    }
                    commaIsEmptyValue = true;
                    ++pos;
                    continue;
                }
                // A slash is refused only where a value is still expected; after the last value
                // the rest of the line is never read.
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
    }

    // Index of the line that holds the last value read.
    std::size_t lastLine() const { return last_; }

    // Offset just past the line ending of that line.
    std::size_t endOfLastLine() const { return lines_[last_].next; }

    // Shows the line and the item 1-based. An item index at or past the end leaves the item part
    // out.
    [[noreturn]] void fail(std::size_t line, char record, const std::vector<Item>& items, std::size_t item,
                           std::string_view what) const {
        std::string msg = std::string(label_) + " line " + std::to_string(line + 1) + ": record " + record;
        if (item < items.size()) {
            msg += " item " + std::to_string(item + 1) + " (" + items[item].name + ")";
        }
        msg += ": ";
        msg += what;
        throw InputError(msg);
    }

private:
    // Also covers a '\r' in the middle of a line, which splitLines keeps.
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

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
        // Checked first, so "3*1.0" gets the repeat-count message rather than a form message.
        if (token.find('*') != std::string_view::npos) {
            fail(line, record, items, i, shown + ": repeat counts are not supported");
        }
        // from_chars takes no leading '+'; the Fortran exponent letter D is E.
        std::string digits(token.front() == '+' ? token.substr(1) : token);
        const Item& item = items[i];
        if (item.kind == Kind::Integer) {
            if (!hasIntegerForm(token)) fail(line, record, items, i, shown + " is not an integer");
            int value = 0;
            // Too large for int, e.g. "99999999999", gives result_out_of_range and the range
            // message.
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) {
                fail(line, record, items, i, shown + " is out of the range of an integer");
            }
            *item.integer = value;
        } else {
            if (!hasRealForm(token)) fail(line, record, items, i, shown + " is not a number");
            // "1.5D-3" becomes "1.5E-3" before parsing.
            for (char& c : digits) {
                if (c == 'D' || c == 'd') c = 'E';
            }
            double value = 0;
            // An exponent beyond double, such as "1E999", is reported as out of range.
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) {
                fail(line, record, items, i, shown + " is out of the range of a real number");
            }
            *item.real = value;
        }
    }

    std::string_view text_;
    std::string_view label_;
    std::vector<Line> lines_;
    std::size_t next_ = 0;  // index of the next line not yet read
    std::size_t last_ = 0;  // index of the line of the last value read
};

// ------------------------------------------------------------------ trailer --

// Length of the trailer of an earlier run at the start of `rest` (an empty
// line, 80 '*', "     ZBIOR xxxxxxxx.DAN", 80 '*'), or 0 when there is none.
std::size_t earlierTrailer(std::string_view rest) {
    // Checks four lines in turn and returns 0 as soon as one differs, so a partial trailer is kept
    // as ordinary text.
    std::size_t pos = 0;
    for (int n = 0; n < 4; ++n) {
        if (pos >= rest.size()) return 0;
        const std::size_t nl = rest.find('\n', pos);
        // Only the last line may end with the file instead of a line ending.
        if (nl == std::string_view::npos && n < 3) return 0;
        const std::size_t stop = nl == std::string_view::npos ? rest.size() : nl;
        std::string_view line = rest.substr(pos, stop - pos);
        // The '\r' is removed only from lines that end in '\n', as splitLines does.
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        bool ok = false;
        switch (n) {
            case 0: ok = line.empty(); break;
            case 1:
            case 3: ok = line == kStars; break;
            // 23 is the 11-character prefix, eight name characters and ".DAN"; the name characters
            // themselves are not checked.
            case 2: ok = line.size() == 23 && line.starts_with("     ZBIOR ") && line.ends_with(".DAN"); break;
        }
        if (!ok) return 0;
        pos = nl == std::string_view::npos ? rest.size() : nl + 1;
    }
    return pos;
}

// The line ending of the text: that of its first line, LF when it has none.
std::string_view firstLineEnding(std::string_view text) {
    const std::size_t nl = text.find('\n');
    // CRLF when the first '\n' has a '\r' before it; otherwise LF, and LF also for text with no
    // line ending.
    return nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// ----------------------------------------------------------- control file --

void checkName(std::string_view name8, std::string_view label) {
    // refuse throws, so the first problem found ends the check.
    const auto refuse = [&](std::string_view why) {
        throw InputError(std::string(label) + ": the data-set name '" + printable(name8) + "' " + std::string(why));
    };
    // Bytes from 0x80 up are allowed.
    for (const char c : name8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) refuse("contains a control character");
        if (c == '/') refuse("contains '/'");
        if (c == '\\') refuse("contains '\\'");
    }
    // ".." anywhere is refused, e.g. "A..B" as well.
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
    // The name is cut or padded to eight, e.g. "TEST1" gives "TEST1   ".
    std::string name = text->substr(line.begin, std::min<std::size_t>(line.length, 8));
    name.resize(8, ' ');
    checkName(name, std::string(label) + " line 10");
    return name;
}

// --------------------------------------------------------------- data set --

ReadResult DANE(std::string_view text, std::string_view label) {
    ReadResult result;
    DataSet& ds = result.data;
    RecordReader in(text, label);

    const std::vector<Item> a{real("WZ", ds.WZ),     real("ALFW", ds.ALFW), real("EPS", ds.EPS),
                              real("GAM", ds.GAM),   real("TEMP", ds.TEMP), real("ETA", ds.ETA),
                              integer("ILEP", ds.ILEP)};
    // The skip/read order below is the file layout: 10 headings, A, then 2 heading lines before
    // each of B to G and 5 before H.
    in.skip(kHeadingLines, 'A', a);
    in.read('A', a);

    const std::vector<Item> b{real("OBR", ds.OBR), real("D", ds.D),   real("L", ds.L),
                              real("BR", ds.BR),   real("CR", ds.CR), integer("LKL", ds.LKL)};
    in.skip(2, 'B', b);
    in.read('B', b);
    // Checked right after B because LKL sizes records C to E. A negative LKL passes here and is
    // refused by validate.
    if (ds.LKL > kMaxWedges) {
        in.fail(in.lastLine(), 'B', b, 5,
                std::to_string(ds.LKL) + " wedges, at most " + std::to_string(kMaxWedges) + " are allowed");
    }

    // LKL of 0 or less leaves C, D and E without items; each still takes its heading lines and one
    // line.
    const int n = std::max(ds.LKL, 0);
    std::vector<Item> c, d, e;
    for (int k = 1; k <= n; ++k) {
        // Wedges are stored from index 1; index 0 is not written here.
        const auto K = static_cast<std::size_t>(k);
        c.push_back(real(indexed("FIPW", k), ds.FIPW[K]));
        c.push_back(real(indexed("FIKW", k), ds.FIKW[K]));
        d.push_back(real(indexed("XSW", k), ds.XSW[K]));
        d.push_back(real(indexed("YSW", k), ds.YSW[K]));
        e.push_back(integer(indexed("NPFI", k), ds.NPFI[K]));
    }
    in.skip(2, 'C', c);
    in.read('C', c);
    in.skip(2, 'D', d);
    in.read('D', d);
    in.skip(2, 'E', e);
    in.read('E', e);

    const std::vector<Item> f{integer("NPZ", ds.NPZ), real("TOL", ds.TOL),   integer("IMAX", ds.IMAX),
                              real("DOKW", ds.DOKW),  integer("ISOM", ds.ISOM), real("DXY0", ds.DXY0),
                              integer("IDRUK", ds.IDRUK)};
    in.skip(2, 'F', f);
    in.read('F', f);

    const std::vector<Item> g{real("PZW", ds.PZW), real("RO", ds.RO), real("KPAR", ds.KPAR), real("HGRW", ds.HGRW)};
    in.skip(2, 'G', g);
    in.read('G', g);

    const std::vector<Item> h{real("RA", ds.RA),   real("RB", ds.RB), real("KOM", ds.KOM), real("KLA", ds.KLA),
                              real("FIO", ds.FIO), real("RG", ds.RG), real("MI", ds.MI)};
    in.skip(5, 'H', h);
    in.read('H', h);

    // DANE's result, the offset stamp needs to place the trailer after record H.
    result.end = in.endOfLastLine();
    return result;
}

void validate(const DataSet& ds, std::string_view label) {
    // The checks run in record order, and the first failure throws.
    const auto refuse = [&](char record, int item, const std::string& name, const std::string& value,
                            std::string_view why) {
        throw InputError(std::string(label) + ": record " + record + " item " + std::to_string(item) + " (" + name +
                         ") = " + value + ": " + std::string(why));
    };
    const auto positive = [&](char record, int item, const std::string& name, double v) {
        // Written as !(v > 0) so that NaN is refused too.
        if (!(v > 0)) refuse(record, item, name, number(v), "must be greater than 0");
    };
    // Simpson's rule over the grid lines needs an even number of intervals.
    const auto evenIntervals = [&](char record, int item, const std::string& name, int v) {
        // 0, 1 and 7 are refused; 2 and 8 pass.
        if (v < 2 || v % 2 != 0) {
            refuse(record, item, name, std::to_string(v),
                   "must be an even number of at least 2 (Simpson's rule needs an even number of intervals)");
        }
    };

    // ILEP 0 takes ETA from the data set. Any other value computes it from TEMP with LEPFUN, and
    // that result must be positive.
    if (ds.ILEP == 0) {
        positive('A', 6, "ETA", ds.ETA);
    } else {
        if (!(ds.TEMP > 0)) {
            refuse('A', 5, "TEMP", number(ds.TEMP),
                   "must be greater than 0 C when the viscosity comes from the oil law (ILEP = " +
                       std::to_string(ds.ILEP) + ")");
        }
        const double eta = film::LEPFUN(ds.TEMP, ds.ILEP);
        if (!(eta > 0)) {
            refuse('A', 5, "TEMP", number(ds.TEMP),
                   "the oil law ILEP = " + std::to_string(ds.ILEP) + " gives the viscosity ETA = " + number(eta) +
                       ", which must be greater than 0");
        }
    }

    positive('B', 1, "OBR", ds.OBR);
    positive('B', 2, "D", ds.D);
    positive('B', 3, "L", ds.L);
    positive('B', 5, "CR", ds.CR);
    if (ds.LKL < 1 || ds.LKL > kMaxWedges) {
        refuse('B', 6, "LKL", std::to_string(ds.LKL),
               "the number of wedges must be from 1 to " + std::to_string(kMaxWedges));
    }

    for (int k = 1; k <= ds.LKL; ++k) {
        const auto K = static_cast<std::size_t>(k);
        // Equal angles are refused too. Record C holds the pairs FIPW, FIKW, so FIKW(k) is item
        // 2k; for k = 2 that is item 4.
        if (!(ds.FIKW[K] > ds.FIPW[K])) {
            refuse('C', 2 * k, indexed("FIKW", k), number(ds.FIKW[K]),
                   "the wedge must end beyond its start angle " + indexed("FIPW", k) + " = " + number(ds.FIPW[K]));
        }
    }
    for (int k = 1; k <= ds.LKL; ++k) {
        evenIntervals('E', k, indexed("NPFI", k), ds.NPFI[static_cast<std::size_t>(k)]);
    }

    evenIntervals('F', 1, "NPZ", ds.NPZ);
    positive('F', 2, "TOL", ds.TOL);
    if (ds.IMAX < 2) refuse('F', 3, "IMAX", std::to_string(ds.IMAX), "must be at least 2");

    positive('G', 4, "HGRW", ds.HGRW);
}

// ------------------------------------------------------------------ trailer --

std::string stamp(std::string_view text, std::size_t end, std::string_view name8) {
    // A bad offset is the caller's error, hence invalid_argument rather than InputError.
    if (end > text.size()) throw std::invalid_argument("stamp: the end of record H lies beyond the text");
    std::string out(text.substr(0, end));

    std::string_view eol;
    // The trailer takes the ending of the line just before it. When record H's last line has none,
    // the first line's ending is used and added to that line as well.
    if (out.ends_with("\r\n")) {
        eol = "\r\n";
    } else if (out.ends_with('\n')) {
        eol = "\n";
    } else {
        eol = firstLineEnding(text);
        if (!out.empty()) out += eol;
    }

    // Padding to eight keeps the ZBIOR line at 23 characters, the length earlierTrailer looks for.
    std::string name(name8.substr(0, std::min<std::size_t>(name8.size(), 8)));
    name.resize(8, ' ');

    out += eol;
    out += kStars;
    out += eol;
    out += "     ZBIOR ";
    out += name;
    out += ".DAN";
    out += eol;
    out += kStars;
    out += eol;

    // Only one earlier trailer directly after record H is dropped, so each run replaces the last
    // run's trailer instead of adding another.
    const std::string_view rest = text.substr(end);
    out += rest.substr(earlierTrailer(rest));
    return out;
}

void replaceFile(const std::filesystem::path& file, std::string_view content) {
    std::error_code ec;
    fs::path target = file;
    // If canonical fails, target stays the link path and the rename then replaces the link itself.
    if (fs::is_symlink(target, ec)) {
        // Replace the file the link points to, not the link.
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    // Messages use the path as given, not the resolved one.
    const std::string shown = file.string();
    const fs::path folder = target.parent_path();
    const std::string base = target.filename().string();

    fs::path temp;
    std::unique_ptr<std::FILE, FileCloser> out;
    // Tries up to 1000 names ".<base>.tmpN" in the target's folder. Mode "x" fails with EEXIST on
    // a taken name, which moves on to the next number; any other error throws at once.
    for (int attempt = 0; attempt < 1000 && !out; ++attempt) {
        temp = folder / ("." + base + ".tmp" + std::to_string(attempt));
        errno = 0;
        out.reset(std::fopen(temp.c_str(), "wbx"));  // fails when the name is taken
        if (!out && errno != EEXIST) {
            throw InputError(shown + ": cannot create the temporary file " + temp.string() + ": " +
                             std::generic_category().message(errno));
        }
    }
    if (!out) throw InputError(shown + ": cannot create a temporary file next to it");

    // Closes and deletes the temporary file before throwing, so a failed write leaves the target
    // as it was.
    const auto abandon = [&](std::string_view what, int err) {
        out.reset();
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw InputError(shown + ": " + std::string(what) + ": " + std::generic_category().message(err));
    };

    errno = 0;
    // fflush brings buffered write errors to light here rather than only at close.
    if (std::fwrite(content.data(), 1, content.size(), out.get()) != content.size() || std::fflush(out.get()) != 0) {
        abandon("cannot write the temporary file " + temp.string(), errno);
    }
    errno = 0;
    // release hands the handle to fclose so the unique_ptr cannot close it again; abandon's reset
    // then acts on null.
    if (std::fclose(out.release()) != 0) abandon("cannot write the temporary file " + temp.string(), errno);

    // The new file gets the old one's permissions; failures there are ignored and the replacement
    // goes ahead.
    if (fs::exists(target, ec)) {
        const fs::perms perms = fs::status(target, ec).permissions();
        if (!ec) fs::permissions(temp, perms, ec);
    }
    // Done only after the content is fully written and closed, so the target switches to the new
    // text in one step.
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw InputError(shown + ": cannot replace the file: " + ec.message());
    }
}

}  // namespace talwen::input
