#include "xml/entities.h"

#include "base/utf.h"

#include <cstdint>
#include <cstring>

namespace oru::xml {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Matches a reference at s[0] == '&'. On a match that decodes, writes the replacement to out (at
// most 4 bytes), sets out_len and returns the reference's length; otherwise returns 0.
std::size_t match_reference(const char* s, const char* end, char* out, std::size_t& out_len) {
    const char* p = s + 1;
    if (p < end && *p == '#') {
        ++p;
        bool hex = p < end && *p == 'x';
        if (hex) ++p;
        const char* digits = p;
        std::uint32_t value = 0;
        bool too_big = false;
        if (hex) {
            while (p < end && is_hex(*p)) {
                value = value * 16 + static_cast<std::uint32_t>(hex_value(*p));
                if (value > 0x10FFFF) { too_big = true; value = 0x110000; }
                ++p;
            }
        } else {
            while (p < end && is_digit(*p)) {
                value = value * 10 + static_cast<std::uint32_t>(*p - '0');
                if (value > 0x10FFFF) { too_big = true; value = 0x110000; }
                ++p;
            }
        }
        if (p == digits || p >= end || *p != ';') return 0;
        if (too_big || (value >= 0xD800 && value <= 0xDFFF)) return 0;
        out_len = encode_utf8(value, out);
        return static_cast<std::size_t>(p + 1 - s);
    }
    const char* name = p;
    while (p < end && is_letter(*p)) ++p;
    if (p == name || p >= end || *p != ';') return 0;
    std::string_view n(name, static_cast<std::size_t>(p - name));
    char c;
    if (n == "amp") c = '&';
    else if (n == "lt") c = '<';
    else if (n == "gt") c = '>';
    else if (n == "quot") c = '"';
    else if (n == "apos") c = '\'';
    else return 0;
    out[0] = c;
    out_len = 1;
    return static_cast<std::size_t>(p + 1 - s);
}

// What the escapes do with a byte: bit 1 set means text rewrites it, bit 2 attribute values.
// Tab, line feed and carriage return are escaped in attribute values because a reader normalises
// them there to spaces; carriage return in text because a reader turns it (and CR LF) into a line
// feed. The control characters XML 1.0 forbids are rewritten (to nothing) in both.
struct EscapeTable {
    std::uint8_t t[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c) t[c] = 3;
        t[static_cast<unsigned char>('\t')] = 2;
        t[static_cast<unsigned char>('\n')] = 2;
        t[static_cast<unsigned char>('&')] = 3;
        t[static_cast<unsigned char>('<')] = 3;
        t[static_cast<unsigned char>('>')] = 3;
        t[static_cast<unsigned char>('"')] = 2;
        t[0xEF] = 3;  // may begin U+FFFE or U+FFFF
    }
};
constexpr EscapeTable kEscape;

// U+FFFE and U+FFFF (EF BF BE, EF BF BF): not characters in XML 1.0.
bool is_noncharacter_at(const char* p, const char* end) {
    return end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
           (static_cast<unsigned char>(p[2]) == 0xBE || static_cast<unsigned char>(p[2]) == 0xBF);
}

std::size_t append_escaped(std::string& out, std::string_view s, std::uint8_t mask) {
    const char* p = s.data();
    const char* end = p + s.size();
    const char* run = p;
    std::size_t dropped = 0;
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!(kEscape.t[c] & mask) || (c == 0xEF && !is_noncharacter_at(p, end))) {
            ++p;
            continue;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        std::size_t used = 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case 0xEF: used = 3; ++dropped; break;
        default: ++dropped; break;  // a forbidden control character: no reference can carry it either
        }
        p += used;
        run = p;
    }
    out.append(run, static_cast<std::size_t>(end - run));
    return dropped;
}

}  // namespace

std::size_t decode_entities_in_place(char* text, std::size_t size) {
    char* end = text + size;
    char* amp = static_cast<char*>(std::memchr(text, '&', size));
    if (!amp) return size;
    char* out = amp;
    const char* p = amp;
    while (p < end) {
        if (*p != '&') {
            const char* next = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
            if (!next) next = end;
            std::size_t n = static_cast<std::size_t>(next - p);
            std::memmove(out, p, n);
            out += n;
            p = next;
            continue;
        }
        char buf[4];
        std::size_t len = 0;
        std::size_t used = match_reference(p, end, buf, len);
        if (used) {
            std::memcpy(out, buf, len);
            out += len;
            p += used;
        } else {
            *out++ = '&';
            ++p;
        }
    }
    return static_cast<std::size_t>(out - text);
}

std::string decode_entities(std::string_view text) {
    std::string s(text);
    s.resize(decode_entities_in_place(s.data(), s.size()));
    return s;
}

std::size_t append_encoded_text(std::string& out, std::string_view text) { return append_escaped(out, text, 1); }
std::size_t append_encoded_attr(std::string& out, std::string_view value) { return append_escaped(out, value, 2); }

std::size_t count_forbidden(std::string_view text) {
    std::size_t n = 0;
    for (const char* p = text.data(), *end = p + text.size(); p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ++n;
        else if (c == 0xEF && is_noncharacter_at(p, end)) ++n;
    }
    return n;
}

std::string encode_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_encoded_text(out, text);
    return out;
}

std::string encode_attr(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    append_encoded_attr(out, value);
    return out;
}

}  // namespace oru::xml
