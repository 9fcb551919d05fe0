#include "xml/entities.h"

#include <cstdint>
#include <cstring>

namespace oru::xml {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Writes the UTF-8 form of a scalar value; returns its length.
std::size_t put_utf8(char* out, std::uint32_t cp) {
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
        out_len = put_utf8(out, value);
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

// Characters the escapes replace: bit 1 in text, bit 2 in attribute values.
struct EscapeTable {
    std::uint8_t t[256] = {};
    constexpr EscapeTable() {
        t[static_cast<unsigned char>('&')] = 3;
        t[static_cast<unsigned char>('<')] = 3;
        t[static_cast<unsigned char>('>')] = 3;
        t[static_cast<unsigned char>('"')] = 2;
    }
};
constexpr EscapeTable kEscape;

void append_escaped(std::string& out, std::string_view s, std::uint8_t mask) {
    const char* p = s.data();
    const char* end = p + s.size();
    const char* run = p;
    for (; p < end; ++p) {
        if (!(kEscape.t[static_cast<unsigned char>(*p)] & mask)) continue;
        out.append(run, static_cast<std::size_t>(p - run));
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += "&quot;"; break;
        }
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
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

void append_encoded_text(std::string& out, std::string_view text) { append_escaped(out, text, 1); }
void append_encoded_attr(std::string& out, std::string_view value) { append_escaped(out, value, 2); }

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
