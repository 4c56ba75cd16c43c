// A small well-formedness check of SVG files: the XML declaration, one root
// element <svg>, balanced tags, quoted attributes, known entities; and the
// text of every <text> element (entities decoded, tspans joined), so that
// tests can look for titles and axis labels.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talwen::testing {

// ok starts false and is only set true at the end of a full successful scan, so any failure leaves
// it false.
struct Svg {
    bool ok = false;
    std::string error;               // why the file is not well-formed
    std::vector<std::string> texts;  // text elements, in document order

    // Whole-text match: the element's decoded text must equal t exactly.
    bool hasText(std::string_view t) const {
        for (const std::string& s : texts)
            if (s == t) return true;
        return false;
    }
    // Substring match, for texts that also carry numbers.
    bool hasTextContaining(std::string_view t) const {
        for (const std::string& s : texts)
            if (s.find(t) != std::string::npos) return true;
        return false;
    }
};

namespace svg_detail {

// Encodes one code point as UTF-8 in one to four bytes. Example: µ, U+00B5, is below 0x800 and
// gives 0xC0 | (0xB5 >> 6) = 0xC2, then 0x80 | 0x35 = 0xB5.
inline void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes the entity starting at s[i] == '&' into `out`; false when it is not
// a well-formed reference.
inline bool entity(std::string_view s, std::size_t& i, std::string& out) {
    // A reference longer than 12 bytes from '&' to ';' is refused; "&#x10FFFF;", the longest valid
    // numeric one, spans 9.
    const std::size_t end = s.find(';', i);
    if (end == std::string_view::npos || end - i > 12) return false;
    const std::string_view name = s.substr(i + 1, end - i - 1);
    // i moves past the ';' before the name is judged; on false the caller fails at once, so the
    // moved index is never used.
    i = end + 1;
    // The comma expression appends the character and then returns true.
    if (name == "amp") return out += '&', true;
    if (name == "lt") return out += '<', true;
    if (name == "gt") return out += '>', true;
    if (name == "quot") return out += '"', true;
    if (name == "apos") return out += '\'', true;
    if (name.size() < 2 || name[0] != '#') return false;
    // Only a lowercase 'x' marks hexadecimal; "&#X41;" is read as decimal and refused at the 'X'.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    std::uint32_t cp = 0;
    for (char c : digits) {
        // Example: "&#xB5;" reads B as 11 and 5 as 5, giving 11·16 + 5 = 181, the code point of µ.
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
        if (d < 0) return false;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        // Checked after each digit, so cp never exceeds 0x10FFFF before the next multiply and
        // cannot wrap a 32-bit value.
        if (cp > 0x10FFFF) return false;
    }
    appendUtf8(out, cp);
    return true;
}

// Name characters for tags and attributes; bytes outside ASCII are not counted.
inline bool nameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '_' || c == '-' ||
           c == '.';
}

}  // namespace svg_detail

