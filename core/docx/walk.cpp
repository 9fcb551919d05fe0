#include "docx/walk.h"

namespace oru::docx {

namespace {

template <typename B, typename I, typename V>
struct Walker {
    const V& v;

    void inlines(I& list) {
        for (auto& in : list) one(in);
    }

    // Only the mutable walk has an inlineNode hook, so the call is compiled out for const lists.
    // The hook runs before the node is inspected, so any change it makes is what gets walked.
    void one(std::conditional_t<std::is_const_v<I>, const Inline, Inline>& in) {
        if constexpr (!std::is_const_v<I>)
            if (v.inlineNode) v.inlineNode(in);
        std::visit(
            [&](auto& node) {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, Run>) {
                    // Runs are not entered further: only their Drawing children reach the drawing
                    // callback.
                    for (auto& c : node.children)
                        if (auto* d = std::get_if<Drawing>(&c))
                            if (v.drawing) v.drawing(*d);
                } else if constexpr (std::is_same_v<T, Hyperlink>) {
                    if (v.hyperlink) v.hyperlink(node);
                    inlines(node.children);
                } else if constexpr (std::is_same_v<T, Change> || std::is_same_v<T, InlineSdt> ||
                                     std::is_same_v<T, SmartTag> || std::is_same_v<T, FldSimple>) {
                    inlines(node.children);
                }
            },
            in.v);
    }

    void blocks(B& list) {
        for (auto& b : list)
            std::visit(
                [&](auto& node) {
                    using T = std::decay_t<decltype(node)>;
                    if constexpr (std::is_same_v<T, Paragraph>) {
                        if (v.paragraph) v.paragraph(node);
                        inlines(node.children);
                    } else if constexpr (std::is_same_v<T, Table>) {
                        // Rows not holding the Row alternative, and cells not holding Cell, are
                        // skipped.
                        for (auto& r : node.rows)
                            if (auto* row = std::get_if<Row>(&r.v))
                                for (auto& c : row->cells)
                                    if (auto* cell = std::get_if<Cell>(&c.v)) blocks(cell->children);
                    } else if constexpr (std::is_same_v<T, BlockSdt>) {
                        blocks(node.children);
                    }
                },
                b.v);
    }
};

}  // namespace

void visit(Blocks& blocks, const Visitor& v) { Walker<Blocks, Inlines, Visitor>{v}.blocks(blocks); }
void visit(Inlines& inlines, const Visitor& v) { Walker<Blocks, Inlines, Visitor>{v}.inlines(inlines); }
void visit(const Blocks& blocks, const ConstVisitor& v) {
    Walker<const Blocks, const Inlines, ConstVisitor>{v}.blocks(blocks);
}
void visit(const Inlines& inlines, const ConstVisitor& v) {
    Walker<const Blocks, const Inlines, ConstVisitor>{v}.inlines(inlines);
}

}  // namespace oru::docx
