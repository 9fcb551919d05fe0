/*
 * Maps each of the four formats to its short name and MIME type, and back from a short name.
 */
#include "session/format.h"

namespace oru::session {

std::string_view format_name(Format f) {
    switch (f) {
    case Format::docx: return "docx";
    case Format::odt: return "odt";
    case Format::md: return "md";
    case Format::txt: return "txt";
    }
    // Reached only by a value outside the four enumerators, which then reads as docx.
    return "docx";
}

std::string_view mime_type(Format f) {
    switch (f) {
    case Format::docx: return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    case Format::odt: return "application/vnd.oasis.opendocument.text";
    case Format::md: return "text/markdown";
    case Format::txt: return "text/plain";
    }
    return "application/octet-stream";
}

std::optional<Format> parse_format(std::string_view name) {
    // Exact, case-sensitive match: "md" parses, "MD" does not.
    for (Format f : {Format::docx, Format::odt, Format::md, Format::txt})
        if (format_name(f) == name) return f;
    return std::nullopt;
}

}  // namespace oru::session
