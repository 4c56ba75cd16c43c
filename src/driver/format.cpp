#include "driver/format.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace talwen::report {
namespace {

// Widths, decimals, blank counts and repeat counts above this are taken for
// typing errors.
constexpr int kMaxCount = 1000;

[[noreturn]] void misuse(const std::string& what) {
    throw std::logic_error("report field: " + what);
}

void checkWidth(int w) {
    if (w < 1 || w > kMaxCount) misuse("width " + std::to_string(w) + " out of range");
}

void appendStars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// `text` right-justified in w columns, or w asterisks when it is too long.
void appendRight(std::string& out, std::string_view text, int w) {
    const auto width = static_cast<std::size_t>(w);
    if (text.size() > width) {
        appendStars(out, w);
        return;
    }
    out.append(width - text.size(), ' ');
    out.append(text);
}

// ---------------------------------------------------------------------------
// Decimal rounding with ties away from zero.
//
// The C library prints the exact decimal value of a double correctly rounded
// to any number of digits. Forty significant digits decide the rounding at an
// earlier digit unless the digits after the cut read 5000...0: the exact
// value may then lie just below, on, or just above the halfway point, and
// the full expansion (at most 767 significant digits for a double) decides.

constexpr int kShortDigits = 40;
constexpr int kFullDigits = 800;

// ax = 0.d1 d2 ... dn × 10^exp, ax > 0 and finite; digits correctly rounded.
struct Decimal {
    std::array<char, kFullDigits + 1> digits;
    int count = 0;
    int exp = 0;
};

void decompose(double ax, int precision, Decimal& dec) {
    std::array<char, kFullDigits + 32> buf;
    const int len = std::snprintf(buf.data(), buf.size(), "%.*e", precision - 1, ax);
    dec.count = 0;
    int i = 0;
    // Leading digit, then the decimal point (whatever the locale makes it),
    // then the other digits, up to the exponent.
    for (; i < len && buf[i] != 'e'; ++i) {
        if (std::isdigit(static_cast<unsigned char>(buf[i]))) dec.digits[dec.count++] = buf[i];
    }
    int e10 = 0;
    std::from_chars(buf.data() + i + (buf[i + 1] == '+' ? 2 : 1), buf.data() + len, e10);
    dec.exp = e10 + 1;
}

// The rounded digits of ax > 0: `digits[0 .. count)` with ax ≈ 0.digits × 10^exp.
// In fixed mode the last kept digit is the one of 10^-places (count may be
// 0: the value rounds to zero there); otherwise `places` significant digits
// are kept. A carry out of the first digit gives "1" and zeros and raises
// exp (count grows by one in fixed mode, stays in significant mode).
struct Rounded {
    std::array<char, 2 * kMaxCount + 400> digits;
    int count = 0;
    int exp = 0;
};

void roundDecimal(double ax, bool fixed, int places, Rounded& r) {
    Decimal dec;
    decompose(ax, kShortDigits, dec);
    int keep = fixed ? dec.exp + places : places;
    auto tieLike = [&] {
        if (dec.digits[keep] != '5') return false;
        for (int i = keep + 1; i < dec.count; ++i)
            if (dec.digits[i] != '0') return false;
        return true;
    };
    if (keep >= kShortDigits || (keep >= 0 && tieLike())) {
        decompose(ax, kFullDigits, dec);
        keep = fixed ? dec.exp + places : places;
    }
    r.exp = dec.exp;
    if (keep < 0) {  // below half a unit of the last kept place
        r.count = 0;
        return;
    }
    // Short digits that do not look like a tie, and exact digits, decide by
    // the first digit cut off: from the halfway point up the value rounds up.
    const bool up = keep < dec.count && dec.digits[keep] >= '5';
    const int fromDigits = keep < dec.count ? keep : dec.count;
    for (int i = 0; i < fromDigits; ++i) r.digits[i] = dec.digits[i];
    for (int i = fromDigits; i < keep; ++i) r.digits[i] = '0';
    r.count = keep;
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
    if (i >= 0) {
        ++r.digits[i];
        return;
    }
    // All nines (or nothing kept): the value becomes 0.1 × 10^(exp+1).
    r.digits[0] = '1';
    for (int j = 1; j <= keep; ++j) r.digits[j] = '0';
    r.count = fixed ? keep + 1 : keep;
    r.exp += 1;
}

bool appendNonFinite(std::string& out, double value, int w) {
    if (std::isnan(value)) {
        appendRight(out, "NaN", w);
        return true;
    }
    if (std::isinf(value)) {
        appendRight(out, value < 0 ? "-Inf" : "Inf", w);
        return true;
    }
    return false;
}

void appendI(std::string& out, long long value, int w) {
    checkWidth(w);
    std::array<char, 24> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    appendRight(out, std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())), w);
}

// Real value in an I field: nearest integer, halves away from zero.
void appendIReal(std::string& out, double value, int w) {
    checkWidth(w);
    const double r = std::round(value);
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) {
        appendStars(out, w);
        return;
    }
    appendI(out, static_cast<long long>(r), w);
}

