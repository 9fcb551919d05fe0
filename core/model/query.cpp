/*
 * Answers read-only questions about a document: its story paths, where a block, row or cell with a
 * given id sits, how two positions compare, which ids it holds and whether an offset is valid.
 * Every traversal visits the stories in one order: body first, then headers, footers, notes and
 * boxes, each in its map's key order. id_index records each id's story and index path, and the
 * find functions resolve that path back to records with walk. The index, the block order and the
 * id set are each obtained through a cache held on the document record.
 */
#include "model/query.h"

#include "model/model_error.h"

namespace oru::model {
namespace {

// Any other name gives nullptr, which story_blocks reports as no such story.
const StoryMap* story_map(const Stories& s, std::string_view field) {
    if (field == "headers") return &s.headers;
    if (field == "footers") return &s.footers;
    if (field == "notes") return &s.notes;
    if (field == "boxes") return &s.boxes;
    return nullptr;
}

// Visits every story in story order: body, then each map in insertion order.
template <typename F>
void each_story(const Document& doc, F&& f) {
    // Map stories are named field/key, for example "notes/n1".
    f(std::string("body"), doc.stories.body);
    for (const char* field : {"headers", "footers", "notes", "boxes"})
        for (const auto& [key, blocks] : *story_map(doc.stories, field)) f(std::string(field) + "/" + key, blocks);
}

// One path vector serves the whole walk: each level pushes its index and pops it on the way out,
// and every location stores a copy. A block in a cell gets block, row, cell, block, e.g. [2, 0, 1,
// 0]. try_emplace keeps the first location when an id repeats.
void index_blocks(IdIndex& index, const std::string& story, const BlockList& blocks, std::vector<std::size_t>& path) {
    std::size_t i = 0;
    for (const auto& b : blocks) {
        path.push_back(i++);
        index.try_emplace(b->id, NodeLocation{NodeLocation::Kind::Block, story, path});
        if (b->is_table()) {
            for (std::size_t r = 0; r < b->rows.size(); ++r) {
                const Row& row = *b->rows[r];
                path.push_back(r);
                index.try_emplace(row.id, NodeLocation{NodeLocation::Kind::Row, story, path});
                for (std::size_t c = 0; c < row.cells.size(); ++c) {
                    path.push_back(c);
                    index.try_emplace(row.cells[c]->id, NodeLocation{NodeLocation::Kind::Cell, story, path});
                    index_blocks(index, story, row.cells[c]->blocks, path);
                    path.pop_back();
                }
                path.pop_back();
            }
        }
        path.pop_back();
    }
}

void order_blocks(DocumentOrder& order, const BlockList& blocks) {
    for (const auto& b : blocks) {
        // The ordinal is the map's size before insertion, and a repeated id is not added, so
        // ordinals stay consecutive. A table gets its ordinal before any block in its cells.
        order.try_emplace(b->id, order.size());
        if (b->is_table())
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells) order_blocks(order, cell->blocks);
    }
}

// Only images and islands carry ids; text and break inlines add nothing.
void collect_inline_ids(const Block& b, std::vector<std::string>& out) {
    for (const auto& in : b.inlines)
        if (in->type == InlineType::Image || in->type == InlineType::Island) out.push_back(in->id);
}

}  // namespace

std::vector<std::string> story_paths(const Document& doc) {
    std::vector<std::string> out;
    each_story(doc, [&](const std::string& path, const BlockList&) { out.push_back(path); });
    return out;
}

std::optional<BlockList> story_blocks(const Document& doc, std::string_view path) {
    if (path == "body") return doc.stories.body;
    auto slash = path.find('/');
    // Apart from "body", a path with no slash names no story. The split is at the first slash, so
    // "boxes/a/b" looks up key "a/b".
    if (slash == std::string_view::npos) return std::nullopt;
    const StoryMap* map = story_map(doc.stories, path.substr(0, slash));
    if (!map) return std::nullopt;
    const BlockList* blocks = map->find(path.substr(slash + 1));
    if (!blocks) return std::nullopt;
    return *blocks;
}

