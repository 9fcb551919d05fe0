#pragma once
// ODT property groups read as the model's values: paragraph layout (alignment, indents, spacing,
// line spacing, keeps, breaks, borders) and character marks.
#include <functional>
#include <map>
#include <string>

#include "json/value.h"
#include "odt/typed_styles.h"

namespace oru::styles::odt_detail {

using Props = std::map<std::string, std::string>;  // attribute name -> value

// The layout of paragraph properties (borders not included).
json::Value paragraph_layout(const Props& p);
// Borders of paragraph properties with their padding as `space`, or null when none.
json::Value borders_of(const Props& p);
bool has_border(const Props& p);
// Text properties laid over `marks`; `family` maps a font face name to its family.
json::Value text_marks(json::Value marks, const Props& t, const std::function<std::string(const std::string&)>& family);
// A length in twentieths of a point, rounded to whole ones, or nothing.
std::optional<double> twips(const std::string& length);
// A list level's indent ({ left, hanging } in twentieths), or null.
json::Value level_indent(const odt::ListLevel& level);

}  // namespace oru::styles::odt_detail
