#pragma once
// .docx bytes to the DOCX tree: the main document, its side parts, pictures, charts, custom XML,
// hyperlink targets, and the list of parts the read never looked at (for the writer to carry).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docx/tree.h"
#include "opc/package.h"

namespace oru::docx {

struct ReadOptions {
    std::string alternateContent = "fallback";  // "fallback", "keep" or "choice"
    std::string extensions = "drop";            // "drop" or "keep"
    opc::Limits limits;
};

// What the adapter uses: alternate content and the Word extensions kept.
inline ReadOptions adapterReadOptions() {
    ReadOptions o;
    o.alternateContent = "keep";
    o.extensions = "keep";
    return o;
}

struct HyperlinkTarget {
    std::string target;
    bool external = false;
    bool operator==(const HyperlinkTarget&) const = default;
};

struct ImagePart {
    std::string partName;
    Bytes data;
    std::string contentType;
    bool operator==(const ImagePart&) const = default;
};

// The relationships of a part whose ids its XML names and that the writer does not make itself,
// with the parts they lead to (recursively), their relationships and content types.
struct RelEnvelope {
    std::string part;
    opc::Package package;
};

// The parsed XML documents the tree's raw records live in; shared by every copy of a read result.
using XmlKeep = std::shared_ptr<std::vector<std::unique_ptr<xml::Document>>>;

struct ReadResult {
    DocumentTree document;
    opc::Package package;
    std::string documentPart;
    Ordered<HyperlinkTarget> hyperlinks;
    Ordered<HeaderFooter> headers, footers;
    Ordered<ImagePart> images;
    Ordered<ChartRecord> charts;
    std::vector<CustomXmlItem> customXml;
    std::optional<Styles> styles;
    std::optional<Numbering> numbering;
    std::optional<Settings> settings;
    std::optional<Comments> comments;
    std::optional<Notes> footnotes, endnotes;
    std::vector<opc::UnmodelledPart> unmodelledParts;
    // Part name of each side part as read, for the writer's pairing of old and new owners.
    std::string stylesPart, numberingPart, settingsPart, commentsPart, footnotesPart, endnotesPart;
    // Envelopes by part name (main document, numbering, settings, charts, comments, notes, headers, footers).
    std::map<std::string, RelEnvelope> envelopes;
    // The parsed root of every XML part read, by part name.
    std::map<std::string, xml::Node> partRoots;
    XmlKeep keep;
};

// Raises ContractError "docx/invalid-alternate-content" / "docx/invalid-extensions", the package
// errors, and ParseError "docx/..." for documents that cannot be read.
ReadResult read(ByteView bytes, const ReadOptions& options = {});

// The media type of picture bytes from their first bytes, "application/octet-stream" when unknown.
std::string sniffImageType(ByteView data);

}  // namespace oru::docx
