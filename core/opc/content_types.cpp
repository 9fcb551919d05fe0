/*
 * Reads and writes the package's content-types part and answers which media type a part has. parse
 * and serialize turn the XML into the two ordered maps and back. lookup tries the part's override
 * first and then the default for its extension. Both searches go through the local helpers, which
 * try an exact match first and then fall back to matching without regard to ASCII case.
 */
#include "opc/content_types.h"

#include <vector>

#include "opc/errors.h"
#include "xml/document.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::opc {

namespace {

// Only A to Z change; every other byte, including each byte of multibyte UTF-8, passes through.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// The exact key's value, else the first key equal to it without regard to ASCII case.
const std::string* findNoCase(const OrderedMap<std::string>& map, std::string_view key) {
    // The exact lookup runs first so that an exact key wins over an earlier key that differs only
    // in case; the fallback then scans the map in order.
    if (const std::string* v = map.find(key)) return v;
    for (const auto& [k, v] : map)
        if (equalsNoCase(k, key)) return &v;
    return nullptr;
}

}  // namespace

// "/word/media/Image1.PNG" gives "png"; a name without a dot gives "".
std::string partExt(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = lowerAscii(c);
    return ext;
}

namespace contentTypes {

ContentTypes parse(std::string_view text, std::size_t maxDepth) {
    xml::ParseOptions po;
    po.max_depth = maxDepth;
    xml::Document doc = xml::parse(text, po);
    const xml::Node& root = doc.root();
    // Only the element name is checked, not its namespace.
    if (root.name() != "Types") {
        std::string name(root.name());
        throw ParseError("opc/content-types-bad-root", "OPC: expected <Types>, got <" + name + ">",
                         {{"elementName", name}});
    }
    ContentTypes out;
    for (const xml::Node& child : root.children()) {
        if (child.name() == "Default")
            out.defaults.set(std::string(child.attr_or("Extension", "")), std::string(child.attr_or("ContentType", "")));
        else if (child.name() == "Override")
            out.overrides.set(std::string(child.attr_or("PartName", "")), std::string(child.attr_or("ContentType", "")));
    }
    return out;
}

std::string serialize(const ContentTypes& types) {
    xml::Document doc;
    std::vector<xml::Node> children;
    children.reserve(types.defaults.size() + types.overrides.size());
    for (const auto& [ext, type] : types.defaults)
        children.push_back(doc.el("Default", {{"Extension", ext}, {"ContentType", type}}));
    for (const auto& [name, type] : types.overrides)
        children.push_back(doc.el("Override", {{"PartName", name}, {"ContentType", type}}));
    const xml::Attr ns[] = {{"xmlns", NS}};
    return xml::serialize(doc.el("Types", ns, children));
}

std::optional<std::string> lookup(const ContentTypes& types, std::string_view partName) {
    if (const std::string* v = findNoCase(types.overrides, partName)) return *v;
    std::size_t dot = partName.rfind('.');
    // Without a dot there is no extension; returning here keeps a Default with an empty Extension
    // from matching.
    if (dot == std::string_view::npos) return std::nullopt;
    if (const std::string* v = findNoCase(types.defaults, partExt(partName))) return *v;
    return std::nullopt;
}

}  // namespace contentTypes
}  // namespace oru::opc
