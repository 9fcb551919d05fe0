#pragma once
// The side parts of a document: styles, numbering, settings, comments, notes, headers and
// footers, custom XML properties and charts, each read from its parsed root element (raising its
// bad-root error) and rendered back to an element.
#include "docx/parse.h"
#include "docx/tree.h"
#include "xml/document.h"

namespace oru::docx {

Styles parseStyles(const xml::Node& root);
Numbering parseNumbering(const xml::Node& root);
Settings parseSettings(const xml::Node& root);
Comments parseComments(const ParseContext& ctx, const xml::Node& root);
Notes parseNotes(const ParseContext& ctx, const xml::Node& root, bool endnotes);
HeaderFooter parseHeaderFooter(const ParseContext& ctx, const xml::Node& root, bool footer);
struct CustomXmlProps {
    OptStr storeItemID;
    std::vector<std::string> schemaRefs;
};
CustomXmlProps parseCustomXmlProps(const xml::Node& root);
// Checks a chart part's root ("c:chartSpace" holding "c:chart").
void checkChart(const xml::Node& root);

}  // namespace oru::docx
