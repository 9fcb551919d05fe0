#pragma once
// The block phase: reads the text line by line into the tree of container and leaf blocks,
// collecting link reference definitions; paragraphs and headings keep their raw text in
// `literal` for the inline phase.
#include <string_view>

#include "markdown/inlines.h"
#include "markdown/md.h"

namespace oru::markdown::detail {

void parseBlocks(Tree& tree, std::string_view text, const Options& options, InlineParser& inlines);

}  // namespace oru::markdown::detail
