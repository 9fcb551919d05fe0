#pragma once
// A Document owns the memory of XML records: the tree that parse() returns, and the records that
// writers build with el() and text(). It is move-only; share it (for example through a
// std::shared_ptr<const Document>) when records must outlive the code that parsed them.
//
// Builders copy the strings they are given into the arena, and copy the child records shallowly:
// children may come from another Document (a writer putting back what a reader kept), which must
// then stay alive as long as the new records are used.
#include <initializer_list>
#include <span>
#include <string_view>

#include "xml/arena.h"
#include "xml/node.h"

namespace oru::xml {

class Document {
public:
    Document() = default;
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    // The root element: the parsed one, or the one set with set_root(). An empty text record when
    // there is none.
    const Node& root() const noexcept { return root_; }
    void set_root(const Node& root) { root_ = root; }

    Node el(std::string_view name, std::initializer_list<Attr> attrs = {}, std::initializer_list<Node> children = {}) {
        return el(name, std::span<const Attr>(attrs.begin(), attrs.size()),
                  std::span<const Node>(children.begin(), children.size()));
    }
    Node el(std::string_view name, std::span<const Attr> attrs, std::span<const Node> children);
    Node text(std::string_view value);

    // A copy of s that lives as long as this Document.
    std::string_view intern(std::string_view s) { return arena_.copy(s); }

    Arena& arena() noexcept { return arena_; }

private:
    friend class Parser;
    Arena arena_;
    Node root_;
};

}  // namespace oru::xml
