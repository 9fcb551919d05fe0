/*
 * Converts between UTF-8 and UTF-16 one code point at a time. encode_utf8 and append_utf16 turn a
 * code point into units, decode_one reads one code point from UTF-8 bytes, and the public
 * converters loop over these. Invalid code points are replaced with U+FFFD when encoding and
 * ill-formed UTF-8 is replaced inside decode_one, so no conversion reports an error. is_valid_utf8
 * reuses decode_one's ok flag instead of converting.
 */
#include "base/utf.h"

#include <cstdint>

namespace oru {

std::size_t encode_utf8(char32_t cp, char out[4]) {
    // Replacing first means the length branches below only ever see encodable values.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

void append_utf8(std::string& out, char32_t cp) {
    char buf[4];
    out.append(buf, encode_utf8(cp, buf));
}

void append_utf16(std::u16string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give the high unit
        // 0xD83D, and its low ten bits, 0x200, give 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

namespace {

// Decodes one code point at in[i], advancing i past it. Follows the WHATWG UTF-8 decoder: an
// ill-formed sequence yields one U+FFFD for its maximal subpart and decoding resumes at the first
// byte that cannot continue it.
char32_t decode_one(std::string_view in, std::size_t& i, bool& ok) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(in[k]); };
    std::uint8_t c = b(i++);
    ok = true;
    if (c < 0x80) return c;
    int need;
    char32_t cp;
    // These bounds apply only to the first continuation byte. E0 and F0 raise the lower bound to
    // refuse overlong forms, ED lowers the upper bound to refuse surrogates, and F4 lowers it to
    // refuse values past U+10FFFF.
    std::uint8_t lower = 0x80, upper = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) {
        need = 2; cp = c & 0x0F;
        if (c == 0xE0) lower = 0xA0;
        if (c == 0xED) upper = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3; cp = c & 0x07;
        if (c == 0xF0) lower = 0x90;
        if (c == 0xF4) upper = 0x8F;
    } else { ok = false; return 0xFFFD; }
    for (int k = 0; k < need; ++k) {
        if (i >= in.size()) { ok = false; return 0xFFFD; }
        std::uint8_t d = b(i);
        // A bad continuation byte is not consumed, so the next call starts from it; E2 82 followed
        // by b gives one U+FFFD and then b.
        if (d < lower || d > upper) { ok = false; return 0xFFFD; }
        lower = 0x80; upper = 0xBF;
        cp = (cp << 6) | (d & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<std::uint8_t>(in[i]);
        // ASCII bytes are copied directly without calling decode_one.
        if (c < 0x80) { out.push_back(c); ++i; continue; }
        bool ok;
        append_utf16(out, decode_one(in, i, ok));
    }
    return out;
}

bool is_valid_utf8(std::string_view in) {
    std::size_t i = 0;
    while (i < in.size()) {
        bool ok;
        decode_one(in, i, ok);
        if (!ok) return false;
    }
    return true;
}

std::string utf16_to_utf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // A high surrogate pairs only with the low one right after it; a lone half reaches
        // append_utf8 unchanged and becomes U+FFFD there.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        }
        append_utf8(out, c);
    }
    return out;
}

}  // namespace oru
