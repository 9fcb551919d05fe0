// Merging the selected cells, splitting the merged cell at the cursor, and the table's column
// widths and borders.
#include <algorithm>
#include <cmath>

#include "model/query.h"
#include "model/table_ops_parts.h"

namespace oru::model {
using namespace table_ops;

namespace {

// Both ends of the selection in different cells of one table.
struct Ends {
    CellContext anchor;
    CellContext head;
};

// Both ends must lie directly in cells of the same table and in two different cells; a selection
// inside one cell gives nothing, and that is what can_merge_cells reports.
std::optional<Ends> ends_in_cells(const EditState& state) {
    if (!state.selection) return std::nullopt;
    auto a = cell_at(*state.doc, state.selection->anchor);
    auto h = cell_at(*state.doc, state.selection->head);
    if (!a || !h || a->table != h->table || a->cell->id == h->cell->id) return std::nullopt;
    return Ends{std::move(*a), std::move(*h)};
}

// Grid positions [y0, y1) x [x0, x1).
struct Rect {
    std::size_t y0, x0, y1, x1;
    bool starts_inside(const GridEntry& e) const { return e.y >= y0 && e.y < y1 && e.x >= x0 && e.x < x1; }
    // Widens the rectangle to hold the entry's full span; it never shrinks.
    void include(const GridEntry& e) {
        y0 = std::min(y0, e.y), x0 = std::min(x0, e.x);
        y1 = std::max(y1, e.y + e.rs), x1 = std::max(x1, e.x + e.cs);
    }
};

// JavaScript's Math.round: halves go up.
double round_half_up(double v) { return std::floor(v + 0.5); }

// The section the table sits in: for the body, the last section starting at or before its
// top-level block; for a header or footer, the first section naming that story; else the first.
const Section& section_of(const Document& doc, const FoundBlock& table) {
    // The first section is the fallback in every case below.
    const Section* current = doc.sections.front().get();
    if (table.story == "body") {
        // A later qualifying section overwrites an earlier one, so the last section whose start is
        // a top-level body block at or before the table's top-level index wins; a section without
        // a start is skipped.
        for (const auto& s : doc.sections) {
            if (!s->start) continue;
            auto start = find_block(doc, *s->start);
            if (start && start->story == "body" && start->path.size() == 1 && start->path[0] <= table.path[0])
                current = s.get();
        }
        return *current;
    }
    // The part of the story name before the slash is the section prop to search, headers or
    // footers, and the part after it is the value a section must hold there to own the story.
    auto slash = table.story.find('/');
    std::string field = table.story.substr(0, slash), key = table.story.substr(slash + 1);
    if (field != "headers" && field != "footers") return *current;
    for (const auto& s : doc.sections)
        for (const auto& [kind, value] : s->props.get(field).as_object())
            if (value.is_string() && value.as_string() == key) return *s;
    return *current;
}

double number_or(const Value& v, double fallback) { return v.is_number() ? v.as_number() : fallback; }

// The width between the margins of the table's section, at least half an inch; A4 with 1 inch
// margins where the section does not say.
double text_width(const Document& doc, const FoundBlock& table) {
    const Value& props = section_of(doc, table).props;
    Value size = props.get("pageSize"), margin = props.get("pageMargin");
    // Units are twentieths of a point: the defaults give 11906 - 1440 - 1440 = 9026, and 720 is
    // the half-inch floor.
    double width = number_or(size.get("w"), 11906) - number_or(margin.get("left"), 1440) -
                   number_or(margin.get("right"), 1440);
    return std::max(720.0, width);
}

EditResult set_table_props(const EditState& state, const CellContext& ctx, Value props) {
    Transaction tr =
        command(state, {set_block_step(ctx.table, Value::object({{"props", std::move(props)}}))});
    if (!trial(state.doc, tr)) return {};
    return tr;
}

}  // namespace

bool can_merge_cells(const EditState& state) { return ends_in_cells(state).has_value(); }

EditResult merge_selected_cells(const EditState& state) {
    auto ends = ends_in_cells(state);
    if (!ends) return {};
    const CellContext& ctx = ends->anchor;
    TableGrid grid(*ctx.node);
    const GridEntry* a = grid.at(ends->anchor.row, ends->anchor.col);
    const GridEntry* h = grid.at(ends->head.row, ends->head.col);
    if (!a || !h) return {};
    // Starts as the anchor entry's rectangle widened by the head's, so both merged cells lie
    // wholly inside.
    Rect rect{a->y, a->x, a->y + a->rs, a->x + a->cs};
    rect.include(*h);
    // Grow until no merged cell sticks out of the rectangle. One that overlaps it and sticks out
    // covers a position on its border, so each round looks at the border only.
    for (bool grew = true; grew;) {
        const Rect before = rect;
        auto look = [&](std::size_t y, std::size_t x) {
            if (const GridEntry* e = grid.at(y, x)) rect.include(*e);
        };
        // Only the border lines of the previous round's rectangle are looked at. Example: anchor
        // (0,0), head (1,1) and an entry at (1,0) with rs 2 give [0,2)x[0,2), then the border look
        // at (1,0) extends y1 to 3, and the next round checks row 2. Rounds end once one changes
        // nothing.
        for (std::size_t x = before.x0; x < before.x1; ++x) {
            look(before.y0, x);
            look(before.y1 - 1, x);
        }
        for (std::size_t y = before.y0; y < before.y1; ++y) {
            look(y, before.x0);
            look(y, before.x1 - 1);
        }
        grew = before.y0 != rect.y0 || before.x0 != rect.x0 || before.y1 != rect.y1 || before.x1 != rect.x1;
    }
    const std::size_t rows = rect.y1 - rect.y0, cols = rect.x1 - rect.x0;
    std::size_t starting = 0;
    for (const GridEntry& e : grid.entries()) starting += rect.starts_inside(e) ? 1 : 0;
    // Nothing to merge when the rectangle is a single position or fewer than two entries start
    // inside it, as when both ends resolve to one merged cell.
    if (rows * cols < 2 || starting < 2) return {};

    FreshIds ids(*state.doc, state.ids);
    Value::Array fillers;
    // One fresh id per position of the rectangle is passed as fillers for the mergeCells step.
    for (std::size_t i = 0; i < rows * cols; ++i) fillers.emplace_back(ids());
    Transaction tr = command(state, {table_step(ctx.table, "mergeCells",
                                                plain({{"row", rect.y0},
                                                       {"col", rect.x0},
                                                       {"rows", rows},
                                                       {"cols", cols},
                                                       {"fillers", Value::array(std::move(fillers))}}))});
    auto result = trial(state.doc, tr);
    if (!result) return {};
    // The caret goes into the top-left cell of the table as the trial result holds it; if that
    // cell has no paragraph, the selection stays as it was.
    if (BlockPtr after = table_by_id(*result->doc, ctx.table))
        if (auto caret = caret_in(*after->rows[rect.y0]->cells[rect.x0])) tr.selectionAfter = caret;
    return tr;
}

bool can_split_cell(const EditState& state) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return false;
    TableGrid grid(*ctx->node);
    const GridEntry* entry = grid.at(ctx->row, ctx->col);
    return entry && entry->cs * entry->rs > 1;
}

