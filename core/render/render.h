#pragma once
// The block render: one element description per block of a story, as the page view shows it.
// Pure: the same document, resolver and picture addresses give the same descriptions.
#include <vector>

#include "model/block_list.h"
#include "render/context.h"
#include "render/element.h"

namespace oru::render {

// A paragraph, table or block island; `place` tells whether it stands in a table cell.
ElementPtr render_block(const RenderContext& ctx, const model::Block& block, Place place = {});
// Every block of a list, in order.
std::vector<ElementPtr> render_blocks(const RenderContext& ctx, const model::BlockList& blocks, Place place = {});

}  // namespace oru::render
