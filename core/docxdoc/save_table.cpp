// The table writer: an unchanged table is written as read; a changed one keeps its source's
// properties and rebuilds its rows, writing cells covered by a vertical span as "continue" cells and
// unchanged rows and cells from their sources.
#include <cmath>

#include "docx/xml_util.h"
#include "docxdoc/save_state.h"

namespace oru::docxdoc {

using model::Value;

namespace {

// The grid cell's covering cell: its top-left row and column and its spans. set is false when no
// cell covers the grid cell.
struct Owner {
    std::size_t row = 0, col = 0, colSpan = 1, rowSpan = 1;
    bool set = false;
};

std::size_t span_of(const Value& props, std::string_view key) {
    const Value* v = props.find(key);
    // A missing or non-number span, or one below 1, is 1. Fractions are truncated, so 2.7 gives 2.
    if (!v || !v->is_number() || v->as_number() < 1) return 1;
    return static_cast<std::size_t>(v->as_number());
}

docx::Border border_all() {
    docx::Border b;
    b.val = "single";
    b.sz = 4;
    b.space = 0;
    b.color = "auto";
    return b;
}

docx::Border border_none() {
    docx::Border b;
    b.val = "nil";
    return b;
}

// The number of w:gridCol in the first w:tblGrid of the extras, or 0 if there is none.
std::size_t grid_count(const docx::Table& t) {
    for (const xml::Node& e : t.extras)
        if (e.name() == "w:tblGrid") return e.find_all("w:gridCol").size();
    return 0;
}

void set_row_props(docx::Row& out, const Value& props, const Value& was, bool fresh) {
    // An opened row whose properties are unchanged keeps its trPr. A new row is always written.
    if (!fresh && props == was) return;
    docx::RowProperties rp = out.trPr ? *out.trPr : docx::RowProperties{};
    rp.tblHeader = props.get("header").as_bool() ? docx::OptBool(true) : std::nullopt;
    rp.cantSplit = props.get("cantSplit").as_bool() ? docx::OptBool(true) : std::nullopt;
    const Value* h = props.find("height");
    // A positive height is written. The rule exact stays exact. Otherwise a non-exact rule of the
    // source (such as atLeast) is kept; a source rule of exact with a model rule other than exact
    // leaves no rule.
    if (h && h->is_object() && h->get("twips").as_number() > 0) {
        docx::RowHeight rh;
        rh.val = h->get("twips").as_number();
        if (h->get("rule").as_string() == "exact") rh.hRule = "exact";
        else if (rp.height && rp.height->hRule && *rp.height->hRule != "exact") rh.hRule = rp.height->hRule;
        rp.height = rh;
    } else {
        rp.height.reset();
    }
    if (rp == docx::RowProperties{}) out.trPr.reset();
    else out.trPr = rp;
}

// A cell needs at least one block, so a new continue cell gets one empty paragraph.
docx::Blocks empty_paragraph() { return docx::Blocks{docx::Block{docx::Paragraph{}}}; }

}  // namespace

docx::Table writeTable(SaveState& st, const model::Block& t) {
    const docx::Table* s = src_table(t);
    if (s && st.unchanged(t)) {
        docx::Table same = *s;
        same.form.asRead = true;  // written as the element it was read from
        return same;
    }
    model::BlockPtr was = st.openedBlock(t.id);
    // The opened record is used as the baseline only when it is still a table with the same
    // source; otherwise it is compared against an empty object.
    if (was && (!was->is_table() || src_table(*was) != s)) was = nullptr;

    docx::Table out;
    // Copies the source so its properties and extras stay, then rebuilds the rows.
    if (s) out = *s;
    out.rows.clear();
    // The column count comes from the first row, and all grid loops are bounded by it.
    std::size_t cols = t.rows.empty() ? 0 : t.rows.front()->cells.size();

    // Table properties.
    docx::TableProperties tp = out.tblPr ? *out.tblPr : docx::TableProperties{};
    Value oldProps = was ? was->props : Value::empty_object();
    if (!(t.props.get("style") == oldProps.get("style"))) {
        const Value* style = t.props.find("style");
        tp.style = style && style->is_string() ? docx::OptStr(style->as_string()) : std::nullopt;
    }
    std::string borders = t.props.get("borders").as_string();
    // Only the values all and none are written; any other borders value leaves the source borders.
    if (!(t.props.get("borders") == oldProps.get("borders")) && (borders == "all" || borders == "none")) {
        docx::Border b = borders == "all" ? border_all() : border_none();
        docx::TableBorders tb;
        tb.top = tb.left = tb.bottom = tb.right = tb.insideH = tb.insideV = b;
        tp.borders = tb;
    }
    if (!s && !tp.width) tp.width = docx::Width{0, std::string("auto")};
    out.tblPr = tp;

    // The grid.
    Value widths = t.props.get("widths");
    bool widthsChanged = !s || !(widths == oldProps.get("widths"));
    // Widths apply only as an array with one entry per column. Only then do they count as changed.
    bool useWidths = widths.is_array() && widths.size() == cols && cols > 0;
    widthsChanged = widthsChanged && useWidths;
    std::vector<double> colWidths;
    if (useWidths)
        for (const auto& w : widths.as_array()) colWidths.push_back(w.as_number());
    bool newGrid = widthsChanged || !s;
    // A kept source grid whose column count no longer matches is removed, not rewritten.
    bool dropGrid = s && !newGrid && grid_count(*s) != cols;
    if (newGrid || dropGrid) {
        docx::Extras kept;
        // at marks where the old grid stood so the new grid takes its place; with no old grid, the
        // new one goes at the end.
        std::size_t at = out.extras.size();
        for (const xml::Node& e : out.extras) {
            if (e.name() == "w:tblGrid") {
                at = kept.size();
                continue;
            }
            kept.push_back(e);
        }
        if (newGrid) {
            docx::ElementBuilder grid("w:tblGrid");
            for (std::size_t c = 0; c < cols; ++c) {
                // Without widths, 9000 is split evenly and floored: 4 columns give 2250 each.
                double w = useWidths ? colWidths[c] : std::floor(9000.0 / static_cast<double>(cols));
                grid.child(docx::ElementBuilder("w:gridCol").attr("w:w", docx::format_number(w)).build(*st.arena));
            }
            kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(std::min(at, kept.size())), grid.build(*st.arena));
        }
        out.extras = kept;
    }

