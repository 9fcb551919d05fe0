/*
 * Implements the render style resolver over one parsed ODT document. Paragraph, character, list,
 * table and column queries are answered from a StyleIndex and a map from source-node addresses to
 * their place in the tree. Both are built once in the constructor. A model block is tied back to
 * its source through block.src. That address is looked up in the place map before any downcast,
 * and only then is the node's type checked. Resolved paragraph and character styles are cached in
 * maps behind a single mutex, so the const query methods can be called from several threads. List
 * indents from list or outline levels are laid over the cached paragraph result on each call,
 * never stored in the cache.
 */
#include "styles/odt_resolver.h"

#include "styles/odt_lists.h"
#include "styles/odt_props.h"

namespace oru::styles {

using namespace odt_detail;

namespace {

// The attributes of one group of a style, resolved the same way as a chain (sizes in points).
Props group_of(const Groups& g, const std::string& group) {
    auto it = g.find(group);
    return it == g.end() ? Props{} : it->second;
}

// Merges a level's indent keys over the paragraph's own indent. A non-object level, such as null,
// leaves the props unchanged.
json::Value lay_indent(json::Value props, const json::Value& level) {
    if (!level.is_object()) return props;
    json::Value indent = props.get("indent");
    if (!indent.is_object()) indent = json::Value::empty_object();
    for (const auto& [k, v] : level.as_object()) indent = indent.with(k, v);
    // The level's hanging indent would conflict with a paragraph firstLine. paragraph_layout
    // produces at most one of the two, and this keeps it that way.
    if (level.has("hanging")) indent = indent.without("firstLine");
    return props.with("indent", indent);
}

}  // namespace

// The constructor walks the whole document once through index_nodes and StyleIndex. Later queries
// only do lookups.
OdtResolver::OdtResolver(const odt::OdtDocument& read)
    : read_(read), styles_(read), places_(index_nodes(read)), spacing_adds_(odt_detail::spacing_adds(read)) {}

const NodePlace* OdtResolver::place_of(const model::Block& block) const {
    auto it = block.src ? places_.find(block.src.get()) : places_.end();
    return it == places_.end() ? nullptr : &it->second;
}

const odt::Paragraph* OdtResolver::source_paragraph(const model::Block& block) const {
    if (!block.is_paragraph() || !place_of(block)) return nullptr;
    // The cast relies on place_of having found the address in places_, which holds only this
    // document's nodes.
    const auto* node = static_cast<const odt::BodyNode*>(block.src.get());
    if (node->type != odt::NodeType::paragraph && node->type != odt::NodeType::heading) return nullptr;
    return static_cast<const odt::Paragraph*>(node);
}

// A list paragraph takes its level from the enclosing list's style name. A heading outside any
// list takes it from the outline style. Every other paragraph has no level source.
std::optional<std::pair<std::string, std::int64_t>> OdtResolver::level_source(const model::Block& p) const {
    const NodePlace* place = place_of(p);
    if (p.list) {
        if (place && place->in_list && !place->list_style.empty()) return std::pair{place->list_style, p.list->level};
        return std::nullopt;
    }
    const odt::Paragraph* src = source_paragraph(p);
    // `place` is non-null here because source_paragraph returned a node. List-header items and
    // headings inside lists get no outline numbering.
    if (!src || src->type != odt::NodeType::heading || place->in_list || place->header) return std::nullopt;
    const odt::ListStyleInfo* outline = list_style(read_, kOutline);
    // The outline level is clamped to 1..kLevels and made zero-based. For example, 0 → 0, and
    // anything above kLevels → kLevels − 1.
    const std::int64_t level = std::clamp<std::int64_t>(src->outlineLevel, 1, kLevels) - 1;
    const odt::ListLevel* def = outline ? level_of(*outline, level) : nullptr;
    if (!def || level_record(*def, true).format == "none") return std::nullopt;
    return std::pair{std::string(kOutline), level};
}

// Resolves the named style's chain and builds layout, borders and marks from it. Marks start from
// size 12, which text properties may override. From the automatic style's paragraph group, only
// break-after and borders are applied.
render::ParagraphStyle OdtResolver::resolve(const std::string& named, const std::string& automatic) const {
    const Groups g = styles_.resolve("paragraph", named);
    const odt::AutoStyle* own = automatic.empty() ? nullptr : styles_.automatic("paragraph", automatic);
    const Props para = group_of(g, "paragraph");
    json::Value props = paragraph_layout(para);
    json::Value borders = borders_of(para);
    auto family = [this](const std::string& face) { return styles_.font_family(face); };
    json::Value marks = text_marks(json::Value::object({{"size", 12}}), group_of(g, "text"), family);
    if (own) {
        // The automatic style alone (lay over {}), so has_border sees only what it declares.
        const Props own_para = group_of(StyleIndex::lay({}, *own), "paragraph");
        if (auto it = own_para.find("fo:break-after"); it != own_para.end())
            props = it->second == "page" ? props.with("pageBreakAfter", true) : props.without("pageBreakAfter");
        if (has_border(own_para)) borders = borders_of(own_para);
        // The automatic style's own text properties, a percent size taken relative to the named style's.
        const Props laid = group_of(StyleIndex::lay(g, *own), "text");
        // Keeps only the attribute names the automatic style declares, but takes their values from
        // the merged result. That way only its own settings are overlaid on the named style's
        // marks.
        Props own_text;
        for (const auto& a : own->properties.count("text") ? own->properties.at("text") : std::vector<odf::OwnedAttr>{})
            if (auto it = laid.find(a.name); it != laid.end()) own_text[a.name] = it->second;
        marks = text_marks(marks, own_text, family);
    }
    if (!borders.is_null()) props = props.with("borders", borders);
    render::ParagraphStyle out;
    out.props = props;
    out.marks = marks;
    return out;
}

// An automatic style name on the source paragraph resolves through its parent as the named style.
// Any other source style name is used as the named style, overriding the block's own style.
std::optional<render::ParagraphStyle> OdtResolver::paragraph(const model::Block& p, render::Place) const {
    if (!p.is_paragraph()) return std::nullopt;
    std::string named = p.style.value_or(""), automatic;
    if (const odt::Paragraph* src = source_paragraph(p); src && src->styleName) {
        if (const odt::AutoStyle* a = styles_.automatic("paragraph", *src->styleName)) {
            automatic = *src->styleName;
            named = a->parentStyleName.value_or("");
        } else {
            named = *src->styleName;
        }
    }
    render::ParagraphStyle answer;
    {
        // resolve runs under the lock, so concurrent callers never compute the same entry twice.
        // The answer is copied out before the level indent is laid on, so the cache stays free of
        // list indents.
        std::lock_guard<std::mutex> lock(mutex_);
        auto key = std::pair{named, automatic};
        auto it = paragraphs_.find(key);
        if (it == paragraphs_.end()) it = paragraphs_.emplace(key, resolve(named, automatic)).first;
        answer = it->second;
    }
    // Headings numbered by the outline style get a list reference here. Blocks already in a list
    // keep their own.
    if (auto source = level_source(p)) {
        if (!p.list) answer.list = model::ListRef{source->first, source->second};
        answer.props = lay_indent(answer.props, level_indent(p));
    }
    return answer;
}

// Unknown style ids are cached as well, as a null value, so repeated misses also skip the lookup.
json::Value OdtResolver::character(const std::string& style_id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = characters_.find(style_id); it != characters_.end()) return it->second;
    json::Value marks;
    if (styles_.named("text", style_id)) {
        auto family = [this](const std::string& face) { return styles_.font_family(face); };
        marks = text_marks(json::Value::empty_object(), group_of(styles_.resolve("text", style_id), "text"), family);
    }
    characters_.emplace(style_id, marks);
    return marks;
}

