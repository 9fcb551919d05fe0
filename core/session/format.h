#pragma once
// The four formats a document is opened from and saved to, with the MIME type written with each.
#include <optional>
#include <string_view>

namespace oru::session {

enum class Format { docx, odt, md, txt };

std::string_view format_name(Format f);        // "docx", "odt", "md", "txt"
std::string_view mime_type(Format f);
std::optional<Format> parse_format(std::string_view name);

}  // namespace oru::session
