#pragma once
// Pure queries on a document. Lookups by id go through an index built once per document record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/position.h"

namespace oru::model {

// { story } or { cell }: the block list a block sits in.
struct Container {
    enum class Kind : std::uint8_t { Story, Cell };
    Kind kind = Kind::Story;
    std::string key;  // the story path or the cell id
    static Container story(std::string path) { return {Kind::Story, std::move(path)}; }
    static Container cell(std::string id) { return {Kind::Cell, std::move(id)}; }
    friend bool operator==(const Container&, const Container&) = default;
};

struct FoundBlock {
    BlockPtr node{};
    std::vector<std::size_t> path{};  // indices from the story down
    Container container{};
    std::size_t index = 0;  // its place in the container
    std::string story{};      // the story path
};

struct FoundCell {
    CellPtr cell{};
    std::vector<std::size_t> path{};  // ends with row index, cell index
    std::string story{};
};

struct FoundContainer {
    BlockList blocks{};
    std::string story{};
    std::vector<std::size_t> path{};  // empty for a story; for a cell, the cell's path
};

std::vector<std::string> story_paths(const Document& doc);
// The block list of a story, or nothing when the path names no story.
std::optional<BlockList> story_blocks(const Document& doc, std::string_view path);
std::optional<FoundBlock> find_block(const Document& doc, std::string_view id);
std::optional<FoundCell> find_cell(const Document& doc, std::string_view id);
std::optional<FoundContainer> container_blocks(const Document& doc, const Container& container);
// Finds the row with this id: the row, and its path (ending with the row index).
struct FoundRow {
    RowPtr row{};
    std::vector<std::size_t> path{};
    std::string story{};
};
std::optional<FoundRow> find_row(const Document& doc, std::string_view id);

// Map block id -> ordinal, blocks of all stories in story order, depth first (a table's cell
// blocks come right after the table). Cached per document record.
std::shared_ptr<const DocumentOrder> document_order(const Document& doc);
// -1, 0 or 1; raises model/unknown-block for a block in no story.
int compare_positions(const Document& doc, const Position& a, const Position& b);
// Every id in the document (blocks, rows, cells, images, islands). Cached per document record.
std::shared_ptr<const IdSet> collect_ids(const Document& doc);
// The id -> location index of blocks, rows and cells. Cached per document record.
std::shared_ptr<const IdIndex> id_index(const Document& doc);

// Length of a block for positions: the paragraph length, 0 for any other block.
std::size_t block_length(const Block& b);
// Raises model/bad-position unless the offset is valid in the block (see Position).
void check_offset(const Block& b, std::int64_t offset);

// The ids of a block and everything nested in it (rows, cells, blocks, images, islands).
void collect_node_ids(const Block& b, std::vector<std::string>& out);
void collect_row_ids(const Row& r, std::vector<std::string>& out);
// The ids of a block and the blocks nested in it (no rows, cells or inlines).
void collect_block_ids(const Block& b, std::vector<std::string>& out);

}  // namespace oru::model