    // Who covers which grid cell.
    std::vector<std::vector<Owner>> owners(t.rows.size(), std::vector<Owner>(cols));
    // Each cell that is not covered claims the rectangle it spans, clipped to the table; a later
    // cell overwrites an earlier claim.
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < t.rows[r]->cells.size() && c < cols; ++c) {
            const model::Cell& cell = *t.rows[r]->cells[c];
            if (cell.props.get("covered").as_bool()) continue;
            Owner o{r, c, span_of(cell.props, "colSpan"), span_of(cell.props, "rowSpan"), true};
            for (std::size_t rr = r; rr < r + o.rowSpan && rr < t.rows.size(); ++rr)
                for (std::size_t cc = c; cc < c + o.colSpan && cc < cols; ++cc) owners[rr][cc] = o;
        }

    // Markers between the source rows go before the row that followed them.
    std::map<const docx::Row*, std::vector<docx::TableItem>> before;
    // Non-row items between source rows are keyed by the row after them; those after the last row
    // go to trail.
    std::vector<docx::TableItem> trail;
    if (s) {
        std::vector<docx::TableItem> pending;
        for (const auto& item : s->rows) {
            if (const auto* row = std::get_if<docx::Row>(&item.v)) {
                before[row] = std::move(pending);
                pending.clear();
            } else {
                pending.push_back(item);
            }
        }
        trail = std::move(pending);
    }

    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const model::Row& row = *t.rows[r];
        const docx::Row* rs = src_row(row);
        if (rs)
            if (auto it = before.find(rs); it != before.end()) {
                // The markers are written before their row, once, and then removed from before.
                for (auto& m : it->second) out.rows.push_back(std::move(m));
                before.erase(it);
            }
        // Changed widths rewrite every cell width, so an unchanged row is then rebuilt as well.
        if (rs && st.unchanged(row) && !widthsChanged) {
            out.rows.push_back(docx::TableItem{*rs});
            continue;
        }
        docx::Row nr;
        if (rs) nr = *rs;
        nr.cells.clear();
        model::RowPtr wasRow = st.openedRow(row.id);
        set_row_props(nr, row.props, wasRow ? wasRow->props : Value::empty_object(), !wasRow);
        for (std::size_t c = 0; c < row.cells.size() && c < cols; ++c) {
            const model::Cell& cell = *row.cells[c];
            const docx::Cell* cs = src_cell(cell);
            const Owner& o = owners[r][c];
            double width = 0;
            // The width is the sum of the covering cell's columns. A colSpan of 2 over [1000,2000]
            // gives 3000.
            if (widthsChanged && o.set)
                for (std::size_t k = o.col; k < o.col + o.colSpan && k < cols; ++k) width += colWidths[k];
            if (cell.props.get("covered").as_bool()) {
                // Only a cell under a span from a row above, at the span's left column, is
                // written; the span's gridSpan accounts for the cells to its right.
                if (!o.set || o.row == r || o.col != c) continue;
                // A cell continuing a vertical span, at the span's left column.
                docx::Cell cont;
                if (cs) cont = *cs;
                else cont.children = empty_paragraph();
                docx::CellProperties cp = cont.tcPr ? *cont.tcPr : docx::CellProperties{};
                cp.vMerge = "continue";
                cp.gridSpan = o.colSpan > 1 ? docx::OptNum(static_cast<double>(o.colSpan)) : std::nullopt;
                if (widthsChanged) cp.width = docx::Width{width, std::string("dxa")};
                cont.tcPr = cp;
                nr.cells.push_back(docx::RowItem{std::move(cont)});
                continue;
            }
            if (cs && st.unchanged(cell) && !widthsChanged) {
                nr.cells.push_back(docx::RowItem{*cs});
                continue;
            }
            docx::Cell nc;
            if (cs) nc = *cs;
            docx::CellProperties cp = nc.tcPr ? *nc.tcPr : docx::CellProperties{};
            std::size_t colSpan = span_of(cell.props, "colSpan"), rowSpan = span_of(cell.props, "rowSpan");
            cp.gridSpan = colSpan > 1 ? docx::OptNum(static_cast<double>(colSpan)) : std::nullopt;
            cp.vMerge = rowSpan > 1 ? docx::OptStr("restart") : std::nullopt;
            if (widthsChanged) cp.width = docx::Width{width, std::string("dxa")};
            if (cp == docx::CellProperties{}) nc.tcPr.reset();
            else nc.tcPr = cp;
            model::CellPtr wasCell = st.openedCell(cell.id);
            // Source children are kept when both the source cell and the blocks are the same as at
            // opening.
            if (cs && wasCell && src_cell(*wasCell) == cs && cell.blocks.same(wasCell->blocks)) {
                // Same blocks: the source children stay.
            } else {
                nc.children = writeBlocks(st, cell.blocks, wasCell ? &wasCell->blocks : nullptr);
            }
            nr.cells.push_back(docx::RowItem{std::move(nc)});
        }
        out.rows.push_back(docx::TableItem{std::move(nr)});
    }
    // Markers of rows that are gone, and those after the last row.
    for (auto& [row, markers] : before)
        for (auto& m : markers) out.rows.push_back(std::move(m));
    for (auto& m : trail) out.rows.push_back(std::move(m));
    return out;
}

}  // namespace oru::docxdoc
