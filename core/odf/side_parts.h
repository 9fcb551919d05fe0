#pragma once
// The three side parts every text package carries: meta.xml, settings.xml and styles.xml, as
// records that keep what they do not model.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "odf/namespaces.h"
#include "odf/shared.h"
#include "odf/version.h"

namespace oru::odf {

struct SerializeOptions {
    Version version = std::string(ODF_VERSION);  // nothing: no office:version
    NamespaceMap namespaces;                      // the source part's root declarations
    std::size_t* forbidden = nullptr;             // when set, counts the characters XML forbids left out
};

struct Meta {
    std::optional<std::string> title, creator, date, generator, initialCreator, creationDate;
    Extras extras;  // every other child of office:meta; the root's other attributes
    KeepAlive keep;
};

struct Settings {
    std::vector<xml::Node> itemSets;  // config:config-item-set elements
    Extras extras;                    // other children; the root's other attributes
    KeepAlive keep;
};

// A named style given as a record instead of XML (written as style:style).
struct NamedStyle {
    std::string name, family;
    std::optional<std::string> displayName, parentStyleName, nextStyleName, defaultOutlineLevel, className;
    // group ("paragraph", "text", "table", "tableColumn", "tableRow", "tableCell", "graphic") ->
    // attributes in order
    std::map<std::string, std::vector<OwnedAttr>> properties;
    std::vector<OwnedAttr> attrs;       // further attributes
    std::vector<xml::Node> children;    // further children
};
using StyleEntry = std::variant<xml::Node, NamedStyle>;

struct Styles {
    std::vector<StyleEntry> styles;           // element children of office:styles
    std::vector<StyleEntry> automaticStyles;  // of office:automatic-styles
    std::vector<StyleEntry> masterStyles;     // of office:master-styles
    Extras extras;  // other children of the root (font faces, ...); the root's other attributes
    KeepAlive keep;
};

// The property element of a group ("paragraph" -> "style:paragraph-properties"), in writing order.
const std::vector<std::pair<std::string, std::string>>& propertyGroups();

namespace meta {
Meta parse(std::string_view text);
std::string serialize(const Meta& meta, const SerializeOptions& options = {});
Meta empty();  // only the generator
}  // namespace meta

namespace settings {
Settings parse(std::string_view text);
std::string serialize(const Settings& settings, const SerializeOptions& options = {});
Settings empty();
}  // namespace settings

namespace styles {
Styles parse(std::string_view text);
std::string serialize(const Styles& styles, const SerializeOptions& options = {});
Styles empty();
// The style:style element of a named-style record.
xml::Node renderNamedStyle(xml::Document& doc, const NamedStyle& style);
}  // namespace styles

}  // namespace oru::odf
