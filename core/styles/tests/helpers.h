#pragma once
// Shared by the resolver tests: the paragraphs of a document in order (tables included), one
// field of an answer as JSON text, and paragraphs found by their text.
#include <string>
#include <vector>

#include "json/json.h"
#include "model/document.h"
#include "render/resolver.h"

namespace oru::styles::test {

struct Found {
    model::BlockPtr block;
    bool in_table = false;
};

inline void collect(const model::BlockList& blocks, bool in_table, std::vector<Found>& out) {
    for (const auto& b : blocks) {
        if (b->is_paragraph()) out.push_back({b, in_table});
        for (const auto& r : b->rows)
            for (const auto& c : r->cells) collect(c->blocks, true, out);
    }
}

// Every paragraph of a story's blocks, in order, with whether it stands in a table.
inline std::vector<Found> paragraphs(const model::BlockList& blocks) {
    std::vector<Found> out;
    collect(blocks, false, out);
    return out;
}

// A value at a dotted path ("props.spacing.after") as JSON text, or "-" when it is missing.
inline std::string at(const json::Value& root, const std::string& path) {
    json::Value v = root;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t dot = path.find('.', i);
        std::string key = path.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        const json::Value* next = v.is_object() ? v.find(key) : nullptr;
        if (!next) return "-";
        v = *next;
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    return json::write_json(v);
}

// An answer as one JSON object { props, marks, list } for path lookups.
inline json::Value as_value(const std::optional<render::ParagraphStyle>& s) {
    if (!s) return {};
    json::Value list;
    if (s->list) list = json::Value::object({{"listId", s->list->listId}, {"level", s->list->level}});
    return json::Value::object({{"props", s->props}, {"marks", s->marks}, {"list", list}});
}

}  // namespace oru::styles::test
