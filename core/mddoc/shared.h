#pragma once
// What reading and writing Markdown share: the fonts that mean code.
#include <string_view>

namespace oru::mddoc {

// The font given to code read from Markdown.
inline constexpr const char* kCodeFont = "Courier New";

// Text in one of these fonts is code (compared without regard to case).
bool is_monospace(std::string_view font);

}  // namespace oru::mddoc
