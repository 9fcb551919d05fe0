/*
 * Implements the element description's lookups, the builder that fills in one Element and copies
 * it into a shared immutable value, and two serialisations: JSON objects and an indented text
 * dump. Attributes and style are ordered Pairs, searched linearly by find_pair and updated in
 * place by set_pair, so a repeated name keeps its first position. build() copies e_, so a builder
 * may go on changing after a build and only later builds see the change. Both to_json and dump
 * recurse through children depth-first, and dump indents two blanks per level.
 */
#include "render/element.h"

#include <algorithm>

namespace oru::render {

namespace {

// Linear scan that returns the first match. set_pair keeps names unique, so for pairs built
// through ElementBuilder the first match is the only one.
const std::string* find_pair(const Pairs& pairs, std::string_view name) {
    for (const auto& [k, v] : pairs)
        if (k == name) return &v;
    return nullptr;
}

// Overwrites the value of an existing name at its position, else appends. For example,
// css("color","red") then css("color","blue") leaves one color:blue pair where the first stood.
void set_pair(Pairs& pairs, std::string name, std::string value) {
    for (auto& [k, v] : pairs)
        if (k == name) {
            v = std::move(value);
            return;
        }
    pairs.emplace_back(std::move(name), std::move(value));
}

// Members are added in pair order, so the JSON object keeps attribute and property order.
json::Value pairs_json(const Pairs& pairs) {
    json::Value::Object o;
    for (const auto& [k, v] : pairs) o.emplace_back(k, json::Value(v));
    return json::Value::object(std::move(o));
}

// Escapes only quote, backslash, newline and tab. Other control characters and all UTF-8 bytes
// pass through unchanged.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// Quotes a value only if it holds a blank, quote, bracket, brace, backslash, newline, tab or
// semicolon: p1 stays bare, while a b comes out as "a b" in quotes.
std::string dump_value(std::string_view v) {
    bool plain = std::none_of(v.begin(), v.end(), [](char c) {
        return c == ' ' || c == '"' || c == '[' || c == ']' || c == '{' || c == '}' || c == '\\' ||
               c == '\n' || c == '\t' || c == ';';
    });
    return plain ? std::string(v) : quoted(v);
}

// Writes the indent, the tag, a .class for each class, the bracketed attributes, the braced style
// and the quoted text on one line, then recurses into the children at depth + 1.
void dump_into(const Element& e, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += e.tag;
    for (const auto& c : e.classes) {
        out += '.';
        out += c;
    }
    if (!e.attrs.empty()) {
        out += " [";
        for (std::size_t i = 0; i < e.attrs.size(); ++i) {
            if (i) out += ' ';
            out += e.attrs[i].first;
            // An attribute with an empty value, such as data-unit, is shown as its bare name.
            if (!e.attrs[i].second.empty()) {
                out += '=';
                out += dump_value(e.attrs[i].second);
            }
        }
        out += "]";
    }
    if (!e.style.empty()) {
        out += " {";
        for (std::size_t i = 0; i < e.style.size(); ++i) {
            if (i) out += "; ";
            out += e.style[i].first;
            out += ':';
            // Style values are written unquoted, unlike attribute values.
            out += e.style[i].second;
        }
        out += "}";
    }
    if (!e.text.empty()) {
        out += ' ';
        out += quoted(e.text);
    }
    out += '\n';
    for (const auto& c : e.children) dump_into(*c, depth + 1, out);
}

}  // namespace

const std::string* Element::attr(std::string_view name) const { return find_pair(attrs, name); }
const std::string* Element::css(std::string_view name) const { return find_pair(style, name); }
bool Element::has_class(std::string_view name) const {
    return std::find(classes.begin(), classes.end(), name) != classes.end();
}

ElementBuilder::ElementBuilder(std::string tag) { e_.tag = std::move(tag); }

// Skipping duplicates keeps classes a set in insertion order.
ElementBuilder& ElementBuilder::cls(std::string name) {
    if (!e_.has_class(name)) e_.classes.push_back(std::move(name));
    return *this;
}
ElementBuilder& ElementBuilder::attr(std::string name, std::string value) {
    set_pair(e_.attrs, std::move(name), std::move(value));
    return *this;
}
ElementBuilder& ElementBuilder::css(std::string property, std::string value) {
    set_pair(e_.style, std::move(property), std::move(value));
    return *this;
}
ElementBuilder& ElementBuilder::text(std::string text) {
    e_.text = std::move(text);
    return *this;
}
ElementBuilder& ElementBuilder::child(ElementPtr child) {
    // Null children are dropped, so a render result that may be nullptr can be passed straight in.
    if (child) e_.children.push_back(std::move(child));
    return *this;
}
// Goes through child(), so nulls in the list are skipped too.
ElementBuilder& ElementBuilder::children(const std::vector<ElementPtr>& children) {
    for (const auto& c : children) child(c);
    return *this;
}

ElementPtr ElementBuilder::build() const { return std::make_shared<const Element>(e_); }

// Empty collections and empty text are left out, so a bare element serialises as just its tag.
json::Value to_json(const Element& e) {
    json::Value::Object o{{"tag", json::Value(e.tag)}};
    if (!e.classes.empty()) {
        json::Value::Array cs;
        for (const auto& c : e.classes) cs.emplace_back(c);
        o.emplace_back("classes", json::Value::array(std::move(cs)));
    }
    if (!e.attrs.empty()) o.emplace_back("attrs", pairs_json(e.attrs));
    if (!e.style.empty()) o.emplace_back("style", pairs_json(e.style));
    if (!e.text.empty()) o.emplace_back("text", json::Value(e.text));
    if (!e.children.empty()) o.emplace_back("children", to_json(e.children));
    return json::Value::object(std::move(o));
}

json::Value to_json(const std::vector<ElementPtr>& elements) {
    json::Value::Array out;
    out.reserve(elements.size());
    // Dereferences every entry, so the vector must hold no null pointers.
    for (const auto& e : elements) out.push_back(to_json(*e));
    return json::Value::array(std::move(out));
}

std::string dump(const Element& e) {
    std::string out;
    dump_into(e, 0, out);
    return out;
}

std::string dump(const std::vector<ElementPtr>& elements) {
    std::string out;
    for (const auto& e : elements) dump_into(*e, 0, out);
    return out;
}

}  // namespace oru::render
