/*
 * Builds the grid view of a table in two passes: every cell that is not covered becomes an entry
 * with its spans, in row-major order, then each entry claims the positions of its rectangle in
 * owner_, clipped to the table's rows and to each row's length. index_at and at read owner_ only,
 * so a lookup is one index per position.
 */
#include "model/table_grid.h"

#include <algorithm>

namespace oru::model {
namespace {

std::size_t span_of(const Cell& cell, const char* key) {
    const Value* v = cell.props.find(key);
    // A missing prop, a number that is not an integer such as 2.5, or a count of 0 or less all
    // give a span of 1.
    if (!v || !v->is_integer() || v->as_int() < 1) return 1;
    return static_cast<std::size_t>(v->as_int());
}

}  // namespace

std::size_t col_span(const Cell& cell) { return span_of(cell, "colSpan"); }
std::size_t row_span(const Cell& cell) { return span_of(cell, "rowSpan"); }
bool is_covered(const Cell& cell) { return cell.props.get("covered").as_bool(); }

Value span_props(const Value& props, std::size_t cs, std::size_t rs) {
    Value out = props.is_object() ? props : Value::empty_object();
    out = out.without("covered");
    out = cs > 1 ? out.with("colSpan", cs) : out.without("colSpan");
    out = rs > 1 ? out.with("rowSpan", rs) : out.without("rowSpan");
    return out;
}

TableGrid::TableGrid(const Block& table) : rows_(table.rows.size()) {
    owner_.resize(rows_);
    for (std::size_t y = 0; y < rows_; ++y) {
        const auto& cells = table.rows[y]->cells;
        columns_ = std::max(columns_, cells.size());
        owner_[y].assign(cells.size(), none);
        for (std::size_t x = 0; x < cells.size(); ++x) {
            const Cell& cell = *cells[x];
            if (is_covered(cell)) continue;
            entries_.push_back({y, x, col_span(cell), row_span(cell), cells[x]});
        }
    }
    // Claim positions in row-major order; in a table that passes the table check no position is
    // claimed twice, elsewhere the first claim wins so that lookups stay well-defined.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const GridEntry& e = entries_[i];
        // Clipping keeps a span past the table's edge from indexing out of range: rowSpan 3 on the
        // last row claims that row only.
        std::size_t y_end = std::min(rows_, e.y + e.rs);
        for (std::size_t y = e.y; y < y_end; ++y) {
            std::size_t x_end = std::min(owner_[y].size(), e.x + e.cs);
            for (std::size_t x = e.x; x < x_end; ++x)
                if (owner_[y][x] == none) owner_[y][x] = i;
        }
    }
}

std::size_t TableGrid::index_at(std::size_t row, std::size_t col) const {
    if (row >= rows_ || col >= owner_[row].size()) return none;
    return owner_[row][col];
}

}  // namespace oru::model
