#pragma once
// Element records to typed DOCX records: the codecs of the reader, one per kind of element.
// Everything not modelled is kept as the element record it was, at its place.
#include "docx/tree.h"
#include "xml/node.h"

namespace oru::docx {

struct ParseContext {
    // An "mc:AlternateContent" of one Word drawing inside a run is read as that drawing.
    bool chooseAlternateDrawings = false;
};

RunProperties parseRunProperties(const xml::Node& rPr);
ParagraphProperties parseParagraphProperties(const xml::Node& pPr);
TableProperties parseTableProperties(const xml::Node& tblPr);
CellProperties parseCellProperties(const xml::Node& tcPr);
RowProperties parseRowProperties(const xml::Node& trPr);
Section parseSection(const xml::Node& sectPr);
SdtProperties parseSdtProperties(const xml::Node& sdtPr);
Drawing parseDrawing(const xml::Node& drawing);
// A twentieths-of-a-point measure, with the unit suffixes "in", "pt", "pc", "pi", "cm", "mm".
double parseMeasure(std::string_view s);

Blocks parseBlocks(const ParseContext& ctx, std::span<const xml::Node> nodes);
Inlines parseInlines(const ParseContext& ctx, std::span<const xml::Node> nodes);
Paragraph parseParagraph(const ParseContext& ctx, const xml::Node& p);
Run parseRun(const ParseContext& ctx, const xml::Node& r);
Table parseTable(const ParseContext& ctx, const xml::Node& tbl);
// The body: blocks, the final section, the raw rest.
DocumentTree parseBody(const ParseContext& ctx, const xml::Node& documentRoot);

}  // namespace oru::docx
