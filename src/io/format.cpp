/*
 * Turns a small layout language and a list of values into the text of one report record. Parser
 * reads the layout text once into a tree of Items (blanks, quoted text, line breaks, repeated
 * groups and A, I, F, E, D data fields), and cachedLayout keeps the result per thread, keyed by
 * the text. Writer then walks that tree, giving each data field the next value from an index
 * accessor and writing it through the append helpers of format_fields. When the layout ends with
 * values left, a new line starts and writing goes on from the last top-level group. When a data
 * field finds no value left, the record ends there.
 */
#include "io/format.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "io/format_fields.hpp"

namespace talwen::report {

using namespace detail;

namespace {

// ---------------------------------------------------------------------------
// Layouts.

enum class Kind { Blanks, Text, Slash, A, I, F, E, D, Group };

// A default Item is a line break, which is how list records each '/'.
struct Item {
    Kind kind = Kind::Slash;
    int repeat = 1;  // data items and groups
    int w = 0;       // blanks: their number; A: 0 = as long as the value
    // Digits after the point for F, E and D; unused by the other kinds.
    int d = 0;
    std::string text;
    std::vector<Item> items;  // group contents
};

// Only A, I, F, E and D take a value.
bool isData(Kind k) { return k != Kind::Blanks && k != Kind::Text && k != Kind::Slash && k != Kind::Group; }

// Searches from `from` on, descending into groups at any depth, for an item that would take a
// value.
bool hasData(const std::vector<Item>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
        if (isData(items[i].kind)) return true;
        if (items[i].kind == Kind::Group && hasData(items[i].items, 0)) return true;
    }
    return false;
}

struct Layout {
    std::vector<Item> items;
    std::size_t restart = 0;  // where writing goes on when values remain
    bool restartHasData = false;
};

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    Layout parse() {
        Layout layout;
        layout.items = list(false);
        // restart is the last top-level group, or 0 when there is none, so then the whole layout
        // repeats; in "A8, 2(I5, F8.2)" restart is 1 and leftover values go through the group
        // again on new lines.
        for (std::size_t i = layout.items.size(); i-- > 0;) {
            if (layout.items[i].kind == Kind::Group) {
                layout.restart = i;
                break;
            }
        }
        // write relies on this: a restart range without a data field could never use up leftover
        // values.
        layout.restartHasData = hasData(layout.items, layout.restart);
        return layout;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::logic_error("report layout [" + std::string(s_) + "]: " + what + " at column " +
                               std::to_string(pos_ + 1));
    }

    bool atEnd() const { return pos_ >= s_.size(); }
    char peek() const { return s_[pos_]; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t')) ++pos_;
    }

    int number() {
        if (atEnd() || !isDigit(peek())) fail("number expected");
        long value = 0;
        while (!atEnd() && isDigit(peek())) {
            value = value * 10 + (peek() - '0');
            // Checked after each digit, so value fails before it can grow much past kMaxCount.
            if (value > kMaxCount) fail("number too large");
            ++pos_;
        }
        return static_cast<int>(value);
    }

    int positive() {
        const int n = number();
        if (n < 1) fail("count or width must be at least 1");
        return n;
    }

    std::vector<Item> list(bool inGroup) {
        // Tracks what came last: a comma needs an item before and after it, two items need ',' or
        // '/' between them, and '/' may stand anywhere, leading, trailing or doubled.
        enum class After { Start, Item, Slash, Comma } after = After::Start;
        std::vector<Item> items;
        for (;;) {
            skipBlanks();
            // At the top level the text must end here; in a group the ')' must come and is
            // consumed. An empty top-level layout gives no items, while an empty group fails.
            if (atEnd() || peek() == ')') {
                if (inGroup && atEnd()) fail("')' missing");
                if (!inGroup && !atEnd()) fail("')' without '('");
                if (after == After::Comma) fail("item missing after ','");
                if (inGroup) {
                    if (items.empty()) fail("empty group");
                    ++pos_;
                }
                return items;
            }
            const char c = peek();
            if (c == ',') {
                if (after == After::Start || after == After::Comma) fail("item missing before ','");
                after = After::Comma;
                ++pos_;
            } else if (c == '/') {
                items.push_back(Item{});
                after = After::Slash;
                ++pos_;
            } else {
                if (after == After::Item) fail("',' or '/' expected");
                items.push_back(item());
                after = After::Item;
            }
        }
    }

