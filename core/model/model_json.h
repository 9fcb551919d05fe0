#pragma once
// The JSON form of the model's records, as the page sends and reads them: the field names of the
// records (inlines, blocks, rows, cells, sections, assets, steps, transactions), in their order.
// Readers check the shape of what they are given and raise the model's node errors
// ("model/bad-node", ...) or, for the outer shape of a description, "model/bad-json".
// `src` and `source` are the reader's own objects and never cross as JSON.
#include <string>

#include "model/document.h"
#include "model/step.h"
#include "model/transaction.h"
#include "model/value.h"

namespace oru::model {

InlinePtr inline_from_json(const Value& v);
BlockPtr block_from_json(const Value& v);
RowPtr row_from_json(const Value& v);
CellPtr cell_from_json(const Value& v);
// A document description: the options of create_document() ({ format, body, headers, footers,
// notes, boxes, sections, styles, lists, assets, lang }), or a document record as written by
// document_to_json() (its stories under `stories`).
DocumentOptions document_options_from_json(const Value& v);
DocPtr document_from_json(const Value& v);
Step step_from_json(const Value& v);
Transaction transaction_from_json(const Value& v);
Position position_from_json(const Value& v);
Selection selection_from_json(const Value& v);

Value inline_to_json(const Inline& in);
Value block_to_json(const Block& b);
Value row_to_json(const Row& r);
Value cell_to_json(const Cell& c);
Value document_to_json(const Document& doc);
Value step_to_json(const Step& s);
Value transaction_to_json(const Transaction& tr);
Value position_to_json(const Position& p);
Value selection_to_json(const Selection& s);

}  // namespace oru::model
