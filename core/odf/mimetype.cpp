/*
 * Turns the raw mimetype entry into trimmed text and back, and recognizes the three document
 * types.
 */
#include "odf/mimetype.h"

#include "odf/errors.h"
#include "odf/shared.h"

namespace oru::odf::mimetype {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::string parse(ByteView bytes) {
    std::string_view s = as_chars(bytes);
    // A byte-order mark is white space to a reader of the entry.
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    // Only white space, or a mark alone, leaves nothing; inner spaces are kept, so "a b" passes.
    if (s.empty()) throw ParseError("odf/parse-error/mimetype", "mimetype: empty", {"mimetype", "mimetype"});
    return std::string(s);
}

Bytes render(std::string_view text) { return encodeText(text); }

bool isKnown(std::string_view text) { return text == CT::ODT || text == CT::ODS || text == CT::ODP; }

}  // namespace oru::odf::mimetype
