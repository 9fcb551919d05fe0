// The plain text of an equation, for previews and counts.
#include <vector>

#include "omml/omml.h"

namespace oru::omml {

namespace {

// The "m:t" texts of a raw element, in document order. Walks with an explicit stack: raw
// elements may nest as deep as the parser allows.
void rawText(const xml::Node& root, std::string& out) {
    std::vector<const xml::Node*> stack{&root};
    while (!stack.empty()) {
        const xml::Node* n = stack.back();
        stack.pop_back();
        if (!n->is_element()) continue;
        if (n->name() == "m:t") {
            out += n->text_content();
            continue;
        }
        auto kids = n->children();
        for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(&kids[i]);
    }
}

void walk(const Math* rec, std::string& out);

void walkArg(const Argument& arg, std::string& out) {
    for (const MathPtr& item : arg) walk(item.get(), out);
}

void walk(const Math* rec, std::string& out) {
    if (!rec) return;
    switch (rec->type) {
        case MathType::mathRun: out += rec->text; return;
        case MathType::mathUnknown: rawText(rec->node, out); return;
        case MathType::oMathPara:
            for (const xml::Node& n : rec->_extras) rawText(n, out);
            walkArg(rec->children, out);
            return;
        default: break;
    }
    // The other structures in the order their arguments are written.
    walkArg(rec->children, out);
    walkArg(rec->numerator, out);
    walkArg(rec->denominator, out);
    walkArg(rec->degree, out);
    walkArg(rec->name, out);
    walkArg(rec->base, out);
    walkArg(rec->sub, out);
    walkArg(rec->sup, out);
    walkArg(rec->body, out);
    for (const Argument& a : rec->args) walkArg(a, out);
    for (const auto& row : rec->rows)
        for (const Argument& cell : row) walkArg(cell, out);
}

}  // namespace

std::string linearText(const Math& record) {
    std::string out;
    walk(&record, out);
    return out;
}

}  // namespace oru::omml
