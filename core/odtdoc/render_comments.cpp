// Comments on save: edited comments get new paragraphs, new ones become office:annotation elements
// (named, with an end mark, when the editor gave their range), and the end marks of removed ones go.
#include "base/utf.h"
#include "model/query.h"
#include "odtdoc/render_context.h"

namespace oru::odtdoc {

using model::Value;

namespace {

// Gathers comment islands in document order, reaching into table cells at any depth.
void collectComments(const model::BlockList& blocks, std::vector<const model::Inline*>& out) {
    for (const auto& b : blocks) {
        if (b->is_table()) {
            for (const auto& r : b->rows)
                for (const auto& c : r->cells) collectComments(c->blocks, out);
            continue;
        }
        for (const auto& in : b->inlines)
            if (in->type == model::InlineType::Island && in->kind == "comment") out.push_back(in.get());
    }
}

// Returns the source element only when the island came from an office:annotation element run;
// otherwise null.
const xml::Node* annotationOf(const Origin& origin, const model::Src& src) {
    if (!src) return nullptr;
    auto it = origin.runs.find(keyOf(src));
    if (it == origin.runs.end() || it->second.run->type != odt::RunType::element) return nullptr;
    const auto& el = static_cast<const odt::ElementRun&>(*it->second.run).element;
    return el.name() == "office:annotation" ? &el : nullptr;
}

// Appends a paragraph of comment text: tabs as text:tab, runs of two or more spaces as one space
// and text:s (with text:c when more than two).
xml::Node commentParagraph(xml::Document& x, const std::string& line) {
    std::vector<xml::Node> kids;
    std::string pending;
    auto flush = [&] {
        if (!pending.empty()) kids.push_back(x.text(pending));
        pending.clear();
    };
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\t') {
            flush();
            kids.push_back(x.el("text:tab"));
            ++i;
        } else if (line[i] == ' ') {
            std::size_t j = i;
            while (j < line.size() && line[j] == ' ') ++j;
            pending += ' ';
            std::size_t more = j - i - 1;
            if (more > 0) {
                flush();
                if (more > 1) {
                    std::string c = std::to_string(more);
                    kids.push_back(x.el("text:s", {{"text:c", c}}, {}));
                } else {
                    kids.push_back(x.el("text:s"));
                }
            }
            i = j;
        } else {
            pending += line[i++];
        }
    }
    flush();
    return x.el("text:p", {}, std::span<const xml::Node>(kids));
}

}  // namespace

// Comments are gathered from the body, notes and text boxes. Every annotation name and marker name
// seen at open is reserved, an empty name included when one is missing. The stale end-mark check
// needs `liveAnnotations` complete, so it runs last.
void prepareComments(RenderContext& ctx) {
    std::vector<const model::Inline*> comments;
    collectComments(ctx.doc.stories.body, comments);
    for (const auto& [k, blocks] : ctx.doc.stories.notes) collectComments(blocks, comments);
    for (const auto& [k, blocks] : ctx.doc.stories.boxes) collectComments(blocks, comments);
    std::set<std::string> taken;
    for (const auto& [key, info] : ctx.origin.runs)
        if (info.run->type == odt::RunType::element) {
            const auto& el = static_cast<const odt::ElementRun&>(*info.run).element;
            if (el.name() == "office:annotation") taken.insert(std::string(el.attr_or("office:name", "")));
        }
    for (const auto& [para, markers] : ctx.origin.markers)
        for (const auto& m : markers)
            if (m.node->type == odt::RunType::element)
                taken.insert(std::string(static_cast<const odt::ElementRun&>(*m.node).element.attr_or("office:name", "")));
    int n = 0;
    for (const model::Inline* c : comments) {
        // An opened comment keeps its annotation and its name; only its name is recorded as live,
        // so its end mark is not stale.
        if (const xml::Node* el = annotationOf(ctx.origin, c->src)) {
            if (auto name = el->attr("office:name")) ctx.liveAnnotations.insert(std::string(*name));
            continue;
        }
        auto range = ctx.options.ranges.find(c->id);
        // A new comment without an editor range gets no name and no end mark.
        if (range == ctx.options.ranges.end()) continue;
        std::string name;
        // The counter runs across all new comments, so names rise past any taken one. Example: if
        // "__Annotation__orw1" was taken at open, the first new comment gets "__Annotation__orw2".
        // The end mark is queued at the range's block and offset, which makes that block render
        // afresh.
        do name = "__Annotation__orw" + std::to_string(++n);
        while (taken.count(name));
        taken.insert(name);
        ctx.newCommentNames[c->id] = name;
        ctx.newEnds[range->second.block].push_back({range->second.offset, name});
    }
    // End marks whose annotation is gone: their paragraphs are written afresh without them.
    for (const auto& [para, markers] : ctx.origin.markers)
        for (const auto& m : markers) {
            if (m.node->type != odt::RunType::element) continue;
            const auto& el = static_cast<const odt::ElementRun&>(*m.node).element;
            if (el.name() == "office:annotation-end" && !ctx.liveAnnotations.count(std::string(el.attr_or("office:name", ""))))
                ctx.staleEndParagraphs.insert(para);
        }
}

// The text is split on each newline into paragraphs, so "a\n\nb" gives three, the middle one
// empty, and a trailing newline gives an empty last paragraph.
xml::Node annotationElement(RenderContext& ctx, const model::Inline& island, const xml::Node* source) {
    xml::Document& x = *ctx.arena;
    std::string text = island.comment.get("text").as_string();
    std::vector<xml::Node> paragraphs;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        paragraphs.push_back(commentParagraph(x, text.substr(start, nl == std::string::npos ? std::string::npos : nl - start)));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    std::vector<xml::Node> kids;
    std::vector<xml::Attr> attrs;
    // An edited comment keeps every source attribute and every child except its paragraphs,
    // headings and lists, and the new paragraphs follow the kept children.
    if (source) {
        attrs.assign(source->attrs().begin(), source->attrs().end());
        for (const auto& c : source->children())
            if (!(c.is_element() && (c.name() == "text:p" || c.name() == "text:h" || c.name() == "text:list"))) kids.push_back(c);
    } else {
        // A new comment always gets a dc:creator, even an empty one, but gets a dc:date only when
        // the date is non-empty. It has an office:name only when `prepareComments` gave it one.
        auto name = ctx.newCommentNames.find(island.id);
        if (name != ctx.newCommentNames.end()) attrs.push_back({"office:name", x.intern(name->second)});
        std::string author = island.comment.get("author").as_string(), date = island.comment.get("date").as_string();
        xml::Node a = x.text(author), d = x.text(date);
        kids.push_back(x.el("dc:creator", {}, std::span<const xml::Node>(&a, 1)));
        if (!date.empty()) kids.push_back(x.el("dc:date", {}, std::span<const xml::Node>(&d, 1)));
    }
    kids.insert(kids.end(), paragraphs.begin(), paragraphs.end());
    return x.el("office:annotation", std::span<const xml::Attr>(attrs), std::span<const xml::Node>(kids));
}

}  // namespace oru::odtdoc