    Item item() {
        Item it;
        bool counted = false;
        int count = 1;
        // A leading number is the repeat count, except for X, where it becomes the number of
        // blanks.
        if (isDigit(peek())) {
            count = positive();
            counted = true;
            skipBlanks();
            if (atEnd()) fail("item expected after the count");
        }
        // Letters count in either case, so "f8.3" is read as "F8.3".
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
        switch (c) {
        case 'X':
            if (!counted) fail("X needs a count");
            ++pos_;
            it.kind = Kind::Blanks;
            it.w = count;
            return it;
        case '(':
            ++pos_;
            it.kind = Kind::Group;
            it.repeat = count;
            it.items = list(true);
            return it;
        case '"':
            if (counted) fail("a text takes no count");
            it.kind = Kind::Text;
            it.text = quoted();
            return it;
        case 'A':
            ++pos_;
            it.kind = Kind::A;
            it.repeat = count;
            // Without a width, w stays 0 and A writes the whole string.
            if (!atEnd() && isDigit(peek())) it.w = positive();
            return it;
        case 'I':
            ++pos_;
            it.kind = Kind::I;
            it.repeat = count;
            it.w = positive();
            return it;
        case 'F':
        case 'E':
        case 'D':
            ++pos_;
            it.kind = c == 'F' ? Kind::F : c == 'E' ? Kind::E : Kind::D;
            it.repeat = count;
            it.w = positive();
            if (atEnd() || peek() != '.') fail("'.' expected");
            ++pos_;
            // F may have no decimals (F6.0); E and D need at least one.
            it.d = it.kind == Kind::F ? number() : positive();
            return it;
        default:
            // fail never returns, so no path leaves the switch without a result.
            fail(std::string("unknown item '") + peek() + "'");
        }
    }

