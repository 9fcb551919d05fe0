/*
 * Builds new documents from old ones by copying only the records between a changed block list and
 * the document root and sharing the rest. replace_block finds the list holding a found block (a
 * story's top level or a cell's blocks), sets or splices it, and writes it back through
 * with_blocks_at. with_blocks_at rebuilds any nested table, row and cell records with rebuild and
 * hands the story's new list to with_story. When a change cannot move any block, the old
 * document's cached index, order and id set are seeded into the new one rather than being computed
 * again.
 */
#include "model/update.h"

#include <cassert>

namespace oru::model {
namespace {


// The block list `list` with the cell at path[pos..pos+3) (and deeper) holding `blocks`.
BlockList rebuild(const BlockList& list, const std::vector<std::size_t>& path, std::size_t pos, const BlockList& blocks) {
    // The path holds one triple (table index, row index, cell index) per nesting level; for
    // example, {2,0,1,0,3,0} names cell 0 of row 3 of the first table inside cell 1 of row 0 of
    // the table at index 2.
    const BlockPtr& table = list[path[pos]];
    const RowPtr& row = table->rows[path[pos + 1]];
    const CellPtr& cell = row->cells[path[pos + 2]];
    auto new_cell = std::make_shared<Cell>(*cell);
    // The recursion ends once every triple is used, so the path length must be a multiple of
    // three.
    new_cell->blocks = pos + 3 == path.size() ? blocks : rebuild(cell->blocks, path, pos + 3, blocks);
    auto new_row = std::make_shared<Row>(*row);
    new_row->cells[path[pos + 2]] = std::move(new_cell);
    auto new_table = std::make_shared<Block>(*table);
    new_table->rows[path[pos + 1]] = std::move(new_row);
    // The list is const, so set yields a new list, and the copied table takes the place of the old
    // one.
    return list.set(path[pos], std::move(new_table));
}

// True when both blocks hold the same image and island ids in the same order; text and breaks are
// ignored.
bool same_inline_ids(const Block& a, const Block& b) {
    std::vector<std::string> x, y;
    for (const auto& in : a.inlines)
        if (in->type == InlineType::Image || in->type == InlineType::Island) x.push_back(in->id);
    for (const auto& in : b.inlines)
        if (in->type == InlineType::Image || in->type == InlineType::Island) y.push_back(in->id);
    return x == y;
}

}  // namespace

DocPtr with_story(const DocPtr& doc, const std::string& path, std::optional<BlockList> blocks) {
    auto out = std::make_shared<Document>(*doc);
    if (path == "body") {
        assert(blocks);
        out->stories.body = *blocks;
        return out;
    }
    auto slash = path.find('/');
    std::string field = path.substr(0, slash), key = path.substr(slash + 1);
    // A prefix other than headers, footers or notes falls through to the boxes map.
    StoryMap* map = field == "headers"   ? &out->stories.headers
                    : field == "footers" ? &out->stories.footers
                    : field == "notes"   ? &out->stories.notes
                                         : &out->stories.boxes;
    *map = blocks ? map->set(key, *blocks) : map->erase(key);
    return out;
}

DocPtr with_blocks_at(const DocPtr& doc, const std::string& story, const std::vector<std::size_t>& path,
                      const BlockList& blocks) {
    if (path.empty()) return with_story(doc, story, blocks);
    // The story is dereferenced without a check, so it must exist.
    BlockList top = *story_blocks(*doc, story);
    return with_story(doc, story, rebuild(top, path, 0, blocks));
}

DocPtr replace_block(const DocPtr& doc, const FoundBlock& found, const std::vector<BlockPtr>& blocks) {
    // The last path entry is the block's own index within its list; the entries before it, if any,
    // are the cell path.
    std::vector<std::size_t> cell_path(found.path.begin(), found.path.end() - 1);
    BlockList list;
    if (cell_path.empty()) {
        list = *story_blocks(*doc, found.story);
    } else {
        auto cell = container_blocks(*doc, found.container);
        list = cell->blocks;
    }
    // Zero or several blocks splice out the single slot: replacing index 4 with two blocks puts
    // them at 4 and 5 and moves every later block one place on.
    BlockList changed = blocks.size() == 1 ? list.set(found.index, blocks[0]) : list.splice(found.index, 1, blocks);
    DocPtr out = with_blocks_at(doc, found.story, cell_path, changed);
    // A block replaced by one of the same id and shape leaves every location as it was: the id
    // index and the document order carry over, and so does the id set when the inline ids match.
    if (blocks.size() == 1) {
        const Block& a = *found.node;
        const Block& b = *blocks[0];
        // Tables must also hold the very same row records, since the vectors of row pointers are
        // compared element by element.
        bool same_shape = a.id == b.id && a.type == b.type && (!a.is_table() || a.rows == b.rows);
        if (same_shape) {
            // peek only yields a value already computed, so nothing is built here merely to be
            // carried over.
            if (auto index = doc->index_cache.peek()) out->index_cache.seed(index);
            if (auto order = doc->order_cache.peek()) out->order_cache.seed(order);
            if (same_inline_ids(a, b))
                if (auto ids = doc->ids_cache.peek()) out->ids_cache.seed(ids);
        }
    }
    return out;
}

namespace {
// Fields other than the stories leave every derived value as it was.
DocPtr carrying_caches(const DocPtr& doc, std::shared_ptr<Document> out) {
    if (auto index = doc->index_cache.peek()) out->index_cache.seed(index);
    if (auto order = doc->order_cache.peek()) out->order_cache.seed(order);
    if (auto ids = doc->ids_cache.peek()) out->ids_cache.seed(ids);
    return out;
}
}  // namespace

DocPtr with_sections(const DocPtr& doc, std::vector<SectionPtr> sections) {
    auto out = std::make_shared<Document>(*doc);
    out->sections = std::move(sections);
    return carrying_caches(doc, out);
}
DocPtr with_styles(const DocPtr& doc, OrderedMap<Value> styles) {
    auto out = std::make_shared<Document>(*doc);
    out->styles = std::move(styles);
    return carrying_caches(doc, out);
}
DocPtr with_lists(const DocPtr& doc, OrderedMap<Value> lists) {
    auto out = std::make_shared<Document>(*doc);
    out->lists = std::move(lists);
    return carrying_caches(doc, out);
}
DocPtr with_assets(const DocPtr& doc, OrderedMap<AssetPtr> assets) {
    auto out = std::make_shared<Document>(*doc);
    out->assets = std::move(assets);
    return carrying_caches(doc, out);
}

}  // namespace oru::model
