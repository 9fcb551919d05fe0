#pragma once
// The table editing operations behind the table commands: insert a table, insert rows and columns
// next to the cursor (growing merged cells that straddle the new line), delete rows, columns and
// tables (shrinking or moving spans), merge and split cells, move between cells with Tab
// (appending a row after the last cell), and set a column width or the borders.
//
// Each is a pure function of the editor state. It returns a transaction with origin "command", a
// selection alone (moving between cells), or nothing when it does not apply: no cell context, a
// single cell to merge, an unmerged cell to split, a width of 0, or a change the model refuses.
// The one refusal that is raised is model/in-field, which the editor reports.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/table_grid.h"
#include "model/transaction.h"

namespace oru::model {

// What the table operations read of the editor state.
struct EditState {
    DocPtr doc;
    std::optional<Selection> selection;
    std::function<std::string()> ids;  // the editor's id generator; ids in use are skipped
    double time = 0;                   // stamped on the transactions
};

// Nothing (the operation does not apply), a transaction to apply, or a selection to select.
using EditResult = std::variant<std::monostate, Transaction, Selection>;

// The cell that holds the block of the selection's `to` position, when that block lies directly
// in a table cell: the table (id, record, where it sits), the cell's row index and index in the row.
struct CellContext {
    std::string table;
    BlockPtr node;
    FoundBlock found;
    std::size_t row = 0;
    std::size_t col = 0;
    CellPtr cell;
};
std::optional<CellContext> cell_context(const Document& doc, const std::optional<Selection>& selection);
// The same for one position.
std::optional<CellContext> cell_at(const Document& doc, const Position& pos);

EditResult insert_table(const EditState& state, int rows = 3, int columns = 3);
// where: "above" or "below".
EditResult insert_row_at(const EditState& state, std::string_view where);
// where: "left" or "right".
EditResult insert_column_at(const EditState& state, std::string_view where);
EditResult delete_row_at_cursor(const EditState& state);
EditResult delete_column_at_cursor(const EditState& state);
EditResult delete_table_at_cursor(const EditState& state);
EditResult merge_selected_cells(const EditState& state);
EditResult split_cell_at_cursor(const EditState& state);
// dir +1 (Tab) or -1 (Shift+Tab).
EditResult move_to_cell(const EditState& state, int dir);
// width in twentieths of a point.
EditResult set_column_width(const EditState& state, double width);
// value: "none", anything else means "all".
EditResult set_table_borders(const EditState& state, std::string_view value);

// The enabling rules of the commands, the same rules the operations act by.
bool in_table_cell(const EditState& state);
bool can_merge_cells(const EditState& state);  // both ends in different cells of one table
bool can_split_cell(const EditState& state);   // the cursor's cell spans more than one position
// The current column's entry of the table's `widths`, for the format panel.
std::optional<double> column_width_at_cursor(const EditState& state);

}  // namespace oru::model
