/*
 * Renders islands (inline and block objects described by a preview record) as units. render_island
 * takes the first matching case in a fixed order: text boxes, comments, changes with a change
 * record, hidden islands, rules, floating pictures, and finally kept islands. A kept island is
 * shown by its picture, its preview text or its kind label. Text boxes recurse into render_blocks
 * with a nested context, whose story and open_boxes chain stops a box from nesting inside itself.
 * kind_label, kept_description and kind_class turn an island's kind and label into interface text
 * and a class name of plain characters.
 */
#include "render/islands.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "render/floats.h"
#include "render/render.h"
#include "render/units.h"

namespace oru::render {

namespace {

// The kinds with their own interface text; any other kind is labelled with the object text.
constexpr std::array<std::string_view, 11> kKinds = {"field",   "note",    "comment", "change",    "control", "equation",
                                                      "drawing", "textbox", "chart",   "character", "object"};

bool truthy(const json::Value& record, std::string_view key) {
    const json::Value* v = record.find(key);
    return v && v->as_bool();
}
std::string str(const json::Value& record, std::string_view key) {
    const json::Value* v = record.find(key);
    return v && v->is_string() ? v->as_string() : std::string();
}

// Returns the first blank-separated word in upper case, so " page \* MERGEFORMAT" gives PAGE. An
// all-blank label gives an empty string.
std::string upper_first_word(const std::string& label) {
    std::size_t start = label.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    std::size_t end = label.find_first_of(" \t", start);
    std::string word = label.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// "number" or "count" for a header or footer field that shows the page number or the page count.
std::string page_field(const RenderContext& ctx, const model::Inline& in) {
    // Fields outside header and footer stories give an empty string, so they render as plain kept
    // islands.
    if (!ctx.in_header_or_footer() || in.kind != "field") return "";
    std::string word = upper_first_word(in.label);
    // The comparison is made after upper-casing, so field codes match in any case.
    if (word == "PAGE" || word == "TEXT:PAGE-NUMBER") return "number";
    if (word == "NUMPAGES" || word == "SECTIONPAGES" || word == "TEXT:PAGE-COUNT") return "count";
    return "";
}

ElementPtr picture(const std::string& url) {
    return ElementBuilder("img").cls("orw-island-picture").attr("src", url).attr("alt", "").attr("draggable", "false").build();
}

// kind_class maps an unusual kind to object, so the class becomes orw-island-object.
ElementBuilder island_span(const std::string& kind) {
    ElementBuilder b = unit("span");
    b.cls("orw-island").cls("orw-island-" + kind_class(kind));
    return b;
}

// "Inserted by Ann, 2024-03-01 10:00"
std::string change_description(const i18n::Messages& m, const json::Value& change) {
    // The message key is built from parts: change.deleted or change.inserted, then Mark when the
    // mark flag is set, then By when an author is known. A deletion mark with an author therefore
    // uses change.deletedMarkBy.
    std::string key = str(change, "kind") == "delete" ? "change.deleted" : "change.inserted";
    if (truthy(change, "mark")) key += "Mark";
    std::string author = str(change, "author");
    i18n::Params params;
    if (!author.empty()) {
        key += "By";
        params.emplace_back("author", author);
    }
    std::string what = m.t(key, params);
    std::string date = str(change, "date");
    if (date.empty()) return what;
    // Checks that n characters from position from are digits. It is only called after the size
    // check, so the indexes stay in range.
    auto digits = [&](std::size_t from, std::size_t n) {
        return std::all_of(date.begin() + from, date.begin() + from + n, [](char c) { return c >= '0' && c <= '9'; });
    };
    // A timestamp shaped as a four-digit year, month, day, T, hour and minutes is cut to minutes,
    // and the T becomes a blank. Any other date is shown as given.
    if (date.size() >= 16 && digits(0, 4) && date[4] == '-' && digits(5, 2) && date[7] == '-' && digits(8, 2) &&
        date[10] == 'T' && digits(11, 2) && date[13] == ':' && digits(14, 2)) {
        date = date.substr(0, 16);
        date[10] = ' ';
    }
    return m.t("change.on", {{"what", what}, {"date", date}});
}

ElementPtr render_change(const RenderContext& ctx, const model::Inline& in, const json::Value& change) {
    // Any kind other than delete, a missing one included, is treated as an insertion.
    const std::string kind_cls = str(change, "kind") == "delete" ? "orw-change-del" : "orw-change-ins";
    const std::string description = change_description(ctx.messages, change);
    const std::string edge = str(change, "edge");
    // Edge records mark the start or end of a change range. They are hidden from assistive
    // technology, and only the start carries the description, as data-label.
    if (edge == "start" || edge == "end") {
        ElementBuilder b = unit("span");
        b.cls("orw-island").cls("orw-change-edge").cls(kind_cls);
        b.attr("data-change-edge", edge).attr("data-island", in.id).attr("aria-hidden", "true");
        if (edge == "start") b.attr("data-label", description);
        return b.build();
    }
    // Otherwise the change is a button that opens a dialog, labelled by the description plus its
    // preview text.
    const std::string text = str(in.preview, "text");
    const bool mark = truthy(change, "mark");
    ElementBuilder b = unit("span");
    b.cls("orw-island").cls("orw-change").cls(kind_cls);
    if (mark) b.cls("orw-change-mark");
    b.attr("data-island", in.id).attr("role", "button").attr("tabindex", "0").attr("aria-haspopup", "dialog");
    b.attr("title", description).attr("aria-label", text.empty() ? description : description + ": " + text);
    if (truthy(in.preview, "pageBreak")) b.attr("data-page-break");
    // With no preview text, a mark change shows nothing and any other change shows the generic
    // change text.
    if (!text.empty()) b.text(text);
    else if (!mark) b.text(ctx.messages.t("island.change"));
    return b.build();
}

ElementPtr render_textbox(const RenderContext& ctx, const model::Inline& in) {
    const json::Value box = in.preview.get("box");
    ElementBuilder b = unit("span");
    b.cls("orw-island").cls("orw-box");
    if (box.has("width")) b.css("width", pt(length_of(box, "width"), 0.1));
    if (is_anchored_box(in)) b.cls("orw-box-anchored");
    const model::BlockList* story = ctx.doc.stories.boxes.find(in.id);
    // A box whose story holds (through other boxes) the box being rendered is shown as kept there:
    // nesting it again would never end.
    const std::string path = "boxes/" + in.id;
    // The box counts as open when it is the story being rendered or any enclosing box. Suppose box
    // A holds B and B holds A again. Rendering B inside A gives story boxes/B and open_boxes [A],
    // so the inner A is shown kept.
    const bool open_already =
        ctx.story == path || std::find(ctx.open_boxes.begin(), ctx.open_boxes.end(), in.id) != ctx.open_boxes.end();
    if (story && !open_already) {
        RenderContext nested = ctx;
        // Only box stories are pushed. The enclosing box's id is its path without the
        // six-character boxes/ prefix.
        if (ctx.story.starts_with("boxes/")) nested.open_boxes.push_back(ctx.story.substr(6));
        nested.story = path;
        ElementBuilder surface("div");
        surface.cls("orw-surface")
            .attr("contenteditable", "true")
            .attr("data-story", nested.story)
            .attr("role", "group")
            .attr("aria-label", ctx.messages.t("island.textbox"));
        // The surface is editable inside the non-editable unit, and data-story names the story its
        // blocks come from.
        surface.children(render_blocks(nested, *story));
        return b.child(surface.build()).build();
    }
    // A box with no story, or one already open, shows its preview text or the generic text box
    // text.
    std::string text = str(in.preview, "text");
    return b.cls("orw-box-kept")
        .attr("role", "img")
        .text(text.empty() ? ctx.messages.t("island.textbox") : text)
        .build();
}

ElementPtr render_comment(const RenderContext& ctx, const model::Inline& in) {
    // The author comes from the comment record, else from the preview's comment record. With
    // neither, the label names no author.
    std::string author = str(in.comment, "author");
    if (author.empty()) author = str(in.preview.get("comment"), "author");
    std::string label = author.empty() ? ctx.messages.t("comment.label") : ctx.messages.t("comment.by", {{"author", author}});
    ElementBuilder b = unit("span");
    return b.cls("orw-island")
        .cls("orw-comment")
        .attr("data-island", in.id)
        .attr("role", "button")
        .attr("tabindex", "0")
        .attr("aria-haspopup", "dialog")
        .attr("aria-label", label)
        .attr("title", label)
        .build();
}

ElementPtr render_kept(const RenderContext& ctx, const model::Inline& in) {
    const std::string description = kept_description(ctx.messages, in.kind, in.label);
    ElementBuilder b = island_span(in.kind);
    b.attr("role", "img").attr("aria-label", description);
    if (truthy(in.preview, "pageBreak")) b.attr("data-page-break");
    // A note becomes clickable only when the document has its note story; the preview's note value
    // goes into data-note.
    if (in.kind == "note" && ctx.doc.stories.notes.contains(in.id)) {
        b.attr("role", "button").attr("tabindex", "0").attr("aria-haspopup", "dialog").attr("data-island", in.id);
        b.cls("orw-note-ref").attr("data-note", str(in.preview, "note"));
    }
    if (truthy(in.preview, "mark")) b.cls("orw-note-mark");
    if (std::string field = page_field(ctx, in); !field.empty()) b.cls("orw-page-field").attr("data-page-field", field);

    const std::string asset = str(in.preview, "asset");
    const std::string url = asset.empty() ? "" : ctx.url_of(asset);
    const std::string text = str(in.preview, "text");
    // Precedence is picture, then preview text, then kind label. Only the first two get
    // orw-island-shown and the description as title.
    if (!url.empty()) return b.cls("orw-island-shown").attr("title", description).child(picture(url)).build();
    if (!text.empty()) {
        if (truthy(in.preview, "struck")) b.cls("orw-island-struck");
        return b.cls("orw-island-shown").attr("title", description).text(text).build();
    }
    // With no picture or text, the title is set only when there is a label to add to the kind
    // text.
    if (!in.label.empty()) b.attr("title", description);
    return b.text(kind_label(ctx.messages, in.kind)).build();
}

}  // namespace

std::string kind_label(const i18n::Messages& messages, const std::string& kind) {
    // Kinds outside kKinds fall back to island.object, so only the eleven listed keys are ever
    // asked for.
    bool known = std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
    return messages.t(known ? "island." + kind : "island.object");
}

// True for labels shaped as prefix:name. The label starts with a letter, and both sides of the
// first colon hold only letters, digits, _, . or -, with neither side empty. So w:sdt passes,
// while :x, x: and a b:c fail.
bool is_qualified_name(std::string_view label) {
    auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'; };
    std::size_t colon = label.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= label.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(label[0]))) return false;
    return std::all_of(label.begin() + 1, label.begin() + static_cast<std::ptrdiff_t>(colon), name_char) &&
           std::all_of(label.begin() + static_cast<std::ptrdiff_t>(colon) + 1, label.end(), name_char);
}

