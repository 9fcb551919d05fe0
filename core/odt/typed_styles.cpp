/*
 * Turns list-style and section-style XML elements into the typed records of the header.
 * collectListStyles and collectSectionStyles scan a flat element list, skip elements of the wrong
 * kind or whose name is already in the map, and emplace one record per style, tagged with the
 * caller's source string. List styles pass each level child to parseListLevel, which copies known
 * attributes into named fields and keeps the rest in attrs. Section styles read their
 * section-properties and columns children directly.
 */
#include "odt/typed_styles.h"

namespace oru::odt {

namespace {

// Copies an attribute's value into an owned string, or gives nullopt when the node lacks it, so a
// missing attribute and an empty value stay distinct.
std::optional<std::string> attr(const xml::Node& n, std::string_view name) {
    auto v = n.attr(name);
    if (!v) return std::nullopt;
    return std::string(*v);
}

}  // namespace

ListLevel parseListLevel(const xml::Node& el) {
    ListLevel l;
    auto n = el.name();
    // Any element name other than the number and bullet level styles is recorded as "image".
    l.kind = n == "text:list-level-style-number" ? "number" : n == "text:list-level-style-bullet" ? "bullet" : "image";
    for (const auto& a : el.attrs()) {
        auto k = a.name;
        std::string v(a.value);
        if (k == "text:level") {
            int level = 0;
            // Non-digit characters are skipped, so "1a2" reads as 12. Digits stop being added once
            // the value reaches 1000, which keeps it below 10000. A result of 0, as from "0" or
            // "x", becomes level 1.
            for (char c : a.value) level = (c >= '0' && c <= '9' && level < 1000) ? level * 10 + (c - '0') : level;
            l.level = level > 0 ? level : 1;
        } else if (k == "style:num-format") l.numFormat = v;
        else if (k == "style:num-prefix") l.prefix = v;
        else if (k == "style:num-suffix") l.suffix = v;
        else if (k == "text:start-value") l.startValue = v;
        else if (k == "text:display-levels") l.displayLevels = v;
        else if (k == "text:bullet-char") l.bulletChar = v;
        else if (k == "text:style-name") l.textStyleName = v;
        else if (k == "style:num-letter-sync") l.numLetterSync = v;
        else l.attrs.push_back({std::string(k), v});
    }
    // Without a list-level-properties child the position keeps an empty mode and empty fields.
    // With one, a missing position-and-space-mode attribute is taken as
    // "label-width-and-position".
    if (const xml::Node* props = el.find_child("style:list-level-properties")) {
        ListLevelPosition& p = l.position;
        p.mode = std::string(props->attr_or("text:list-level-position-and-space-mode", "label-width-and-position"));
        p.spaceBefore = attr(*props, "text:space-before");
        p.minLabelWidth = attr(*props, "text:min-label-width");
        p.minLabelDistance = attr(*props, "text:min-label-distance");
        p.textAlign = attr(*props, "fo:text-align");
        // Label-alignment fields are read only from this child, nested inside the properties
        // element.
        if (const xml::Node* align = props->find_child("style:list-level-label-alignment")) {
            p.labelFollowedBy = attr(*align, "text:label-followed-by");
            p.tabStopPosition = attr(*align, "text:list-tab-stop-position");
            p.textIndent = attr(*align, "fo:text-indent");
            p.marginLeft = attr(*align, "fo:margin-left");
        }
    }
    // Text properties are kept as a raw name/value list in document order.
    if (const xml::Node* text = el.find_child("style:text-properties"))
        for (const auto& a : text->attrs()) l.textProperties.push_back({std::string(a.name), std::string(a.value)});
    return l;
}

void collectListStyles(const std::vector<xml::Node>& elements, const std::string& source, ListStyles& out) {
    for (const auto& el : elements) {
        bool outline = el.name() == "text:outline-style";
        if (el.name() != "text:list-style" && !outline) continue;
        // Outline styles are taken only when source is "outline", and list styles only when it
        // isn't, so the same element list can be scanned once per source.
        if (outline != (source == "outline")) continue;
        // A style without style:name is stored under the empty key, and only the first such style
        // is kept.
        std::string name(el.attr_or("style:name", ""));
        if (out.count(name)) continue;
        ListStyleInfo info;
        info.source = source;
        for (const auto& c : el.children()) {
            auto n = c.name();
            if (n == "text:list-level-style-number" || n == "text:list-level-style-bullet" || n == "text:list-level-style-image" ||
                n == "text:outline-level-style")
                info.levels.push_back(parseListLevel(c));
        }
        out.emplace(std::move(name), std::move(info));
    }
}

void collectSectionStyles(const std::vector<xml::Node>& elements, const std::string& source, SectionStyles& out) {
    for (const auto& el : elements) {
        if (el.name() != "style:style" || el.attr_or("style:family", "") != "section") continue;
        std::string name(el.attr_or("style:name", ""));
        if (out.count(name)) continue;
        SectionStyleInfo info;
        info.source = source;
        if (const xml::Node* p = el.find_child("style:section-properties")) {
            // Columns balance unless text:dont-balance-text-columns is exactly "true"; any other
            // value, or no attribute, leaves balance true.
            info.balance = p->attr_or("text:dont-balance-text-columns", "false") != "true";
            info.backgroundColor = attr(*p, "fo:background-color");
            info.editable = attr(*p, "style:editable");
            info.writingMode = attr(*p, "style:writing-mode");
            if (const xml::Node* cols = p->find_child("style:columns")) {
                SectionStyleInfo::Columns c;
                c.count = attr(*cols, "fo:column-count");
                c.gap = attr(*cols, "fo:column-gap");
                for (const auto* col : cols->find_all("style:column"))
                    c.columns.push_back({attr(*col, "style:rel-width"), attr(*col, "fo:start-indent"), attr(*col, "fo:end-indent")});
                if (const xml::Node* sep = cols->find_child("style:column-sep"))
                    c.separator = SectionStyleInfo::Columns::Separator{attr(*sep, "style:width"), attr(*sep, "style:height"),
                                                                       attr(*sep, "style:color"), attr(*sep, "style:style"),
                                                                       attr(*sep, "style:vertical-align")};
                info.columns = std::move(c);
            }
        }
        out.emplace(std::move(name), std::move(info));
    }
}

}  // namespace oru::odt
