/*
 * Reads and writes meta.xml, settings.xml and styles.xml as records. Each parse checks the root
 * name through parseSide and keeps the parsed document in the record's keep list, because the
 * stored nodes and attributes point into its arena. It moves the root's attributes other than
 * namespace declarations and the version into extras, and sorts the children into modeled fields
 * or extras. Each serialize builds a fresh document and rebuilds the root from fixed declarations,
 * the requested version and the kept attributes, then hands it to finish. Style lists mix raw
 * nodes with NamedStyle records, which are rendered through renderNamedStyle.
 */
#include "odf/side_parts.h"

#include "odf/errors.h"
#include "xml/serializer.h"

namespace oru::odf {

// A vector rather than a map fixes the writing order: a style with "text" and "paragraph" groups
// still gets paragraph-properties before text-properties, even though its properties map iterates
// "paragraph" before "text" only by key order.
const std::vector<std::pair<std::string, std::string>>& propertyGroups() {
    static const std::vector<std::pair<std::string, std::string>> groups = {
        {"paragraph", "style:paragraph-properties"},     {"text", "style:text-properties"},
        {"table", "style:table-properties"},             {"tableColumn", "style:table-column-properties"},
        {"tableRow", "style:table-row-properties"},      {"tableCell", "style:table-cell-properties"},
        {"graphic", "style:graphic-properties"},
    };
    return groups;
}

namespace {

// Parses a side part and checks its root.
XmlDocPtr parseSide(std::string_view text, std::string_view module, std::string_view part, std::string_view rootName) {
    // A well-formed part with the wrong root fails with the same code as malformed XML, for
    // example "odf/parse-error/meta" for a meta.xml whose root is office:document-styles.
    XmlDocPtr doc = parseXmlOrThrow(text, part, module);
    if (doc->root().name() != rootName)
        throw ParseError("odf/parse-error/" + std::string(module),
                         std::string(module) + ": unexpected root <" + std::string(doc->root().name()) + ">",
                         {std::string(module), std::string(part)});
    return doc;
}

// The root's declarations and version, then the source root's other attributes.
std::vector<OwnedAttr> rootAttrs(std::initializer_list<std::pair<const char*, std::string_view>> ns, const Version& v,
                                 const Extras& extras) {
    // Order is the fixed xmlns declarations, then office:version only when the version is set,
    // then the kept source attributes in source order.
    std::vector<OwnedAttr> out;
    for (const auto& [p, uri] : ns) out.push_back({std::string("xmlns:") + p, std::string(uri)});
    if (v) out.push_back({"office:version", *v});
    for (const auto& a : extras.attrs) out.push_back({std::string(a.name), std::string(a.value)});
    return out;
}

// The source root's attributes other than namespace declarations and the version.
void keepRootAttrs(const xml::Node& root, Extras& extras) {
    // These three kinds are dropped because serialize writes declarations and the version itself,
    // and keeping them would write them twice; substr on a name shorter than 6 just yields the
    // whole name.
    for (const auto& a : root.attrs())
        if (a.name != "xmlns" && a.name.substr(0, 6) != "xmlns:" && a.name != "office:version") extras.attrs.push_back(a);
}

std::string finish(xml::Document& doc, const xml::Node& root, const SerializeOptions& options) {
    return xml::serialize(declareNamespaces(doc, root, options.namespaces), options.forbidden);
}

void elementChildren(const xml::Node& n, std::vector<StyleEntry>& out) {
    for (const auto& c : n.children())
        if (c.is_element()) out.emplace_back(c);
}

// Raw nodes go out as they are; records are rendered into doc and can throw ContractError there.
std::vector<xml::Node> renderEntries(xml::Document& doc, const std::vector<StyleEntry>& list) {
    std::vector<xml::Node> out;
    for (const auto& e : list) {
        if (auto n = std::get_if<xml::Node>(&e))
            out.push_back(*n);
        else
            out.push_back(styles::renderNamedStyle(doc, std::get<NamedStyle>(e)));
    }
    return out;
}

}  // namespace

namespace meta {

Meta parse(std::string_view text) {
    XmlDocPtr doc = parseSide(text, "meta", "meta.xml", "office:document-meta");
    Meta m;
    m.keep.push_back(doc);
    keepRootAttrs(doc->root(), m.extras);
    const xml::Node* body = doc->root().find_child("office:meta");
    // A root without office:meta still yields a record, holding only the kept root attributes.
    if (!body) return m;
    for (const auto& c : body->children()) {
        if (!c.is_element()) continue;
        // Stays null for any name not listed below, which sends the element to extras.
        std::optional<std::string>* field = nullptr;
        auto n = c.name();
        if (n == "dc:title") field = &m.title;
        else if (n == "dc:creator") field = &m.creator;
        else if (n == "dc:date") field = &m.date;
        else if (n == "meta:generator") field = &m.generator;
        else if (n == "meta:initial-creator") field = &m.initialCreator;
        else if (n == "meta:creation-date") field = &m.creationDate;
        // A field element with attributes or a repeated one is kept whole.
        if (field && !*field && c.attrs().empty())
            *field = c.text_content();
        else
            m.extras.children.push_back(c);
    }
    return m;
}

// Fields are written first in a fixed order, then extras, so a source with a second dc:creator
// before dc:title comes back with title and the first creator ahead of that kept duplicate.
std::string serialize(const Meta& m, const SerializeOptions& options) {
    xml::Document doc;
    std::vector<xml::Node> kids;
    auto add = [&](const char* name, const std::optional<std::string>& v) {
        // Only absent fields are skipped; an empty string still produces an element with empty
        // text.
        if (v) kids.push_back(doc.el(name, {}, {doc.text(*v)}));
    };
    add("dc:title", m.title);
    add("dc:creator", m.creator);
    add("dc:date", m.date);
    add("meta:generator", m.generator);
    add("meta:initial-creator", m.initialCreator);
    add("meta:creation-date", m.creationDate);
    for (const auto& c : m.extras.children) kids.push_back(c);
    xml::Node body = buildElement(doc, "office:meta", {}, kids);
    xml::Node root = buildElement(doc, "office:document-meta",
                                  rootAttrs({{"office", NS::OFFICE}, {"meta", NS::META}, {"dc", NS::DC}}, options.version, m.extras), {body});
    return finish(doc, root, options);
}

Meta empty() {
    Meta m;
    // Only the generator is set; every other field stays absent.
    m.generator = std::string(GENERATOR);
    return m;
}

}  // namespace meta

namespace settings {

Settings parse(std::string_view text) {
    XmlDocPtr doc = parseSide(text, "settings", "settings.xml", "office:document-settings");
    Settings s;
    s.keep.push_back(doc);
    keepRootAttrs(doc->root(), s.extras);
    const xml::Node* body = doc->root().find_child("office:settings");
    if (!body) return s;
    for (const auto& c : body->children()) {
        if (!c.is_element()) continue;
        // Children are split by name, so a mixed order such as item-set, other, item-set is
        // written back as both item-sets and then the other.
        if (c.name() == "config:config-item-set")
            s.itemSets.push_back(c);
        else
            s.extras.children.push_back(c);
    }
    return s;
}

std::string serialize(const Settings& s, const SerializeOptions& options) {
    xml::Document doc;
    std::vector<xml::Node> kids;
    // When nothing belongs inside, office:settings is left out and the root is written empty.
    if (!s.itemSets.empty() || !s.extras.children.empty()) {
        std::vector<xml::Node> inner(s.itemSets);
        inner.insert(inner.end(), s.extras.children.begin(), s.extras.children.end());
        kids.push_back(buildElement(doc, "office:settings", {}, inner));
    }
    xml::Node root = buildElement(doc, "office:document-settings",
                                  rootAttrs({{"office", NS::OFFICE}, {"config", NS::CONFIG}}, options.version, s.extras), kids);
    return finish(doc, root, options);
}

Settings empty() { return {}; }

}  // namespace settings

namespace styles {

Styles parse(std::string_view text) {
    XmlDocPtr doc = parseSide(text, "styles", "styles.xml", "office:document-styles");
    Styles s;
    s.keep.push_back(doc);
    keepRootAttrs(doc->root(), s.extras);
    // Only element children of the three containers are kept; text between them is lost. A
    // container that appears twice appends to the same list, and any other root child goes to
    // extras.
    for (const auto& c : doc->root().children()) {
        if (!c.is_element()) continue;
        if (c.name() == "office:styles")
            elementChildren(c, s.styles);
        else if (c.name() == "office:automatic-styles")
            elementChildren(c, s.automaticStyles);
        else if (c.name() == "office:master-styles")
            elementChildren(c, s.masterStyles);
        else
            s.extras.children.push_back(c);
    }
    return s;
}

std::string serialize(const Styles& s, const SerializeOptions& options) {
    xml::Document doc;
    std::vector<xml::Node> kids;
    // Font-face declarations go before the three containers and all other extras after them. The
    // three containers are always written, even when their lists are empty.
    for (const auto& c : s.extras.children)
        if (c.name() == "office:font-face-decls") kids.push_back(c);
    kids.push_back(buildElement(doc, "office:styles", {}, renderEntries(doc, s.styles)));
    kids.push_back(buildElement(doc, "office:automatic-styles", {}, renderEntries(doc, s.automaticStyles)));
    kids.push_back(buildElement(doc, "office:master-styles", {}, renderEntries(doc, s.masterStyles)));
    for (const auto& c : s.extras.children)
        if (c.name() != "office:font-face-decls") kids.push_back(c);
    xml::Node root = buildElement(doc, "office:document-styles",
                                  rootAttrs({{"office", NS::OFFICE},
                                             {"style", NS::STYLE},
                                             {"text", NS::TEXT},
                                             {"fo", NS::FO},
                                             {"svg", NS::SVG},
                                             {"table", NS::TABLE}},
                                            options.version, s.extras),
                                  kids);
    return finish(doc, root, options);
}

Styles empty() { return {}; }

xml::Node renderNamedStyle(xml::Document& doc, const NamedStyle& st) {
    // An empty name or family is rejected before anything is built, so no partial element is added
    // to doc.
    if (st.name.empty() || st.family.empty())
        throw ContractError("odf/contract-error/styles", "styles: named style needs a string name and family", {"styles"});
    std::vector<OwnedAttr> attrs{{"style:name", st.name}};
    if (st.displayName) attrs.push_back({"style:display-name", *st.displayName});
    attrs.push_back({"style:family", st.family});
    if (st.parentStyleName) attrs.push_back({"style:parent-style-name", *st.parentStyleName});
    if (st.nextStyleName) attrs.push_back({"style:next-style-name", *st.nextStyleName});
    if (st.defaultOutlineLevel) attrs.push_back({"style:default-outline-level", *st.defaultOutlineLevel});
    if (st.className) attrs.push_back({"style:class", *st.className});
    // Caller attributes come after the modeled ones in the fixed order name, display-name, family,
    // parent, next, outline level, class. They are not checked against those, so a duplicate name
    // is written twice.
    attrs.insert(attrs.end(), st.attrs.begin(), st.attrs.end());
    std::vector<xml::Node> kids;
    // Only the groups listed in propertyGroups are written; a properties key outside that list is
    // ignored.
    for (const auto& [group, element] : propertyGroups()) {
        auto it = st.properties.find(group);
        if (it != st.properties.end()) kids.push_back(buildElement(doc, element, it->second, {}));
    }
    kids.insert(kids.end(), st.children.begin(), st.children.end());
    return buildElement(doc, "style:style", attrs, kids);
}

}  // namespace styles
}  // namespace oru::odf