std::string kept_description(const i18n::Messages& messages, const std::string& kind, const std::string& label) {
    std::string name = kind_label(messages, kind);
    // A qualified-name label is left out, so the description holds only the kind text.
    if (!label.empty() && !is_qualified_name(label)) name += ": " + label;
    return messages.t("island.kept", {{"name", name}});
}

std::string kind_class(const std::string& kind) {
    // A kind is used as is only when it starts with a letter and holds just letters, digits, - and
    // _. Anything else, empty included, becomes object.
    bool plain = !kind.empty() && std::isalpha(static_cast<unsigned char>(kind[0])) &&
                 std::all_of(kind.begin(), kind.end(), [](char c) {
                     return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
                 });
    return plain ? kind : "object";
}

bool is_floating_picture(const RenderContext& ctx, const model::Inline& in) {
    // Text boxes, comments and changes with a change record have their own rendering and never
    // float.
    if (in.type != model::InlineType::Island || in.kind == "textbox" || in.kind == "comment") return false;
    if (in.kind == "change" && in.preview.get("change").is_object()) return false;
    if (truthy(in.preview, "hidden") || in.preview.get("rule").is_object()) return false;
    if (!in.preview.get("float").is_object()) return false;
    std::string asset = str(in.preview, "asset");
    // A float record is not enough: the picture must also have an address, otherwise the island
    // falls through to render_kept.
    return !asset.empty() && !ctx.url_of(asset).empty();
}

