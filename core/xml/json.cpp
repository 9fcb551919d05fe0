/*
 * Converts records to and from JSON. to_json writes each node recursively as an object with type,
 * name, attrs and children, or type and value for text. from_json parses the JSON with a depth
 * limit derived from max_depth, then record() walks the value, checking fields and depth, and
 * builds the tree into the caller's Document through text() and el(). Malformed input throws Error
 * with code xml/bad-record.
 */
#include "xml/json.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/error.h"
#include "json/json.h"

namespace oru::xml {

namespace {

void write_json(std::string& out, const Node& n) {
    // Records built by parse are at most max_depth deep; the recursion follows that.
    if (n.is_text()) {
        out += "{\"type\":\"text\",\"value\":";
        out += json_quote(n.value());
        out += '}';
        return;
    }
    out += "{\"type\":\"element\",\"name\":";
    out += json_quote(n.name());
    out += ",\"attrs\":{";
    bool first = true;
    for (const Attr& a : n.attrs()) {
        if (!first) out += ',';
        first = false;
        out += json_quote(a.name);
        out += ':';
        out += json_quote(a.value);
    }
    out += "},\"children\":[";
    first = true;
    for (const Node& c : n.children()) {
        if (!first) out += ',';
        first = false;
        write_json(out, c);
    }
    out += "]}";
}

[[noreturn]] void bad(const std::string& what) { throw Error("xml/bad-record", "xml: bad record JSON: " + what); }

// An attribute value as the page's ordinary text conversion would give it.
std::string attr_text(const json::Value& v) {
    // Numbers go through json::number_text, and booleans and null become their literal words;
    // arrays and objects are rejected.
    switch (v.kind()) {
    case json::Value::Kind::String: return v.as_string();
    case json::Value::Kind::Number: return json::number_text(v.as_number());
    case json::Value::Kind::Bool: return v.as_bool() ? "true" : "false";
    case json::Value::Kind::Null: return "null";
    default: bad("attribute values must be text, numbers, booleans or null");
    }
}

const std::string& text_field(const json::Value& v, const char* what) {
    if (!v.is_string()) bad(std::string(what) + " must be a text");
    return v.as_string();
}

// depth counts record levels from 0 at the top: with max_depth 2, a top element, its child and its
// grandchild pass, and a great-grandchild throws. Unknown keys are rejected before anything is
// built.
Node record(Document& doc, const json::Value& r, std::size_t depth, std::size_t max_depth) {
    if (depth > max_depth) bad("records nested deeper than " + std::to_string(max_depth));
    if (!r.is_object()) bad("a record must be an object");
    for (const auto& [key, v] : r.as_object())
        if (key != "type" && key != "name" && key != "value" && key != "attrs" && key != "children")
            bad("unknown field \"" + key + "\"");
    const std::string& type = text_field(r.get("type"), "type");
    if (type == "text") {
        const json::Value* value = r.find("value");
        if (!value) bad("text record without value");
        // A non-string value is converted like an attribute value, so a number becomes the text
        // json::number_text gives.
        return doc.text(attr_text(*value));
    }
    if (type != "element") bad("record type must be \"element\" or \"text\"");
    const json::Value* name = r.find("name");
    if (!name) bad("element record without name");
    // All values are converted before any Attr views them, so a later push cannot move a string an
    // Attr already points into; el() then copies them into the arena.
    std::vector<std::string> values;
    std::vector<Attr> attrs;
    if (const json::Value* a = r.find("attrs")) {
        if (!a->is_object()) bad("attrs must be an object");
        values.reserve(a->size());
        for (const auto& [an, av] : a->as_object()) values.push_back(attr_text(av));
        std::size_t k = 0;
        for (const auto& [an, av] : a->as_object()) attrs.push_back({an, values[k++]});
    }
    std::vector<Node> children;
    if (const json::Value* c = r.find("children")) {
        if (!c->is_array()) bad("children must be an array");
        children.reserve(c->size());
        // Children are built depth first, before their parent's el() call copies them into its
        // array.
        for (const auto& child : c->as_array()) children.push_back(record(doc, child, depth + 1, max_depth));
    }
    return doc.el(text_field(*name, "name"), attrs, children);
}

}  // namespace

std::string to_json(const Node& node) {
    std::string out;
    write_json(out, node);
    return out;
}

Node from_json(Document& doc, std::string_view text, std::size_t max_depth) {
    json::Value v;
    try {
        // A record level is two JSON levels (the record and its children); the rest is checked
        // while building.
        int depth = max_depth > 100000 ? 200000 : static_cast<int>(2 * max_depth + 4);
        // Records carry the bytes of the XML they came from, as they were.
        v = json::parse_json(text, {.max_depth = depth, .bad_utf8 = json::ParseOptions::BadUtf8::keep});
    } catch (const Error& e) {
        bad(e.what());
    }
    return record(doc, v, 0, max_depth);
}

}  // namespace oru::xml
