/*
 * Renders each inline of a paragraph to an element description, dispatching on its type. Text runs
 * become spans with mark classes and style, breaks and images become units, and islands go on to
 * render_island with the paragraph's place. A run's marks are first merged over its character
 * style through the context's resolver. So bold true and bold false both matter: true adds a
 * class, and false writes a style that overrides an inherited bold. Tabs, page and column breaks
 * and images start from unit(); a line break carries data-unit but stays editable.
 */
#include "render/inlines.h"

#include "base/utf.h"
#include "render/islands.h"
#include "render/units.h"

namespace oru::render {

namespace {

// is_true and is_false need an actual boolean. A missing key or a non-bool value is neither, so it
// leaves the inherited look alone.
bool is_true(const json::Value& marks, std::string_view key) {
    const json::Value* v = marks.find(key);
    return v && v->is_bool() && v->as_bool();
}
bool is_false(const json::Value& marks, std::string_view key) {
    const json::Value* v = marks.find(key);
    return v && v->is_bool() && !v->as_bool();
}
std::string string_of(const json::Value& marks, std::string_view key) {
    const json::Value* v = marks.find(key);
    return v && v->is_string() ? v->as_string() : std::string();
}

// An underline kind that draws a line ("none" switches a style's underline off).
bool underlined(const json::Value& marks) {
    const json::Value* v = marks.find("underline");
    if (!v) return false;
    if (v->is_bool()) return v->as_bool();
    // Any non-empty kind other than none draws a line, such as "double"; an empty string does not.
    return v->is_string() && !v->as_string().empty() && v->as_string() != "none";
}

// An href wins over an anchor, and an anchor becomes a fragment: anchor x gives #x. With neither,
// the run gets no link class.
std::string link_target(const json::Value& link) {
    if (const json::Value* href = link.find("href"); href && href->is_string()) return href->as_string();
    if (const json::Value* anchor = link.find("anchor"); anchor && anchor->is_string()) return "#" + anchor->as_string();
    return "";
}

ElementPtr render_text(const RenderContext& ctx, const model::Inline& in) {
    const json::Value marks = effective_marks(ctx, in.marks);
    ElementBuilder b("span");
    b.cls("orw-t");
    if (is_true(marks, "bold")) b.cls("orw-b");
    if (is_true(marks, "italic")) b.cls("orw-i");
    if (is_true(marks, "strike")) b.cls("orw-s");
    if (is_true(marks, "sub")) b.cls("orw-sub");
    if (is_true(marks, "sup")) b.cls("orw-sup");
    if (underlined(marks)) b.cls("orw-u");
    if (const json::Value* link = marks.find("link"); link && link->is_object()) {
        std::string target = link_target(*link);
        if (!target.empty()) b.cls("orw-link").attr("data-href", target);
    }
    // An explicit false writes a resetting style, which leaving out a class could not do.
    if (is_false(marks, "bold")) b.css("font-weight", "400");
    if (is_false(marks, "italic")) b.css("font-style", "normal");
    if (std::string font = string_of(marks, "font"); !font.empty()) b.css("font-family", css_family(font));
    // Zero, negative or non-numeric sizes are ignored; others are rounded at step 0.01 and given
    // in points.
    if (const json::Value* size = marks.find("size"); size && size->is_number() && size->as_number() > 0)
        b.css("font-size", rounded(size->as_number(), 0.01) + "pt");
    if (std::string color = string_of(marks, "color"); !color.empty()) b.css("color", color);
    if (std::string highlight = string_of(marks, "highlight"); !highlight.empty()) b.css("background-color", highlight);
    // The model's text is UTF-16; the element carries UTF-8.
    return b.text(utf16_to_utf8(in.text)).build();
}

// Any break kind other than tab, page or column falls through to a line break.
ElementPtr render_break(const RenderContext& ctx, const model::Inline& in) {
    if (in.kind == "tab") return unit("span").cls("orw-tab").text("\t").build();
    // The label key is built from the kind, for example editor.break.page.
    if (in.kind == "page" || in.kind == "column")
        return unit("span")
            .cls("orw-break")
            .cls("orw-break-" + in.kind)
            .attr("role", "img")
            .attr("aria-label", ctx.messages.t("editor.break." + in.kind))
            .build();
    // A line break only counts as a unit: the caret may stand on either side of it.
    return ElementBuilder("br").cls("orw-br").attr("data-unit").build();
}

ElementPtr render_image(const RenderContext& ctx, const model::Inline& in) {
    // The alt text, when present, is the accessible label; otherwise the generic image text is
    // used.
    std::string label = in.alt.empty() ? ctx.messages.t("editor.image") : in.alt;
    ElementBuilder b = unit("span");
    b.cls("orw-image").attr("role", "img").attr("aria-label", label);
    std::string url = ctx.url_of(in.asset);
    // Without a picture address, the span shows the generic image text instead of an img.
    if (url.empty()) return b.text(ctx.messages.t("editor.image")).build();
    ElementBuilder img("img");
    img.attr("src", url).attr("alt", "").attr("draggable", "false");
    // Width and height are set only when the inline has a size object.
    if (in.size.is_object()) {
        img.css("width", pt(length_of(in.size, "width"), 0.1));
        img.css("height", pt(length_of(in.size, "height"), 0.1));
    }
    return b.child(img.build()).build();
}

}  // namespace

// Returns the builder by value, so callers can keep adding classes and children before build.
ElementBuilder unit(std::string tag) {
    ElementBuilder b(std::move(tag));
    b.attr("data-unit").attr("contenteditable", "false");
    return b;
}

// Starts from the style's resolved marks and lays each of the run's own marks over them with
// with(), so run marks win: style bold true and run bold false give bold false. A missing or
// non-string charStyle, or a style that resolves to a non-object, returns the run's marks
// unchanged.
json::Value effective_marks(const RenderContext& ctx, const json::Value& marks) {
    const json::Value* style = marks.find("charStyle");
    if (!style || !style->is_string()) return marks;
    json::Value resolved = ctx.resolver.character(style->as_string());
    if (!resolved.is_object()) return marks;
    for (const auto& [k, v] : marks.as_object()) resolved = resolved.with(k, v);
    return resolved;
}

// Removing quotes and backslashes keeps a font name from closing the quoted family early.
std::string css_family(std::string_view font) {
    std::string out = "\"";
    for (char c : font)
        if (c != '"' && c != '\\') out += c;
    return out + "\"";
}

ElementPtr render_inline(const RenderContext& ctx, const model::Inline& in, const InlinePlace& place) {
    switch (in.type) {
        case model::InlineType::Text: return render_text(ctx, in);
        case model::InlineType::Break: return render_break(ctx, in);
        case model::InlineType::Image: return render_image(ctx, in);
        case model::InlineType::Island: return render_island(ctx, in, place);
    }
    // Reached only for a type value outside the enum. ElementBuilder::child drops the null result.
    return nullptr;
}

}  // namespace oru::render
