#pragma once
// What the Markdown document tests share: a small blank document with heading styles of outline
// levels 1 to 6, and a compact picture of a body to compare against.
#include <string>

#include "base/utf.h"
#include "model/document.h"
#include "model/node.h"
#include "losses/record.h"

namespace mddoc_test {

using namespace oru::model;

inline DocPtr blank() {
    DocumentOptions o;
    o.format = "docx";
    o.body = {paragraph_node({.id = "blank1"})};
    o.headers = {{"rId7", {paragraph_node({.id = "h1"})}}};
    o.styles = {{"Normal", Value::object({{"name", "Normal"}, {"kind", "paragraph"}})}};
    for (int level = 1; level <= 6; ++level)
        o.styles.emplace_back("Heading" + std::to_string(level),
                              Value::object({{"name", "heading " + std::to_string(level)},
                                             {"kind", "paragraph"},
                                             {"outline", level}}));
    o.styles.emplace_back("Strong", Value::object({{"name", "Strong"}, {"kind", "character"}}));
    o.lists = {{"L1", Value::object({{"levels", 9}, {"kind", "bullet"}})}};
    o.lang = "en-GB";
    return create_document(std::move(o));
}

// Marks of a text inline in a fixed order: b i s c(ode font) l(ink) and the link target.
inline std::string marks_of(const Value& m) {
    std::string out;
    if (m.get("bold").as_bool()) out += "b";
    if (m.get("italic").as_bool()) out += "i";
    if (m.get("strike").as_bool()) out += "s";
    if (m.has("font")) out += "c";
    if (const Value* link = m.find("link")) {
        if (link->has("href")) out += "l(" + link->get("href").as_string() + ")";
        else out += "l(#" + link->get("anchor").as_string() + ")";
    }
    return out;
}

// A paragraph as text with its run marks in braces: "a {b:bold} c", line breaks "↵".
inline std::string shown(const Block& p) {
    std::string out;
    for (const auto& in : p.inlines) {
        if (in->type == InlineType::Text) {
            std::string m = marks_of(in->marks);
            std::string t = oru::utf16_to_utf8(in->text);
            out += m.empty() ? t : "{" + m + ":" + t + "}";
        } else if (in->type == InlineType::Break) {
            out += in->kind == "line" ? "↵" : "[" + in->kind + "]";
        } else {
            out += "◆";
        }
    }
    return out;
}

// One line per block: a prefix for the block kind, then the paragraph. "h2 " heading of level 2
// (by style), "L0 "/"L1 " list level, ">720 " left indent, "T" a table with its cells joined by
// " | " and rows by " / ".
inline std::string body_of(const Document& doc) {
    std::string out;
    for (const auto& b : doc.stories.body) {
        if (b->is_table()) {
            out += "T ";
            for (std::size_t r = 0; r < b->rows.size(); ++r) {
                if (r) out += " / ";
                for (std::size_t c = 0; c < b->rows[r]->cells.size(); ++c) {
                    if (c) out += " | ";
                    for (const auto& cb : b->rows[r]->cells[c]->blocks) out += shown(*cb);
                }
            }
            out += "\n";
            continue;
        }
        if (b->style && b->style->rfind("Heading", 0) == 0) out += "h" + b->style->substr(7) + " ";
        if (const Value* own = b->props.find("outlineLevel")) out += "o" + std::to_string(own->as_int()) + " ";
        if (b->list) out += "L" + std::to_string(b->list->level) + " ";
        if (const Value* indent = b->props.find("indent"))
            out += ">" + std::to_string(indent->get("left").as_int()) + " ";
        out += shown(*b) + "\n";
    }
    return out;
}

// "key" or "key(n)" entries joined by ", ".
inline std::string losses_of(const oru::losses::LossRecord& r) {
    std::string out;
    for (const auto& e : r.entries()) {
        if (!out.empty()) out += ", ";
        out += e.key;
        if (e.n != 1) out += "(" + std::to_string(e.n) + ")";
    }
    return out;
}

}  // namespace mddoc_test
