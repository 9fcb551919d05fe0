#pragma once
// Records as JSON, the form in which they cross to the page:
//   { "type": "element", "name": "w:p", "attrs": { "w:rsidR": "00A1" }, "children": [ ... ] }
//   { "type": "text", "value": "Hello" }
// Attribute order is the object's key order. Reading accepts attribute values that are strings,
// numbers (written in their decimal text form), booleans or null, as the page's ordinary text
// conversion would give them.
#include <cstddef>
#include <string>
#include <string_view>

#include "xml/document.h"

namespace oru::xml {

std::string to_json(const Node& node);

// Builds the records in doc. Fails with Error "xml/bad-record" on JSON that is not a record tree,
// or that nests elements deeper than max_depth.
Node from_json(Document& doc, std::string_view json, std::size_t max_depth = 1000);

}  // namespace oru::xml
