/*
 * Builds the element tree for a table: render_table makes a table.orw-table tagged with its block
 * id, copies a string borders name to data-borders and, when there are column widths, sets fixed
 * layout and adds a colgroup. Each row then goes through render_row, which flags header and
 * cant-split rows, sets a CSS height from the row's height in twips and drops cells marked
 * covered. render_cell writes spans above 1 and renders the cell's blocks with Place{table =
 * true}, so table styles reach them. An exact-height row passes clip down, and its cells wrap
 * their blocks in a div capped at the row height.
 */
#include "render/tables.h"

#include "render/render.h"
#include "render/units.h"

namespace oru::render {

namespace {

// A missing key reads as false; otherwise the value's own as_bool decides.
bool truthy(const json::Value& record, std::string_view key) {
    const json::Value* v = record.find(key);
    return v && v->as_bool();
}

// Only an integer above 1 counts; a missing, non-integer, 0, negative or 1 value gives 1, so no
// colspan or rowspan attribute is written for it.
std::int64_t span_of(const json::Value& props, std::string_view key) {
    const json::Value* v = props.find(key);
    return v && v->is_integer() && v->as_int() > 1 ? v->as_int() : 1;
}

// Writes one col per entry, in order; a non-number entry still gets a col (width from 0), so the
// column count always matches the array.
ElementPtr render_colgroup(const json::Value& widths) {
    ElementBuilder group("colgroup");
    for (const auto& w : widths.as_array())
        group.child(ElementBuilder("col").css("width", pt(w.is_number() ? w.as_number() : 0, 0.1)).build());
    return group.build();
}

// Without clip the blocks are the td's own children; with clip they sit inside div.orw-cell-clip,
// whose max-height is the row's height.
ElementPtr render_cell(const RenderContext& ctx, const model::Cell& cell, bool clip, double height) {
    ElementBuilder td("td");
    td.attr("data-cell", cell.id);
    if (std::int64_t cols = span_of(cell.props, "colSpan"); cols > 1) td.attr("colspan", std::to_string(cols));
    if (std::int64_t rows = span_of(cell.props, "rowSpan"); rows > 1) td.attr("rowspan", std::to_string(rows));
    std::vector<ElementPtr> blocks = render_blocks(ctx, cell.blocks, Place{.table = true});
    if (!clip) return td.children(blocks).build();
    return td.child(ElementBuilder("div").cls("orw-cell-clip").css("max-height", pt(height, 0.1)).children(blocks).build())
        .build();
}

ElementPtr render_row(const RenderContext& ctx, const model::Row& row) {
    ElementBuilder tr("tr");
    tr.attr("data-row", row.id);
    if (truthy(row.props, "header")) tr.attr("data-header");
    if (truthy(row.props, "cantSplit")) tr.attr("data-cant-split");
    const json::Value height = row.props.get("height");
    const double twips = length_of(height, "twips");
    if (twips > 0) tr.css("height", pt(twips, 0.1));
    // Clipping needs both a positive height and the rule "exact"; any other rule, or no rule, only
    // sets the height.
    const json::Value* rule = height.find("rule");
    const bool clip = twips > 0 && rule && rule->is_string() && rule->as_string() == "exact";
    for (const auto& cell : row.cells)
        if (!truthy(cell->props, "covered")) tr.child(render_cell(ctx, *cell, clip, twips));
    return tr.build();
}

}  // namespace

ElementPtr render_table(const RenderContext& ctx, const model::Block& table) {
    ElementBuilder b("table");
    b.cls("orw-table").attr("data-block", table.id);
    const json::Value* borders = table.props.find("borders");
    if (borders && borders->is_string()) b.attr("data-borders", borders->as_string());
    const json::Value widths = table.props.get("widths");
    // An empty or non-array widths value leaves automatic layout and writes no colgroup.
    if (widths.is_array() && widths.size() > 0) b.css("table-layout", "fixed").child(render_colgroup(widths));
    ElementBuilder body("tbody");
    for (const auto& row : table.rows) body.child(render_row(ctx, *row));
    return b.child(body.build()).build();
}

}  // namespace oru::render
