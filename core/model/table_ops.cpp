// The cell context, what the table operations share, and the operations that add: a table, a
// row, a column, and the row Tab appends after the last cell; and moving between cells.
#include <algorithm>

#include "model/ids.h"
#include "model/model_error.h"
#include "model/query.h"
#include "model/table_ops_parts.h"

namespace oru::model {
namespace table_ops {

// Each id drawn is added to taken_, which fresh_id receives on every call along with the document
// and the editor's generator, so the ids drawn for one operation are tracked together.
std::string FreshIds::operator()() {
    std::string id = fresh_id(doc_, next_, taken_);
    taken_.insert(id);
    return id;
}

// Draws two ids, the cell's first and then its paragraph's; every new cell, covered or not, holds
// one empty paragraph so a caret can be placed in it.
CellPtr new_cell(FreshIds& ids, bool covered) {
    std::string id = ids();
    BlockPtr paragraph = paragraph_node({.id = ids()});
    return cell_node({.id = id,
                      .props = covered ? Value::object({{"covered", true}}) : Value::empty_object(),
                      .blocks = BlockList{paragraph}});
}

// The row's id is drawn before its cells' ids; the row gets one cell per entry of covered, in
// order.
RowPtr new_row(FreshIds& ids, const std::vector<bool>& covered) {
    std::string id = ids();
    std::vector<CellPtr> cells;
    for (bool c : covered) cells.push_back(new_cell(ids, c));
    return row_node({.id = id, .cells = std::move(cells)});
}

// Depth-first in document order: a table is searched row by row and cell by cell before the blocks
// after it, and the first paragraph found anywhere wins.
std::optional<std::string> first_paragraph(const BlockList& blocks) {
    for (const auto& b : blocks) {
        if (b->is_paragraph()) return b->id;
        if (b->is_table())
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells)
                    if (auto inner = first_paragraph(cell->blocks)) return inner;
    }
    return std::nullopt;
}

Selection caret_at(const std::string& block, std::int64_t offset) {
    Position p{block, offset};
    return {p, p};
}

std::optional<Selection> caret_in(const Cell& cell) {
    auto p = first_paragraph(cell.blocks);
    if (!p) return std::nullopt;
    return caret_at(*p);
}

TableStepArgs plain(Value::Object members) {
    TableStepArgs args;
    args.plain = Value::object(std::move(members));
    return args;
}

Value span_change(const Cell& cell, std::size_t cs, std::size_t rs) { return span_props(cell.props, cs, rs); }

Transaction command(const EditState& state, std::vector<Step> steps) {
    return create_transaction(std::move(steps), {.origin = "command",
                                                 .time = state.time,
                                                 .selectionBefore = state.selection,
                                                 .selectionAfter = state.selection});
}

// Applies the transaction only to learn whether the model accepts it, handing back the result for
// callers that need it. A refusal with code model/in-field is rethrown so the editor can report
// it; any other ModelError becomes nullopt.
std::optional<TransactionResult> trial(const DocPtr& doc, const Transaction& tr) {
    try {
        return apply_transaction(doc, tr);
    } catch (const ModelError& e) {
        if (e.code() == "model/in-field") throw;
        return std::nullopt;
    }
}

std::optional<Selection> mapped(const std::optional<Selection>& selection, const TransactionResult& result) {
    if (!selection) return std::nullopt;
    return Selection{map_position(result.maps, selection->anchor), map_position(result.maps, selection->head)};
}

BlockPtr table_by_id(const Document& doc, const std::string& id) {
    auto found = find_block(doc, id);
    return found && found->node->is_table() ? found->node : nullptr;
}

namespace {

// The later end of the selection, in document order.
std::optional<Position> selection_to(const Document& doc, const Selection& sel) {
    try {
        return compare_positions(doc, sel.anchor, sel.head) <= 0 ? sel.head : sel.anchor;
    } catch (const ModelError&) {
        return std::nullopt;  // a selection in no block has no cell
    }
}

}  // namespace
}  // namespace table_ops

using namespace table_ops;

