// Comments: comment islands compared with those at opening. A deleted comment leaves the comments
// part with its range markers; an edited one gets its new text; one made in the editor gets the
// next free id, a reference where its island stands and, with a range, range markers.
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/utf.h"
#include "docx/xml_util.h"
#include "docxdoc/save_state.h"
#include "model/query.h"

namespace oru::docxdoc {

namespace {

// Depth first over paragraphs and, through table rows, into every cell's blocks at any depth. `f`
// also gets the paragraph that holds the island.
void each_island(const model::BlockList& blocks, const std::function<void(const model::Inline&, const model::Block&)>& f) {
    for (const auto& b : blocks) {
        if (b->is_paragraph())
            for (const auto& in : b->inlines)
                if (in->type == model::InlineType::Island) f(*in, *b);
        for (const auto& row : b->rows)
            for (const auto& cell : row->cells) each_island(cell->blocks, f);
    }
}

// Comment ids whose reference stands among the nodes of an island.
void referenced_ids(const docx::Inlines& inlines, std::set<double>& out);
// Only a comment reference that has an id counts.
void referenced_ids(const docx::RunChild& c, std::set<double>& out) {
    if (const auto* r = std::get_if<docx::CommentReference>(&c); r && r->id) out.insert(*r->id);
}
// Recurses through the container inlines; any other inline kind adds nothing.
void referenced_ids(const docx::Inline& in, std::set<double>& out) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, docx::Run>) {
                for (const auto& c : x.children) referenced_ids(c, out);
            } else if constexpr (std::is_same_v<T, docx::Hyperlink> || std::is_same_v<T, docx::Change> ||
                                 std::is_same_v<T, docx::InlineSdt> || std::is_same_v<T, docx::SmartTag> ||
                                 std::is_same_v<T, docx::FldSimple>) {
                referenced_ids(x.children, out);
            }
        },
        in.v);
}
void referenced_ids(const docx::Inlines& inlines, std::set<double>& out) {
    for (const auto& in : inlines) referenced_ids(in, out);
}

// Splits on '\n' and keeps empty pieces: "a\n\nb" gives "a", "", "b"; "" gives one empty line; a
// trailing newline gives a trailing empty line. A '\r' stays in the text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// An empty line still gets a run, only one with no children.
docx::Block text_paragraph(const std::string& text) {
    docx::Paragraph p;
    docx::Run r;
    if (!text.empty()) r.children.push_back(docx::Text{text});
    p.children.push_back(docx::Inline{std::move(r)});
    return docx::Block{std::move(p)};
}

// A comment's body from its text: one paragraph per line; the first keeps the old first
// paragraph's properties and its runs without text (the annotation reference).
docx::Blocks comment_body(const std::string& text, const docx::Blocks* old) {
    docx::Blocks out;
    auto lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(text_paragraph(lines[i]));
    // Only the old body's first paragraph is looked at. Its properties are copied, and its runs
    // with no text, tab or break (for example the annotation reference) are put ahead of the new
    // text.
    if (old && !old->empty())
        if (const auto* first = std::get_if<docx::Paragraph>(&old->front().v)) {
            auto& p = std::get<docx::Paragraph>(out.front().v);
            p.pPr = first->pPr;
            docx::Inlines kept;
            for (const auto& in : first->children) {
                const auto* r = std::get_if<docx::Run>(&in.v);
                if (!r) continue;
                bool plain = std::none_of(r->children.begin(), r->children.end(), [](const docx::RunChild& c) {
                    return std::holds_alternative<docx::Text>(c) || std::holds_alternative<docx::Tab>(c) ||
                           std::holds_alternative<docx::Break>(c);
                });
                if (plain) kept.push_back(in);
            }
            p.children.insert(p.children.begin(), kept.begin(), kept.end());
        }
    return out;
}

// Marks a block and every table, row and cell around it as changed.
void force_path(SaveState& st, const std::string& id) {
    // The id index is rebuilt on every call. The path is read in triples (block, row, cell) down
    // through nested tables. Each block, row and cell on the way goes into `forced`, so
    // `unchanged` is false down to the target. Example: path {2,0,1,0} forces block 2, its row 0,
    // that row's cell 1, then block 0 in the cell. The walk stops silently at an index out of
    // range or at a block that is not a table.
    auto index = model::id_index(st.doc);
    auto it = index->find(id);
    if (it == index->end()) return;
    const model::NodeLocation& loc = it->second;
    auto blocks = model::story_blocks(st.doc, loc.story);
    if (!blocks) return;
    const model::BlockList* list = &*blocks;
    const auto& path = loc.path;
    for (std::size_t i = 0; i < path.size(); i += 3) {
        if (path[i] >= list->size()) return;
        const model::BlockPtr& b = (*list)[path[i]];
        st.forced.insert(b->id);
        if (i + 2 >= path.size() || !b->is_table()) return;
        if (path[i + 1] >= b->rows.size()) return;
        const model::RowPtr& row = b->rows[path[i + 1]];
        st.forced.insert(row->id);
        if (path[i + 2] >= row->cells.size()) return;
        const model::CellPtr& cell = row->cells[path[i + 2]];
        st.forced.insert(cell->id);
        list = &cell->blocks;
    }
}

