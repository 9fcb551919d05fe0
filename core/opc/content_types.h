#pragma once
// The package's "[Content_Types].xml" (ECMA-376 Part 2, 10.1.2): media types by file extension
// (Default) and by part name (Override).
#include <optional>
#include <string>
#include <string_view>

#include "opc/ordered_map.h"

namespace oru::opc {

struct ContentTypes {
    OrderedMap<std::string> defaults;   // extension as written in the package -> media type
    OrderedMap<std::string> overrides;  // part name ("/word/document.xml") -> media type

    friend bool operator==(const ContentTypes&, const ContentTypes&) = default;
};

namespace contentTypes {

inline constexpr std::string_view NS = "http://schemas.openxmlformats.org/package/2006/content-types";

// Reads the XML text. A root other than "Types" is ParseError "opc/content-types-bad-root"; XML
// that does not parse raises the parser's error. Children other than "Default" and "Override" are
// ignored; a later duplicate wins.
ContentTypes parse(std::string_view text, std::size_t maxDepth = 1000);

// The XML text: declaration, "Types" with one "Default" per default and one "Override" per
// override, in map order.
std::string serialize(const ContentTypes& types);

// The override for the part name, else the default for its extension (the text after the last
// ".", lower-cased), else nothing. Part names and extensions match without regard to ASCII case
// when no exact match exists, as the package format compares them.
std::optional<std::string> lookup(const ContentTypes& types, std::string_view partName);

}  // namespace contentTypes

// The text after the last "." of a name, lower-cased; "" when there is none.
std::string partExt(std::string_view name);

}  // namespace oru::opc
