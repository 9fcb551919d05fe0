/*
 * Converts file bytes to UTF-16 text and back for plain text files. decode first checks for a PDF
 * signature, then for a byte-order mark, which chooses UTF-8 or UTF-16. Without a mark, it refuses
 * any zero byte and tries strict UTF-8, falling back to Windows-1252, which cannot fail. It then
 * refuses control characters and records the first line break found. encode rewrites line breaks
 * to the described end of line, then writes the bytes in the described encoding, falling back to
 * UTF-8 only when Windows-1252 cannot hold a character.
 */
#include "text/codec.h"

#include <array>
#include <cstdint>

#include "base/utf.h"

namespace oru::text {

namespace {

// Windows-1252 bytes 0x80 to 0x9F (WHATWG index windows-1252). The other bytes map to the code
// point of the same number.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a character in 0x80 to 0x9F of Windows-1252, or -1. Besides the 27 bytes that
// decode to other characters (the euro sign, curly quotes...), the five bytes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D decode to the control characters of the same number; they map back too, so that
// a file holding them is written back as it came rather than turned into UTF-8.
int reverse_1252(char16_t c) {
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[static_cast<std::size_t>(i)] == c) return 0x80 + i;
    return -1;
}

std::optional<std::u16string> decode_utf8(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return utf8_to_utf16(bytes);
}

// Pairs bytes in the given order into code units: little-endian 0x41 0x00 gives U+0041, as
// big-endian 0x00 0x41 does. A high surrogate must be followed by a low one, which the check then
// skips; a low surrogate on its own fails.
std::optional<std::u16string> decode_utf16(ByteView bytes, bool little_endian) {
    if (bytes.size() % 2) return std::nullopt;  // a lone final byte
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char16_t u = little_endian ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                                   : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        out.push_back(u);
    }
    // Unpaired surrogates make the decoding fail.
    for (std::size_t i = 0; i < out.size(); ++i) {
        char16_t u = out[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= out.size() || out[i + 1] < 0xDC00 || out[i + 1] > 0xDFFF) return std::nullopt;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return out;
}

// Never fails: each byte becomes one code unit, and only bytes 0x80 to 0x9F go through the table.
std::u16string decode_1252(ByteView bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) out.push_back(b >= 0x80 && b <= 0x9F ? kHigh1252[b - 0x80] : char16_t(b));
    return out;
}

// Refuses C0 controls other than tab, line feed, form feed and carriage return, and also DEL. Code
// units 0x80 to 0x9F are not refused, so the control characters that Windows-1252 decodes pass.
bool refused_control(char16_t c) {
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// A carriage return followed by a line feed counts as CR LF, and otherwise as CR. Text with no
// line break, empty text included, gets CR LF.
Eol first_eol(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') return Eol::lf;
        if (text[i] == u'\r') return i + 1 < text.size() && text[i + 1] == u'\n' ? Eol::crlf : Eol::cr;
    }
    return Eol::crlf;
}

