#pragma once
// JSON text <-> Value, for the descriptions the page sends and the records it reads back.
// The reader refuses malformed text with "json/parse-error" and the byte offset, and nesting
// deeper than kMaxJsonDepth (a hostile description must not exhaust the stack).
#include <string>
#include <string_view>

#include "base/error.h"
#include "model/value.h"

namespace oru::model {

constexpr int kMaxJsonDepth = 512;

Value parse_json(std::string_view text);
std::string write_json(const Value& v);
void write_json(const Value& v, std::string& out);

}  // namespace oru::model
