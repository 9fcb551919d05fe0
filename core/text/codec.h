#pragma once
// Plain text files: bytes into text and back. Decoding remembers the file's encoding and end of
// line in a text file description, so that a save writes the file the way it came.
//
// Decoding is strict (WHATWG Encoding Standard decoders in fatal mode): a file that is not valid in
// the encoding found is refused, never patched with U+FFFD. Text is UTF-16, as in the model.
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace oru::text {

enum class Encoding { utf8_bom, utf16le, utf16be, utf8, windows1252 };
enum class Eol { crlf, lf, cr };

struct TextFileDescription {
    Encoding encoding;
    Eol eol;
    friend bool operator==(const TextFileDescription&, const TextFileDescription&) = default;
};

// The descriptions of new files: text with CR LF, Markdown with LF, both UTF-8 without mark.
inline constexpr TextFileDescription kTextDefault{Encoding::utf8, Eol::crlf};
inline constexpr TextFileDescription kMarkdownDefault{Encoding::utf8, Eol::lf};

// "utf-8-bom", "utf-16le", "utf-16be", "utf-8", "windows-1252".
std::string_view encoding_name(Encoding e);
std::optional<Encoding> encoding_from_name(std::string_view name);
// The characters of an end of line: "\r\n", "\n" or "\r".
std::u16string_view eol_chars(Eol e);

struct Decoded {
    std::u16string text;
    TextFileDescription description;
};

// The text of a file and how it was written, or nothing when the file is refused: a PDF, zero
// bytes in a file without byte-order mark, bytes invalid in every encoding tried, or control
// characters other than tab, line feed, form feed and carriage return.
std::optional<Decoded> decode(ByteView bytes);

struct Encoded {
    Bytes bytes;
    // True when the text could not be written in Windows-1252 and was written as UTF-8 instead;
    // the caller reports that as a loss.
    bool fell_back = false;
};

// Line breaks become the description's end of line (kept as they are for a line feed), then the
// text is written in the description's encoding. Never fails.
Encoded encode(std::u16string_view text, const TextFileDescription& description);

}  // namespace oru::text
