/*
 * Builds element and text records whose strings live in the Document's arena. el() copies the name
 * and each attribute's name and value into the arena, then copies the child records byte for byte
 * into an arena array, so nested records still point where they already did.
 */
#include "xml/document.h"

#include <cstring>
#include <stdexcept>

namespace oru::xml {

namespace {

// Counts are kept in 32 bits; a longer span throws std::length_error after the name is copied but
// before the attribute and child arrays are allocated.
std::uint32_t count32(std::size_t n) {
    if (n > UINT32_MAX) throw std::length_error("xml: too many records in one element");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

Node Document::el(std::string_view name, std::span<const Attr> attrs, std::span<const Node> children) {
    Node n;
    n.kind_ = Kind::element;
    n.str_ = arena_.copy(name);
    n.n_attrs_ = count32(attrs.size());
    n.n_children_ = count32(children.size());
    if (!attrs.empty()) {
        Attr* a = arena_.allocate_array<Attr>(attrs.size());
        for (std::size_t i = 0; i < attrs.size(); ++i) a[i] = {arena_.copy(attrs[i].name), arena_.copy(attrs[i].value)};
        n.attrs_ = a;
    }
    if (!children.empty()) {
        Node* c = arena_.allocate_array<Node>(children.size());
        std::memcpy(static_cast<void*>(c), children.data(), children.size() * sizeof(Node));
        n.children_ = c;
    }
    return n;
}

Node Document::text(std::string_view value) {
    Node n;
    n.kind_ = Kind::text;
    n.str_ = arena_.copy(value);
    return n;
}

}  // namespace oru::xml
