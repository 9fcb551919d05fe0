/*
 * Writes records as XML text and adds up the characters that the entity encoders leave out.
 * append_serialized does the work, using a stack of frames that each hold an element and the index
 * of its next child. serialize and serialize_node only decide whether kDeclaration comes first.
 * The count reaches the caller's counter once, at the end of each call.
 */
#include "xml/serializer.h"

#include <cstdint>
#include <vector>

#include "xml/entities.h"

namespace oru::xml {

namespace {

// Writes "<name" and every attribute as name="value" but leaves the tag open, so the caller closes
// it with "/>" or ">". Returns the number of characters the encoder left out of the values.
std::size_t open_tag(std::string& out, const Node& e) {
    std::size_t dropped = 0;
    out += '<';
    out += e.name();
    for (const Attr& a : e.attrs()) {
        out += ' ';
        out += a.name;
        out += "=\"";
        dropped += append_encoded_attr(out, a.value);
        out += '"';
    }
    return dropped;
}

}  // namespace

// The top element is opened before the loop, so the loop only handles children. A frame's end tag
// is written when its next index reaches its child count.
void append_serialized(std::string& out, const Node& node, std::size_t* forbidden) {
    std::size_t dropped = 0;
    if (node.is_text()) {
        dropped = append_encoded_text(out, node.value());
        if (forbidden) *forbidden += dropped;
        return;
    }
    struct Frame {
        const Node* node;
        std::size_t next;
    };
    std::vector<Frame> stack;
    dropped += open_tag(out, node);
    if (node.children().empty()) {
        out += "/>";
        if (forbidden) *forbidden += dropped;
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
            dropped += append_encoded_text(out, c.value());
        } else {
            dropped += open_tag(out, c);
            if (c.children().empty()) {
                out += "/>";
            } else {
                out += '>';
                stack.push_back({&c, 0});  // f is not used after this
            }
        }
    }
    // The count is added to *forbidden and never reset, so one counter can total several calls.
    if (forbidden) *forbidden += dropped;
}

std::string serialize_node(const Node& node, std::size_t* forbidden) {
    std::string out;
    append_serialized(out, node, forbidden);
    return out;
}

std::string serialize(const Node& root, std::size_t* forbidden) {
    std::string out(kDeclaration);
    append_serialized(out, root, forbidden);
    return out;
}

}  // namespace oru::xml
