#include "session/visible.h"

#include <cstdint>
#include <cstdio>

namespace oru::session {

namespace {

// One UTF-8 sequence at `at`: its code point and length, or length 0 when the byte there does not
// begin a well-formed sequence (overlong forms, surrogates and values above U+10FFFF included).
struct Decoded {
    char32_t cp = 0;
    std::size_t length = 0;
};

Decoded decode_at(std::string_view s, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::uint8_t b = byte(at);
    if (b < 0x80) return {b, 1};
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || b > 0xF4 || at + n > s.size()) return {};
    char32_t cp = b & (0x3F >> (n - 1));
    for (std::size_t i = 1; i < n; ++i) {
        std::uint8_t c = byte(at + i);
        if ((c & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, n};
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Marks that change the direction of the text around them, and characters that take no space:
// inside a name they make it look like another name.
bool is_hidden_format(char32_t cp) {
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) ||
           cp == 0x061C || cp == 0xFEFF;
}

void append_escape(std::string& out, char32_t cp, bool byte) {
    char buf[16];
    if (byte || cp < 0x80) std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(cp));
    else std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
    out += buf;
}

template <typename Escape>
std::string escaped(std::string_view text, std::size_t max_chars, Escape escape) {
    std::string out;
    out.reserve(text.size() < 4096 ? text.size() : 4096);
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (max_chars && chars == max_chars) {
            out += "\u2026";
            break;
        }
        Decoded d = decode_at(text, at);
        if (d.length == 0) {
            append_escape(out, static_cast<std::uint8_t>(text[at]), true);
            ++at;
        } else {
            if (escape(d.cp)) append_escape(out, d.cp, false);
            else out.append(text.substr(at, d.length));
            at += d.length;
        }
        ++chars;
    }
    return out;
}

}  // namespace

std::string visible_name(std::string_view name, std::size_t max_chars) {
    return escaped(name, max_chars, [](char32_t cp) { return is_control(cp) || is_hidden_format(cp); });
}

std::string terminal_text(std::string_view text) {
    return escaped(text, 0, [](char32_t cp) { return is_control(cp) && cp != '\t' && cp != '\n'; });
}

}  // namespace oru::session
