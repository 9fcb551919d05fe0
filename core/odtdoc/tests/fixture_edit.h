#pragma once
// Edits for the save tests, made the way the editor makes them: transactions of model steps
// applied to an opened document. And the helpers that check a saved package: its parts, its
// content.xml, and the document it opens to, compared with ids left aside.
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "model/step.h"
#include "model/transaction.h"
#include "model/value.h"
#include "odtdoc/odtdoc.h"

namespace oru::odtdoc::test {

// Applies the steps as one transaction; fails the test (by exception) when refused.
model::DocPtr applySteps(const model::DocPtr& doc, std::vector<model::Step> steps);

// Typing: text with the marks (and source) of the inline before the offset, as the editor does.
model::DocPtr typeAt(const model::DocPtr& doc, const std::string& block, std::int64_t offset, const std::string& text);
// The id of the n-th top-level block of the body.
std::string bodyId(const model::Document& doc, std::size_t n);

// The document as JSON with every id, asset key and section start left out, notes and text boxes
// listed in order rather than keyed: two documents that say the same give the same text.
std::string describe(const model::Document& doc);

// content.xml of a package, as text.
std::string contentOf(ByteView package);
// Any part of a package, as text (empty when missing).
std::string partOf(ByteView package, const std::string& path);
// The serialized XML of each top-level child of office:text in content.xml.
std::vector<std::string> bodyChildren(ByteView package);

// What a save changed, part by part, in canonical form: each XML part is cut into units (the root
// with its attributes, and each child of office:text, of the style containers and of the font-face
// declarations), every unit with its attributes sorted, namespace declarations and the white space
// between elements left out. A part that is not XML is one unit of its bytes. `summary` lists, for
// each part with a differing unit, "part -R +A" (R units of the source gone, A new ones), joined
// by "; " in part order; meta.xml, which every save brings up to date, is left out.
struct PartsDiff {
    std::string summary;
    std::vector<std::string> removed, added;  // the differing units, "part: canonical XML"
};
PartsDiff diffParts(ByteView source, ByteView saved);

}  // namespace oru::odtdoc::test