std::shared_ptr<const IdIndex> id_index(const Document& doc) {
    return doc.index_cache.get([&] {
        auto index = std::make_shared<IdIndex>();
        // Shared across stories; index_blocks leaves it empty after each one.
        std::vector<std::size_t> path;
        each_story(doc, [&](const std::string& story, const BlockList& blocks) {
            index_blocks(*index, story, blocks, path);
        });
        return std::shared_ptr<const IdIndex>(std::move(index));
    });
}

namespace {

// Walks a path of indices from a story down. Returns false when the path leads nowhere.
struct Walk {
    BlockPtr block;
    RowPtr row;
    CellPtr cell;       // the innermost cell passed or reached
    BlockList list;     // the list the block sits in
};

// Path indices alternate block, row, cell, then block again inside that cell's blocks, and the
// walk may stop after any of them. w.row is cleared at each block, so a path ending on a block
// leaves it null. w.cell keeps the last cell passed, which find_block uses as the container. An
// index out of range, or a row index under a non-table, gives false.
bool walk(const Document& doc, const std::string& story, const std::vector<std::size_t>& path, Walk& w) {
    auto blocks = story_blocks(doc, story);
    if (!blocks) return false;
    w.list = *blocks;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] >= w.list.size()) return false;
        w.block = w.list[path[i]];
        w.row = nullptr;
        ++i;
        if (i == path.size()) return true;
        if (!w.block->is_table() || path[i] >= w.block->rows.size()) return false;
        w.row = w.block->rows[path[i]];
        ++i;
        if (i == path.size()) return true;
        if (path[i] >= w.row->cells.size()) return false;
        w.cell = w.row->cells[path[i]];
        ++i;
        if (i == path.size()) return true;
        w.list = w.cell->blocks;
    }
    // Only an empty path gets here.
    return false;
}

}  // namespace

std::optional<FoundBlock> find_block(const Document& doc, std::string_view id) {
    auto index = id_index(doc);
    auto it = index->find(std::string(id));
    // An id indexed as a row or cell is not a block.
    if (it == index->end() || it->second.kind != NodeLocation::Kind::Block) return std::nullopt;
    Walk w;
    if (!walk(doc, it->second.story, it->second.path, w)) return std::nullopt;
    FoundBlock f;
    f.node = w.block;
    f.path = it->second.path;
    f.story = it->second.story;
    f.index = f.path.back();
    // A one-element path means the block sits directly in the story; otherwise it sits in the
    // innermost cell the walk passed.
    f.container = f.path.size() == 1 ? Container::story(f.story) : Container::cell(w.cell->id);
    return f;
}

std::optional<FoundCell> find_cell(const Document& doc, std::string_view id) {
    auto index = id_index(doc);
    auto it = index->find(std::string(id));
    if (it == index->end() || it->second.kind != NodeLocation::Kind::Cell) return std::nullopt;
    Walk w;
    if (!walk(doc, it->second.story, it->second.path, w)) return std::nullopt;
    return FoundCell{w.cell, it->second.path, it->second.story};
}

std::optional<FoundRow> find_row(const Document& doc, std::string_view id) {
    auto index = id_index(doc);
    auto it = index->find(std::string(id));
    if (it == index->end() || it->second.kind != NodeLocation::Kind::Row) return std::nullopt;
    Walk w;
    if (!walk(doc, it->second.story, it->second.path, w)) return std::nullopt;
    return FoundRow{w.row, it->second.path, it->second.story};
}

std::optional<FoundContainer> container_blocks(const Document& doc, const Container& container) {
    if (container.kind == Container::Kind::Story) {
        auto blocks = story_blocks(doc, container.key);
        if (!blocks) return std::nullopt;
        return FoundContainer{*blocks, container.key, {}};
    }
    auto cell = find_cell(doc, container.key);
    if (!cell) return std::nullopt;
    return FoundContainer{cell->cell->blocks, cell->story, cell->path};
}

