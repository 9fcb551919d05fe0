// Deleting the row, the column or the table at the cursor. Spans that cross the deleted line
// shrink; a merged cell that starts on it hands its span to the cell next to it.
#include "model/query.h"
#include "model/table_ops_parts.h"

namespace oru::model {
using namespace table_ops;

namespace {

// The caret at the cell that shows grid position (row, col) of a table, or nothing.
std::optional<Selection> caret_at_grid(const Block& table, std::size_t row, std::size_t col) {
    TableGrid grid(table);
    const GridEntry* entry = grid.at(row, col);
    return entry ? caret_in(*entry->cell) : std::nullopt;
}

EditResult delete_table(const EditState& state, const CellContext& ctx) {
    const FoundBlock& at = ctx.found;
    auto container = container_blocks(*state.doc, at.container);
    if (!container) return {};
    std::vector<Step> steps;
    if (container->blocks.size() == 1) {
        // The container must keep a block: an empty paragraph takes the table's place.
        FreshIds ids(*state.doc, state.ids);
        steps.push_back(insert_blocks_step(at.container, at.index + 1, {paragraph_node({.id = ids()})}));
    }
    steps.push_back(remove_blocks_step({ctx.table}));
    Transaction tr = command(state, std::move(steps));
    auto result = trial(state.doc, tr);
    if (!result) return {};
    tr.selectionAfter.reset();
    if (auto after = container_blocks(*result->doc, at.container); after && !after->blocks.empty()) {
        std::size_t i = at.index < after->blocks.size() ? at.index : after->blocks.size() - 1;
        if (after->blocks[i]->is_paragraph()) tr.selectionAfter = caret_at(after->blocks[i]->id);
    }
    return tr;
}

}  // namespace

EditResult delete_table_at_cursor(const EditState& state) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return {};
    return delete_table(state, *ctx);
}

EditResult delete_row_at_cursor(const EditState& state) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return {};
    const Block& table = *ctx->node;
    if (table.rows.size() == 1) return delete_table(state, *ctx);
    const std::size_t r = ctx->row;
    TableGrid grid(table);
    std::vector<Step> steps;
    for (const GridEntry& e : grid.entries()) {
        if (e.y < r && r <= e.y + e.rs - 1) {
            steps.push_back(table_step(ctx->table, "setCell",
                                       plain({{"cell", e.cell->id}, {"props", span_change(*e.cell, e.cs, e.rs - 1)}})));
        } else if (e.y == r && e.rs > 1 && r + 1 < table.rows.size() && e.x < table.rows[r + 1]->cells.size()) {
            // The cell below takes over the rest of the span; the merged content goes with the row.
            const Cell& below = *table.rows[r + 1]->cells[e.x];
            steps.push_back(table_step(ctx->table, "setCell",
                                       plain({{"cell", below.id}, {"props", span_change(below, e.cs, e.rs - 1)}})));
        }
    }
    steps.push_back(table_step(ctx->table, "removeRow", plain({{"index", r}})));
    Transaction tr = command(state, std::move(steps));
    auto result = trial(state.doc, tr);
    if (!result) return {};
    tr.selectionAfter = mapped(state.selection, *result);
    if (BlockPtr after = table_by_id(*result->doc, ctx->table)) {
        // The first uncovered cell of the row that follows, or of the row before at the end.
        std::size_t row = r < after->rows.size() ? r : r - 1;
        std::optional<Selection> caret;
        for (const auto& cell : after->rows[row]->cells)
            if (!is_covered(*cell) && (caret = caret_in(*cell))) break;
        if (!caret) caret = caret_at_grid(*after, row, 0);
        if (caret) tr.selectionAfter = caret;
    }
    return tr;
}

EditResult delete_column_at_cursor(const EditState& state) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return {};
    const Block& table = *ctx->node;
    bool single = true;
    for (const auto& row : table.rows) single = single && row->cells.size() <= 1;
    if (single) return delete_table(state, *ctx);
    const std::size_t c = ctx->col;
    TableGrid grid(table);
    std::vector<Step> steps;
    for (const GridEntry& e : grid.entries()) {
        if (e.x < c && c <= e.x + e.cs - 1) {
            steps.push_back(table_step(ctx->table, "setCell",
                                       plain({{"cell", e.cell->id}, {"props", span_change(*e.cell, e.cs - 1, e.rs)}})));
        } else if (e.x == c && e.cs > 1 && c + 1 < table.rows[e.y]->cells.size()) {
            // The cell to the right takes over the rest of the span.
            const Cell& right = *table.rows[e.y]->cells[c + 1];
            steps.push_back(table_step(ctx->table, "setCell",
                                       plain({{"cell", right.id}, {"props", span_change(right, e.cs - 1, e.rs)}})));
        }
    }
    steps.push_back(table_step(ctx->table, "removeColumn", plain({{"index", c}})));
    Transaction tr = command(state, std::move(steps));
    auto result = trial(state.doc, tr);
    if (!result) return {};
    tr.selectionAfter = mapped(state.selection, *result);
    if (BlockPtr after = table_by_id(*result->doc, ctx->table); after && ctx->row < after->rows.size()) {
        // The cell right of the cursor's cell (now at its index), or left of it at the end.
        std::size_t count = after->rows[ctx->row]->cells.size();
        if (count > 0) {
            std::size_t col = c < count ? c : count - 1;
            if (auto caret = caret_at_grid(*after, ctx->row, col)) tr.selectionAfter = caret;
        }
    }
    return tr;
}

}  // namespace oru::model
