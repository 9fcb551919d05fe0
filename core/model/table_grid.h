#pragma once
// The grid view of a table. Tables are stored as full grids: every row holds one cell per grid
// column, and a merged cell is the top-left cell of its rectangle with `colSpan`/`rowSpan`, every
// other position of the rectangle holding a covered cell. A grid entry is one cell that is not
// covered, with the rectangle it spans; the entry "at" a position is the one whose rectangle holds
// it. Derived on demand, never stored.
#include <cstddef>
#include <vector>

#include "model/node.h"

namespace oru::model {

// The span of a cell from its props: `colSpan` and `rowSpan`, 1 when absent or not a whole number
// of at least 1 (the table check refuses such values; the grid only has to stay well-defined).
std::size_t col_span(const Cell& cell);
std::size_t row_span(const Cell& cell);
bool is_covered(const Cell& cell);

// The props of a cell given a new span: `covered` removed, `colSpan` set to cs when cs > 1 and
// removed otherwise, `rowSpan` likewise.
Value span_props(const Value& props, std::size_t cs, std::size_t rs);

struct GridEntry {
    std::size_t y = 0;   // row index
    std::size_t x = 0;   // index in the row
    std::size_t cs = 1;  // colSpan
    std::size_t rs = 1;  // rowSpan
    CellPtr cell;

    bool contains(std::size_t row, std::size_t col) const {
        return row >= y && row < y + rs && col >= x && col < x + cs;
    }
};

class TableGrid {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    explicit TableGrid(const Block& table);

    // Entries of the cells that are not covered, in row-major order.
    const std::vector<GridEntry>& entries() const { return entries_; }
    // The index in entries() of the entry whose rectangle holds (row, col), or `none`.
    std::size_t index_at(std::size_t row, std::size_t col) const;
    const GridEntry* at(std::size_t row, std::size_t col) const {
        std::size_t i = index_at(row, col);
        return i == none ? nullptr : &entries_[i];
    }
    std::size_t rows() const { return rows_; }
    // The largest cell count of the rows.
    std::size_t columns() const { return columns_; }

private:
    std::vector<GridEntry> entries_;
    // The entry index per position, one list per row as long as the row: a table whose rows differ
    // wildly in length costs its cell count, not rows x longest row.
    std::vector<std::vector<std::size_t>> owner_;
    std::size_t rows_ = 0;
    std::size_t columns_ = 0;
};

}  // namespace oru::model
