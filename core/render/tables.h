#pragma once
// A table as table.orw-table: its column widths, rows with their flags and heights, and cells with
// their spans and blocks (covered cells are not shown; exact-height rows clip their cells).
#include "model/node.h"
#include "render/context.h"
#include "render/element.h"

namespace oru::render {

ElementPtr render_table(const RenderContext& ctx, const model::Block& table);

}  // namespace oru::render
