#pragma once
// Node validation (the shape of every record handed to the model), the table check and document
// validation. All raise ModelError with the model's codes and details.
#include <string>

#include "model/document.h"

namespace oru::model {

void validate_inline(const Inline& in);
void validate_block(const Block& b);
void validate_row(const Row& r);
void validate_cell(const Cell& c);

// The table check: at least one row, a cell per row, a block per cell, and the spans (covered
// cells claimed exactly once). Cell contents are checked only for emptiness.
void check_table(const Block& table);

// A block list as a story: not empty ("{what} holds no block"), list levels within their
// definitions, tables checked, cell contents recursively. Ids are not looked at.
void validate_blocks_like_story(const Document& doc, const BlockList& blocks, const std::string& what);
// The list level of one paragraph against its list's definition.
void check_list_level(const Document& doc, const Block& paragraph);
// The section rules.
void check_sections(const Document& doc);
// Document validation: every story, unique ids, sections.
void validate_document(const Document& doc);

}  // namespace oru::model