std::shared_ptr<const DocumentOrder> document_order(const Document& doc) {
    return doc.order_cache.get([&] {
        auto order = std::make_shared<DocumentOrder>();
        each_story(doc, [&](const std::string&, const BlockList& blocks) { order_blocks(*order, blocks); });
        return std::shared_ptr<const DocumentOrder>(std::move(order));
    });
}

// Both blocks must be in the order, even when they are the same block. Within one block the
// offsets decide, e.g. 3 against 5 gives -1. Across blocks the ordinals decide, and the result is
// never 0.
int compare_positions(const Document& doc, const Position& a, const Position& b) {
    auto order = document_order(doc);
    auto ia = order->find(a.block);
    if (ia == order->end()) throw ModelError("model/unknown-block", "no block " + a.block);
    auto ib = order->find(b.block);
    if (ib == order->end()) throw ModelError("model/unknown-block", "no block " + b.block);
    if (a.block == b.block) return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
    return ia->second < ib->second ? -1 : 1;
}

void collect_block_ids(const Block& b, std::vector<std::string>& out) {
    out.push_back(b.id);
    if (b.is_table())
        for (const auto& row : b.rows)
            for (const auto& cell : row->cells)
                for (const auto& inner : cell->blocks) collect_block_ids(*inner, out);
}

// The order is the row id, then for each cell its id followed by everything nested in it, through
// collect_node_ids.
void collect_row_ids(const Row& r, std::vector<std::string>& out) {
    out.push_back(r.id);
    for (const auto& cell : r.cells) {
        out.push_back(cell->id);
        for (const auto& inner : cell->blocks) collect_node_ids(*inner, out);
    }
}

void collect_node_ids(const Block& b, std::vector<std::string>& out) {
    out.push_back(b.id);
    if (b.is_paragraph()) collect_inline_ids(b, out);
    if (b.is_table())
        for (const auto& row : b.rows) collect_row_ids(*row, out);
}

std::shared_ptr<const IdSet> collect_ids(const Document& doc) {
    return doc.ids_cache.get([&] {
        auto ids = std::make_shared<IdSet>();
        std::vector<std::string> all;
        // The ids are gathered into a vector in story order and then inserted into the set in one
        // call.
        each_story(doc, [&](const std::string&, const BlockList& blocks) {
            for (const auto& b : blocks) collect_node_ids(*b, all);
        });
        ids->insert(all.begin(), all.end());
        return std::shared_ptr<const IdSet>(std::move(ids));
    });
}

std::size_t block_length(const Block& b) { return b.is_paragraph() ? paragraph_length(b.inlines) : 0; }

void check_offset(const Block& b, std::int64_t offset) {
    std::size_t length = block_length(b);
    // Valid offsets run from 0 to the length inclusive; a table or block island has length 0, so
    // only 0 passes.
    if (offset < 0 || static_cast<std::size_t>(offset) > length)
        throw ModelError("model/bad-position", "offset " + std::to_string(offset) + " outside " + b.id + " (0 to " +
                                                   std::to_string(length) + ")");
    // Next, the offset must not split a surrogate pair. Example: "a" followed by one surrogate
    // pair has length 3; offsets 1 and 3 pass, while 2 falls between the pair and throws.
    std::size_t pos = 0, at = static_cast<std::size_t>(offset);
    for (const auto& in : b.inlines) {
        std::size_t len = inline_length(*in);
        // Only an offset strictly inside a text inline can split a pair; offsets at an inline's
        // edges never do.
        if (at > pos && at < pos + len && in->type == InlineType::Text) {
            char16_t before = in->text[at - pos - 1], after = in->text[at - pos];
            if (before >= 0xD800 && before <= 0xDBFF && after >= 0xDC00 && after <= 0xDFFF)
                throw ModelError("model/bad-position",
                                 "offset " + std::to_string(offset) + " of " + b.id + " is inside a surrogate pair");
            return;
        }
        pos += len;
        // Once the running position reaches the offset, no later inline can contain it strictly.
        if (pos >= at) return;
    }
}

}  // namespace oru::model