EditResult split_cell_at_cursor(const EditState& state) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return {};
    TableGrid grid(*ctx->node);
    const GridEntry* entry = grid.at(ctx->row, ctx->col);
    // Only a cell spanning at least two positions is split, and the step names the entry's
    // top-left position, not the cursor's.
    if (!entry || entry->cs * entry->rs < 2) return {};
    Transaction tr =
        command(state, {table_step(ctx->table, "splitCell", plain({{"row", entry->y}, {"col", entry->x}}))});
    if (!trial(state.doc, tr)) return {};
    return tr;
}

EditResult set_column_width(const EditState& state, double width) {
    auto ctx = cell_context(*state.doc, state.selection);
    // The negated comparison also rejects NaN; infinities are rejected separately.
    if (!ctx || !(width > 0) || !std::isfinite(width)) return {};
    const Value& props = ctx->node->props;
    const std::size_t count = TableGrid(*ctx->node).columns();
    // col is the cell's index in its row, checked against the longest row's length.
    if (ctx->col >= count) return {};
    Value::Array widths = props.get("widths").as_array();
    // A widths list of the wrong length is replaced by an even split of the text width: 9026 over
    // 3 columns is 3008.67, rounded to 3009.
    if (widths.size() != count) widths.assign(count, Value(round_half_up(text_width(*state.doc, ctx->found) / count)));
    Value wanted(round_half_up(width));
    // A width that rounds to the stored value gives no transaction; 1439.5 rounds to 1440.
    if (widths[ctx->col] == wanted) return {};
    widths[ctx->col] = wanted;
    return set_table_props(state, *ctx, props.with("widths", Value::array(std::move(widths))));
}

std::optional<double> column_width_at_cursor(const EditState& state) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return std::nullopt;
    const Value::Array& widths = ctx->node->props.get("widths").as_array();
    // A missing entry, or one that is not a number, gives nothing rather than a default.
    if (ctx->col >= widths.size() || !widths[ctx->col].is_number()) return std::nullopt;
    return widths[ctx->col].as_number();
}

EditResult set_table_borders(const EditState& state, std::string_view value) {
    auto ctx = cell_context(*state.doc, state.selection);
    if (!ctx) return {};
    // Any value other than none sets all; when the table already has that value, nothing is
    // returned.
    Value borders(value == "none" ? "none" : "all");
    if (ctx->node->props.get("borders") == borders) return {};
    return set_table_props(state, *ctx, ctx->node->props.with("borders", borders));
}

}  // namespace oru::model
