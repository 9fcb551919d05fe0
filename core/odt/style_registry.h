#pragma once
// The automatic styles the writer generates for flags: bold/italic/strike/monospace spans, plain
// bulleted and numbered lists, bordered table grids, and the monospace font face. Names avoid every
// name the document already uses; identical requests share one style.
#include <set>
#include <string>
#include <vector>

#include "xml/document.h"

namespace oru::odt {

struct TextFlags {
    bool bold = false, italic = false, strike = false, monospace = false;
    bool any() const { return bold || italic || strike || monospace; }
    // "b", "i", "s", "m" in this order.
    std::string letters() const;
};

class StyleRegistry {
public:
    StyleRegistry() = default;
    explicit StyleRegistry(std::set<std::string> used) : used_(std::move(used)) {}

    std::string textStyle(const TextFlags& flags);
    std::string listStyle(bool ordered, const std::string& numFormat);
    std::string cellStyle();   // bordered table cell
    std::string tableStyle();  // table aligned to the margins
    std::string monoFace();    // the monospace font face

    // The generated automatic styles in the order they were first asked for.
    std::vector<xml::Node> render(xml::Document& doc) const;
    // The generated font face, when a monospace style was made.
    bool hasFontFace() const { return !mono_.empty(); }
    xml::Node renderFontFace(xml::Document& doc) const;

private:
    std::string fresh(const std::string& base);
    struct Made {
        enum Kind { text, list, cell, table } kind;
        std::string key, name;
        TextFlags flags;
        bool ordered = false;
        std::string numFormat;
    };
    const Made* find(Made::Kind kind, const std::string& key) const;

    std::set<std::string> used_;
    std::vector<Made> made_;
    std::string mono_;
    int listCounter_ = 0;
};

// The list style the registry writes for a numbering, under the given name.
xml::Node renderListStyle(xml::Document& doc, const std::string& name, bool ordered, const std::string& numFormat);
// The registry's base name for a numbering ("oru-l-b", "oru-l-n1"), or "" when the format holds
// characters a style name cannot.
std::string listStyleBase(bool ordered, const std::string& numFormat);

}  // namespace oru::odt
