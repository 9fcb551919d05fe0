/*
 * Text helpers for Markdown parsing and HTML output. They cover UTF-8 decoding that yields U+FFFD
 * on bad input, Unicode punctuation and space tests by binary search over sorted range tables, and
 * entity and backslash unescaping. The rest are URI percent-encoding, link label folding, HTML
 * escaping, and scanners that measure raw HTML. Each scanner returns the byte length of a match
 * starting at pos, or 0 for none. HtmlScanMemo slots remember failed searches for closing
 * sequences, so repeated scans of one text fail at once instead of rescanning its tail.
 */
#include "markdown/common.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "base/utf.h"
#include "markdown/unicode_tables.h"

namespace oru::markdown {

using namespace tables;

// Returns the code point at pos and its byte length in len. Lead bytes 0xC0, 0xC1 and above 0xF4
// are rejected, as are overlong 3- and 4-byte forms, values past 0x10FFFF and surrogates. Each of
// these gives 0xFFFD with len 1, so callers move on one byte.
char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t& len) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(pos);
    len = 1;
    if (c < 0x80) return c;
    int n = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (n == 0 || pos + n >= s.size()) return 0xFFFD;
    // 0x3F >> n keeps the payload bits of the lead byte: 5 for 2-byte, 4 for 3-byte and 3 for
    // 4-byte sequences.
    char32_t cp = c & (0x3F >> n);
    for (int i = 1; i <= n; ++i) {
        unsigned char d = b(pos + i);
        if ((d & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    len = static_cast<std::size_t>(n) + 1;
    return cp;
}

char32_t decodeBefore(std::string_view s, std::size_t pos) {
    // Steps back over up to 3 continuation bytes to a lead byte. If the sequence decoded there
    // does not end exactly at pos, the bytes before pos are not one whole character, and 0xFFFD is
    // returned.
    std::size_t start = pos - 1;
    int back = 0;
    while (start > 0 && back < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    std::size_t len = 0;
    char32_t cp = decodeAt(s, start, len);
    if (start + len != pos) return 0xFFFD;
    return cp;
}

namespace {

bool inRanges(const Range* r, std::size_t n, char32_t cp) {
    const Range* end = r + n;
    // upper_bound finds the first range starting after cp, so cp lies inside only if the range
    // before it covers it. The table must be sorted by first and must not overlap.
    const Range* it = std::upper_bound(r, end, cp, [](char32_t v, const Range& x) { return v < x.first; });
    return it != r && cp <= (it - 1)->last;
}

}  // namespace

bool isUnicodePunct(char32_t cp) {
    // ASCII goes through isAsciiPunct; the tables hold only code points from 0x80 up.
    if (cp < 0x80) return isAsciiPunct(static_cast<unsigned char>(cp));
    return inRanges(kPunctuation, kPunctuationCount, cp);
}

bool isUnicodeSpace(char32_t cp) {
    if (cp < 0x80) return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r';
    return inRanges(kSpaces, kSpaceCount, cp);
}

namespace {

const char* lookupEntity(std::string_view name) {
    const Entity* end = kEntities + kEntityCount;
    // Binary search by name, which needs kEntities sorted by byte order of name.
    const Entity* it = std::lower_bound(kEntities, end, name, [](const Entity& e, std::string_view n) {
        return std::string_view(e.name) < n;
    });
    if (it != end && std::string_view(it->name) == name) return it->utf8;
    return nullptr;
}

// Numeric references 128-159 name Windows-1252 characters, as the HTML standard maps them.
const char32_t kC1[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                          0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

}  // namespace

// Decodes '&#digits;', '&#xhex;' or '&name;' at pos, which holds '&', into out, and returns the
// bytes consumed. On 0, out is left untouched. '&#x41;' returns 6 and appends the code point 0x41.
// Decimal input stops at 7 digits and hex at 6, so '&#12345678;' fails because the 8th character
// is not ';'.
std::size_t decodeEntity(std::string_view s, std::size_t pos, std::string& out) {
    std::size_t i = pos + 1;
    if (i >= s.size()) return 0;
    if (s[i] == '#') {
        ++i;
        bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex) ++i;
        std::size_t start = i;
        std::uint32_t value = 0;
        std::size_t maxDigits = hex ? 6 : 7;
        while (i < s.size() && i - start < maxDigits &&
               (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) != 0 : isAsciiDigit(s[i]))) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            value = value * (hex ? 16 : 10) + (isAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
            ++i;
        }
        if (i == start || i >= s.size() || s[i] != ';') return 0;
        char32_t cp = value;
        // Zero, values past 0x10FFFF and surrogates become 0xFFFD, and 128 to 159 are mapped
        // through kC1.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        else if (cp >= 0x80 && cp <= 0x9F) cp = kC1[cp - 0x80];
        append_utf8(out, cp);
        return i + 1 - pos;
    }
    std::size_t start = i;
    while (i < s.size() && i - start < 32 && isAsciiAlnum(s[i])) ++i;
    if (i == start || i >= s.size() || s[i] != ';' || !isAsciiAlpha(s[start])) return 0;
    const char* value = lookupEntity(s.substr(start, i - start));
    if (!value) return 0;
    out += value;
    return i + 1 - pos;
}

std::string unescapeString(std::string_view s) {
    // Text with no backslash and no '&' is copied unchanged.
    if (s.find_first_of("\\&") == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        // A backslash before ASCII punctuation yields that character alone. Before anything else
        // the backslash stays, and an '&' that begins no valid entity stays literal.
        if (c == '\\' && i + 1 < s.size() && isAsciiPunct(s[i + 1])) {
            out += s[i + 1];
            i += 2;
        } else if (c == '&') {
            std::size_t n = decodeEntity(s, i, out);
            if (n) {
                i += n;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Percent-encodes all but letters, digits and the listed URI characters. '%' followed by two hex
// digits is copied, and those digits then pass as letters or digits, so escapes already present
// survive; a lone '%' becomes "%25". A non-ASCII character is written as the UTF-8 of its decoded
// code point, one %XX per byte.
std::string normalizeUri(std::string_view s) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The c != 0 test is needed because std::strchr would match the terminator for a NUL byte.
        if (isAsciiAlnum(c) || (c != 0 && std::strchr(";/?:@&=+$,-_.!~*'()#", c) != nullptr)) {
            out += static_cast<char>(c);
        } else if (c == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += '%';
        } else if (c < 0x80) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            // Re-encode the code point so that a malformed sequence becomes U+FFFD's bytes.
            std::size_t len = 0;
            char32_t cp = decodeAt(s, i, len);
            std::string bytes;
            append_utf8(bytes, cp);
            for (unsigned char b : bytes) {
                out += '%';
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            // The loop adds the last byte, so only len - 1 is added here.
            i += len - 1;
        }
    }
    return out;
}

// Collapses runs of white space to one space and drops leading and trailing space. ASCII letters
// are upper-cased and other code points mapped through kFolds, so " Foo\n bar " becomes "FOO BAR".
std::string normalizeLabel(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool space = false;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
            ++i;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        if (c < 0x80) {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = decodeAt(s, i, len);
        const Fold* end = kFolds + kFoldCount;
        const Fold* it = std::lower_bound(kFolds, end, cp, [](const Fold& f, char32_t v) { return f.cp < v; });
        if (it != end && it->cp == cp) out += it->utf8;
        else append_utf8(out, cp);
        i += len;
    }
    return out;
}

void escapeHtml(std::string& out, std::string_view s) {
    // Most text has nothing to escape: a table lookup per byte finds the few that do, and the
    // runs between them are copied whole.
    static constexpr auto kEscape = [] {
        std::array<unsigned char, 256> t{};
        t[static_cast<unsigned char>('&')] = 1;
        t[static_cast<unsigned char>('<')] = 2;
        t[static_cast<unsigned char>('>')] = 3;
        t[static_cast<unsigned char>('"')] = 4;
        return t;
    }();
    // Indexed by the table value; index 0 is never used, since bytes with 0 are skipped.
    static constexpr std::string_view kEntity[] = {"", "&amp;", "&lt;", "&gt;", "&quot;"};
    std::size_t run = 0;
    const char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char k = kEscape[static_cast<unsigned char>(p[i])];
        if (!k) continue;
        // Flushes the unescaped run since the last escaped byte, then its entity.
        out.append(p + run, i - run);
        out += kEntity[k];
        run = i + 1;
    }
    out.append(p + run, s.size() - run);
}

namespace {

// White space inside tags: spaces, tabs and at most... any line endings (tags may span lines).
std::size_t skipTagSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && isWhitespaceByte(s[i])) ++i;
    return i;
}

// Returns the end of a name of a letter followed by letters, digits or '-', or npos when no letter
// starts it.
std::size_t scanTagName(std::string_view s, std::size_t i) {
    if (i >= s.size() || !isAsciiAlpha(s[i])) return std::string_view::npos;
    ++i;
    while (i < s.size() && (isAsciiAlnum(s[i]) || s[i] == '-')) ++i;
    return i;
}

bool startsWith(std::string_view s, std::size_t pos, std::string_view prefix) {
    // The size test keeps substr from throwing when pos is past the end.
    return s.size() >= pos && s.substr(pos, prefix.size()) == prefix;
}

// Finds `what` from `from`; a failed search is remembered in `slot`, so that later searches from
// further on fail at once instead of rescanning the rest of the text.
std::size_t findMemo(std::string_view s, std::string_view what, std::size_t from, std::size_t* slot) {
    if (slot && from >= *slot) return std::string_view::npos;
    std::size_t at = s.find(what, from);
    // Keeps the smallest failing start, since a search that found nothing from there cannot
    // succeed from further on.
    if (at == std::string_view::npos && slot) *slot = std::min(*slot, from);
    return at;
}

}  // namespace

// Measures '<name attr=value ...>' or one ending in '/>'. Each attribute must follow white space.
// A value is unquoted, with no quote, '=', '<', '>', backtick or white space, or quoted, in which
// case its closing quote may lie on later lines. '<a href="x">' returns 12.
std::size_t scanOpenTag(std::string_view s, std::size_t pos, HtmlScanMemo* memo) {
    std::size_t i = scanTagName(s, pos + 1);
    if (i == std::string_view::npos) return 0;
    for (;;) {
        std::size_t j = skipTagSpace(s, i);
        if (j >= s.size()) return 0;
        if (s[j] == '>') return j + 1 - pos;
        if (s[j] == '/') return j + 1 < s.size() && s[j + 1] == '>' ? j + 2 - pos : 0;
        if (j == i) return 0;  // an attribute needs white space before it
        // attribute name
        unsigned char c = static_cast<unsigned char>(s[j]);
        if (!(isAsciiAlpha(c) || c == '_' || c == ':')) return 0;
        ++j;
        while (j < s.size() && (isAsciiAlnum(s[j]) || s[j] == '_' || s[j] == '.' || s[j] == ':' || s[j] == '-')) ++j;
        i = j;
        // optional value
        std::size_t k = skipTagSpace(s, j);
        if (k < s.size() && s[k] == '=') {
            k = skipTagSpace(s, k + 1);
            if (k >= s.size()) return 0;
            if (s[k] == '"' || s[k] == '\'') {
                std::size_t close = findMemo(s, s.substr(k, 1), k + 1,
                                             memo ? &memo->noEnd[s[k] == '"' ? 4 : 5] : nullptr);
                if (close == std::string_view::npos) return 0;
                i = close + 1;
            } else {
                std::size_t start = k;
                while (k < s.size() && !std::strchr("\"'=<>` \t\n\f\r\v", s[k])) ++k;
                if (k == start) return 0;
                i = k;
            }
        }
    }
}

// Matches '</', a tag name, optional white space and '>'; no attributes are allowed.
std::size_t scanCloseTag(std::string_view s, std::size_t pos) {
    if (!startsWith(s, pos, "</")) return 0;
    std::size_t i = scanTagName(s, pos + 2);
    if (i == std::string_view::npos) return 0;
    i = skipTagSpace(s, i);
    return i < s.size() && s[i] == '>' ? i + 1 - pos : 0;
}

std::size_t scanInlineHtml(std::string_view s, std::size_t pos, HtmlScanMemo* memo) {
    if (pos + 1 >= s.size()) return 0;
    char c = s[pos + 1];
    // Slots 0 to 3 belong to "?>", "-->", "]]>" and '>' respectively.
    auto slot = [&](int k) { return memo ? &memo->noEnd[k] : nullptr; };
    if (isAsciiAlpha(c)) return scanOpenTag(s, pos, memo);
    if (c == '/') return scanCloseTag(s, pos);
    if (c == '?') {
        std::size_t end = findMemo(s, "?>", pos + 2, slot(0));
        return end == std::string_view::npos ? 0 : end + 2 - pos;
    }
    if (c != '!') return 0;
    if (startsWith(s, pos, "<!--")) {
        // '<!-->' and '<!--->' are taken as complete empty comments of 5 and 6 bytes.
        if (startsWith(s, pos, "<!-->")) return 5;
        if (startsWith(s, pos, "<!--->")) return 6;
        std::size_t end = findMemo(s, "-->", pos + 4, slot(1));
        return end == std::string_view::npos ? 0 : end + 3 - pos;
    }
    if (startsWith(s, pos, "<![CDATA[")) {
        std::size_t end = findMemo(s, "]]>", pos + 9, slot(2));
        return end == std::string_view::npos ? 0 : end + 3 - pos;
    }
    // A declaration is '<!' plus a letter, and it runs to the next '>'.
    if (pos + 2 < s.size() && isAsciiAlpha(s[pos + 2])) {
        std::size_t end = findMemo(s, ">", pos + 2, slot(3));
        return end == std::string_view::npos ? 0 : end + 1 - pos;
    }
    return 0;
}

}  // namespace oru::markdown