// Collects the ids of blocks read from a holder paragraph and of blocks owning dropped leads, in
// every story and nested cell, then forces the path to each one.
void force_holders(SaveState& st, const std::set<const docx::Paragraph*>& paragraphs, const std::set<std::string>& leadOwners) {
    std::vector<std::string> ids;
    std::function<void(const model::BlockList&)> walk = [&](const model::BlockList& blocks) {
        for (const auto& b : blocks) {
            if (b->is_paragraph() && b->src && paragraphs.count(src_paragraph(*b))) ids.push_back(b->id);
            if (leadOwners.count(b->id)) ids.push_back(b->id);
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells) walk(cell->blocks);
        }
    };
    for (const auto& path : model::story_paths(st.doc))
        if (auto blocks = model::story_blocks(st.doc, path)) walk(*blocks);
    for (const auto& id : ids) force_path(st, id);
}

}  // namespace

// Comment range markers are dropped when their id is a deleted comment; a marker without an id is
// never dropped. Range markers are matched by name against `droppedRanges`, such as
// "moveFromRangeStart".
bool SaveState::dropsMarker(const docx::Inline& in) const {
    if (const auto* m = std::get_if<docx::Marker>(&in.v))
        return (m->kind == "commentRangeStart" || m->kind == "commentRangeEnd") && m->id && deletedComments.count(*m->id);
    if (const auto* r = std::get_if<docx::RangeMarker>(&in.v)) return droppedRanges.count(r->name) > 0;
    return false;
}

// The same rule for markers standing as blocks, which `writeBlocks` filters.
bool SaveState::dropsMarker(const docx::Block& b) const {
    if (const auto* m = std::get_if<docx::Marker>(&b.v))
        return (m->kind == "commentRangeStart" || m->kind == "commentRangeEnd") && m->id && deletedComments.count(*m->id);
    if (const auto* r = std::get_if<docx::RangeMarker>(&b.v)) return droppedRanges.count(r->name) > 0;
    return false;
}