// Only a block whose container is a cell qualifies, and the context is the table directly around
// that cell, even when that table is nested in another.
std::optional<CellContext> cell_at(const Document& doc, const Position& pos) {
    auto block = find_block(doc, pos.block);
    if (!block || block->container.kind != Container::Kind::Cell) return std::nullopt;
    auto cell = find_cell(doc, block->container.key);
    if (!cell || cell->path.size() < 3) return std::nullopt;
    // The cell's path ends with its row index and cell index; before them is the table's.
    std::size_t row = cell->path[cell->path.size() - 2], col = cell->path.back();
    std::vector<std::size_t> table_path(cell->path.begin(), cell->path.end() - 2);
    auto blocks = story_blocks(doc, cell->story);
    if (!blocks) return std::nullopt;
    BlockPtr table;
    BlockList list = *blocks;
    // The path is block index, row and cell repeated once per level of nesting, ending with the
    // table's block index. Example: table path [4, 1, 2, 0] takes block 4 of the story, steps into
    // its row 1, cell 2, and there takes block 0.
    for (std::size_t i = 0; i < table_path.size(); i += 3) {
        table = list[table_path[i]];
        if (i + 3 <= table_path.size()) list = table->rows[table_path[i + 1]]->cells[table_path[i + 2]]->blocks;
    }
    // The table is looked up again by id to fill the context's found field with where it sits.
    auto found = find_block(doc, table->id);
    if (!found) return std::nullopt;
    return CellContext{table->id, table, std::move(*found), row, col, cell->cell};
}

std::optional<CellContext> cell_context(const Document& doc, const std::optional<Selection>& selection) {
    if (!selection) return std::nullopt;
    auto to = selection_to(doc, *selection);
    if (!to) return std::nullopt;
    return cell_at(doc, *to);
}

bool in_table_cell(const EditState& state) { return cell_context(*state.doc, state.selection).has_value(); }

// The table goes right after the block holding the selection's later end, in that block's
// container, with borders set to all and one empty paragraph per cell.
EditResult insert_table(const EditState& state, int rows, int columns) {
    if (!state.selection || rows < 1 || columns < 1) return {};
    auto to = selection_to(*state.doc, *state.selection);
    if (!to) return {};
    auto at = find_block(*state.doc, to->block);
    if (!at) return {};
    FreshIds ids(*state.doc, state.ids);
    std::string table_id = ids();
    std::vector<RowPtr> table_rows;
    for (int r = 0; r < rows; ++r) table_rows.push_back(new_row(ids, std::vector<bool>(columns, false)));
    // The caret is taken before table_rows is moved into the table node, after which the vector
    // may no longer hold the rows.
    auto caret = caret_in(*table_rows.front()->cells.front());
    BlockPtr table = table_node({.id = table_id,
                                 .props = Value::object({{"borders", "all"}}),
                                 .rows = std::move(table_rows)});
    Transaction tr = command(state, {insert_blocks_step(at->container, at->index + 1, {table})});
    tr.selectionAfter = caret;
    if (!trial(state.doc, tr)) return {};
    return tr;
}

namespace {

// The row inserted at `index` of the table: as many cells as `model_row` has; a cell whose place
// lies inside an entry that spans across the new row's place is covered, and that entry grows.
Transaction row_insertion(const EditState& state, const CellContext& ctx, const TableGrid& grid, std::size_t index,
                          std::size_t count, std::optional<Selection>& caret) {
    FreshIds ids(*state.doc, state.ids);
    std::vector<bool> covered(count, false);
    std::vector<std::size_t> grown;
    // A place is covered only when the entry there started in an earlier row, so it spans across
    // the new row; each such entry is recorded once however many places it covers. With index
    // equal to the row count, index_at gives none and nothing is covered.
    for (std::size_t g = 0; g < count; ++g) {
        std::size_t e = grid.index_at(index, g);
        if (e == TableGrid::none || grid.entries()[e].y >= index) continue;
        covered[g] = true;
        if (std::find(grown.begin(), grown.end(), e) == grown.end()) grown.push_back(e);
    }
    RowPtr row = new_row(ids, covered);
    TableStepArgs args = plain({{"index", index}});
    args.row_record = row;
    std::vector<Step> steps{table_step(ctx.table, "insertRow", std::move(args))};
    // Each straddling entry's rowSpan grows by one: an entry with rs 2 crossing the new row gets
    // rowSpan 3.
    for (std::size_t e : grown) {
        const GridEntry& entry = grid.entries()[e];
        steps.push_back(table_step(ctx.table, "setCell",
                                   plain({{"cell", entry.cell->id},
                                          {"props", span_change(*entry.cell, entry.cs, entry.rs + 1)}})));
    }
    // The caret goes to the first cell of the new row that is not covered; if every cell is
    // covered it stays empty and the caller keeps the current selection.
    caret.reset();
    for (std::size_t g = 0; g < count && !caret; ++g)
        if (!covered[g]) caret = caret_in(*row->cells[g]);
    return command(state, std::move(steps));
}

}  // namespace

