#pragma once
// An automatic style (style:style inside office:automatic-styles) as a record: name, family,
// parent, and its property elements as attribute lists by group, with what it does not model
// kept for writing back.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "odf/shared.h"

namespace oru::odt {

struct AutoStyle {
    std::string name, family;
    std::optional<std::string> parentStyleName;
    // group ("paragraph", "text", "table", "tableColumn", "tableRow", "tableCell", "graphic")
    // -> the attributes of its property element, in order
    std::map<std::string, std::vector<odf::OwnedAttr>> properties;
    odf::Extras extras;  // other attributes and child elements
    std::map<std::string, std::vector<xml::Node>> propertyChildren;  // children inside a property element
    // Where each kept child stood among the property elements, so the order is written back.
    std::vector<std::string> order;  // group names and "" for the next kept child, in source order

    const std::vector<odf::OwnedAttr>* group(const std::string& g) const {
        auto it = properties.find(g);
        return it == properties.end() ? nullptr : &it->second;
    }
    std::optional<std::string> prop(const std::string& g, std::string_view attr) const;
};

// The group of a property element name, or "" when it is not one of the seven.
std::string groupOf(std::string_view elementName);

AutoStyle parseAutoStyle(const xml::Node& styleElement);
xml::Node renderAutoStyle(xml::Document& doc, const AutoStyle& style);

}  // namespace oru::odt
