#pragma once
// Typed DOCX records back to element records, in schema order, with the raw elements put back.
#include <set>
#include <string>
#include <unordered_set>

#include "docx/tree.h"
#include "xml/document.h"

namespace oru::docx {

// The relationship ids a part may name: links (hyperlinks and ids kept from the source) and media
// (pictures and charts). A drawing copied as read must name only ids known here.
struct RelScope {
    std::set<std::string> links, media;
};

struct RenderContext {
    xml::Document& doc;
    const RelScope* scope = nullptr;
    // "w14:paraId" is written only the first time an id occurs within one part.
    std::unordered_set<std::string> paraIds;
};

std::optional<xml::Node> renderRunProperties(RenderContext& ctx, const RunProperties& r, std::string_view name = "w:rPr");
xml::Node renderParagraphProperties(RenderContext& ctx, const ParagraphProperties& p, std::string_view name = "w:pPr");
xml::Node renderTableProperties(RenderContext& ctx, const TableProperties& t);
xml::Node renderCellProperties(RenderContext& ctx, const CellProperties& p);
xml::Node renderRowProperties(RenderContext& ctx, const RowProperties& p);
xml::Node renderSection(RenderContext& ctx, const Section& s);
std::optional<xml::Node> renderSdtProperties(RenderContext& ctx, const SdtProperties& p);
xml::Node renderDrawing(RenderContext& ctx, const Drawing& d);
// Whether the drawing would be written as the element it was read from, ids and all.
bool drawingAsRead(RenderContext& ctx, const Drawing& d);

void renderBlocks(RenderContext& ctx, const Blocks& blocks, std::vector<xml::Node>& out);
void renderInlines(RenderContext& ctx, const Inlines& inlines, std::vector<xml::Node>& out);
xml::Node renderParagraph(RenderContext& ctx, const Paragraph& p);
xml::Node renderRun(RenderContext& ctx, const Run& r);
xml::Node renderTable(RenderContext& ctx, const Table& t);
// The "w:document" root (without namespace declarations computed yet).
xml::Node renderDocument(RenderContext& ctx, const DocumentTree& d);

// Adds the namespace declarations a root needs: those it had when read, then the standard ones
// for the prefixes its tree uses. `withR` declares "r" even when unused.
xml::Node declareNamespaces(xml::Document& doc, const xml::Node& root, const AttrList& readAttrs, bool withR);

}  // namespace oru::docx