EditResult insert_row_at(const EditState& state, std::string_view where) {
    if (where != "above" && where != "below") return {};
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return {};
    TableGrid grid(*ctx->node);
    const GridEntry* entry = grid.at(ctx->row, ctx->col);
    if (!entry) return {};
    // Above inserts at the entry's top row, below just past its bottom row: an entry at y 1 with
    // rs 2 gives index 3. The new row copies the cell count of the entry's top row.
    std::size_t index = where == "above" ? entry->y : entry->y + entry->rs;
    index = std::min(index, grid.rows());
    std::optional<Selection> caret;
    Transaction tr = row_insertion(state, *ctx, grid, index, ctx->node->rows[entry->y]->cells.size(), caret);
    if (caret) tr.selectionAfter = caret;
    if (!trial(state.doc, tr)) return {};
    return tr;
}

EditResult insert_column_at(const EditState& state, std::string_view where) {
    if (where != "left" && where != "right") return {};
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return {};
    TableGrid grid(*ctx->node);
    const GridEntry* entry = grid.at(ctx->row, ctx->col);
    if (!entry) return {};
    // Left inserts at the entry's first column, right just past its last: x 0 with cs 2 gives
    // index 2.
    const std::size_t index = where == "left" ? entry->x : entry->x + entry->cs;
    FreshIds ids(*state.doc, state.ids);
    TableStepArgs args = plain({{"index", index}});
    std::vector<std::size_t> grown;
    // Each row gets one new cell at index; it is covered when the entry holding that position
    // starts left of it, so that entry straddles the new column and its colSpan grows by one. A
    // row shorter than index has no entry there and gets a plain cell.
    for (std::size_t r = 0; r < grid.rows(); ++r) {
        std::size_t e = grid.index_at(r, index);
        bool covered = e != TableGrid::none && grid.entries()[e].x < index;
        args.cells.push_back(new_cell(ids, covered));
        if (covered && std::find(grown.begin(), grown.end(), e) == grown.end()) grown.push_back(e);
    }
    std::vector<Step> steps{table_step(ctx->table, "insertColumn", std::move(args))};
    for (std::size_t e : grown) {
        const GridEntry& g = grid.entries()[e];
        steps.push_back(table_step(ctx->table, "setCell",
                                   plain({{"cell", g.cell->id}, {"props", span_change(*g.cell, g.cs + 1, g.rs)}})));
    }
    Transaction tr = command(state, std::move(steps));
    if (!trial(state.doc, tr)) return {};
    return tr;
}

// Tab and Shift+Tab step through grid entries in row-major order, so a merged cell is visited once
// and covered positions are skipped. Any negative dir counts as backward and any positive one as
// forward.
EditResult move_to_cell(const EditState& state, int dir) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx || dir == 0) return {};
    TableGrid grid(*ctx->node);
    std::size_t here = grid.index_at(ctx->row, ctx->col);
    if (here == TableGrid::none) return {};
    const auto& entries = grid.entries();
    if (dir < 0) {
        // Shift+Tab from the first entry does nothing.
        if (here == 0) return {};
        auto caret = caret_in(*entries[here - 1].cell);
        if (!caret) return {};
        return *caret;
    }
    // Moving to an existing cell returns a selection only, with no transaction.
    if (here + 1 < entries.size()) {
        auto caret = caret_in(*entries[here + 1].cell);
        if (!caret) return {};
        return *caret;
    }
    // After the last cell: a row appended below the last row, as many cells as that row has.
    std::optional<Selection> caret;
    Transaction tr =
        row_insertion(state, *ctx, grid, grid.rows(), ctx->node->rows.back()->cells.size(), caret);
    if (caret) tr.selectionAfter = caret;
    if (!trial(state.doc, tr)) return {};
    return tr;
}

}  // namespace oru::model
