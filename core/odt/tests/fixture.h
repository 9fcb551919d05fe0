#pragma once
// Small ODT packages built in the tests: a content.xml body (and optional automatic styles, font
// faces and styles.xml) wrapped in a valid package.
#include <string>
#include <string_view>

#include "odf/package.h"
#include "odf/shared.h"

namespace oru::test {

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
    std::string version = "1.3";
    std::string mimetype{odf::CT::ODT};
    bool withContent = true;
};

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

}  // namespace oru::test
