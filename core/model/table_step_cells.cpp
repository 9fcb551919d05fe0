// Table step operations on merged cells: merge a rectangle, split a merged cell, and replace all
// rows at once (how merges and splits are undone).
#include "model/node.h"
#include "model/table_grid.h"
#include "model/table_step_parts.h"
#include "model/validate.h"

namespace oru::model::table_rules {
namespace {

// Also true for a cell with no blocks at all. Such cells give nothing to the merge and get no
// filler.
bool only_empty_paragraphs(const Cell& cell) {
    for (const auto& b : cell.blocks)
        if (!b->is_paragraph() || !b->inlines.empty()) return false;
    return true;
}

// A covered cell keeps its other props but carries no spans of its own.
Value covered_props(const Value& props) {
    return props.without("colSpan").without("rowSpan").with("covered", true);
}

// The row pointers are copied as they stand. Because the edits go through with_* copies, these
// still point at the rows from before the edit, so setRows with them restores the table.
TableStepArgs old_rows(const Block& table) {
    TableStepArgs args;
    args.row_records = table.rows;
    return args;
}

}  // namespace

// Needs whole-number row, col, rows and cols. The rectangle must hold at least two cells: rows=1
// with cols=2 passes, while rows=1 with cols=1 is refused.
StepResult merge_cells(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    const Value& a = s.args.plain;
    auto row = whole(a.get("row")), col = whole(a.get("col"));
    auto rows = whole(a.get("rows")), cols = whole(a.get("cols"));
    if (!row || !col || !rows || !cols || *rows < 1 || *cols < 1 || (*rows < 2 && *cols < 2))
        bad_step("mergeCells needs a rectangle of two cells or more");
    const std::int64_t row_count = static_cast<std::int64_t>(table.rows.size());
    // The comparison `*rows > row_count - *row` avoids computing row + rows, which could overflow.
    // With 3 rows, row=2 and rows=2 gives 2 > 1, so the step is refused.
    if (*row < 0 || *col < 0 || *row > row_count || *rows > row_count - *row)
        bad_step("the rectangle runs past the table");
    const std::size_t y0 = *row, x0 = *col, y_end = y0 + *rows;
    // Rows may differ in cell count, so each row in the rectangle has to hold columns col to
    // col+cols-1 itself.
    for (std::size_t y = y0; y < y_end; ++y) {
        auto cells = static_cast<std::int64_t>(table.rows[y]->cells.size());
        if (*col > cells || *cols > cells - *col) bad_step("the rectangle runs past the table");
    }
    const std::size_t x_end = x0 + *cols;
    TableGrid grid(table);
    // Any merged cell must lie wholly inside or wholly outside the rectangle. A 2×2 cell at (0,0)
    // with a rectangle starting at row 1 overlaps without being inside, so it is refused. Plain
    // 1×1 cells cannot be cut and are skipped.
    for (const GridEntry& e : grid.entries()) {
        if (e.cs == 1 && e.rs == 1) continue;
        bool overlaps = e.y < y_end && y0 < e.y + e.rs && e.x < x_end && x0 < e.x + e.cs;
        bool inside = e.y >= y0 && e.y + e.rs <= y_end && e.x >= x0 && e.x + e.cs <= x_end;
        if (overlaps && !inside) bad_step("the rectangle cuts the merged cell " + e.cell->id);
    }

    // The contents of the other cells follow the top-left cell's, in reading order; a cell that
    // gives its blocks away keeps an empty paragraph (a filler), since no cell may be empty.
    std::vector<BlockPtr> moved;
    // Donors are collected row by row, then left to right. The rebuild loop below walks the same
    // order, so it can match donors by advancing next_filler alone.
    std::vector<std::pair<std::size_t, std::size_t>> donors;
    for (std::size_t y = y0; y < y_end; ++y)
        for (std::size_t x = x0; x < x_end; ++x) {
            const Cell& cell = *table.rows[y]->cells[x];
            if ((y == y0 && x == x0) || is_covered(cell) || only_empty_paragraphs(cell)) continue;
            for (const auto& b : cell.blocks) moved.push_back(b);
            donors.emplace_back(y, x);
        }
    // At least one filler id per donor is required; any extra ids are ignored.
    const Value::Array& filler_ids = a.get("fillers").as_array();
    if (filler_ids.size() < donors.size())
        bad_step("mergeCells needs " + std::to_string(donors.size()) + " filler ids");
    std::vector<BlockPtr> fillers;
    std::vector<std::string> used;
    for (std::size_t i = 0; i < donors.size(); ++i) {
        fillers.push_back(paragraph_node({.id = filler_ids[i].as_string()}));
        validate_block(*fillers.back());
        used.push_back(fillers.back()->id);
    }
    check_ids_unused(*t.doc, used);

    // Starts from the old row pointers; only rows y0 to y_end-1 are replaced below.
    std::vector<RowPtr> new_rows = table.rows;
    std::size_t next_filler = 0;
    for (std::size_t y = y0; y < y_end; ++y) {
        std::vector<CellPtr> cells = table.rows[y]->cells;
        for (std::size_t x = x0; x < x_end; ++x) {
            const Cell& cell = *cells[x];
            // The top-left cell keeps its own blocks, takes the moved blocks after them, and gets
            // spans equal to the rectangle. For rows=2 and cols=3 that is span_props(props, 3, 2),
            // columns first.
            if (y == y0 && x == x0) {
                std::vector<BlockPtr> blocks = cell.blocks.to_vector();
                blocks.insert(blocks.end(), moved.begin(), moved.end());
                auto merged = with_blocks(cell, std::move(blocks));
                cells[x] = with_props(*merged, span_props(cell.props, x_end - x0, y_end - y0));
                continue;
            }
            bool donor = next_filler < donors.size() && donors[next_filler] == std::make_pair(y, x);
            // Every other cell in the rectangle becomes covered. Non-donors keep their own blocks,
            // which are empty paragraphs or the blocks of an already covered cell.
            CellPtr out = with_props(cell, covered_props(cell.props));
            if (donor) out = with_blocks(*out, BlockList{fillers[next_filler++]});
            cells[x] = std::move(out);
        }
        new_rows[y] = with_cells(*table.rows[y], std::move(cells));
    }
    // No block leaves the table (donor blocks move into the top-left cell), so no removed list and
    // no position map are passed.
    std::vector<std::string> changed;
    for (const auto& b : moved) changed.push_back(b->id);
    changed.insert(changed.end(), used.begin(), used.end());
    return rebuilt(t, with_rows(table, std::move(new_rows)), inverse_step(t, "setRows", old_rows(table)), touched,
                   changed);
}

// Needs a cell at whole-number row and col whose span is greater than 1 in at least one direction;
// otherwise the step is refused.
StepResult split_cell(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    Value row_arg = s.args.plain.get("row"), col_arg = s.args.plain.get("col");
    auto row = whole(row_arg), col = whole(col_arg);
    bool exists = row && col && *row >= 0 && *col >= 0 && static_cast<std::size_t>(*row) < table.rows.size() &&
                  static_cast<std::size_t>(*col) < table.rows[*row]->cells.size();
    if (!exists) bad_step("no cell at " + describe(row_arg) + ", " + describe(col_arg));
    const Cell& cell = *table.rows[*row]->cells[*col];
    const std::size_t cs = col_span(cell), rs = row_span(cell);
    if (cs == 1 && rs == 1) bad_step("cell " + cell.id + " is not merged");

    std::vector<RowPtr> new_rows = table.rows;
    // The span rectangle is clipped to the table, and columns are clipped per row, so a span
    // running past the end does not index out of range.
    const std::size_t y_end = std::min(table.rows.size(), static_cast<std::size_t>(*row) + rs);
    for (std::size_t y = *row; y < y_end; ++y) {
        std::vector<CellPtr> cells = table.rows[y]->cells;
        const std::size_t x_end = std::min(cells.size(), static_cast<std::size_t>(*col) + cs);
        for (std::size_t x = *col; x < x_end; ++x) {
            // Spans and covered marks are cleared across the rectangle. The blocks stay where they
            // are, so the merged content remains in the top-left cell.
            Value props = cells[x]->props.without("colSpan").without("rowSpan").without("covered");
            if (!props.same(cells[x]->props)) cells[x] = with_props(*cells[x], props);
        }
        new_rows[y] = with_cells(*table.rows[y], std::move(cells));
    }
    return rebuilt(t, with_rows(table, std::move(new_rows)), inverse_step(t, "setRows", old_rows(table)), touched,
                   {});
}

// Replaces every row at once and is the inverse used by merge_cells and split_cell. Each row is
// accepted, so the normalised copies are stored; an empty list is refused.
StepResult set_rows(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    if (s.args.row_records.empty()) bad_step("setRows needs rows");
    std::vector<RowPtr> rows;
    std::vector<std::string> ids, new_blocks;
    for (const auto& row : s.args.row_records) {
        rows.push_back(accepted_row(*t.doc, row));
        collect_row_ids(*rows.back(), ids);
        row_block_ids(*rows.back(), new_blocks);
    }
    // The rows may reuse the ids of the rows they replace, but no id used elsewhere.
    std::vector<std::string> own, old_blocks;
    for (const auto& row : table.rows) {
        collect_row_ids(*row, own);
        row_block_ids(*row, old_blocks);
    }
    // New ids may repeat ids of the rows being replaced, such as the same cells coming back, but
    // not ids used anywhere else in the document.
    check_ids_unused(*t.doc, ids, std::set<std::string>(own.begin(), own.end()));

    // Changed ids are the blocks that appear or disappear; those that disappear are also removed,
    // so positions inside them map to the table. Undoing a merge drops the fillers, so they are
    // changed and removed. The moved blocks exist before and after, so they are not listed.
    std::set<std::string> before(old_blocks.begin(), old_blocks.end()), after(new_blocks.begin(), new_blocks.end());
    std::vector<std::string> changed, removed;
    for (const auto& id : new_blocks)
        if (!before.count(id)) changed.push_back(id);
    for (const auto& id : old_blocks)
        if (!after.count(id)) {
            changed.push_back(id);
            removed.push_back(id);
        }
    // The inverse is another setRows holding the current rows, so undo and redo alternate through
    // the same operation.
    return rebuilt(t, with_rows(table, std::move(rows)), inverse_step(t, "setRows", old_rows(table)), touched,
                   changed, removed);
}

}  // namespace oru::model::table_rules