// Fills `deletedComments`, `droppedRanges`, `newComments` and `forced`, which the block writer
// reads, so it has to run before any blocks are written.
void planComments(SaveState& st, docx::WriteOptions& wo) {
    const model::Document& doc = st.doc;
    // Comment islands now: by label, and those made or edited in the editor.
    std::set<std::string> labels;
    // Ids whose comment reference survives inside some other island read from the file; those
    // comments count as still present.
    std::set<double> referenced;
    std::vector<const model::Inline*> edited, added;
    for (const auto& path : model::story_paths(doc)) {
        auto blocks = model::story_blocks(doc, path);
        if (!blocks) continue;
        each_island(*blocks, [&](const model::Inline& in, const model::Block&) {
            if (in.kind == "comment") {
                labels.insert(in.label);
                // Edited means read from the file and carrying a comment value. Added means
                // carrying a comment value with no source, and only in the body story.
                if (!in.comment.is_null() && in.src) edited.push_back(&in);
                if (!in.comment.is_null() && !in.src && path == "body") added.push_back(&in);
            }
            if (in.kind != "comment" && in.src)
                for (const NodeRef& r : src_nodes(in)->nodes) {
                    if (const auto* const* c = std::get_if<const docx::RunChild*>(&r)) referenced_ids(**c, referenced);
                    if (const auto* const* x = std::get_if<const docx::Inline*>(&r)) referenced_ids(**x, referenced);
                }
        });
    }
    // Dropped moves: every change island of a move kind that existed at opening is gone.
    auto move_kinds = [&](const std::function<void(const model::Inline&)>& f) {
        for (const auto& [id, node] : st.origin.nodes)
            if (const auto* b = std::get_if<model::BlockPtr>(&node); b && *b && (*b)->is_paragraph())
                for (const auto& in : (*b)->inlines)
                    if (in->type == model::InlineType::Island && in->kind == "change") f(*in);
    };
    // Matches either a parsed change of that kind or a raw element named "w:" plus the kind.
    auto is_move = [](const model::Inline& in, std::string_view name) {
        if (!in.src) return false;
        for (const NodeRef& r : src_nodes(in)->nodes) {
            if (const auto* const* x = std::get_if<const docx::Inline*>(&r))
                if (const auto* c = std::get_if<docx::Change>(&(*x)->v); c && c->kind == name) return true;
            if (const auto* const* x = std::get_if<const xml::Node*>(&r))
                if ((*x)->name() == "w:" + std::string(name)) return true;
        }
        return false;
    };
    // When a move kind was present at opening and none is left now, both its range names are
    // dropped, for example "moveToRangeStart" and "moveToRangeEnd".
    for (const char* kind : {"moveFrom", "moveTo"}) {
        bool had = false;
        move_kinds([&](const model::Inline& in) { had = had || is_move(in, kind); });
        if (!had) continue;
        bool still = false;
        for (const auto& path : model::story_paths(doc))
            if (auto blocks = model::story_blocks(doc, path))
                each_island(*blocks, [&](const model::Inline& in, const model::Block&) { still = still || (in.kind == "change" && is_move(in, kind)); });
        if (!still) {
            st.droppedRanges.insert(std::string(kind) + "RangeStart");
            st.droppedRanges.insert(std::string(kind) + "RangeEnd");
        }
    }

    // Deleted comments.
    std::set<double> openedIds;
    // A comment island from the file is deleted when its label no longer appears and its number is
    // not referenced elsewhere. A label that is not a number is never deleted and adds no id.
    for (const auto& [id, node] : st.origin.nodes)
        if (const auto* b = std::get_if<model::BlockPtr>(&node); b && *b && (*b)->is_paragraph())
            for (const auto& in : (*b)->inlines)
                if (in->type == model::InlineType::Island && in->kind == "comment" && in->src) {
                    double cid = docx::to_number(in->label);
                    if (!std::isnan(cid)) openedIds.insert(cid);
                    if (!labels.count(in->label) && !std::isnan(cid) && !referenced.count(cid)) st.deletedComments.insert(cid);
                }
    if (wo.comments && !st.deletedComments.empty()) {
        auto& list = wo.comments->comments;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const docx::Comment& c) { return c.id && st.deletedComments.count(*c.id); }),
                   list.end());
        st.changedParts.insert("comments");
    }

    // Edited comments.
    for (const model::Inline* in : edited) {
        // With no comments part, edits have nowhere to go.
        if (!wo.comments) break;
        double cid = docx::to_number(in->label);
        // Every comment with the matching id gets a new body built from the island's "text".
        for (auto& c : wo.comments->comments)
            if (c.id && *c.id == cid) {
                std::string text = in->comment.get("text").as_string();
                c.body = comment_body(text, &c.body);
                st.changedParts.insert("comments");
            }
    }

    // New comments: ids after every id in use.
    if (!added.empty()) {
        // `next` is one past the largest id seen in the comments part, in the opened comment
        // islands and in the comment range markers recorded at opening. Example: ids 0 and 3 and a
        // marker 5 give 6. With nothing seen it stays 0.
        double next = 0;
        auto seen = [&](double v) {
            if (!std::isnan(v) && v + 1 > next) next = v + 1;
        };
        if (wo.comments)
            for (const auto& c : wo.comments->comments)
                if (c.id) seen(*c.id);
        for (double v : openedIds) seen(v);
        for (const auto& [p, markers] : st.origin.markers)
            for (const auto& m : markers)
                if (const auto* mk = std::get_if<docx::Marker>(&m.node->v); mk && mk->id && mk->kind.rfind("commentRange", 0) == 0) seen(*mk->id);
        // A comments part is created when the package had none.
        if (!wo.comments) wo.comments = docx::Comments{};
        for (const model::Inline* in : added) {
            docx::Comment c;
            c.id = next;
            c.author = in->comment.get("author").as_string();
            if (const auto* d = in->comment.find("date"); d && d->is_string()) c.date = d->as_string();
            if (const auto* i = in->comment.find("initials"); i && i->is_string()) c.initials = i->as_string();
            c.body = comment_body(in->comment.get("text").as_string(), nullptr);
            wo.comments->comments.push_back(std::move(c));
            // Maps the island id to its new comment id, so the writer can place the reference.
            st.newComments[in->id] = next;
            next += 1;
        }
        st.changedParts.insert("comments");
        // A new comment with a range in the options forces the block at the range position, so
        // that block is written again with the range markers.
        for (const auto& [islandId, pos] : st.options.ranges)
            if (st.newComments.count(islandId)) force_path(st, pos.block);
    }

    // The blocks that held dropped markers are written again without them.
    if (st.deletedComments.empty() && st.droppedRanges.empty()) return;
    // Paragraphs whose recorded markers include a dropped one.
    std::set<const docx::Paragraph*> holders;
    for (const auto& [p, markers] : st.origin.markers)
        for (const auto& m : markers)
            if (st.dropsMarker(*m.node)) holders.insert(p);
    std::set<std::string> leadOwners;
    std::set<const Between*> lists;
    for (const auto& [id, b] : st.origin.between) {
        // Many ids share one `Between`; each list is handled once.
        if (!lists.insert(b.get()).second) continue;
        for (const auto& [owner, leads] : b->leads)
            for (const docx::Block* m : leads)
                if (st.dropsMarker(*m)) leadOwners.insert(owner);
        bool trail = std::any_of(b->trail.begin(), b->trail.end(), [&](const docx::Block* m) { return st.dropsMarker(*m); });
        // Forcing the first block of `at` makes its story fail `story_unchanged`. The list then
        // goes through `writeBlocks`, which leaves the dropped trailing markers out.
        if (trail && !b->at.empty()) leadOwners.insert(b->at.begin()->first);
    }
    force_holders(st, holders, leadOwners);
}

}  // namespace oru::docxdoc
