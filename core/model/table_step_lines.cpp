// Table step operations on whole rows and columns, and on the props of one row or cell.
#include <algorithm>

#include "model/table_step_parts.h"
#include "model/validate.h"

namespace oru::model::table_rules {
namespace {

// The cell counts of the rows bound a column index: it must fit every row.
std::size_t shortest_row(const Block& table) {
    // An empty table gives 0, so remove_column refuses every index and insert_column accepts only
    // index 0.
    std::size_t shortest = table.rows.empty() ? 0 : table.rows.front()->cells.size();
    for (const auto& row : table.rows) shortest = std::min(shortest, row->cells.size());
    return shortest;
}

}  // namespace

// The index runs from 0 to the row count inclusive. With 3 rows, 3 appends at the end. The new
// row's ids must all be unused, and its block ids are reported as changed.
StepResult insert_row(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    Value index_arg = s.args.plain.get("index");
    auto index = whole(index_arg);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) > table.rows.size())
        bad_step("row index " + describe(index_arg) + " outside 0 to " + std::to_string(table.rows.size()));
    // A null row_record is refused here as a malformed row.
    RowPtr row = accepted_row(*t.doc, s.args.row_record);
    std::vector<std::string> ids;
    collect_row_ids(*row, ids);
    check_ids_unused(*t.doc, ids);

    std::vector<RowPtr> rows = table.rows;
    rows.insert(rows.begin() + *index, row);
    std::vector<std::string> added;
    row_block_ids(*row, added);
    return rebuilt(t, with_rows(table, std::move(rows)),
                   inverse_step(t, "removeRow", plain_args({{"index", *index}})), touched, added);
}

// The index runs from 0 to the row count minus 1. The count is printed signed, so an empty table
// reads "0 to -1".
StepResult remove_row(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    Value index_arg = s.args.plain.get("index");
    auto index = whole(index_arg);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= table.rows.size())
        bad_step("row index " + describe(index_arg) + " outside 0 to " +
                 std::to_string(static_cast<std::int64_t>(table.rows.size()) - 1));
    std::vector<RowPtr> rows = table.rows;
    RowPtr row = rows[*index];
    rows.erase(rows.begin() + *index);
    std::vector<std::string> removed;
    row_block_ids(*row, removed);
    TableStepArgs inverse = plain_args({{"index", *index}});
    inverse.row_record = row;  // the very same record comes back
    // The removed block ids are passed both as changed and as removed, so positions inside the row
    // move to the table.
    return rebuilt(t, with_rows(table, std::move(rows)), inverse_step(t, "insertRow", std::move(inverse)), touched,
                   removed, removed);
}

// Needs one cell per row, with cell r going into row r at the same index. The index may be up to
// the length of the shortest row, inclusive, so it fits every row.
StepResult insert_column(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    if (s.args.cells.size() != table.rows.size())
        bad_step("insertColumn needs one cell per row (" + std::to_string(table.rows.size()) + ")");
    Value index_arg = s.args.plain.get("index");
    auto index = whole(index_arg);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) > shortest_row(table))
        bad_step("cell index " + describe(index_arg) + " outside a row");
    std::vector<CellPtr> cells;
    std::vector<std::string> ids, added;
    for (const auto& cell : s.args.cells) {
        cells.push_back(accepted_cell(*t.doc, cell));
        cell_ids(*cells.back(), ids);
        cell_block_ids(*cells.back(), added);
    }
    // The ids of all the new cells are checked together against the document.
    check_ids_unused(*t.doc, ids);

    std::vector<RowPtr> rows;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::vector<CellPtr> row_cells = table.rows[r]->cells;
        row_cells.insert(row_cells.begin() + *index, cells[r]);
        rows.push_back(with_cells(*table.rows[r], std::move(row_cells)));
    }
    return rebuilt(t, with_rows(table, std::move(rows)),
                   inverse_step(t, "removeColumn", plain_args({{"index", *index}})), touched, added);
}

// Spans are not adjusted here: delete_column_at_cursor sends its setCell steps before
// removeColumn. The index must be below the shortest row's length.
StepResult remove_column(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    Value index_arg = s.args.plain.get("index");
    auto index = whole(index_arg);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= shortest_row(table))
        bad_step("cell index " + describe(index_arg) + " outside a row");
    std::vector<RowPtr> rows;
    TableStepArgs inverse = plain_args({{"index", *index}});
    std::vector<std::string> removed;
    for (const auto& row : table.rows) {
        std::vector<CellPtr> cells = row->cells;
        // The removed cells are kept in row order, which is what insertColumn needs to put each
        // back in its own row.
        inverse.cells.push_back(cells[*index]);
        cell_block_ids(*cells[*index], removed);
        cells.erase(cells.begin() + *index);
        rows.push_back(with_cells(*row, std::move(cells)));
    }
    return rebuilt(t, with_rows(table, std::move(rows)), inverse_step(t, "insertColumn", std::move(inverse)),
                   touched, removed, removed);
}

// Finds the row by id and replaces its props after validating the copy. Equal props give an
// unchanged result, and the inverse restores the old props.
StepResult set_row(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    Value id_arg = s.args.plain.get("row");
    const std::string& id = id_arg.as_string();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const Row& row = *table.rows[r];
        // The string check keeps a non-string id from matching any row, so the loop runs out and
        // the call reaches the throw below.
        if (!id_arg.is_string() || row.id != id) continue;
        Value props = s.args.plain.get("props");
        // Equal props give an unchanged result with no rebuild, so the step records nothing new.
        if (props == row.props) return unchanged(t.doc, s);
        auto copy = std::make_shared<Row>(row);
        copy->props = props;
        validate_row(*copy);
        std::vector<RowPtr> rows = table.rows;
        rows[r] = std::move(copy);
        return rebuilt(t, with_rows(table, std::move(rows)),
                       inverse_step(t, "setRow", plain_args({{"row", id}, {"props", row.props}})), touched, {});
    }
    throw ModelError("model/unknown-block", "no row " + describe(id_arg) + " in " + t.id());
}

// Searches every row and cell for the first cell with the id; the loop condition stops at once
// when the id is not a string. Spans set by table_ops arrive through here and are checked by
// validate_cell on the copy.
StepResult set_cell(const Target& t, const Step& s, Touched& touched) {
    const Block& table = t.table();
    Value id_arg = s.args.plain.get("cell");
    const std::string& id = id_arg.as_string();
    for (std::size_t r = 0; r < table.rows.size() && id_arg.is_string(); ++r) {
        const Row& row = *table.rows[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const Cell& cell = *row.cells[c];
            if (cell.id != id) continue;
            Value props = s.args.plain.get("props");
            if (props == cell.props) return unchanged(t.doc, s);
            CellPtr copy = with_props(cell, props);
            validate_cell(*copy);
            std::vector<CellPtr> cells = row.cells;
            cells[c] = std::move(copy);
            std::vector<RowPtr> rows = table.rows;
            rows[r] = with_cells(row, std::move(cells));
            // The inverse is a setCell with the cell's old props, so undoing restores the spans or
            // marks exactly as they were.
            return rebuilt(t, with_rows(table, std::move(rows)),
                           inverse_step(t, "setCell", plain_args({{"cell", id}, {"props", cell.props}})), touched,
                           {});
        }
    }
    // Reached when no cell has the id or the id is not a string; either way it is reported as an
    // unknown block.
    throw ModelError("model/unknown-block", "no cell " + describe(id_arg) + " in " + t.id());
}

}  // namespace oru::model::table_rules
