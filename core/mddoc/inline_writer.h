#pragma once
// A paragraph's inlines as Markdown inline nodes: code spans for monospace text, marks nested
// link, bold, italic, strikethrough (outermost first), each mark written only where Markdown
// would read it back, and every mark or inline Markdown cannot hold counted as a loss.
#include "markdown/node.h"
#include "model/node.h"
#include "losses/record.h"

namespace oru::mddoc {

// Where the inlines go: in headings and table cells a line break is a space.
enum class InlineMode { paragraph, heading, cell };

class InlineWriter {
public:
    InlineWriter(markdown::Tree& tree, losses::LossRecord& losses) : tree_(tree), losses_(losses) {}

    // Adds the marks of a text inline that Markdown has no form for: underline, color, highlight,
    // font (other than a monospace one), size, subSup, charStyle.
    void reportMarks(const model::Inline& text);

    // Appends the inline nodes of `inlines` to `parent`.
    void write(const model::Inlines& inlines, markdown::Node* parent, InlineMode mode);

private:
    markdown::Tree& tree_;
    losses::LossRecord& losses_;
};

}  // namespace oru::mddoc
