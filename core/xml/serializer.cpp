#include "xml/serializer.h"

#include <cstdint>
#include <vector>

#include "xml/entities.h"

namespace oru::xml {

namespace {

void open_tag(std::string& out, const Node& e) {
    out += '<';
    out += e.name();
    for (const Attr& a : e.attrs()) {
        out += ' ';
        out += a.name;
        out += "=\"";
        append_encoded_attr(out, a.value);
        out += '"';
    }
}

}  // namespace

void append_serialized(std::string& out, const Node& node) {
    if (node.is_text()) {
        append_encoded_text(out, node.value());
        return;
    }
    struct Frame {
        const Node* node;
        std::size_t next;
    };
    std::vector<Frame> stack;
    open_tag(out, node);
    if (node.children().empty()) {
        out += "/>";
        return;
    }
    out += '>';
    stack.push_back({&node, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        auto kids = f.node->children();
        if (f.next == kids.size()) {
            out += "</";
            out += f.node->name();
            out += '>';
            stack.pop_back();
            continue;
        }
        const Node& c = kids[f.next++];
        if (c.is_text()) {
            append_encoded_text(out, c.value());
        } else {
            open_tag(out, c);
            if (c.children().empty()) {
                out += "/>";
            } else {
                out += '>';
                stack.push_back({&c, 0});  // f is not used after this
            }
        }
    }
}

std::string serialize_node(const Node& node) {
    std::string out;
    append_serialized(out, node);
    return out;
}

std::string serialize(const Node& root) {
    std::string out(kDeclaration);
    append_serialized(out, root);
    return out;
}

}  // namespace oru::xml
