#pragma once
// The DOCX tree to .docx bytes: every record rendered in schema order, relationship ids and part
// names allocated for pictures, charts, headers, footers and custom XML, and, given the read
// result (`carry`), every part the read did not model copied over with its relationships.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "docx/reader.h"
#include "docx/tree.h"
#include "xml/document.h"

namespace oru::docx {

struct ImageInput {
    Bytes data;
    OptStr contentType;
    OptStr fileName;
    OptStr partName;  // the whole part name, for a picture written back where it was read
};

struct WriteOptions {
    std::optional<Styles> styles;
    std::optional<Numbering> numbering;
    std::optional<Settings> settings;
    std::optional<Comments> comments;
    std::optional<Notes> footnotes, endnotes;
    Ordered<HeaderFooter> headers, footers;
    // Default: collected from the body's hyperlink nodes that have an rId and a target.
    std::optional<Ordered<HyperlinkTarget>> hyperlinks;
    Ordered<ImageInput> images;
    std::vector<CustomXmlItem> customXml;
    // The read result whose package and unmodelled parts are carried over.
    const ReadResult* carry = nullptr;
    // Relationship envelopes by source part name (a read result's `envelopes`).
    const std::map<std::string, RelEnvelope>* envelopes = nullptr;
    std::vector<std::string> cleanup;  // distinct names among "emptyProperties"
    std::string danglingNumbering = "throw";
    // Modification time of the archive entries (default: 1 January 1980).
    std::optional<std::time_t> mtime;
};

// Everything a read gave, as write options: writing the read document with them changes nothing.
WriteOptions optionsFromRead(const ReadResult& read);

Bytes write(const DocumentTree& document, const WriteOptions& options = {});

// Part renderers (also used by write).
struct RenderContext;
xml::Node renderStyles(RenderContext& ctx, const Styles& s);
xml::Node renderNumbering(RenderContext& ctx, const Numbering& n);
xml::Node renderSettings(RenderContext& ctx, const Settings& s);
xml::Node renderComments(RenderContext& ctx, const Comments& c);
xml::Node renderNotes(RenderContext& ctx, const Notes& n);
xml::Node renderHeaderFooter(RenderContext& ctx, const HeaderFooter& h);
xml::Node renderCustomXmlProps(xml::Document& doc, const std::string& storeItemID, const std::vector<std::string>& refs);

// A new store item id: a version 4 UUID in upper-case hexadecimal between braces.
std::string newStoreItemId();

}  // namespace oru::docx
