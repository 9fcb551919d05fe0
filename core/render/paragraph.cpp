/*
 * Builds the p element for a paragraph. render_paragraph resolves the paragraph once and lays the
 * resolved props under its own with effective_props. It then adds heading semantics, layout CSS,
 * resolved marks, list classes and its rendered inlines. effective_props is also used by GroupWalk
 * in markers.cpp, so border groups compare the same effective borders this render draws.
 */
#include "render/paragraph.h"

#include <algorithm>

#include "render/inlines.h"
#include "render/islands.h"
#include "render/paragraph_layout.h"
#include "render/units.h"

namespace oru::render {

namespace {

// Non-integers, zero and negatives read as 0, which callers treat as absent.
std::int64_t positive_int(const json::Value* v) {
    return v && v->is_integer() && v->as_int() > 0 ? v->as_int() : 0;
}

// The paragraph's font: the resolved one, else that of its first text run that names one.
std::string paragraph_font(const model::Block& p, const std::optional<ParagraphStyle>& resolved) {
    // Only a non-empty string counts; otherwise the first text run that names a font decides.
    if (resolved)
        if (const json::Value* font = resolved->marks.find("font"); font && font->is_string() && !font->as_string().empty())
            return font->as_string();
    for (const auto& in : p.inlines)
        if (in->type == model::InlineType::Text)
            if (const json::Value* font = in->marks.find("font"); font && font->is_string() && !font->as_string().empty())
                return font->as_string();
    return "";
}

// The hanging indent the marker box takes: the paragraph's effective one, else its list level's.
double hanging_indent(const RenderContext& ctx, const model::Block& p, const json::Value& props) {
    // A hanging value in the effective props, even 0, wins over the list level's.
    const json::Value indent = props.get("indent");
    if (indent.has("hanging")) return length_of(indent, "hanging");
    return length_of(ctx.resolver.level_indent(p), "hanging");
}

// Every list paragraph gets orw-li and its level. Only lists whose levels the resolver knows get
// orw-li-file with the hanging width. The suffix is written only when the level is in range and
// its suffix is not "tab".
void show_list(ElementBuilder& b, const RenderContext& ctx, const model::Block& p, const model::ListRef& list,
               const json::Value& props) {
    b.cls("orw-li").attr("data-level", std::to_string(list.level));
    const json::Value* definition = ctx.doc.lists.find(list.listId);
    auto levels = ctx.resolver.levels(list.listId, definition ? *definition : json::Value());
    if (!levels) return;
    b.cls("orw-li-file").css("--orw-hang", pt(hanging_indent(ctx, p, props)));
    if (list.level >= 0 && static_cast<std::size_t>(list.level) < levels->size()) {
        const std::string& suffix = (*levels)[static_cast<std::size_t>(list.level)].suffix;
        if (suffix != "tab") b.attr("data-suffix", suffix);
    }
}

}  // namespace

// Own keys replace resolved ones whole, except indent and spacing, which merge key by key when
// both are objects. Resolved {left 720, hanging 360} under own {left 360} gives {left 360, hanging
// 360}. A resolved value that is not an object starts from an empty object.
json::Value effective_props(const json::Value& resolved, const json::Value& own) {
    json::Value out = resolved.is_object() ? resolved : json::Value::empty_object();
    if (!own.is_object()) return out;
    for (const auto& [key, value] : own.as_object()) {
        const json::Value base = out.get(key);
        if ((key == "indent" || key == "spacing") && base.is_object() && value.is_object()) {
            json::Value merged = base;
            for (const auto& [k, v] : value.as_object()) merged = merged.with(k, v);
            out = out.with(key, merged);
        } else {
            out = out.with(key, value);
        }
    }
    return out;
}

// An own outlineLevel that is not a positive integer falls back to the style's outline rather than
// to 0.
std::int64_t heading_level(const model::Document& doc, const model::Block& p) {
    if (std::int64_t own = positive_int(p.props.find("outlineLevel"))) return own;
    if (!p.style) return 0;
    const json::Value* style = doc.styles.find(*p.style);
    return style ? positive_int(style->find("outline")) : 0;
}

std::optional<model::ListRef> list_of(const model::Block& p, const std::optional<ParagraphStyle>& resolved) {
    if (p.list) return p.list;
    if (resolved && resolved->list) return resolved->list;
    return std::nullopt;
}

ElementPtr render_paragraph(const RenderContext& ctx, const model::Block& p, Place place) {
    const std::optional<ParagraphStyle> resolved = ctx.resolver.paragraph(p, place);
    const json::Value props = effective_props(resolved ? resolved->props : json::Value(), p.props);

    ElementBuilder b("p");
    b.cls("orw-p").attr("data-block", p.id);
    if (std::int64_t level = heading_level(ctx.doc, p)) {
        // Levels above 6 keep their aria-level but take the orw-h6 class: level 9 gives orw-h6
        // with aria-level 9.
        b.cls("orw-h").cls("orw-h" + std::to_string(std::min<std::int64_t>(level, 6)));
        b.attr("role", "heading").attr("aria-level", std::to_string(level));
    }
    if (p.lang) b.attr("lang", *p.lang);

    // `styled` makes the layout always write spacing. The factor is the single-line height of the
    // paragraph's font.
    lay_out_paragraph(b, props, resolved.has_value(), font_factor(paragraph_font(p, resolved)));
    if (resolved) show_resolved_marks(b, resolved->marks);
    if (auto list = list_of(p, resolved)) show_list(b, ctx, p, *list, props);

    const json::Value indent = props.get("indent");
    // Inlines receive the paragraph's left and right indents; `leads` is true only for the first
    // inline.
    InlinePlace inline_place{length_of(indent, "left"), length_of(indent, "right"), true};
    bool floats = false, boxes = false;
    for (const auto& in : p.inlines) {
        // One floating picture or anchored box anywhere in the paragraph marks the whole paragraph
        // with the class.
        floats = floats || is_floating_picture(ctx, *in);
        boxes = boxes || is_anchored_box(*in);
        b.child(render_inline(ctx, *in, inline_place));
        inline_place.leads = false;
    }
    if (floats) b.cls("orw-p-floats");
    if (boxes) b.cls("orw-p-boxes");

    // An empty line, or one ended by a line break, needs a filler to have height and a caret place.
    const bool ends_in_break = !p.inlines.empty() && p.inlines.back()->type == model::InlineType::Break &&
                               p.inlines.back()->kind == "line";
    if (p.inlines.empty() || ends_in_break) b.child(ElementBuilder("br").attr("data-filler").build());
    return b.build();
}

}  // namespace oru::render
