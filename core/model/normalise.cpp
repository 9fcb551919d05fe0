/*
 * Normalises paragraphs and, through tables, the paragraphs in every row and cell; calls run from
 * blocks to block, then row, cell and back to blocks. Every level hands back its own argument when
 * nothing below it changed. Callers therefore detect a change by pointer comparison, and untouched
 * subtrees stay shared with the old document.
 */
#include "model/normalise.h"

namespace oru::model {

BlockPtr normalise_paragraph(const BlockPtr& p) {
    if (!p->is_paragraph()) return p;
    const Inlines& in = p->inlines;
    bool needed = false;
    // A read-only pass runs first, so an already normal paragraph comes back as the same pointer
    // with no allocation.
    for (std::size_t i = 0; i < in.size() && !needed; ++i) {
        if (in[i]->type == InlineType::Text && in[i]->text.empty()) needed = true;
        else if (i > 0 && in[i]->type == InlineType::Text && in[i - 1]->type == InlineType::Text &&
                 in[i]->src == in[i - 1]->src && in[i]->marks == in[i - 1]->marks)
            needed = true;
    }
    if (!needed) return p;
    Inlines out;
    out.reserve(in.size());
    for (const auto& node : in) {
        if (node->type == InlineType::Text) {
            if (node->text.empty()) continue;
            // The merge compares with the last kept inline, not the raw neighbour, so "a", "", "b"
            // with equal marks and src become one run "ab".
            if (!out.empty() && out.back()->type == InlineType::Text && out.back()->src == node->src &&
                out.back()->marks == node->marks) {
                // The kept inline may be a shared input record, so it is copied rather than
                // changed; the merged run keeps the first run's marks and src.
                auto merged = std::make_shared<Inline>(*out.back());
                merged->text += node->text;
                out.back() = std::move(merged);
                continue;
            }
        }
        out.push_back(node);
    }
    auto copy = std::make_shared<Block>(*p);
    copy->inlines = std::move(out);
    return copy;
}

CellPtr normalise_cell(const CellPtr& cell) {
    BlockList blocks = normalise_blocks(cell->blocks);
    if (blocks.same(cell->blocks)) return cell;
    auto copy = std::make_shared<Cell>(*cell);
    copy->blocks = std::move(blocks);
    return copy;
}

RowPtr normalise_row(const RowPtr& row) {
    std::vector<CellPtr> cells;
    bool changed = false;
    for (const auto& c : row->cells) {
        cells.push_back(normalise_cell(c));
        if (cells.back() != c) changed = true;
    }
    if (!changed) return row;
    auto copy = std::make_shared<Row>(*row);
    copy->cells = std::move(cells);
    return copy;
}

BlockPtr normalise_block(const BlockPtr& block) {
    if (block->is_paragraph()) return normalise_paragraph(block);
    if (!block->is_table()) return block;
    std::vector<RowPtr> rows;
    bool changed = false;
    for (const auto& r : block->rows) {
        rows.push_back(normalise_row(r));
        if (rows.back() != r) changed = true;
    }
    if (!changed) return block;
    auto copy = std::make_shared<Block>(*block);
    copy->rows = std::move(rows);
    return copy;
}

BlockList normalise_blocks(const BlockList& blocks) {
    std::vector<BlockPtr> out;
    bool changed = false;
    std::size_t i = 0;
    for (const auto& b : blocks) {
        BlockPtr n = normalise_block(b);
        // The output is filled only from the first changed block, when the earlier ones are copied
        // in. Example: for A, B, C with only B changed, out becomes A, B', C.
        if (n != b && !changed) {
            changed = true;
            out.reserve(blocks.size());
            for (std::size_t j = 0; j < i; ++j) out.push_back(blocks[j]);
        }
        if (changed) out.push_back(std::move(n));
        ++i;
    }
    if (!changed) return blocks;
    return BlockList(std::move(out));
}

}  // namespace oru::model
