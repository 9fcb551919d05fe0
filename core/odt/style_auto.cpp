/*
 * Turns an automatic style element into an AutoStyle record and back. parseAutoStyle splits off
 * name, family and parent. It maps each recognized property element to its group's attribute list
 * and nested children, and files everything else as extras. It also logs in order where each group
 * and kept child stood. renderAutoStyle replays that order, then writes groups missing from it in
 * the odf::propertyGroups order, then any kept children still unplaced.
 */
#include "odt/style_auto.h"

#include "odf/side_parts.h"

namespace oru::odt {

// Returns the first attribute of that name in the group; nullopt when either the group or the
// attribute is absent.
std::optional<std::string> AutoStyle::prop(const std::string& g, std::string_view attr) const {
    const auto* attrs = group(g);
    if (!attrs) return std::nullopt;
    for (const auto& a : *attrs)
        if (a.name == attr) return a.value;
    return std::nullopt;
}

std::string groupOf(std::string_view elementName) {
    for (const auto& [group, element] : odf::propertyGroups())
        if (element == elementName) return group;
    return {};
}

AutoStyle parseAutoStyle(const xml::Node& el) {
    AutoStyle s;
    for (const auto& a : el.attrs()) {
        if (a.name == "style:name")
            s.name = std::string(a.value);
        else if (a.name == "style:family")
            s.family = std::string(a.value);
        else if (a.name == "style:parent-style-name")
            s.parentStyleName = std::string(a.value);
        else
            s.extras.attrs.push_back(a);
    }
    for (const auto& c : el.children()) {
        if (!c.is_element()) continue;
        std::string g = groupOf(c.name());
        // An unknown element, or a second element for a group already taken, is kept whole and
        // marked by an empty order entry so it is written back at the same place.
        if (g.empty() || s.properties.count(g)) {
            s.extras.children.push_back(c);
            s.order.push_back("");
            continue;
        }
        auto& attrs = s.properties[g];
        for (const auto& a : c.attrs()) attrs.push_back({std::string(a.name), std::string(a.value)});
        for (const auto& k : c.children())
            if (k.is_element()) s.propertyChildren[g].push_back(k);
        s.order.push_back(g);
    }
    return s;
}

xml::Node renderAutoStyle(xml::Document& doc, const AutoStyle& s) {
    std::vector<odf::OwnedAttr> attrs{{"style:name", s.name}, {"style:family", s.family}};
    if (s.parentStyleName) attrs.push_back({"style:parent-style-name", *s.parentStyleName});
    for (const auto& a : s.extras.attrs) attrs.push_back({std::string(a.name), std::string(a.value)});
    std::vector<xml::Node> kids;
    auto groupElement = [&](const std::string& g, const std::string& element) {
        static const std::vector<xml::Node> none;
        auto pc = s.propertyChildren.find(g);
        // at() throws on a missing group; every caller checks properties.count first.
        kids.push_back(odf::buildElement(doc, element, s.properties.at(g), pc == s.propertyChildren.end() ? none : pc->second));
    };
    // Source order first (property elements and kept children as they stood), then groups added
    // since, in the standard order.
    std::size_t kept = 0;
    std::vector<std::string> written;
    for (const auto& o : s.order) {
        if (o.empty()) {
            if (kept < s.extras.children.size()) kids.push_back(s.extras.children[kept++]);
            continue;
        }
        for (const auto& [g, element] : odf::propertyGroups())
            if (g == o && s.properties.count(g)) {
                groupElement(g, element);
                written.push_back(g);
            }
    }
    for (const auto& [g, element] : odf::propertyGroups()) {
        if (!s.properties.count(g)) continue;
        bool done = false;
        for (const auto& w : written) done = done || w == g;
        if (!done) groupElement(g, element);
    }
    // Kept children the order did not place go last; e.g. order {"text", ""} with two kept
    // children writes the text group, the first child, then the second.
    for (; kept < s.extras.children.size(); ++kept) kids.push_back(s.extras.children[kept]);
    return odf::buildElement(doc, "style:style", attrs, kids);
}

}  // namespace oru::odt
