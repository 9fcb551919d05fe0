#pragma once
// Records back to XML text. Nothing is added inside the tree (no whitespace, indentation or line
// breaks); an element without children is written self-closing; text and attribute values are
// escaped with encode_text and encode_attr, which leave out the characters XML 1.0 forbids (when
// `forbidden` is given, the number left out is added to it). Walks with an explicit stack, so any
// depth is fine.
#include <cstddef>
#include <string>
#include <string_view>

#include "xml/node.h"

namespace oru::xml {

// The declaration every part starts with, and its line end.
inline constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// The declaration and line end, then the tree.
std::string serialize(const Node& root, std::size_t* forbidden = nullptr);
// The record alone, without declaration.
std::string serialize_node(const Node& node, std::size_t* forbidden = nullptr);
// Appends the serialized record to out.
void append_serialized(std::string& out, const Node& node, std::size_t* forbidden = nullptr);

}  // namespace oru::xml
