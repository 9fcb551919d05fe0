// Markdown documents for the page. Documents live behind the handles of the document calls
// (doc.create, doc.json, ...); these calls reach them through the same dispatcher, so a read
// document is an ordinary handle that transactions, undo and doc.release work on.
//
//   md.read   {"text", "blank"}  -> {"handle", "losses"}
//             text: the Markdown text (a JSON string); blank: the handle of the opened blank
//             document the text is read into (its frame, styles and lists are kept).
//   md.write  {"handle"}         -> {"text", "losses"}
//
// losses: [{"key", "n", "names"}] in order of first occurrence (the open losses of md.read, the
// save losses of md.write). Failures: "md/bad-request" for a malformed request,
// "bridge/unknown-handle" for a handle that names no document, "md/limit-exceeded" from the
// parser.
#include <string>

#include "base/error.h"
#include "mddoc/mddoc.h"
#include "model/json.h"
#include "model/model_json.h"
#include "wasm/dispatch.h"

namespace oru::bridge {
namespace {

using model::Value;

Value request(std::string_view in, const char* call) {
    Value v;
    try {
        v = model::parse_json(in);
    } catch (const Error&) {
        throw Error("md/bad-request", std::string(call) + ": the request is not JSON");
    }
    if (!v.is_object()) throw Error("md/bad-request", std::string(call) + ": the request must be an object");
    return v;
}

// The document behind a handle, through the document calls.
model::DocPtr document_of(const Value& handle) {
    Result r = dispatch("doc.json", model::write_json(Value::object({{"handle", handle}})));
    if (!r.ok) {
        Value e = model::parse_json(r.bytes);
        throw Error(e.get("code").as_string(), e.get("message").as_string());
    }
    return model::document_from_json(model::parse_json(r.bytes));
}

Value losses_json(const losses::LossRecord& losses) {
    Value::Array out;
    for (const auto& e : losses.entries()) {
        Value::Array names;
        for (const auto& n : e.names) names.push_back(Value(n));
        out.push_back(Value::object({{"key", Value(e.key)}, {"n", Value(e.n)}, {"names", Value::array(std::move(names))}}));
    }
    return Value::array(std::move(out));
}

Registration read("md.read", [](std::string_view in) {
    Value v = request(in, "md.read");
    const Value* text = v.find("text");
    const Value* blank = v.find("blank");
    if (!text || !text->is_string() || !blank)
        throw Error("md/bad-request", "md.read: expected { text, blank }");
    model::DocPtr blankDoc = document_of(*blank);
    mddoc::ReadResult r = mddoc::read(text->as_string(), *blankDoc);
    Result created = dispatch("doc.create", model::write_json(model::document_to_json(*r.doc)));
    if (!created.ok) {
        Value e = model::parse_json(created.bytes);
        throw Error(e.get("code").as_string(), e.get("message").as_string());
    }
    Value handle = model::parse_json(created.bytes).get("handle");
    return model::write_json(Value::object({{"handle", handle}, {"losses", losses_json(r.losses)}}));
});

Registration write("md.write", [](std::string_view in) {
    Value v = request(in, "md.write");
    const Value* handle = v.find("handle");
    if (!handle) throw Error("md/bad-request", "md.write: expected { handle }");
    mddoc::WriteResult w = mddoc::write(*document_of(*handle));
    return model::write_json(Value::object({{"text", Value(w.text)}, {"losses", losses_json(w.losses)}}));
});

}  // namespace
}  // namespace oru::bridge