// The outline id maps to the outline style. Other lists name their style in definition["style"].
// With neither, there are no levels.
std::optional<std::vector<render::ListLevel>> OdtResolver::levels(const std::string& list_id, const json::Value& def) const {
    std::string name = list_id == kOutline ? std::string(kOutline) : std::string();
    if (name.empty() && def.is_object())
        if (const json::Value* s = def.find("style"); s && s->is_string()) name = s->as_string();
    const odt::ListStyleInfo* style = name.empty() ? nullptr : list_style(read_, name);
    if (!style) return std::nullopt;
    return levels_of(*style);
}

std::optional<render::ListCounters> OdtResolver::counters(const std::string& list_id, const json::Value& def) const {
    return counters_of(list_id, def);
}

json::Value OdtResolver::level_indent(const model::Block& p) const {
    auto source = level_source(p);
    if (!source) return {};
    const odt::ListStyleInfo* style = list_style(read_, source->first);
    const odt::ListLevel* level = style ? level_of(*style, source->second) : nullptr;
    return level ? odt_detail::level_indent(*level) : json::Value();
}

// Returns empty breaks, not nothing, for a table without a style name. Only the value "page"
// counts as a break.
std::optional<render::TableBreaks> OdtResolver::table(const model::Block& block) const {
    if (!block.is_table() || !place_of(block)) return std::nullopt;
    const auto* node = static_cast<const odt::BodyNode*>(block.src.get());
    if (node->type != odt::NodeType::table) return std::nullopt;
    const auto& t = static_cast<const odt::Table&>(*node);
    render::TableBreaks out;
    if (!t.styleName) return out;
    const odt::AutoStyle* own = styles_.automatic("table", *t.styleName);
    // An automatic table style is resolved through its parent's chain, then laid on top, matching
    // how paragraphs are handled.
    Groups g = styles_.resolve("table", own ? own->parentStyleName.value_or("") : *t.styleName);
    if (own) g = StyleIndex::lay(std::move(g), *own);
    const Props props = group_of(g, "table");
    auto is_page = [&](const char* key) {
        auto it = props.find(key);
        return it != props.end() && it->second == "page";
    };
    out.pageBreakBefore = is_page("fo:break-before");
    out.pageBreakAfter = is_page("fo:break-after");
    return out;
}

// Null unless the block's source sits inside a section.
json::Value OdtResolver::columns(const model::Block& block) const {
    const NodePlace* place = place_of(block);
    if (!place || !place->section) return {};
    return section_columns(read_, *place->section);
}

}  // namespace oru::styles
