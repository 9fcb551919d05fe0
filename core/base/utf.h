#pragma once
// Conversions at the format edges: the model holds UTF-16 (positions are UTF-16 code units, as on
// the page), files and XML hold UTF-8. Ill-formed input becomes U+FFFD, one per maximal ill-formed
// subpart (WHATWG Encoding Standard, UTF-8 decoder), so conversion never fails.
#include <cstddef>
#include <string>
#include <string_view>

namespace oru {

std::u16string utf8_to_utf16(std::string_view in);
std::string utf16_to_utf8(std::u16string_view in);  // unpaired surrogates become U+FFFD

// The UTF-8 form of one code point in `out`, and its length (surrogates and values past U+10FFFF
// become U+FFFD).
std::size_t encode_utf8(char32_t cp, char out[4]);
// Appends the UTF-8 form of one code point (as encode_utf8).
void append_utf8(std::string& out, char32_t cp);
// Appends the UTF-16 form of one code point.
void append_utf16(std::u16string& out, char32_t cp);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view in);

}  // namespace oru
