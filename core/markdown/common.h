#pragma once
// Character-level helpers shared by the block and inline phases: UTF-8 stepping, character
// classes, entity and escape decoding, URL normalisation, reference-label matching, HTML tags.
#include <cstddef>
#include <string>
#include <string_view>

namespace oru::markdown {

// The code point at `pos` (U+FFFD for a malformed sequence, which then counts one byte);
// `len` receives its byte length.
char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t& len);
// The code point ending just before `pos` (pos > 0).
char32_t decodeBefore(std::string_view s, std::size_t pos);

inline bool isAsciiPunct(unsigned char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}
inline bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool isAsciiAlpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isAsciiAlnum(unsigned char c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
// Space, tab, line feed, form feed, carriage return.
inline bool isWhitespaceByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v';
}
// Unicode punctuation or symbol (categories P and S), as emphasis flanking counts it.
bool isUnicodePunct(char32_t cp);
// Unicode white space: Zs, tab, line feed, form feed, carriage return.
bool isUnicodeSpace(char32_t cp);

// An entity or numeric character reference at s[pos] == '&': appends its text to `out` and
// returns its length, or returns 0 when there is none.
std::size_t decodeEntity(std::string_view s, std::size_t pos, std::string& out);
// Backslash escapes and character references resolved.
std::string unescapeString(std::string_view s);
// Percent-encodes what a URL may not hold, keeping existing %XX escapes.
std::string normalizeUri(std::string_view s);
// A reference label (without its brackets) trimmed, white space collapsed, case folded.
std::string normalizeLabel(std::string_view s);
// & < > " as entities.
void escapeHtml(std::string& out, std::string_view s);

// Where searches for the ends of HTML constructs already failed in one text (so repeated openers
// such as a thousand "<!--" cost one scan, not a thousand).
struct HtmlScanMemo {
    std::size_t noEnd[6] = {std::string_view::npos, std::string_view::npos, std::string_view::npos,
                            std::string_view::npos, std::string_view::npos, std::string_view::npos};
};

// HTML constructs; each returns the length matched at `pos` (which holds '<'), or 0.
std::size_t scanOpenTag(std::string_view s, std::size_t pos, HtmlScanMemo* memo = nullptr);
std::size_t scanCloseTag(std::string_view s, std::size_t pos);
// Any raw inline HTML: open or closing tag, comment, processing instruction, declaration, CDATA.
std::size_t scanInlineHtml(std::string_view s, std::size_t pos, HtmlScanMemo* memo = nullptr);

}  // namespace oru::markdown
