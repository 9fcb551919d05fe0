#pragma once
// Visiting the records of a block list in document order, for the steps that touch every
// hyperlink, drawing or paragraph of a story.
#include <functional>

#include "docx/tree.h"

namespace oru::docx {

struct Visitor {
    std::function<void(Paragraph&)> paragraph;
    std::function<void(Hyperlink&)> hyperlink;
    std::function<void(Drawing&)> drawing;
    std::function<void(Inline&)> inlineNode;
};

void visit(Blocks& blocks, const Visitor& v);
void visit(Inlines& inlines, const Visitor& v);

struct ConstVisitor {
    std::function<void(const Paragraph&)> paragraph;
    std::function<void(const Hyperlink&)> hyperlink;
    std::function<void(const Drawing&)> drawing;
};

void visit(const Blocks& blocks, const ConstVisitor& v);
void visit(const Inlines& inlines, const ConstVisitor& v);

}  // namespace oru::docx
