// Multi-column sections and the settings that decide how paragraph spacing combines.
#include <cstdlib>

#include "styles/odt_props.h"
#include "styles/odt_resolver.h"

namespace oru::styles::odt_detail {

// Returns null unless the section's style has a column count of 2 to 1000. With one column entry
// per column, each keeps its relative width (absent or non-positive gives 1) and its indents.
// Otherwise columns are equal with half the gap on each inner side: 3 columns with a 720-twip gap
// give starts 0, 360, 360 and ends 360, 360, 0.
json::Value section_columns(const odt::OdtDocument& read, const odt::Section& section) {
    if (!section.styleName || !read.sectionStyles) return {};
    auto it = read.sectionStyles->find(*section.styleName);
    if (it == read.sectionStyles->end() || !it->second.columns || !it->second.columns->count) return {};
    const auto& info = it->second;
    const auto& cols = *info.columns;
    const long long count = std::strtoll(cols.count->c_str(), nullptr, 10);
    if (count < 2 || count > 1000) return {};
    json::Value::Array rel;
    if (cols.columns.size() == static_cast<std::size_t>(count)) {
        for (const auto& c : cols.columns) {
            double r = c.relWidth ? std::strtod(c.relWidth->c_str(), nullptr) : 1;
            rel.push_back(json::Value::object({{"rel", r > 0 ? r : 1},
                                               {"start", c.startIndent ? twips(*c.startIndent).value_or(0) : 0},
                                               {"end", c.endIndent ? twips(*c.endIndent).value_or(0) : 0}}));
        }
    } else {
        // Equal columns with half the gap on each inner side.
        const double half = (cols.gap ? twips(*cols.gap).value_or(0) : 0) / 2;
        for (long long i = 0; i < count; ++i)
            rel.push_back(json::Value::object(
                {{"rel", 1}, {"start", i > 0 ? half : 0.0}, {"end", i + 1 < count ? half : 0.0}}));
    }
    // Named sections are keyed by their name, else by style name, so unnamed sections of one style
    // share a key.
    std::string key = section.name ? *section.name : *section.styleName;
    return json::Value::object({{"key", key},
                                {"columns", static_cast<double>(count)},
                                {"columnRel", json::Value::array(std::move(rel))},
                                {"balance", info.balance}});
}

namespace {

// An AddParaTableSpacing item answers true only when its text is exactly "false"; any other value
// lets the search go on among its siblings. The search stops below depth 32.
bool says_no_spacing_adds(const xml::Node& n, int depth) {
    if (depth > 32) return false;
    if (n.name() == "config:config-item" && n.attr_or("config:name", "") == "AddParaTableSpacing")
        return n.text_content() == "false";
    for (const auto& c : n.children())
        if (c.is_element() && says_no_spacing_adds(c, depth + 1)) return true;
    return false;
}

}  // namespace

// Spacing adds when there are no settings, or when no item set holds AddParaTableSpacing set to
// false.
bool spacing_adds(const odt::OdtDocument& read) {
    if (!read.settings) return true;
    for (const auto& set : read.settings->itemSets)
        if (says_no_spacing_adds(set, 0)) return false;
    return true;
}

}  // namespace oru::styles::odt_detail
