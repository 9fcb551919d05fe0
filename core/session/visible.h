#pragma once
// Text from outside (file names, style names, a document's own text) as messages and terminals
// show it: characters that would act rather than show (controls that move the cursor or start a
// terminal sequence, marks that reverse the direction of what follows, invisible characters in a
// name) and bytes that are not UTF-8 are written as escapes, so what is shown is what is there.
#include <cstddef>
#include <string>
#include <string_view>

namespace oru::session {

// A name quoted in a message: every control character (tab and line feed too), the direction
// marks and overrides, the zero-width characters and any byte that is not UTF-8 are escaped
// ("\x1B", "\u202E"); with max_chars, a longer name is cut there and ends with "…".
std::string visible_name(std::string_view name, std::size_t max_chars = 0);

// A line of a document's text for a terminal: control characters other than tab and line feed,
// and any byte that is not UTF-8, are escaped; everything else is left as it is.
std::string terminal_text(std::string_view text);

// How long a name quoted inside a longer text may be before it is cut.
inline constexpr std::size_t kQuotedNameChars = 80;

}  // namespace oru::session
