#pragma once
// Normalisation: empty text inlines are dropped and neighbouring text inlines with deep-equal
// marks and the same src are merged. Unchanged records come back as the very same objects.
#include "model/document.h"

namespace oru::model {

BlockPtr normalise_paragraph(const BlockPtr& paragraph);
// Normalises every paragraph of the list, nested tables included.
BlockPtr normalise_block(const BlockPtr& block);
BlockList normalise_blocks(const BlockList& blocks);
CellPtr normalise_cell(const CellPtr& cell);
RowPtr normalise_row(const RowPtr& row);

}  // namespace oru::model
