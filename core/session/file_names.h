#pragma once
// File names the session proposes and accepts.
#include <string>
#include <string_view>

#include "session/format.h"

namespace oru::session {

// The name proposed when saving in a format: a Markdown name stays as it is; a name that already
// ends with "." and the format stays; otherwise one known extension (.docx, .odt, .md, .markdown,
// .txt, any case) is replaced by the format's.
std::string proposed_file_name(std::string_view name, Format f);

// A name typed by the user made safe as a file name: control characters and < > : " / \ | ? *
// removed, white space trimmed, trailing dots and spaces removed, cut to 255 UTF-16 code units
// (never inside a surrogate pair, and never leaving a dot or a space at the end). May be empty.
std::string clean_file_name(std::string_view typed);

// Whether the name ends with the suffix, ASCII letters compared without case.
bool ends_with_ignoring_case(std::string_view name, std::string_view suffix);

}  // namespace oru::session
