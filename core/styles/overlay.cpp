/*
 * Answers paragraph questions for styles whose entry holds a `defined` object by building on
 * another answer. resolve first gets a base answer: recursively, as if the paragraph had the
 * definition's base style, or from the wrapped resolver. It then lays three things over that base,
 * in this order: the definition's props, the wrapped resolver's list-level indent, and the
 * definition's marks. lay_props merges indent and spacing key by key and replaces every other key
 * whole. has_definitions reports whether any entry of a style map carries such a definition.
 */
#include "styles/overlay.h"

namespace oru::styles {

namespace {

// Definitions based on definitions are followed this deep at most.
constexpr int kMaxDepth = 32;

// Returns props with each key of over set on it. When both sides of indent or spacing are objects,
// only the keys over names change, so {"left":720} over {"left":100,"hanging":50} gives
// {"left":720,"hanging":50}. An over that is not an object leaves props unchanged.
json::Value lay_props(json::Value props, const json::Value& over) {
    if (!over.is_object()) return props;
    for (const auto& [key, value] : over.as_object()) {
        const json::Value under = props.get(key);
        if ((key == "indent" || key == "spacing") && value.is_object() && under.is_object()) {
            json::Value merged = under;
            for (const auto& [k, v] : value.as_object()) merged = merged.with(k, v);
            props = props.with(key, merged);
        } else {
            props = props.with(key, value);
        }
    }
    return props;
}

}  // namespace

// True as soon as one entry is an object whose defined member is an object; an empty map gives
// false.
bool has_definitions(const model::OrderedMap<model::Value>& styles) {
    for (const auto& [id, entry] : styles)
        if (entry.is_object() && entry.get("defined").is_object()) return true;
    return false;
}

DefinedOverlay::DefinedOverlay(std::shared_ptr<const render::StyleResolver> base, model::OrderedMap<model::Value> styles)
    : base_(std::move(base)), styles_(std::move(styles)) {}

std::optional<render::ParagraphStyle> DefinedOverlay::paragraph(const model::Block& p, render::Place place) const {
    return resolve(p, place, 0);
}

// depth counts base hops, so a chain of definitions that loops (A based on B based on A) stops
// after kMaxDepth recursions instead of recursing forever.
std::optional<render::ParagraphStyle> DefinedOverlay::resolve(const model::Block& p, render::Place place, int depth) const {
    const model::Value* entry = p.style ? styles_.find(*p.style) : nullptr;
    // A paragraph with no style, a style missing from the map, or an entry that is not an object
    // yields a null value, so the whole question goes to the wrapped resolver.
    const model::Value defined = entry && entry->is_object() ? entry->get("defined") : model::Value();
    if (!defined.is_object()) return base_->paragraph(p, place);

    // The base: the paragraph as if it had the definition's base style (as it is when the
    // definition updates its own style).
    const model::Value base_id = defined.get("base");
    std::optional<render::ParagraphStyle> base;
    // A base naming the paragraph's own style means the definition updates that style, and
    // recursing would only come back here. That case, a non-string base and the depth limit all
    // take the wrapped resolver's answer as the base.
    if (base_id.is_string() && base_id.as_string() != *p.style && depth < kMaxDepth) {
        model::Block as_base = p;
        as_base.style = base_id.as_string();
        base = resolve(as_base, place, depth + 1);
    } else {
        base = base_->paragraph(p, place);
    }
    // With no base answer at all, the layering starts from a default ParagraphStyle.
    render::ParagraphStyle out = base.value_or(render::ParagraphStyle{});
    out.props = lay_props(out.props, defined.get("props"));
    // The level indent is laid after the definition's props, so a list level's indent keys win
    // over the definition's own indent keys.
    if (json::Value level = base_->level_indent(p); level.is_object())
        out.props = lay_props(out.props, json::Value::object({{"indent", level}}));
    if (const json::Value marks = defined.get("marks"); marks.is_object())
        for (const auto& [k, v] : marks.as_object()) out.marks = out.marks.with(k, v);
    return out;
}

}  // namespace oru::styles
