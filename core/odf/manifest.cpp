/*
 * Reads and writes META-INF/manifest.xml through the XML parser and serializer, mapping the root
 * and each manifest:file-entry to a Manifest and its entries. Attributes and elements outside the
 * modelled ones go into extras but still point into the parsed document. The manifest's keep list
 * holds that document, so those nodes stay valid for serialize. Serialization rebuilds the root
 * from the record and then lets declareNamespaces add declarations for the prefixes the extras
 * use. empty and setEntry build or edit the record without any XML.
 */
#include "odf/manifest.h"

#include "odf/errors.h"
#include "xml/parser.h"
#include "odf/namespaces.h"
#include "xml/serializer.h"

namespace oru::odf {

// Linear scan; with duplicate paths the first entry wins. The pointer is invalidated when entries
// grows.
const ManifestEntry* Manifest::find(std::string_view path) const {
    for (const auto& e : entries)
        if (e.fullPath == path) return &e;
    return nullptr;
}

namespace manifest {

Manifest parse(std::string_view text) {
    XmlDocPtr doc;
    try {
        // Shared so the document outlives this call inside m.keep; any parser Error becomes a
        // manifest ParseError with the parser's message as cause.
        doc = std::make_shared<const xml::Document>(xml::parse(text));
    } catch (const Error& e) {
        throw ParseError("odf/parse-error/manifest", std::string("manifest: ") + e.what(), {"manifest", "META-INF/manifest.xml"},
                         e.what());
    }
    const xml::Node& root = doc->root();
    if (root.name() != "manifest:manifest")
        throw ParseError("odf/parse-error/manifest", "manifest: unexpected root <" + std::string(root.name()) + ">",
                         {"manifest", "META-INF/manifest.xml"});
    Manifest m;
    m.keep.push_back(doc);
    // A missing attribute reads as ODF_VERSION, so version is always set after parse, and
    // serialize writes the attribute even when the source had none.
    m.version = std::string(root.attr_or("manifest:version", ODF_VERSION));
    for (const auto& a : root.attrs())
        if (a.name != "manifest:version" && a.name != "xmlns:manifest") m.extras.attrs.push_back(a);
    for (const auto& c : root.children()) {
        // Text and other non-element children of the root are dropped.
        if (!c.is_element()) continue;
        if (c.name() != "manifest:file-entry") {
            m.extras.children.push_back(c);
            continue;
        }
        ManifestEntry e;
        // A missing full-path or media-type becomes an empty string, not an error.
        e.fullPath = std::string(c.attr_or("manifest:full-path", ""));
        e.mediaType = std::string(c.attr_or("manifest:media-type", ""));
        if (auto v = c.attr("manifest:version")) e.version = std::string(*v);
        if (auto v = c.attr("manifest:size")) e.size = std::string(*v);
        for (const auto& a : c.attrs())
            if (a.name != "manifest:full-path" && a.name != "manifest:media-type" && a.name != "manifest:version" &&
                a.name != "manifest:size")
                e.extras.attrs.push_back(a);
        for (const auto& k : c.children())
            if (k.is_element()) e.extras.children.push_back(k);
        m.entries.push_back(std::move(e));
    }
    return m;
}

std::string serialize(const Manifest& m) {
    xml::Document doc;
    std::vector<OwnedAttr> rootAttrs{{"xmlns:manifest", std::string(NS::MANIFEST)}};
    // A present but empty version is written as ODF_VERSION; no version writes no attribute.
    if (m.version) rootAttrs.push_back({"manifest:version", m.version->empty() ? std::string(ODF_VERSION) : *m.version});
    for (const auto& a : m.extras.attrs) rootAttrs.push_back({std::string(a.name), std::string(a.value)});
    std::vector<xml::Node> kids;
    for (const auto& e : m.entries) {
        std::vector<OwnedAttr> attrs{{"manifest:full-path", e.fullPath}, {"manifest:media-type", e.mediaType}};
        if (e.version) attrs.push_back({"manifest:version", *e.version});
        if (e.size) attrs.push_back({"manifest:size", *e.size});
        for (const auto& a : e.extras.attrs) attrs.push_back({std::string(a.name), std::string(a.value)});
        kids.push_back(buildElement(doc, "manifest:file-entry", attrs, e.extras.children));
    }
    // Unmodelled root children follow all file entries, whatever their place in the source.
    for (const auto& c : m.extras.children) kids.push_back(c);
    xml::Node root = buildElement(doc, "manifest:manifest", rootAttrs, kids);
    // With an empty carried map, every prefix the extras use must be in ODF_PREFIXES, or writing
    // fails with a RenderError.
    return xml::serialize(declareNamespaces(doc, root, {}));
}

Manifest empty(std::string_view mediaType) {
    Manifest m;
    m.version = std::string(ODF_VERSION);
    ManifestEntry root;
    root.fullPath = "/";
    root.mediaType = std::string(mediaType);
    root.version = std::string(ODF_VERSION);
    m.entries.push_back(std::move(root));
    return m;
}

// Only the first entry with that path is replaced. For example, setEntry(m, "content.xml", "") on
// an existing entry leaves it with media type application/octet-stream and no version, size or
// extras.
void setEntry(Manifest& m, std::string_view path, std::string_view mediaType) {
    ManifestEntry e;
    e.fullPath = std::string(path);
    e.mediaType = mediaType.empty() ? std::string("application/octet-stream") : std::string(mediaType);
    for (auto& x : m.entries)
        if (x.fullPath == path) {
            x = std::move(e);
            return;
        }
    m.entries.push_back(std::move(e));
}

}  // namespace manifest
}  // namespace oru::odf
