/*
 * Builds small ODT packages for tests and copies document trees. contentXml splices a Fixture's
 * fragments into a content.xml string under a root declaring every prefix the fragments may use.
 * package puts that string and any styles.xml into a package whose mimetype comes from the
 * fixture. detached rebuilds the body with fresh node and run objects through mutually recursive
 * helpers, leaving text runs, kept elements and unknown nodes shared with the source.
 */
#pragma once
// Small ODT packages built in the tests: a content.xml body (and optional automatic styles, font
// faces and styles.xml) wrapped in a valid package.
#include <string>
#include <string_view>

#include "odf/package.h"
#include "odt/tree.h"
#include "odf/shared.h"

namespace oru::test {

// Declared on the root so fixture fragments can use these prefixes without declaring them.
inline const char* kContentNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" "
    "xmlns:officeooo=\"http://openoffice.org/2009/office\"";

struct Fixture {
    std::string body;        // inside office:text
    std::string autoStyles;  // inside office:automatic-styles
    std::string fontFaces;   // inside office:font-face-decls
    std::string styles;      // a whole styles.xml, or empty for none
    // Written as office:version on the root element.
    std::string version = "1.3";
    std::string mimetype{odf::CT::ODT};
    // False leaves content.xml out of the package.
    bool withContent = true;
};

// Fragments are spliced unescaped, so each must be well-formed on its own; empty font faces or
// automatic styles drop their wrapper element.
inline std::string contentXml(const Fixture& f) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + std::string(kContentNs) +
                    " office:version=\"" + f.version + "\">";
    if (!f.fontFaces.empty()) s += "<office:font-face-decls>" + f.fontFaces + "</office:font-face-decls>";
    if (!f.autoStyles.empty()) s += "<office:automatic-styles>" + f.autoStyles + "</office:automatic-styles>";
    s += "<office:body><office:text>" + f.body + "</office:text></office:body></office:document-content>";
    return s;
}

inline Bytes package(const Fixture& f) {
    odf::Package p = odf::package::empty(f.mimetype);
    if (f.withContent) odf::package::setPart(p, "content.xml", to_bytes(contentXml(f)), odf::CT::XML);
    if (!f.styles.empty()) odf::package::setPart(p, "styles.xml", to_bytes(f.styles), odf::CT::XML);
    return odf::package::write(p);
}

// The document with every node copied: a copy is no longer the node the reader made, so the
// writer renders all of it from the tree's fields instead of writing the elements as read.
namespace detail {
// Declared ahead because note runs hold node lists and paragraphs hold runs, so the two copiers
// call each other.
inline odt::Nodes detachNodes(const odt::Nodes& nodes);

inline odt::Runs detachRuns(const odt::Runs& runs);

inline odt::RunPtr detachRun(const odt::RunPtr& r) {
    using namespace odt;
    switch (r->type) {
        case RunType::span: {
            auto c = std::make_shared<SpanRun>(static_cast<const SpanRun&>(*r));
            // Nested runs are copied only when the span holds them.
            if (c->runs) c->runs = detachRuns(*c->runs);
            return c;
        }
        case RunType::space: return std::make_shared<SpaceRun>(static_cast<const SpaceRun&>(*r));
        case RunType::tab:
        // Tab and line break runs share the BreakRun type.
        case RunType::line_break: return std::make_shared<BreakRun>(static_cast<const BreakRun&>(*r));
        case RunType::link: {
            auto c = std::make_shared<LinkRun>(static_cast<const LinkRun&>(*r));
            c->runs = detachRuns(c->runs);
            return c;
        }
        case RunType::frame: return std::make_shared<FrameRun>(static_cast<const FrameRun&>(*r));
        case RunType::note: {
            auto c = std::make_shared<NoteRun>(static_cast<const NoteRun&>(*r));
            // The note body becomes a new Body holding copied nodes.
            if (c->body) c->body = std::make_shared<Body>(Body{detachNodes(c->body->nodes)});
            return c;
        }
        default: return r;  // text and kept elements have no form of their own
    }
}

inline odt::Runs detachRuns(const odt::Runs& runs) {
    odt::Runs out;
    for (const auto& r : runs) out.push_back(detachRun(r));
    return out;
}

inline odt::NodePtr detachNode(const odt::NodePtr& n) {
    using namespace odt;
    switch (n->type) {
        case NodeType::paragraph:
        case NodeType::heading: {
            // Headings share the Paragraph type, so one branch copies both.
            auto c = std::make_shared<Paragraph>(static_cast<const Paragraph&>(*n));
            c->runs = detachRuns(c->runs);
            return c;
        }
        case NodeType::list: {
            auto c = std::make_shared<List>(static_cast<const List&>(*n));
            for (auto& item : c->items) {
                // Items are copied too, so the new list shares no item with the source.
                auto i = std::make_shared<ListItem>(*item);
                i->children = detachNodes(i->children);
                item = i;
            }
            return c;
        }
        case NodeType::section: {
            auto c = std::make_shared<Section>(static_cast<const Section&>(*n));
            c->children = detachNodes(c->children);
            return c;
        }
        case NodeType::table: {
            auto c = std::make_shared<Table>(static_cast<const Table&>(*n));
            // Rows and cells are replaced inside the copy's own vectors, leaving the source
            // table's pointers untouched.
            for (auto& row : c->rows) {
                auto r = std::make_shared<Row>(*row);
                for (auto& cell : r->cells) {
                    auto k = std::make_shared<Cell>(*cell);
                    k->children = detachNodes(k->children);
                    cell = k;
                }
                row = r;
            }
            return c;
        }
        case NodeType::soft_page_break: return std::make_shared<SoftPageBreak>(static_cast<const SoftPageBreak&>(*n));
        case NodeType::unknown: return n;
    }
    // Reached only for a type value outside the listed cases; the node is returned uncopied.
    return n;
}

inline odt::Nodes detachNodes(const odt::Nodes& nodes) {
    odt::Nodes out;
    for (const auto& n : nodes) out.push_back(detachNode(n));
    return out;
}
}  // namespace detail

// Only the body is replaced; every other document field is the by-value copy.
inline odt::OdtDocument detached(odt::OdtDocument d) {
    d.body = detail::detachNodes(d.body);
    return d;
}

}  // namespace oru::test
