// Tracked changes on save: a region none of whose marks is left in the document leaves the change
// log; an insertion that lost its start or its end leaves it too, its remaining mark is dropped and
// its text stays as plain text.
#include "odtdoc/render_context.h"

namespace oru::odtdoc {

namespace {

// Counts of a change region's marks, split into starts, ends and every other change mark.
struct Edges {
    int start = 0, end = 0, change = 0;
    bool any() const { return start + end + change > 0; }
};

// Only an island whose source is an element run named text:change, text:change-start or
// text:change-end is a change mark; anything else gives null.
const xml::Node* changeMark(const Origin& origin, const model::Src& src) {
    if (!src) return nullptr;
    auto it = origin.runs.find(keyOf(src));
    if (it == origin.runs.end() || it->second.run->type != odt::RunType::element) return nullptr;
    const auto& el = static_cast<const odt::ElementRun&>(*it->second.run).element;
    auto n = el.name();
    return n == "text:change" || n == "text:change-start" || n == "text:change-end" ? &el : nullptr;
}

void count(const xml::Node& el, Edges& e) {
    if (el.name() == "text:change-start") ++e.start;
    else if (el.name() == "text:change-end") ++e.end;
    else ++e.change;
}

// The marks in a block list, by region; blockOf notes the top-level-or-nested block holding each.
void collect(const Origin& origin, const model::BlockList& blocks, std::map<std::string, Edges>& out,
             std::map<std::string, std::vector<std::string>>* blockOf) {
    for (const auto& b : blocks) {
        if (b->is_table()) {
            for (const auto& r : b->rows)
                for (const auto& c : r->cells) collect(origin, c->blocks, out, blockOf);
            continue;
        }
        for (const auto& in : b->inlines) {
            if (in->type != model::InlineType::Island) continue;
            const xml::Node* el = changeMark(origin, in->src);
            if (!el) continue;
            // A mark without a change id is counted under the empty id.
            std::string id(el->attr_or("text:change-id", ""));
            count(*el, out[id]);
            if (blockOf) (*blockOf)[id].push_back(b->id);
        }
    }
}

void collectDoc(const Origin& origin, const model::Document& doc, std::map<std::string, Edges>& out,
                std::map<std::string, std::vector<std::string>>* blockOf) {
    collect(origin, doc.stories.body, out, blockOf);
    for (const auto* map : {&doc.stories.headers, &doc.stories.footers, &doc.stories.notes, &doc.stories.boxes})
        for (const auto& [k, blocks] : *map) collect(origin, blocks, out, blockOf);
}

}  // namespace

// The marks at open are counted over every story recorded in the origin; the current marks are
// counted over the body, headers, footers, notes and boxes. A region is removed when none of its
// marks remain. An insertion that had both a start and an end, and now lacks either, is also
// removed: its marks are dropped and its blocks are rendered afresh. Example: start 1, end 1 at
// open and start 1, end 0 now.
void prepareChanges(RenderContext& ctx) {
    if (ctx.origin.changes.empty()) return;
    std::map<std::string, Edges> was, now;
    std::map<std::string, std::vector<std::string>> blockOf;
    for (const auto& [path, blocks] : ctx.origin.stories) collect(ctx.origin, blocks, was, nullptr);
    collectDoc(ctx.origin, ctx.doc, now, &blockOf);
    for (const auto& [id, region] : ctx.origin.changes) {
        const Edges& before = was[id];
        const Edges& after = now[id];
        if (!before.any()) continue;  // a region no mark of the text named: left as it is
        if (!after.any()) {
            ctx.removedRegions.insert(id);
            continue;
        }
        if (region.kind == "insertion" && before.start > 0 && before.end > 0 && (after.start == 0 || after.end == 0)) {
            ctx.removedRegions.insert(id);
            ctx.droppedMarks.insert(id);
            for (const auto& b : blockOf[id]) ctx.blocksWithDroppedMarks.insert(b);
            ctx.loss("a tracked insertion whose start or end was deleted, kept as plain text");
        }
    }
}

// The source node is written unchanged unless it is an unknown element and some regions were
// removed. Otherwise a new element with the same name and attributes is built in the arena. It
// omits each text:changed-region whose text:id, or xml:id when that is absent, names a removed
// region.
odt::NodePtr changeLogNode(RenderContext& ctx, const model::Block& log) {
    auto source = std::static_pointer_cast<const odt::BodyNode>(log.src);
    const auto* unknown = odt::as<odt::Unknown>(source);
    if (!unknown || ctx.removedRegions.empty()) return source;
    const xml::Node& el = unknown->element;
    std::vector<xml::Node> kids;
    for (const auto& c : el.children()) {
        std::string id(c.attr_or("text:id", c.attr_or("xml:id", "")));
        if (c.is_element() && c.name() == "text:changed-region" && ctx.removedRegions.count(id)) continue;
        kids.push_back(c);
    }
    auto out = std::make_shared<odt::Unknown>();
    out->element = ctx.arena->el(el.name(), el.attrs(), std::span<const xml::Node>(kids));
    return out;
}

}  // namespace oru::odtdoc
