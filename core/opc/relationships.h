#pragma once
// Relationship parts (ECMA-376 Part 2, 9.3): the links from a part (or the package) to other parts
// and to outside resources.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::opc {

struct Relationship {
    std::string Id;
    std::string Type;
    std::string Target;                     // as written: relative to the owner's folder unless it starts with "/"
    std::optional<std::string> TargetMode;  // only when the source has one ("External")

    bool external() const { return TargetMode && *TargetMode == "External"; }
    friend bool operator==(const Relationship&, const Relationship&) = default;
};

using Relationships = std::vector<Relationship>;

namespace relationships {

inline constexpr std::string_view NS = "http://schemas.openxmlformats.org/package/2006/relationships";

// Reads the XML text. A root other than "Relationships" is ParseError
// "opc/relationships-bad-root"; XML that does not parse raises the parser's error. Only the
// "Relationship" children count; missing attributes read as "".
Relationships parse(std::string_view text, std::size_t maxDepth = 1000);

// The XML text: declaration, "Relationships" with one "Relationship" (Id, Type, Target and, when
// set, TargetMode) per entry.
std::string serialize(const Relationships& list);

// The archive entry name of a part's relationship part: "_rels/.rels" for "" or "/"; otherwise the
// part's folder, "_rels/", its file name and ".rels", without a leading slash
// ("/word/document.xml" -> "word/_rels/document.xml.rels").
std::string relsPathFor(std::string_view partName);

// The absolute part name a target names from its owner. A target starting with "/" is returned as
// it is; otherwise it is taken from the owner's folder, "." and empty segments dropped, ".."
// removing the previous segment (never climbing above the package root). Not percent-decoded.
std::string resolveTarget(std::string_view ownerPartName, std::string_view target);

}  // namespace relationships

using relationships::relsPathFor;
using relationships::resolveTarget;

}  // namespace oru::opc
