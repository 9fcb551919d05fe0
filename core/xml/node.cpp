/*
 * Lookups, text gathering and structural equality over the records of node.h. Attribute and child
 * lookups are linear scans in document order that compare names byte for byte. text_content and
 * operator== walk with explicit stacks instead of recursion, so a deep tree costs heap memory
 * rather than call stack.
 */
#include "xml/node.h"

namespace oru::xml {

// If a name occurs more than once, the first attribute in order wins.
std::optional<std::string_view> Node::attr(std::string_view name) const noexcept {
    for (const Attr& a : attrs())
        if (a.name == name) return a.value;
    return std::nullopt;
}

const Node* Node::find_child(std::string_view name) const noexcept {
    for (const Node& c : children())
        if (c.is_element() && c.str_ == name) return &c;
    return nullptr;
}

std::vector<const Node*> Node::find_all(std::string_view name) const {
    std::vector<const Node*> out;
    for (const Node& c : children())
        if (c.is_element() && c.str_ == name) out.push_back(&c);
    return out;
}

// Walks with an explicit stack: trees built by callers may be deeper than the call stack allows.
std::string Node::text_content() const {
    if (is_text()) return std::string(str_);
    std::string out;
    struct Frame {
        const Node* node;
        std::uint32_t next;
    };
    // Each frame holds a record and the index of its next child, and it is popped once that index
    // reaches the child count. Example: <a>x<b>y</b>z</a> gives x, pushes b, gives y, pops b, then
    // gives z, so the result is "xyz".
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.node->n_children_) {
            stack.pop_back();
            continue;
        }
        // Elements without children are never pushed, which saves a frame for each empty element.
        const Node& c = f.node->children_[f.next++];
        if (c.is_text())
            out += c.str_;
        else if (c.n_children_)
            stack.push_back({&c, 0});
    }
    return out;
}

namespace {

bool same_shallow(const Node& a, const Node& b) {
    if (a.kind() != b.kind()) return false;
    if (a.is_text()) return a.value() == b.value();
    // Child counts must match here, so the caller can pair children by index without a bounds
    // check.
    if (a.name() != b.name() || a.attrs().size() != b.attrs().size() || a.children().size() != b.children().size())
        return false;
    for (std::size_t i = 0; i < a.attrs().size(); ++i)
        if (a.attrs()[i].name != b.attrs()[i].name || a.attrs()[i].value != b.attrs()[i].value) return false;
    return true;
}

}  // namespace

bool operator==(const Node& a, const Node& b) {
    std::vector<std::pair<const Node*, const Node*>> work{{&a, &b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        // If two records share one children array, each child is paired with itself, and its whole
        // subtree is skipped without being compared.
        if (x == y) continue;
        if (!same_shallow(*x, *y)) return false;
        for (std::size_t i = 0; i < x->children().size(); ++i)
            work.emplace_back(&x->children()[i], &y->children()[i]);
    }
    return true;
}

}  // namespace oru::xml
