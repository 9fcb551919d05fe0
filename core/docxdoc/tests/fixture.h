#pragma once
// Small .docx packages for the adapter's tests, built in memory: a body with the usual
// declarations, and the side parts (styles, numbering, settings, notes, comments, headers,
// pictures) as extra parts related from the main document.
#include <string>
#include <vector>

#include "../../docx/tests/fixture.h"
#include "base/bytes.h"
#include "model/document.h"

namespace oru::docxdoc::test {

using docx::test::ExtraPart;

// Namespace declarations for drawings, markup compatibility, VML, math and the Word extensions.
std::string allDecls();
// A .docx whose body holds the given XML (declarations from allDecls()).
Bytes docx(const std::string& body, const std::vector<ExtraPart>& extra = {});

ExtraPart stylesPart(const std::string& inner);          // <w:styles> content
ExtraPart numberingPart(const std::string& inner);       // <w:numbering> content
ExtraPart settingsPart(const std::string& inner);        // <w:settings> content
ExtraPart footnotesPart(const std::string& inner);       // <w:footnotes> content
ExtraPart endnotesPart(const std::string& inner);        // <w:endnotes> content
ExtraPart commentsPart(const std::string& inner);        // <w:comments> content
ExtraPart headerPart(const std::string& rId, const std::string& inner, bool footer = false);
ExtraPart imagePart(const std::string& rId, const std::string& name, const Bytes& data);

// A 1x1 PNG, a tiny GIF and an SVG.
Bytes png();
Bytes gif();
Bytes svg();

// An inline picture drawing ("w:drawing" with "wp:inline") of the relationship, cx x cy EMU.
std::string inlinePicture(const std::string& rId, long cx = 635000, long cy = 317500, const std::string& descr = "");
// An anchored picture with the given wrap element and position children.
std::string anchoredPicture(const std::string& rId, const std::string& anchorAttrs, const std::string& children,
                            long cx = 1270000, long cy = 635000);

// The text of a paragraph's text inlines (UTF-8).
std::string paragraphText(const model::Block& b);

}  // namespace oru::docxdoc::test
