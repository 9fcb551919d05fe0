#pragma once
// Markup compatibility (ECMA-376 Part 3): ignorable namespaces, alternate content and the
// attributes that steer them, applied to a parsed part before it is read.
#include <string>
#include <vector>

#include "xml/document.h"
#include "xml/node.h"

namespace oru::docx {

inline constexpr std::string_view MC_NS = "http://schemas.openxmlformats.org/markup-compatibility/2006";

struct CompatOptions {
    std::vector<std::string> supportedPrefixes;
    bool preserveAlternateContent = false;
    std::vector<std::string> keepElements;
    std::vector<std::string> ignorablePrefixes;
};

// The processed tree; new records are made in out, unchanged subtrees are shared with root.
xml::Node process(const xml::Node& root, const CompatOptions& options, xml::Document& out);

struct AlternateChoice {
    std::string requires_;
    xml::Node element;
};
// An "mc:AlternateContent" with one "mc:Choice" per choice and an optional "mc:Fallback".
xml::Node wrapAlternateContent(xml::Document& out, const std::vector<AlternateChoice>& choices,
                               const std::vector<xml::Node>* fallback);
// The element with the markup-compatibility declaration (when missing) and the prefixes merged
// into its "mc:Ignorable".
xml::Node setIgnorable(xml::Document& out, const xml::Node& element, const std::vector<std::string>& prefixes);

// The Word extension prefixes the reader treats as ignorable (and supports when keeping them).
const std::vector<std::string>& word_extension_prefixes();

}  // namespace oru::docx
