/*
 * Builds small ODT packages in memory from a Fixture's XML fragments, and flattens an opened model
 * into values tests can assert on. contentXml and stylesXml wrap the fragments in complete part
 * documents that share one set of namespace declarations. package assembles those parts, with
 * meta.xml and any extra parts, into package bytes through the odf package API. withStandardPage
 * appends a page layout and a master page to a fixture before it is packaged. textOf and blocksOf
 * turn paragraphs and stories of the opened document into plain strings and vectors.
 */
#include "odtdoc/tests/fixture.h"

#include "base/utf.h"
#include "model/query.h"
#include "odf/package.h"
#include "odf/shared.h"
#include "odf/version.h"

namespace oru::odtdoc::test {

namespace {

// Declared on every part root so fragments can use any of these prefixes without declaring them;
// XML using another prefix must declare it itself.
const char* kNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:dr3d=\"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0\" "
    "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\"";

}  // namespace

std::string contentXml(const Fixture& f) {
    // The fragments are pasted in as they are, unescaped, so each must be well-formed XML on its
    // own.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + std::string(kNs) +
                    " office:version=\"1.3\">";
    // When there are no automatic styles the container element is left out entirely rather than
    // written empty.
    if (!f.autoStyles.empty()) s += "<office:automatic-styles>" + f.autoStyles + "</office:automatic-styles>";
    s += "<office:body><office:text>" + f.body + "</office:text></office:body></office:document-content>";
    return s;
}

std::string stylesXml(const Fixture& f) {
    // Unlike content.xml, all three style containers are always written, even when empty; whether
    // the part exists at all is decided in package.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + std::string(kNs) +
           " office:version=\"1.3\"><office:styles>" + f.styles + "</office:styles><office:automatic-styles>" +
           f.stylesAuto + "</office:automatic-styles><office:master-styles>" + f.masterStyles +
           "</office:master-styles></office:document-styles>";
}

Bytes package(const Fixture& f) {
    // Starts from an empty ODT package; each setPart call then adds a named part with its content
    // type.
    odf::Package p = odf::package::empty(odf::CT::ODT);
    odf::applyManifestVersion(p, "1.3");  // the version the parts say, as office suites write it
    odf::package::setPart(p, "content.xml", to_bytes(contentXml(f)), odf::CT::XML);
    // styles.xml is added when any of its three fragments is set, or when withStyles asks for the
    // part even though it has no content.
    if (f.withStyles || !f.styles.empty() || !f.stylesAuto.empty() || !f.masterStyles.empty())
        odf::package::setPart(p, "styles.xml", to_bytes(stylesXml(f)), odf::CT::XML);
    // meta.xml exists only when meta is non-empty.
    if (!f.meta.empty())
        odf::package::setPart(p, "meta.xml",
                              to_bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-meta " + std::string(kNs) +
                                       " office:version=\"1.3\"><office:meta>" + f.meta + "</office:meta></office:document-meta>"),
                              odf::CT::XML);
    // Every extra part is stored as image/png whatever its bytes are, so parts is meant for
    // pictures.
    for (const auto& [path, bytes] : f.parts) odf::package::setPart(p, path, bytes, "image/png");
    return odf::package::write(p);
}

// Takes the fixture by value and returns the changed copy; it appends, so page layouts and master
// pages already in the fixture are kept.
Fixture withStandardPage(Fixture f, const std::string& header, const std::string& footer) {
    f.stylesAuto +=
        "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21cm\" "
        "fo:page-height=\"29.7cm\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" "
        "fo:margin-right=\"2cm\"/></style:page-layout>";
    // The header and footer strings go inside style:header and style:footer verbatim, so they must
    // be complete paragraph markup.
    f.masterStyles += "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">";
    if (!header.empty()) f.masterStyles += "<style:header>" + header + "</style:header>";
    if (!footer.empty()) f.masterStyles += "<style:footer>" + footer + "</style:footer>";
    f.masterStyles += "</style:master-page>";
    return f;
}

// Returned by value, so each caller gets its own copy of the bytes.
Bytes tinyPng() {
    // An 8-byte signature and an IHDR chunk are all the sniffing needs.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0,    0,   0,   1,   0,    0,    0,    1,    8, 6, 0, 0,  0,   0x1F, 0x15, 0xC4, 0x89};
    return Bytes(png, png + sizeof png);
}

// Concatenates the paragraph's inlines in order, converting each text inline from UTF-16 to UTF-8.
std::string textOf(const model::Block& paragraph) {
    std::string out;
    for (const auto& in : paragraph.inlines) {
        switch (in->type) {
            case model::InlineType::Text: out += utf16_to_utf8(in->text); break;
            // A break whose kind is "tab" becomes a tab character; any other kind of break becomes
            // a newline.
            case model::InlineType::Break: out += in->kind == "tab" ? "\t" : "\n"; break;
            // These are the UTF-8 bytes of U+FFFC, written once for each image, field or other
            // non-text inline so tests can see where such inlines sit.
            default: out += "\xEF\xBF\xBC"; break;
        }
    }
    return out;
}

std::vector<model::BlockPtr> blocksOf(const model::Document& doc, const std::string& path) {
    // story_blocks gives nothing for an unknown story path; that case becomes an empty vector
    // rather than a failure.
    auto list = model::story_blocks(doc, path);
    return list ? list->to_vector() : std::vector<model::BlockPtr>{};
}

}  // namespace oru::odtdoc::test