// One left-to-right pass over the bytes with a stack of open elements; the first problem ends the
// scan with its reason and byte offset.
inline Svg checkSvg(std::string_view s) {
    using namespace svg_detail;
    Svg r;
    // Returns a copy of r, so the texts gathered before the failure go back to the caller.
    const auto fail = [&](std::string why, std::size_t at) {
        r.ok = false;
        r.error = why + " at byte " + std::to_string(at);
        return r;
    };
    // The declaration must be the very first bytes, with no blank or byte order mark before it.
    if (s.substr(0, 5) != "<?xml") return fail("no XML declaration", 0);

    std::vector<std::string> open;  // element names
    // Nested <text> elements all add to one buffer, and only the outermost end tag records it.
    int textDepth = 0;              // inside how many <text> elements
    std::string text;
    bool rootSeen = false, rootClosed = false;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            // Outside the root, before or after it, only whitespace may appear.
            if (open.empty()) {
                if (!std::isspace(static_cast<unsigned char>(s[i])))
                    return fail("text outside the root element", i);
                ++i;
                continue;
            }
            if (s[i] == '&') {
                std::string decoded;
                if (!entity(s, i, decoded)) return fail("bad entity", i);
                // Decoded entities, like plain bytes, are kept only inside <text>, so tspan
                // content joins its text directly.
                if (textDepth > 0) text += decoded;
                continue;
            }
            // A raw '>' in character data is refused outright.
            if (s[i] == '>') return fail("'>' in character data", i);
            if (textDepth > 0) text += s[i];
            ++i;
            continue;
        }
        // Comments are skipped anywhere and never become part of a text.
        if (s.substr(i, 4) == "<!--") {
            const std::size_t end = s.find("-->", i + 4);
            if (end == std::string_view::npos) return fail("unclosed comment", i);
            i = end + 3;
            continue;
        }
        // Processing instructions are skipped, including the XML declaration itself.
        if (s.substr(i, 2) == "<?") {
            const std::size_t end = s.find("?>", i + 2);
            if (end == std::string_view::npos) return fail("unclosed declaration", i);
            i = end + 2;
            continue;
        }
        if (s.substr(i, 9) == "<!DOCTYPE") {
            if (rootSeen) return fail("DOCTYPE after the root element", i);
            // Bracket depth lets a '>' inside an internal subset pass without ending the DOCTYPE.
            int brackets = 0;
            std::size_t j = i + 9;
            for (; j < s.size(); ++j) {
                if (s[j] == '[') ++brackets;
                if (s[j] == ']') --brackets;
                if (s[j] == '>' && brackets == 0) break;
            }
            if (j >= s.size()) return fail("unclosed DOCTYPE", i);
            i = j + 1;
            continue;
        }
        if (s.substr(i, 2) == "</") {
            std::size_t j = i + 2;
            while (j < s.size() && nameChar(s[j])) ++j;
            const std::string name(s.substr(i + 2, j - i - 2));
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            // Blanks are allowed between the end tag's name and its '>', but nothing else.
            if (j >= s.size() || s[j] != '>') return fail("bad end tag", i);
            if (open.empty() || open.back() != name)
                return fail("end tag </" + name + "> does not match", i);
            open.pop_back();
            // Example: <text>a<tspan>b</tspan>&amp;c</text> is recorded as "ab&c".
            if (name == "text" && --textDepth == 0) {
                r.texts.push_back(text);
                text.clear();
            }
            // Once the root is closed, any later start tag is a second root.
            if (open.empty()) rootClosed = true;
            i = j + 1;
            continue;
        }
        // start tag
        if (rootClosed) return fail("a second root element", i);
        std::size_t j = i + 1;
        while (j < s.size() && nameChar(s[j])) ++j;
        const std::string name(s.substr(i + 1, j - i - 1));
        // A tag such as "< svg" has no name and is refused.
        if (name.empty()) return fail("bad start tag", i);
        if (open.empty()) {
            // The first element must be <svg>; nested elements may be anything.
            if (name != "svg") return fail("root element is <" + name + ">, not <svg>", i);
            rootSeen = true;
        }
        bool selfClosing = false;
        for (;;) {
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (j >= s.size()) return fail("unclosed start tag <" + name + ">", i);
            if (s[j] == '>') break;
            if (s.substr(j, 2) == "/>") {
                selfClosing = true;
                // j stays on the '/' so that i = j + 1 below moves to the '>', just as a plain '>'
                // leaves j on itself.
                ++j;
                break;
            }
            const std::size_t a = j;
            while (j < s.size() && nameChar(s[j])) ++j;
            if (j == a) return fail("bad attribute in <" + name + ">", j);
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (j >= s.size() || s[j] != '=') return fail("attribute without value", j);
            ++j;
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (j >= s.size() || (s[j] != '"' && s[j] != '\'')) return fail("unquoted attribute", j);
            const char quote = s[j];
            // The value ends at the next matching quote, so the other kind of quote may appear
            // inside it.
            const std::size_t end = s.find(quote, j + 1);
            if (end == std::string_view::npos) return fail("unclosed attribute value", j);
            // A '<' in an attribute value is refused; '&' in values is neither decoded nor
            // checked.
            if (s.substr(j + 1, end - j - 1).find('<') != std::string_view::npos)
                return fail("'<' in an attribute value", j);
            j = end + 1;
        }
        i = j + 1;
        // Self-closing elements never enter the stack, so an empty <text/> records no text.
        if (!selfClosing) {
            open.push_back(name);
            if (name == "text") ++textDepth;
        } else if (open.empty()) {
            rootClosed = true;
        }
    }
    // Empty input after the declaration, or only comments, has no root element.
    if (!rootSeen) return fail("no root element", s.size());
    if (!open.empty()) return fail("<" + open.back() + "> is not closed", s.size());
    r.ok = true;
    return r;
}

}  // namespace talwen::testing