    // A text in double quotes; "" inside it stands for one ".
    std::string quoted() {
        // Steps past the opening quote; the layout text "a""b" in quotes yields a"b.
        ++pos_;
        std::string text;
        for (;;) {
            if (atEnd()) fail("closing '\"' missing");
            const char c = s_[pos_++];
            if (c == '"') {
                if (!atEnd() && peek() == '"') {
                    text += '"';
                    ++pos_;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// Parsed layouts by their text, a cache for each thread: reading it takes no
// lock. Reports use a few dozen fixed layouts; the bound only keeps a caller
// that builds layouts on the fly from growing it.
std::shared_ptr<const Layout> cachedLayout(std::string_view text) {
    // When full, the whole cache is dropped rather than one entry; layouts already handed out stay
    // alive through their shared_ptr.
    constexpr std::size_t kMaxEntries = 512;
    thread_local std::map<std::string, std::shared_ptr<const Layout>, std::less<>> cache;
    // The std::less<> comparator lets find take the string_view without building a std::string.
    const auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    if (cache.size() >= kMaxEntries) cache.clear();
    // A layout that fails to parse throws before try_emplace, so it is never cached and fails
    // again on each use.
    return cache.try_emplace(std::string(text), std::make_shared<const Layout>(Parser(text).parse()))
        .first->second;
}

const char* kindName(Kind k) {
    switch (k) {
    case Kind::A: return "A";
    case Kind::I: return "I";
    case Kind::F: return "F";
    case Kind::E: return "E";
    case Kind::D: return "D";
    default: return "?";
    }
}

// Writes one record; `at(i)` gives the i-th of `count` values.
template <class At>
class Writer {
public:
    Writer(std::size_t count, At at) : count_(count), at_(at) {}

    std::string write(const Layout& layout) {
        bool going = run(layout.items, 0);
        // Each pass from restart either takes at least one value or ends with going false, since
        // restartHasData holds and every repeat is at least 1, so this loop ends.
        while (going && next_ < count_) {
            // Leftover values with nothing after restart to take them go to misuse instead of
            // looping.
            if (!layout.restartHasData) misuse("values left over for a layout without data items");
            out_ += '\n';
            going = run(layout.items, layout.restart);
        }
        // Every record ends in a newline, even one with no items.
        out_ += '\n';
        return std::move(out_);
    }

private:
    // False when a data item found no value left.
    bool run(const std::vector<Item>& items, std::size_t from) {
        // Items before the first data field without a value are still written, those after it are
        // not: "x=", F8.3, " m" with one value writes all three, with none only "x=".
        for (std::size_t i = from; i < items.size(); ++i) {
            const Item& it = items[i];
            switch (it.kind) {
            case Kind::Blanks: out_.append(static_cast<std::size_t>(it.w), ' '); break;
            case Kind::Text: out_ += it.text; break;
            case Kind::Slash: out_ += '\n'; break;
            case Kind::Group:
                for (int r = 0; r < it.repeat; ++r)
                    if (!run(it.items, 0)) return false;
                break;
            default:
                for (int r = 0; r < it.repeat; ++r) {
                    // Running out here ends the record instead of failing, so a layout may hold
                    // more fields than there are values.
                    if (next_ == count_) return false;
                    field(it, at_(next_++));
                }
            }
        }
        return true;
    }

    [[noreturn]] void wrongKind(const Item& it) const {
        // next_ has already moved past the offending value, so the number shown is its 1-based
        // position.
        misuse(std::string("value ") + std::to_string(next_) + " does not suit an " + kindName(it.kind) +
               " item");
    }

    // F, E and D take a double or an integer; any other alternative is refused.
    double real(const Item& it, const Value& v) const {
        if (const auto* x = std::get_if<double>(&v)) return *x;
        if (const auto* n = std::get_if<long long>(&v)) return static_cast<double>(*n);
        wrongKind(it);
    }

    void field(const Item& it, const Value& v) {
        switch (it.kind) {
        case Kind::A: {
            const auto* s = std::get_if<std::string>(&v);
            if (s == nullptr) wrongKind(it);
            if (it.w == 0) {
                out_ += *s;
            } else if (s->size() >= static_cast<std::size_t>(it.w)) {
                out_.append(*s, 0, static_cast<std::size_t>(it.w));
            } else {
                appendRight(out_, *s, it.w);
            }
            break;
        }
        case Kind::I:
            if (const auto* n = std::get_if<long long>(&v)) {
                appendI(out_, *n, it.w);
            } else if (const auto* x = std::get_if<double>(&v)) {
                appendIReal(out_, *x, it.w);
            } else {
                wrongKind(it);
            }
            break;
        case Kind::F: appendF(out_, real(it, v), it.w, it.d); break;
        case Kind::E: appendE(out_, real(it, v), it.w, it.d, 'E'); break;
        case Kind::D: appendE(out_, real(it, v), it.w, it.d, 'D'); break;
        default: break;
        }
    }

    std::size_t count_;
    At at_;
    std::size_t next_ = 0;
    std::string out_;
};

template <class At>
std::string writeRecord(std::string_view layout, std::size_t count, At at) {
    const auto parsed = cachedLayout(layout);
    return Writer<At>(count, at).write(*parsed);
}

}  // namespace

std::string format(std::string_view layout, std::span<const Value> values) {
    // The lambda holds the span as a view; the references it returns point into the caller's
    // values, which last for the whole call.
    return writeRecord(layout, values.size(),
                       [values](std::size_t i) -> const Value& { return values[i]; });
}

std::string format(std::string_view layout, std::initializer_list<Arg> values) {
    // The initializer_list is a view too; its array lives until the full expression containing
    // this call ends.
    return writeRecord(layout, values.size(),
                       [values](std::size_t i) -> const Value& { return values.begin()[i].value; });
}

std::string fieldI(long long value, int w) {
    std::string out;
    appendI(out, value, w);
    return out;
}

std::string fieldF(double value, int w, int d) {
    std::string out;
    appendF(out, value, w, d);
    return out;
}

std::string fieldE(double value, int w, int d, char letter) {
    std::string out;
    appendE(out, value, w, d, letter);
    return out;
}

}  // namespace talwen::report
