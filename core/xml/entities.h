#pragma once
// Character and entity references, and the escaping the serializer applies.
//
// Decoding replaces "&#x" hex digits ";", "&#" decimal digits ";" when the number is a Unicode
// scalar value (0 to 0x10FFFF outside the surrogates), and the five predefined names amp, lt, gt,
// quot and apos. Anything else (other names, surrogates, numbers out of range, an ampersand that
// begins no reference) stays as written. No other entity is ever expanded: a document type
// declaration's entities have no effect, so nothing can read outside data or multiply text.
#include <cstddef>
#include <string>
#include <string_view>

namespace oru::xml {

std::string decode_entities(std::string_view text);

// Decodes in place and returns the new length. A decoded reference is never longer than the
// reference, so this never writes past the end.
std::size_t decode_entities_in_place(char* text, std::size_t size);

// Both escapes leave out the characters XML 1.0 forbids (the C0 controls other than tab, line
// feed and carriage return, and U+FFFE, U+FFFF): no reader accepts them, raw or as references.

// "&", "<", ">" as "&amp;", "&lt;", "&gt;", and carriage return as "&#13;" (a reader would turn
// it into a line feed).
std::string encode_text(std::string_view text);
// "&", "<", ">" and the double quote as "&amp;", "&lt;", "&gt;", "&quot;", and tab, line feed and
// carriage return as "&#9;", "&#10;", "&#13;" (a reader turns them into spaces). The apostrophe
// stays.
std::string encode_attr(std::string_view value);

// The same escapes, appended to out; each returns how many forbidden characters it left out.
std::size_t append_encoded_text(std::string& out, std::string_view text);
std::size_t append_encoded_attr(std::string& out, std::string_view value);

// How many characters of the UTF-8 text XML 1.0 forbids.
std::size_t count_forbidden(std::string_view text);

}  // namespace oru::xml
