// Islands: what the writer shows but does not edit (notes, comments, tracked changes, frames,
// drawings, fields, unknown elements), with their previews, and the stories of notes and text
// boxes.
#include <array>

#include "base/utf.h"
#include "model/model_json.h"
#include "odt/reader.h"
#include "odtdoc/open_context.h"
#include "odtdoc/units.h"

namespace oru::odtdoc::detail {

namespace {

// Comparing a prefix of at most p.size() characters is enough: a shorter s gives a shorter
// substring, so the compare fails without a size check.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Local names (after "text:") of the inline elements shown as "field" islands; inlineKind skips
// the empty entry, so only the named fields match.
constexpr std::array<std::string_view, 40> kFields = {
    "page-number",       "page-count",        "page-continuation", "date",
    "time",              "sequence",          "sequence-ref",      "bookmark-ref",
    "reference-ref",     "note-ref",          "placeholder",       "text-input",
    "chapter",           "title",             "subject",           "author-name",
    "author-initials",   "file-name",         "template-name",     "user-field-get",
    "user-field-input",  "variable-get",      "variable-set",      "variable-input",
    "expression",        "drop-down",         "meta-field",        "hidden-text",
    "conditional-text",  "word-count",        "character-count",   "paragraph-count",
    "database-display",  "creation-date",     "creation-time",     "modification-date",
    "modification-time", "creator",           "initial-creator",   ""};

// Full element names that Context::isMarker reports: in a paragraph they become Marker entries
// tied to the run that follows, or hidden islands inside a deletion's preview, instead of inlines.
constexpr std::array<std::string_view, 17> kMarkers = {
    "text:bookmark",
    "text:bookmark-start",
    "text:bookmark-end",
    "text:soft-page-break",
    "text:reference-mark",
    "text:reference-mark-start",
    "text:reference-mark-end",
    "text:alphabetical-index-mark",
    "text:alphabetical-index-mark-start",
    "text:alphabetical-index-mark-end",
    "text:toc-mark",
    "text:toc-mark-start",
    "text:toc-mark-end",
    "text:user-index-mark",
    "text:user-index-mark-start",
    "text:user-index-mark-end",
    "office:annotation-end",
};

// Text of the first child with this name, or an empty string when there is none, so absent creator
// or date fields read as "".
std::string childText(const xml::Node& n, std::string_view name) {
    const xml::Node* c = n.find_child(name);
    return c ? c->text_content() : std::string();
}

// The text preview fields (text, struck) added to a preview.
Value withText(Value preview, const TextPreview& t) {
    // Adds nothing when the preview found no text, so an empty preview stays empty and callers can
    // turn it into a null value.
    if (t.text.empty()) return preview;
    preview = preview.with("text", t.text);
    if (t.struck) preview = preview.with("struck", true);
    return preview;
}

// The href of a draw:image among elements (searched in depth), or nothing.
std::optional<std::string> imageHref(std::span<const xml::Node> nodes) {
    // Non-element nodes (text) are skipped; the first element holding a draw:image anywhere below
    // it supplies the href.
    for (const auto& n : nodes) {
        if (!n.is_element()) continue;
        if (const xml::Node* img = odf::findDeep(n, "draw:image"))
            if (auto h = img->attr("xlink:href")) return std::string(*h);
    }
    return std::nullopt;
}

}  // namespace

// The order of tests matters: "draw:control" is checked before the "draw:" prefix, so a control is
// never a "drawing". For "text:page-number" the local name "page-number" is in kFields and gives
// "field", while "text:foo" falls through to "object".
std::string Context::inlineKind(std::string_view name) {
    if (name == "text:note") return "note";
    if (name == "office:annotation") return "comment";
    if (name == "text:change" || name == "text:change-start" || name == "text:change-end") return "change";
    if (name == "draw:control") return "control";
    if (startsWith(name, "draw:") || startsWith(name, "dr3d:")) return "drawing";
    if (startsWith(name, "text:")) {
        auto local = name.substr(5);
        for (auto f : kFields)
            if (!f.empty() && local == f) return "field";
    }
    return "object";
}

// "text:alphabetical-index" ends with "-index" and so is a "field"; "text:tracked-changes" is
// named on its own because it does not start with "text:change", which covers
// "text:changed-region" and the like.
std::string Context::blockKind(std::string_view name) {
    if (startsWith(name, "draw:") || startsWith(name, "dr3d:")) return "drawing";
    if (name == "text:table-of-content" || name == "text:bibliography" || endsWith(name, "-index")) return "field";
    if (name == "text:tracked-changes" || startsWith(name, "text:change")) return "change";
    return "object";
}

bool Context::isMarker(std::string_view name) {
    for (auto m : kMarkers)
        if (name == m) return true;
    return false;
}

// Fills origin.changes before the runs are converted: elementIsland looks up each change marker's
// text:change-id there, so it must run first.
void Context::readChangeLog(const odt::Nodes& body) {
    for (const auto& node : body) {
        const auto* u = odt::as<odt::Unknown>(node);
        if (!u || u->element.name() != "text:tracked-changes") continue;
        for (const auto& region : u->element.children()) {
            if (!region.is_element() || region.name() != "text:changed-region") continue;
            ChangeRegion r;
            // The id is text:id, else xml:id, else empty; regions without an id are not recorded.
            r.id = std::string(region.attr_or("text:id", region.attr_or("xml:id", "")));
            r.element = region;
            for (const auto& c : region.children()) {
                if (!c.is_element()) continue;
                auto n = c.name();
                // The first insertion, deletion or format-change child gives the kind with its
                // "text:" prefix removed (e.g. "text:deletion" gives "deletion"); later children
                // are ignored because of the break.
                if (n != "text:insertion" && n != "text:deletion" && n != "text:format-change") continue;
                r.kind = std::string(n.substr(5));
                if (const xml::Node* info = c.find_child("office:change-info")) {
                    r.author = childText(*info, "dc:creator");
                    r.date = childText(*info, "dc:date");
                }
                break;
            }
            // std::map::emplace keeps an existing entry, so when two regions share an id the first
            // one read wins.
            if (!r.id.empty()) origin.changes.emplace(r.id, std::move(r));
        }
    }
}

// The deleted content of a deletion region as writer paragraphs, when it holds only paragraphs and
// headings (nothing otherwise).
static std::optional<Value> deletedContent(Context& ctx, const xml::Node& region, const StoryScope& scope) {
    // A region without a text:deletion child, or one whose deletion holds any element other than
    // office:change-info, text:p or text:h, yields no content; a deletion with only change info
    // yields none either.
    const xml::Node* deletion = region.find_child("text:deletion");
    if (!deletion) return std::nullopt;
    std::vector<const xml::Node*> paras;
    for (const auto& c : deletion->children()) {
        if (!c.is_element() || c.name() == "office:change-info") continue;
        if (c.name() != "text:p" && c.name() != "text:h") return std::nullopt;
        paras.push_back(&c);
    }
    if (paras.empty()) return std::nullopt;
    // A reader local to this call parses the kept XML of each deleted paragraph back into a node
    // that convertParagraph can take.
    odt::StyleResolver resolver({}, {}, {}, nullptr, false);
    const odt::ReadOptions options = odt::ReadOptions::forAdapter();  // the reader keeps a reference
    odt::BodyReader reader(options, resolver);
    Value::Array blocks;
    // The previous flag is restored afterwards, so a call made while inner is already set leaves
    // it set; while inner is true, convertParagraph records no runs, markers or counts in the
    // origin.
    bool was = ctx.inner;
    ctx.inner = true;
    for (const auto* p : paras) blocks.push_back(model::block_to_json(*ctx.convertParagraph(reader.parseNode(*p), scope, std::nullopt)));
    ctx.inner = was;
    return Value::object({{"blocks", Value::array(std::move(blocks))}});
}

// Builds the island of one kept inline element. Its kind decides the preview: comment data, a
// tracked-change edge or deletion, an image asset, or the element's text. Each call takes a fresh
// id.
InlinePtr Context::elementIsland(const odt::RunPtr& run, const StoryScope& scope) {
    const auto* e = odt::as<odt::ElementRun>(run);
    const xml::Node& el = e->element;
    std::string name(el.name());
    std::string kind = inlineKind(name);
    std::string id = nextId();
    Value preview = Value::empty_object();
    Value comment;
    std::span<const xml::Node> one(&el, 1);
    // The full comment (author, date, text, optional initials) goes to the comment field, while
    // the preview only carries author and text.
    if (kind == "comment") {
        std::string author = childText(el, "dc:creator"), date = childText(el, "dc:date");
        std::string text = commentText(el);
        comment = Value::object({{"author", author}, {"date", date}, {"text", text}});
        if (const xml::Node* ini = el.find_child("meta:creator-initials")) comment = comment.with("initials", ini->text_content());
        preview = preview.with("comment", Value::object({{"author", author}, {"text", text}}));
    } else if (kind == "change") {
        // A marker whose id is missing from origin.changes gets r == nullptr and falls to the
        // plain text preview below.
        auto region = origin.changes.find(std::string(el.attr_or("text:change-id", "")));
        const ChangeRegion* r = region == origin.changes.end() ? nullptr : &region->second;
        // An insertion shows as a pair of edges: text:change-start gives edge "start" and
        // text:change-end gives "end". A point text:change inside an insertion region is not
        // treated this way.
        if (r && r->kind == "insertion" && name != "text:change") {
            preview = preview.with("change", Value::object({{"kind", "insert"},
                                                             {"author", r->author},
                                                             {"date", r->date},
                                                             {"id", r->id},
                                                             {"edge", name == "text:change-start" ? "start" : "end"}}));
        } else if (r && r->kind == "deletion" && name == "text:change") {
            Value change = Value::object({{"kind", "delete"}, {"author", r->author}, {"date", r->date}, {"id", r->id}});
            // Not inside another deletion's content: a region may name itself there.
            if (!inner)
                if (auto content = deletedContent(*this, r->element, scope)) change = change.with("content", *content);
            // The struck preview text comes from the deletion's own children even when
            // deletedContent gave up on them; "struck" is forced true, whatever withText set.
            const xml::Node* del = r->element.find_child("text:deletion");
            TextPreview t = del ? textPreview(del->children()) : TextPreview{};
            preview = withText(preview, t).with("struck", true).with("change", change);
        } else {
            preview = withText(preview, textPreview(one));
        }
    } else {
        // A picture replaces the text preview only when assetOf made a key and an asset was
        // actually stored under it in assetKeys.
        std::optional<std::string> asset;
        if (kind == "drawing" || kind == "object")
            if (auto href = imageHref(one))
                if (auto key = assetOf(*href); key && assetKeys.count(*key)) asset = key;
        preview = asset ? preview.with("asset", *asset) : withText(preview, textPreview(one));
    }
    // Inside a deletion's preview nothing is counted and the island has no source, so the deleted
    // copy never shows up in the report or the origin.
    if (!inner) countIsland(kind);
    return model::island_node({.id = id,
                               .kind = kind,
                               .label = name,
                               .src = inner ? nullptr : toSrc(run),
                               .preview = preview.size() ? preview : Value(),
                               .comment = comment});
}

// The mark preview always carries the note class, and carries the citation as text when one is
// set. Outside a deletion's preview the note body becomes its own story under the island's id, in
// notes and origin.noteGroups.
InlinePtr Context::noteIsland(const odt::RunPtr& run, const StoryScope& scope) {
    const auto* n = odt::as<odt::NoteRun>(run);
    std::string id = nextId();
    Value preview = Value::object({{"note", n->noteClass}, {"mark", true}});
    if (!n->citation.empty()) preview = preview.with("text", n->citation);
    if (!inner) {
        countIsland("note");
        // Notes keep the enclosing story's styles and header/footer flag but are never the body,
        // so their lists are not handled as the body's lists.
        StoryScope inside{scope.autos, scope.side, false};
        InnerStory story;
        story.run = run;
        odt::Nodes none;
        // A note without a body is converted from an empty node list; convertStory then still
        // gives one empty paragraph.
        auto blocks = convertStory(n->body ? n->body->nodes : none, inside, story.groups);
        notes.emplace_back(id, std::move(blocks));
        origin.noteGroups.emplace(id, std::move(story));
    }
    return model::island_node({.id = id, .kind = "note", .label = "text:note", .src = inner ? nullptr : toSrc(run), .preview = preview});
}

// The graphic properties of a frame: the default graphic style, the named graphic styles along its
// parent chain (at most 16) and its automatic style, later ones winning.
static GraphicProps graphicProps(const Context& ctx, const StoryScope& scope, const odt::FrameRun& f) {
    // Groups are appended in order default, named chain from root to nearest parent, then
    // automatic. For an automatic style whose parent is "A", where A's parent is "B", the order is
    // default, B, A, automatic.
    GraphicProps out;
    auto add = [&](const odt::AutoStyle& s) {
        if (const auto* g = s.group("graphic")) out.insert(out.end(), g->begin(), g->end());
    };
    if (auto d = ctx.origin.defaults.find("graphic"); d != ctx.origin.defaults.end()) add(d->second);
    const odt::AutoStyle* automatic = f.styleName ? ctx.autoStyle(scope, "graphic", *f.styleName) : nullptr;
    // When styleName matches no automatic style it is taken as a named graphic style and starts
    // the chain itself.
    std::optional<std::string> named = automatic ? automatic->parentStyleName : f.styleName;
    std::vector<const odt::AutoStyle*> chain;
    std::set<std::string> seen;
    // The walk stops at a missing style, at a name already seen (a parent loop) or after 16
    // styles, so a cyclic or very deep chain ends.
    while (named && chain.size() < 16 && !seen.count(*named)) {
        const auto* s = ctx.namedStyle("graphic", *named);
        if (!s) break;
        seen.insert(*named);
        chain.push_back(s);
        named = s->parentStyleName;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) add(**it);
    if (automatic) add(*automatic);
    return out;
}

// Three outcomes: an as-char frame whose image part gives an asset key becomes an image node (no
// island, no count); a text box becomes a "textbox" island with its own story; anything else is a
// "drawing" island.
InlinePtr Context::frameInline(const odt::RunPtr& run, const StoryScope& scope, const std::string& blockId) {
    const auto* f = odt::as<odt::FrameRun>(run);
    bool asChar = f->anchorType && *f->anchorType == "as-char";
    const odt::FrameChild* child = f->child ? &*f->child : nullptr;
    using Kind = odt::FrameChild::Kind;
    if (asChar && child && child->kind == Kind::image && child->href) {
        if (auto key = assetOf(*child->href)) {
            Value size;
            // A size is set only when both width and height convert; with either missing the image
            // carries a null size.
            auto w = f->width ? modelTwips(*f->width) : std::nullopt;
            auto h = f->height ? modelTwips(*f->height) : std::nullopt;
            if (w && h) size = Value::object({{"width", *w}, {"height", *h}});
            std::string alt;
            // When several svg:desc children exist, the last one gives the alt text.
            for (const auto& c : f->extras.children)
                if (c.name() == "svg:desc") alt = c.text_content();
            return model::image_node({.id = nextId(), .asset = *key, .size = size, .alt = alt, .src = inner ? nullptr : toSrc(run)});
        }
    }
    std::string id = nextId();
    if (child && child->kind == Kind::text_box) {
        auto width = f->width ? modelTwips(*f->width) : std::nullopt;
        Value box = Value::object({{"width", width ? Value(*width) : Value()}, {"inline", asChar}});
        Value preview = withText(Value::object({{"box", box}}), textPreview(child->children));
        if (!inner) {
            countIsland("textbox");
            // A text box without content still gets its island and count but no story in boxes or
            // origin.boxGroups.
            if (child->content) {
                StoryScope inside{scope.autos, scope.side, false};
                InnerStory story;
                story.run = run;
                auto blocks = convertStory(child->content->nodes, inside, story.groups);
                boxes.emplace_back(id, std::move(blocks));
                origin.boxGroups.emplace(id, std::move(story));
            }
        }
        return model::island_node({.id = id, .kind = "textbox", .label = "draw:frame", .src = inner ? nullptr : toSrc(run), .preview = preview});
    }
    // A drawing: its picture when the frame holds an image part, else its text.
    std::optional<std::string> href;
    // The picture's href is looked for in order: the frame's image child, images anywhere among
    // the frame's extra children, then images inside an object child.
    if (child && child->kind == Kind::image && child->href) href = child->href;
    if (!href) href = imageHref(f->extras.children);
    if (!href && child && child->kind == Kind::object) href = imageHref(child->children);
    std::optional<std::string> asset;
    if (href)
        if (auto key = assetOf(*href); key && assetKeys.count(*key)) asset = key;
    Value preview = Value::empty_object();
    if (asset) {
        preview = preview.with("asset", *asset);
        // Only frames anchored to the paragraph or a character can float; as-char and
        // page-anchored frames never get a float preview here.
        bool anchored = f->anchorType && (*f->anchorType == "paragraph" || *f->anchorType == "char");
        if (anchored) {
            Value fl = floatPreview(*f, graphicProps(*this, scope, *f));
            if (!fl.is_null()) {
                preview = preview.with("float", fl);
                // Only floats of top-level body paragraphs (not in a table cell, not in a deletion
                // preview) are queued for finishing with their block id once the sections are
                // known.
                if (scope.body && cellDepth == 0 && !inner) floats.push_back({blockId, id});
            }
        }
    } else {
        // The child's nodes are copied into a vector because textPreview here takes a list of XML
        // nodes; with no child the list is empty and no text is added.
        std::vector<xml::Node> nodes;
        if (child) nodes.insert(nodes.end(), child->children.begin(), child->children.end());
        preview = withText(preview, textPreview(nodes));
    }
    if (!inner) countIsland("drawing");
    return model::island_node({.id = id,
                               .kind = "drawing",
                               .label = "draw:frame",
                               .src = inner ? nullptr : toSrc(run),
                               .preview = preview.size() ? preview : Value()});
}

// Nodes that are not Unknown elements get an empty preview, which becomes a null value below.
BlockPtr Context::blockIsland(const odt::NodePtr& node, const std::string& kind, const std::string& label, const StoryScope&) {
    Value preview = Value::empty_object();
    if (const auto* u = odt::as<odt::Unknown>(node)) {
        std::span<const xml::Node> one(&u->element, 1);
        if (u->element.name() == "text:tracked-changes") {
            preview = preview.with("log", true);
        } else {
            std::optional<std::string> asset;
            if (kind == "drawing" || kind == "object")
                if (auto href = imageHref(one))
                    if (auto key = assetOf(*href); key && assetKeys.count(*key)) asset = key;
            preview = asset ? preview.with("asset", *asset) : withText(preview, textPreview(one));
        }
    }
    std::string id = nextId();
    // Only the first change-log block sets origin.changeLog; later ones still become islands but
    // are not recorded there.
    if (preview.has("log") && !origin.changeLog) origin.changeLog = id;
    // Unlike the inline islands this counts even while inner is set, and always records the node
    // as source.
    countIsland(kind);
    return model::block_island_node({.id = id, .kind = kind, .label = label, .preview = preview.size() ? preview : Value(), .src = toSrc(node)});
}

}  // namespace oru::odtdoc::detail
