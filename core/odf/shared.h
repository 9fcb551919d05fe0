#pragma once
// What every OpenDocument module shares: the office version, content types, the namespace tables,
// the parts the writers regenerate, UTF-8 text helpers, XML parsing with the ODF error codes, and
// small attribute readers.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "xml/document.h"
#include "xml/node.h"

namespace oru::odf {

inline constexpr std::string_view ODF_VERSION = "1.4";
inline constexpr std::string_view XML_DECL = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline constexpr std::string_view XML_DECL_STANDALONE = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// The generator written into meta.xml when the caller gives none.
inline constexpr std::string_view GENERATOR = "@orucloud/odf";

namespace CT {
inline constexpr std::string_view ODT = "application/vnd.oasis.opendocument.text";
inline constexpr std::string_view ODS = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr std::string_view ODP = "application/vnd.oasis.opendocument.presentation";
inline constexpr std::string_view XML = "text/xml";
inline constexpr std::string_view FORMULA = "application/vnd.oasis.opendocument.formula";
}  // namespace CT

// The namespace URIs of the OpenDocument standard (ODF 1.3 part 3, section 2.1.3).
namespace NS {
inline constexpr std::string_view OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
inline constexpr std::string_view FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
inline constexpr std::string_view SVG = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
inline constexpr std::string_view NUMBER = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
inline constexpr std::string_view OF = "urn:oasis:names:tc:opendocument:xmlns:of:1.2";
inline constexpr std::string_view PRESENTATION = "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0";
inline constexpr std::string_view META = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
inline constexpr std::string_view CONFIG = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";
inline constexpr std::string_view MANIFEST = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
inline constexpr std::string_view DC = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view XLINK = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view CHART = "urn:oasis:names:tc:opendocument:xmlns:chart:1.0";
inline constexpr std::string_view MATH = "http://www.w3.org/1998/Math/MathML";
inline constexpr std::string_view FORM = "urn:oasis:names:tc:opendocument:xmlns:form:1.0";
inline constexpr std::string_view SCRIPT = "urn:oasis:names:tc:opendocument:xmlns:script:1.0";
inline constexpr std::string_view DR3D = "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0";
inline constexpr std::string_view ANIM = "urn:oasis:names:tc:opendocument:xmlns:animation:1.0";
inline constexpr std::string_view SMIL = "urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0";
inline constexpr std::string_view DB = "urn:oasis:names:tc:opendocument:xmlns:database:1.0";
inline constexpr std::string_view XHTML = "http://www.w3.org/1999/xhtml";
}  // namespace NS

// Prefix -> URI: the standard's namespaces under their lower-case keys plus the usual extension
// prefixes. The fallback for declaring a prefix a written part uses but its source did not declare.
const std::map<std::string, std::string, std::less<>>& ODF_PREFIXES();

// The parts the writers build anew; every other part is carried over byte for byte.
inline constexpr std::string_view REGENERATED_PARTS[] = {"content.xml", "meta.xml", "settings.xml", "styles.xml"};
bool isRegeneratedPart(std::string_view path);

using XmlDocPtr = std::shared_ptr<const xml::Document>;

// What a record does not model: other attributes in source order and other child elements. The
// strings and records point into the arena of the document they were read from; records that hold
// Extras also hold that document (see KeepAlive).
struct Extras {
    std::vector<xml::Attr> attrs;
    std::vector<xml::Node> children;
    bool empty() const { return attrs.empty() && children.empty(); }
};

// The arenas that a record's kept XML lives in.
using KeepAlive = std::vector<XmlDocPtr>;

Bytes encodeText(std::string_view text);
std::string decodeText(ByteView bytes);

// Parses XML text; an XML failure becomes a ParseError with the code "odf/parse-error/" + module
// and the message "<module>: <label>: <XML message>".
XmlDocPtr parseXmlOrThrow(std::string_view text, std::string_view label, std::string_view module);

// The first element of that name in document order (the element itself included), or nullptr.
const xml::Node* findDeep(const xml::Node& element, std::string_view name);

// A decimal attribute as a whole number, or nothing when missing or not a number.
std::optional<std::int64_t> intAttr(const xml::Node& element, std::string_view attribute);

struct BoundOptions {
    std::int64_t minStrict = 1;
    std::optional<std::int64_t> max;
    std::string label;   // default: the attribute name
    std::string module;  // default: "odf"
};
// A decimal attribute that counts only when above minStrict; above max it is a ParseError
// "odf/parse-error/limit".
std::optional<std::int64_t> boundedIntAttr(const xml::Node& element, std::string_view attribute,
                                           const BoundOptions& options = {});

// The prefix of a qualified name ("text" for "text:p"), empty when it has none.
inline std::string_view prefixOf(std::string_view qname) {
    auto c = qname.find(':');
    return c == std::string_view::npos ? std::string_view() : qname.substr(0, c);
}

// Attributes of a built element, with owned strings until they are copied into an arena.
struct OwnedAttr {
    std::string name, value;
};
// An element built in doc from owned attributes.
xml::Node buildElement(xml::Document& doc, std::string_view name, const std::vector<OwnedAttr>& attrs,
                       const std::vector<xml::Node>& children);

}  // namespace oru::odf
