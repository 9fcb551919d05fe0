#pragma once
// The story-wide decorations the view refreshes after every render: the list markers (counted
// over the whole story, tables included) and the paragraph border groups.
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "render/resolver.h"

namespace oru::render {

// (paragraph id, marker text) for every list paragraph of the blocks, in document order.
// Counters are kept per counter key (the resolver's, else the list id), one per level: a
// paragraph at level L counts one more at L and drops the deeper levels' counters.
std::vector<std::pair<std::string, std::string>> list_markers(const model::Document& doc, const model::BlockList& blocks,
                                                              const StyleResolver& resolver);

// (paragraph id, "first" | "mid" | "last") for runs of at least two sibling paragraphs with equal
// resolved borders, in document order.
std::vector<std::pair<std::string, std::string>> border_groups(const model::BlockList& blocks, const StyleResolver& resolver);

}  // namespace oru::render