bool is_anchored_box(const model::Inline& in) {
    if (in.type != model::InlineType::Island || in.kind != "textbox") return false;
    const json::Value* inline_flag = in.preview.get("box").find("inline");
    // Only an explicit inline false anchors a box; a missing or non-bool flag keeps it inline.
    return inline_flag && inline_flag->is_bool() && !inline_flag->as_bool();
}

ElementPtr render_island(const RenderContext& ctx, const model::Inline& in, const InlinePlace& place) {
    if (in.kind == "textbox") return render_textbox(ctx, in);
    if (in.kind == "comment") return render_comment(ctx, in);
    // A change island without a change object falls through to the cases below.
    if (in.kind == "change") {
        json::Value change = in.preview.get("change");
        if (change.is_object()) return render_change(ctx, in, change);
    }
    if (truthy(in.preview, "hidden")) {
        ElementBuilder b = unit("span");
        return b.cls("orw-island").cls("orw-hidden").attr("aria-hidden", "true").build();
    }
    if (json::Value rule = in.preview.get("rule"); rule.is_object()) {
        ElementBuilder b = unit("span");
        b.cls("orw-island").cls("orw-rule").attr("role", "img");
        // Height is given in points and width as a percentage, each rounded at step 0.01 and set
        // only when numeric.
        if (const json::Value* h = rule.find("height"); h && h->is_number()) b.css("height", rounded(h->as_number(), 0.01) + "pt");
        if (std::string color = str(rule, "color"); !color.empty()) b.css("background-color", color);
        if (const json::Value* w = rule.find("width"); w && w->is_number()) b.css("width", rounded(w->as_number(), 0.01) + "%");
        if (std::string align = str(rule, "align"); !align.empty()) b.attr("data-align", align);
        return b.build();
    }
    if (is_floating_picture(ctx, in)) {
        const std::string description = kept_description(ctx.messages, in.kind, in.label);
        ElementBuilder b = island_span(in.kind);
        b.cls("orw-island-shown").attr("role", "img").attr("aria-label", description).attr("title", description);
        // The paragraph's place is passed on so the float's offsets can take away its indents.
        lay_out_float(b, in.preview.get("float"), ctx.url_of(str(in.preview, "asset")), place);
        return b.build();
    }
    return render_kept(ctx, in);
}

ElementPtr render_block_island(const RenderContext& ctx, const model::Block& block) {
    ElementBuilder b("div");
    b.cls("orw-island-block").cls("orw-island-" + kind_class(block.kind));
    b.attr("data-block", block.id).attr("contenteditable", "false");
    // A change log block renders as an empty hidden div, with no label or content.
    if (truthy(block.preview, "log")) return b.cls("orw-change-log").attr("aria-hidden", "true").build();
    b.attr("role", "img").attr("aria-label", kept_description(ctx.messages, block.kind, block.label));
    const std::string asset = str(block.preview, "asset");
    const std::string url = asset.empty() ? "" : ctx.url_of(asset);
    if (!url.empty()) return b.child(picture(url)).build();
    if (std::string text = str(block.preview, "text"); !text.empty()) return b.text(text).build();
    std::string shown = kind_label(ctx.messages, block.kind);
    // The shown text joins kind and label with a dash for any label, while the aria-label from
    // kept_description leaves out qualified names.
    if (!block.label.empty()) shown += " — " + block.label;
    return b.text(shown).build();
}

}  // namespace oru::render