// Turns each CR LF, lone CR and lone LF into the mark, so "a\r\nb\nc" with Eol::cr becomes
// "a\rb\rc". With Eol::lf the text is returned as it is.
std::u16string with_eol(std::u16string_view text, Eol eol) {
    std::u16string out;
    if (eol == Eol::lf) return std::u16string(text);
    std::u16string_view mark = eol_chars(eol);
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += mark;
        } else if (c == u'\n') {
            out += mark;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void append_utf8(Bytes& out, std::u16string_view text) {
    std::string s = utf16_to_utf8(text);  // unpaired surrogates become U+FFFD, as a text encoder does
    out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

std::string_view encoding_name(Encoding e) {
    switch (e) {
    case Encoding::utf8_bom: return "utf-8-bom";
    case Encoding::utf16le: return "utf-16le";
    case Encoding::utf16be: return "utf-16be";
    case Encoding::utf8: return "utf-8";
    case Encoding::windows1252: return "windows-1252";
    }
    return "utf-8";
}

// Tries each encoding's name in turn, so the accepted names are exactly those encoding_name
// returns.
std::optional<Encoding> encoding_from_name(std::string_view name) {
    for (Encoding e : {Encoding::utf8_bom, Encoding::utf16le, Encoding::utf16be, Encoding::utf8, Encoding::windows1252})
        if (encoding_name(e) == name) return e;
    return std::nullopt;
}

std::u16string_view eol_chars(Eol e) {
    switch (e) {
    case Eol::crlf: return u"\r\n";
    case Eol::lf: return u"\n";
    case Eol::cr: return u"\r";
    }
    return u"\r\n";
}

std::optional<Decoded> decode(ByteView bytes) {
    auto starts = [&](std::initializer_list<std::uint8_t> sig) {
        if (bytes.size() < sig.size()) return false;
        std::size_t i = 0;
        for (std::uint8_t b : sig)
            if (bytes[i++] != b) return false;
        return true;
    };
    if (starts({0x25, 0x50, 0x44, 0x46, 0x2D})) return std::nullopt;  // "%PDF-"

    std::optional<std::u16string> text;
    Encoding encoding;
    if (starts({0xEF, 0xBB, 0xBF})) {
        encoding = Encoding::utf8_bom;
        text = decode_utf8(as_chars(bytes.subspan(3)));
    } else if (starts({0xFF, 0xFE})) {
        encoding = Encoding::utf16le;
        text = decode_utf16(bytes.subspan(2), true);
    } else if (starts({0xFE, 0xFF})) {
        encoding = Encoding::utf16be;
        text = decode_utf16(bytes.subspan(2), false);
    } else {
        // Without a mark, a zero byte refuses the file outright rather than trying Windows-1252.
        for (std::uint8_t b : bytes)
            if (b == 0) return std::nullopt;
        encoding = Encoding::utf8;
        text = decode_utf8(as_chars(bytes));
        if (!text) {
            encoding = Encoding::windows1252;
            text = decode_1252(bytes);
        }
    }
    if (!text) return std::nullopt;
    for (char16_t c : *text)
        if (refused_control(c)) return std::nullopt;
    Eol eol = first_eol(*text);
    return Decoded{std::move(*text), {encoding, eol}};
}

Encoded encode(std::u16string_view text, const TextFileDescription& description) {
    std::u16string lines = with_eol(text, description.eol);
    Encoded out;
    switch (description.encoding) {
    case Encoding::utf8_bom:
        out.bytes = {0xEF, 0xBB, 0xBF};
        append_utf8(out.bytes, lines);
        return out;
    case Encoding::utf8:
        append_utf8(out.bytes, lines);
        return out;
    case Encoding::utf16le:
    case Encoding::utf16be: {
        bool le = description.encoding == Encoding::utf16le;
        out.bytes = le ? Bytes{0xFF, 0xFE} : Bytes{0xFE, 0xFF};
        out.bytes.reserve(2 + lines.size() * 2);
        for (char16_t u : lines) {
            // Each code unit splits into a high and a low byte: U+00E9 gives 0x00 and 0xE9,
            // written E9 00 in little-endian order and 00 E9 in big-endian. Surrogate pairs go out
            // as their two units.
            auto hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u & 0xFF);
            out.bytes.push_back(le ? lo : hi);
            out.bytes.push_back(le ? hi : lo);
        }
        return out;
    }
    case Encoding::windows1252: {
        out.bytes.reserve(lines.size());
        for (char16_t u : lines) {
            // Code points below 0x80 and from 0xA0 to 0xFF are the same byte. Any other code point
            // must be found in the table, where index i gives byte 0x80 + i.
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out.bytes.push_back(static_cast<std::uint8_t>(u));
                continue;
            }
            int b = reverse_1252(u);
            if (b < 0) {
                // Not representable: the whole text goes out as UTF-8 instead, and the caller says so.
                out.bytes.clear();
                append_utf8(out.bytes, lines);
                out.fell_back = true;
                return out;
            }
            out.bytes.push_back(static_cast<std::uint8_t>(b));
        }
        return out;
    }
    }
    return out;
}

}  // namespace oru::text
