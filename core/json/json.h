#pragma once
// JSON text (RFC 8259) <-> Value: the descriptions the page sends and the records it reads back,
// and the message catalogues built into the program. The reader refuses malformed text with
// "json/parse-error" and the byte offset, and nesting deeper than the options allow (a hostile
// description must not exhaust the stack).
#include <string>
#include <string_view>

#include "base/error.h"
#include "json/value.h"

namespace oru::json {

constexpr int kMaxJsonDepth = 512;

struct ParseOptions {
    int max_depth = kMaxJsonDepth;
    // Strings that are not well-formed UTF-8: repaired with U+FFFD (what the page's own text
    // conversion does), refused (the catalogues), or kept as they are (records that carry bytes
    // read from a file and must come back the same).
    enum class BadUtf8 { repair, refuse, keep };
    BadUtf8 bad_utf8 = BadUtf8::repair;
};

Value parse_json(std::string_view text, const ParseOptions& options = {});
std::string write_json(const Value& v);
// A number as JavaScript writes it: integers below 1e21 in plain digits, others in the shortest
// form that reads back the same; "null" for what JSON cannot hold.
std::string number_text(double n);
void write_json(const Value& v, std::string& out);

}  // namespace oru::json
