#pragma once
// ODT list styles (and the outline style) as list levels: number formats, the label pattern of
// the displayed levels, starts, what follows the label, bullets, and the level indents.
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "odt/tree.h"
#include "render/resolver.h"

namespace oru::styles::odt_detail {

// The list id of headings numbered by the outline style.
inline constexpr const char* kOutline = "outline";
inline constexpr int kLevels = 10;

// The list style of a name, or the outline style for kOutline; null when none.
const odt::ListStyleInfo* list_style(const odt::OdtDocument& read, const std::string& name);
// The definition of a level (0-based) of a list style, or null.
const odt::ListLevel* level_of(const odt::ListStyleInfo& style, std::int64_t level);

std::vector<render::ListLevel> levels_of(const odt::ListStyleInfo& style);
render::ListLevel level_record(const odt::ListLevel& level, bool outline);
// The model's number format of a style:num-format value.
std::string number_format(const std::optional<std::string>& value);
// How the paragraphs of a list count, from its definition ({ continues?, starts? }).
std::optional<render::ListCounters> counters_of(const std::string& list_id, const json::Value& definition);

}  // namespace oru::styles::odt_detail
