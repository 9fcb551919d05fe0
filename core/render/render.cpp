/*
 * Dispatches each block by its type to the paragraph, table or block-island renderer and collects
 * one element per block, in order.
 */
#include "render/render.h"

#include "render/islands.h"
#include "render/paragraph.h"
#include "render/tables.h"

namespace oru::render {

ElementPtr render_block(const RenderContext& ctx, const model::Block& block, Place place) {
    switch (block.type) {
        case model::BlockType::Paragraph: return render_paragraph(ctx, block, place);
        case model::BlockType::Table: return render_table(ctx, block);
        case model::BlockType::Island: return render_block_island(ctx, block);
    }
    // Reached only for a type outside the three cases; render_blocks then keeps a null element in
    // its list.
    return nullptr;
}

std::vector<ElementPtr> render_blocks(const RenderContext& ctx, const model::BlockList& blocks, Place place) {
    std::vector<ElementPtr> out;
    out.reserve(blocks.size());
    for (const auto& block : blocks) out.push_back(render_block(ctx, *block, place));
    return out;
}

}  // namespace oru::render
