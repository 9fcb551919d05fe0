#pragma once
// The records of an XML tree: elements and text. An element has its qualified name exactly as
// written ("w:p"), its attributes in document order (namespace declarations included) and its
// children; a text record has its decoded character data. All strings are UTF-8.
//
// Records are small values that point into the arena of the Document that made them (see
// document.h): copying a Node copies only those pointers, so keeping a subtree, or putting it into
// a new tree, is cheap. A Node stays valid as long as the Document (or Documents) whose arenas hold
// it and its descendants are alive.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oru::xml {

struct Attr {
    std::string_view name;
    std::string_view value;
};

enum class Kind : std::uint8_t { element, text };

class Node {
public:
    // An empty text record.
    Node() = default;

    Kind kind() const noexcept { return kind_; }
    bool is_element() const noexcept { return kind_ == Kind::element; }
    bool is_text() const noexcept { return kind_ == Kind::text; }

    // The element's qualified name; "" for a text record.
    std::string_view name() const noexcept { return is_element() ? str_ : std::string_view(); }
    // The text record's value; "" for an element.
    std::string_view value() const noexcept { return is_text() ? str_ : std::string_view(); }

    std::span<const Attr> attrs() const noexcept { return {attrs_, n_attrs_}; }
    std::span<const Node> children() const noexcept { return {children_, n_children_}; }

    // The value of the attribute with exactly this name, or nothing.
    std::optional<std::string_view> attr(std::string_view name) const noexcept;
    // The attribute's value, or the fallback when there is no such attribute.
    std::string_view attr_or(std::string_view name, std::string_view fallback) const noexcept {
        auto v = attr(name);
        return v ? *v : fallback;
    }

    // The first child element with exactly this name, or nullptr.
    const Node* find_child(std::string_view name) const noexcept;
    // All child elements with exactly this name, in order.
    std::vector<const Node*> find_all(std::string_view name) const;
    // The values of all text records below this record, in document order.
    std::string text_content() const;

private:
    friend class Document;
    friend class Parser;

    std::string_view str_;
    const Attr* attrs_ = nullptr;
    const Node* children_ = nullptr;
    std::uint32_t n_attrs_ = 0;
    std::uint32_t n_children_ = 0;
    Kind kind_ = Kind::text;
};

// text_content of a record that may be missing: "" for nullptr.
inline std::string text_content(const Node* node) { return node ? node->text_content() : std::string(); }

// Structural equality: same kinds, names, values, attributes (in order) and children.
bool operator==(const Node& a, const Node& b);
inline bool operator!=(const Node& a, const Node& b) { return !(a == b); }

}  // namespace oru::xml
