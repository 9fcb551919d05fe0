// The document calls of the bridge. Documents stay in the core behind integer handles, each with
// its undo history; only JSON descriptions cross.
//   doc.create   description                          -> { handle }
//   tx.apply     { handle, transaction }              -> { changed, selection }
//   doc.block    { handle, id }                       -> the block record
//   doc.json     { handle }                           -> the document record
//   doc.undo / doc.redo { handle }                    -> { done, changed, selection }
//   doc.release  { handle }                           -> { released }
// Refusals come back as { code, message } through the dispatcher; a refused transaction leaves
// the handle's document as it was.
#include <map>

#include "base/error.h"
#include "model/history.h"
#include "model/json.h"
#include "model/model_error.h"
#include "model/model_json.h"
#include "model/query.h"
#include "wasm/dispatch.h"
#include "wasm/documents.h"

namespace oru::bridge {
namespace {

using namespace oru::model;

Value changed_json(const std::vector<std::string>& ids) {
    Value::Array out;
    for (const auto& id : ids) out.push_back(Value(id));
    return Value::array(std::move(out));
}

Value undo_json(const std::optional<UndoResult>& r) {
    if (!r) return Value::object({{"done", Value(false)}, {"changed", Value::array({})}, {"selection", Value()}});
    return Value::object({{"done", Value(true)},
                          {"changed", changed_json({r->changed.begin(), r->changed.end()})},
                          {"selection", r->selection ? selection_to_json(*r->selection) : Value()}});
}

Registration create("doc.create", [](std::string_view in) {
    std::int64_t handle = adopt(document_from_json(parse_json(in)));
    return write_json(Value::object({{"handle", Value(handle)}}));
});

Registration apply("tx.apply", [](std::string_view in) {
    Value input = parse_json(in);
    OpenDocument& open = document_of(input);
    Transaction tr = transaction_from_json(input.get("transaction"));
    TransactionResult r = apply_transaction(open.doc, tr);
    open.history.record(open.doc, tr, r);
    open.doc = r.doc;
    return write_json(Value::object({{"changed", changed_json(r.changed)},
                                     {"selection", tr.selectionAfter ? selection_to_json(*tr.selectionAfter) : Value()}}));
});

Registration block("doc.block", [](std::string_view in) {
    Value input = parse_json(in);
    OpenDocument& open = document_of(input);
    const std::string id = input.get("id").as_string();
    auto found = find_block(*open.doc, id);
    if (!found) throw ModelError("model/unknown-block", "no block " + id);
    return write_json(block_to_json(*found->node));
});

Registration whole("doc.json", [](std::string_view in) {
    return write_json(document_to_json(*document_of(parse_json(in)).doc));
});

Registration undo("doc.undo", [](std::string_view in) {
    OpenDocument& open = document_of(parse_json(in));
    auto r = open.history.undo(open.doc);
    if (r) open.doc = r->doc;
    return write_json(undo_json(r));
});

Registration redo("doc.redo", [](std::string_view in) {
    OpenDocument& open = document_of(parse_json(in));
    auto r = open.history.redo(open.doc);
    if (r) open.doc = r->doc;
    return write_json(undo_json(r));
});

Registration release("doc.release", [](std::string_view in) {
    Value input = parse_json(in);
    document_of(input);
    documents().erase(input.get("handle").as_int());
    return write_json(Value::object({{"released", Value(true)}}));
});

}  // namespace
}  // namespace oru::bridge
