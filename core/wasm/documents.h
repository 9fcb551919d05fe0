#pragma once
// The documents the page has open, kept in the core behind integer handles, each with its undo
// history. The document calls (calls_model.cpp) and every other area that opens or reads a
// document (the session's open, the view's render) share this one table.
#include <cstdint>
#include <map>
#include <utility>

#include "base/error.h"
#include "model/history.h"
#include "model/json.h"
#include "model/model_json.h"

namespace oru::bridge {

struct OpenDocument {
    model::DocPtr doc;
    model::History history;
};

// Never destroyed: documents still open when the process ends would otherwise be torn down after
// the XML reader's per-thread arena pool they return their nodes to.
inline std::map<std::int64_t, OpenDocument>& documents() {
    static auto* open = new std::map<std::int64_t, OpenDocument>();
    return *open;
}

// The document behind the request's "handle"; "bridge/unknown-handle" when there is none.
inline OpenDocument& document_of(const model::Value& input) {
    const model::Value handle = input.get("handle");
    auto it = handle.is_integer() ? documents().find(handle.as_int()) : documents().end();
    if (it == documents().end())
        throw Error("bridge/unknown-handle", "bridge: no document with handle " + model::write_json(handle));
    return it->second;
}

// Keeps a document made elsewhere (opened from a file, a new blank one) with a fresh history and
// returns its handle. Handles are never reused while the module lives.
inline std::int64_t adopt(model::DocPtr doc) {
    static std::int64_t next_handle = 1;
    std::int64_t handle = next_handle++;
    documents().emplace(handle, OpenDocument{std::move(doc), model::History()});
    return handle;
}

}  // namespace oru::bridge
