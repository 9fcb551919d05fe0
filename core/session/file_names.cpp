/*
 * Helps name saved files. It compares extensions without regard to ASCII case, and gives a name
 * the chosen format's extension in place of one known extension. It also cleans a typed name by
 * dropping forbidden characters, trimming white space and trailing dots, and capping the length at
 * 255 UTF-16 units.
 */
#include "session/file_names.h"

#include "base/utf.h"

namespace oru::session {

namespace {

// Only ASCII letters fold, so non-ASCII bytes of a UTF-8 suffix must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The white space that trimming removes (as the page's string trim does).
bool is_space(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool is_forbidden(char16_t c) {
    // Control characters up to 0x1F and DEL are dropped along with the punctuation listed below.
    if (c <= 0x1F || c == 0x7F) return true;
    switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*': return true;
    default: return false;
    }
}

}  // namespace

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(tail[i]) != lower(suffix[i])) return false;
    return true;
}

// A name that already ends with the format's extension is returned unchanged, and for markdown
// this includes either .md or .markdown. Otherwise at most one known extension is stripped, the
// first one matched in the list, before the format's extension is appended. An unknown extension
// such as ".pdf" stays, with the new extension added after it.
std::string proposed_file_name(std::string_view name, Format f) {
    std::string ext(1, '.');
    ext += format_name(f);
    if (f == Format::md && (ends_with_ignoring_case(name, ".md") || ends_with_ignoring_case(name, ".markdown")))
        return std::string(name);
    if (ends_with_ignoring_case(name, ext)) return std::string(name);
    for (std::string_view known : {".docx", ".odt", ".markdown", ".md", ".txt"}) {
        if (ends_with_ignoring_case(name, known)) {
            name.remove_suffix(known.size());
            break;
        }
    }
    return std::string(name) + ext;
}

// Forbidden characters are removed before trimming, so a space left behind by a removed character
// is trimmed as well. A name made only of such characters, spaces or dots comes back empty.
std::string clean_file_name(std::string_view typed) {
    std::u16string in = utf8_to_utf16(typed), kept;
    for (char16_t c : in)
        if (!is_forbidden(c)) kept += c;
    std::size_t b = 0, e = kept.size();
    while (b < e && is_space(kept[b])) ++b;
    while (e > b && is_space(kept[e - 1])) --e;
    while (e > b && (kept[e - 1] == '.' || kept[e - 1] == ' ')) --e;
    std::u16string out = kept.substr(b, e - b);
    // The 255 limit counts UTF-16 code units, not bytes of the returned UTF-8.
    if (out.size() > 255) {
        std::size_t cut = 255;
        if (out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF) --cut;  // keep a pair whole
        out.resize(cut);
        // The cut may bare a dot or a space that the rule above just removed: remove it too.
        while (!out.empty() && (out.back() == '.' || is_space(out.back()))) out.pop_back();
    }
    return utf16_to_utf8(out);
}

}  // namespace oru::session