void appendF(std::string& out, double value, int w, int d) {
    checkWidth(w);
    if (d < 0 || d > kMaxCount) misuse("F with " + std::to_string(d) + " decimals");
    if (appendNonFinite(out, value, w)) return;

    const bool negative = value < 0;  // -0.0 is written as 0
    const double ax = std::fabs(value);
    Rounded r;
    if (ax == 0) {
        r.count = 0;
    } else {
        roundDecimal(ax, true, d, r);
    }
    // r.digits[0 .. count) is round(|value| × 10^d).
    std::string text;
    text.reserve(static_cast<std::size_t>(r.count + d + 3));
    if (negative) text += '-';
    const bool zeroInteger = r.count <= d;
    if (zeroInteger) {
        text += '0';
        text += '.';
        text.append(static_cast<std::size_t>(d - r.count), '0');
        text.append(r.digits.data(), static_cast<std::size_t>(r.count));
    } else {
        text.append(r.digits.data(), static_cast<std::size_t>(r.count - d));
        text += '.';
        text.append(r.digits.data() + (r.count - d), static_cast<std::size_t>(d));
    }
    const auto width = static_cast<std::size_t>(w);
    if (text.size() == width + 1 && zeroInteger && d > 0) {
        text.erase(negative ? 1 : 0, 1);  // 0.50 -> .50, -0.50 -> -.50
    }
    appendRight(out, text, w);
}

void appendE(std::string& out, double value, int w, int d, char letter) {
    checkWidth(w);
    if (d < 1 || d > kMaxCount) misuse("E/D with " + std::to_string(d) + " digits");
    if (letter != 'E' && letter != 'D') misuse(std::string("exponent letter ") + letter);
    if (appendNonFinite(out, value, w)) return;

    const bool negative = value < 0;  // -0.0 is written as 0
    const double ax = std::fabs(value);
    Rounded r;
    int exp = 0;
    if (ax == 0) {
        for (int i = 0; i < d; ++i) r.digits[i] = '0';
    } else {
        roundDecimal(ax, false, d, r);
        exp = r.exp;
    }
    const int aexp = exp < 0 ? -exp : exp;
    if (aexp > 999) {
        appendStars(out, w);
        return;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(d + 8));
    if (negative) text += '-';
    text += "0.";
    text.append(r.digits.data(), static_cast<std::size_t>(d));
    if (aexp <= 99) text += letter;
    text += exp < 0 ? '-' : '+';
    if (aexp > 99) text += static_cast<char>('0' + aexp / 100);
    text += static_cast<char>('0' + aexp / 10 % 10);
    text += static_cast<char>('0' + aexp % 10);
    if (text.size() == static_cast<std::size_t>(w) + 1) text.erase(negative ? 1 : 0, 1);
    appendRight(out, text, w);
}

// ---------------------------------------------------------------------------
// Layouts.

enum class Kind { Blanks, Text, Slash, A, I, F, E, D, Group };

struct Item {
    Kind kind = Kind::Slash;
    int repeat = 1;  // data items and groups
    int w = 0;       // blanks: their number; A: 0 = as long as the value
    int d = 0;
    std::string text;
    std::vector<Item> items;  // group contents
};

bool isData(Kind k) { return k != Kind::Blanks && k != Kind::Text && k != Kind::Slash && k != Kind::Group; }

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
        for (std::size_t i = layout.items.size(); i-- > 0;) {
            if (layout.items[i].kind == Kind::Group) {
                layout.restart = i;
                break;
            }
        }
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
        enum class After { Start, Item, Slash, Comma } after = After::Start;
        std::vector<Item> items;
        for (;;) {
            skipBlanks();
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
        if (isDigit(peek())) {
            count = positive();
            counted = true;
            skipBlanks();
            if (atEnd()) fail("item expected after the count");
        }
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
            it.d = it.kind == Kind::F ? number() : positive();
            return it;
        default:
            fail(std::string("unknown item '") + peek() + "'");
        }
    }

    // A text in double quotes; "" inside it stands for one ".
    std::string quoted() {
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

// Parsed layouts by their text. Reports use a few dozen fixed layouts; the
// bound only keeps a caller that builds layouts on the fly from growing it.
class LayoutCache {
public:
    std::shared_ptr<const Layout> get(std::string_view text) {
        {
            std::shared_lock lock(mutex_);
            const auto it = map_.find(text);
            if (it != map_.end()) return it->second;
        }
        auto parsed = std::make_shared<const Layout>(Parser(text).parse());
        std::unique_lock lock(mutex_);
        if (map_.size() >= kMaxEntries) map_.clear();
        return map_.try_emplace(std::string(text), std::move(parsed)).first->second;
    }

private:
    static constexpr std::size_t kMaxEntries = 512;
    std::shared_mutex mutex_;
    std::map<std::string, std::shared_ptr<const Layout>, std::less<>> map_;
};

LayoutCache& layoutCache() {
    static LayoutCache cache;
    return cache;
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
        while (going && next_ < count_) {
            if (!layout.restartHasData) misuse("values left over for a layout without data items");
            out_ += '\n';
            going = run(layout.items, layout.restart);
        }
        out_ += '\n';
        return std::move(out_);
    }

private:
    // False when a data item found no value left.
    bool run(const std::vector<Item>& items, std::size_t from) {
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
                    if (next_ == count_) return false;
                    field(it, at_(next_++));
                }
            }
        }
        return true;
    }

    [[noreturn]] void wrongKind(const Item& it) const {
        misuse(std::string("value ") + std::to_string(next_) + " does not suit an " + kindName(it.kind) +
               " item");
    }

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
    const auto parsed = layoutCache().get(layout);
    return Writer<At>(count, at).write(*parsed);
}

}  // namespace

std::string format(std::string_view layout, std::span<const Value> values) {
    return writeRecord(layout, values.size(),
                       [values](std::size_t i) -> const Value& { return values[i]; });
}

std::string format(std::string_view layout, std::initializer_list<Arg> values) {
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
