#pragma once
// Comparing a regenerated part with its source by meaning. The writer declares only the namespaces
// a part uses, lifts plain bold/italic/strike/monospace automatic styles, bulleted and numbered
// list styles and bordered grids into flags and writes generated styles back for them, always
// writes a heading's outline level, the default link attributes of an image, and meta.xml's
// children in a fixed order with its own generator. So, before two parts are compared as XML trees:
// namespace declarations on the root go; every reference to an automatic style is replaced by what
// that style holds (its attributes and children without its name) and the automatic styles become a
// sorted set of those contents; the defaults above are filled in on both sides. The readers keep
// only the elements between structural elements (white space there means nothing), and styles.xml
// always has its three style containers, so whitespace-only text outside paragraphs, spans and links
// and empty style containers are left out on both sides. meta.xml is compared as records, the
// generator aside.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "odf/side_parts.h"
#include "xml/compare.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::test {

namespace detail {

inline bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The element with its attributes sorted and its whitespace-only texts left out, all the way down.
inline xml::Node canonical(xml::Document& doc, const xml::Node& n, bool dropName) {
    std::vector<xml::Attr> attrs;
    for (const auto& a : n.attrs())
        if (!(dropName && a.name == "style:name")) attrs.push_back(a);
    std::sort(attrs.begin(), attrs.end(), [](const xml::Attr& x, const xml::Attr& y) { return x.name < y.name; });
    std::vector<xml::Node> kids;
    for (const auto& c : n.children()) {
        if (c.is_text() && c.value().find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
        kids.push_back(c.is_element() ? canonical(doc, c, false) : c);
    }
    return doc.el(n.name(), std::span<const xml::Attr>(attrs), std::span<const xml::Node>(kids));
}

// What an automatic style holds, without its name: equal contents, equal texts.
inline std::string contentKey(xml::Document& doc, const xml::Node& style) {
    return xml::serialize_node(canonical(doc, style, true));
}

class Normalizer {
public:
    explicit Normalizer(const xml::Node& root) {
        for (const auto& c : root.children())
            if (c.name() == "office:automatic-styles")
                for (const auto& s : c.children())
                    if (s.is_element()) keys_[std::string(s.attr_or("style:name", ""))] = contentKey(doc_, s);
    }

    xml::Node root(const xml::Node& r) {
        std::vector<xml::Attr> attrs;
        for (const auto& a : r.attrs())
            if (a.name.substr(0, 6) != "xmlns:") attrs.push_back(a);
        std::vector<xml::Node> kids;
        for (const auto& c : r.children()) {
            if (c.name() == "office:automatic-styles") {
                std::set<std::string> contents;
                for (const auto& [name, key] : keys_) contents.insert(key);
                std::vector<xml::Node> styles;
                for (const auto& k : contents) styles.push_back(doc_.text(k));
                if (!styles.empty()) kids.push_back(doc_.el(c.name(), {}, std::span<const xml::Node>(styles)));
            } else if (c.name() == "office:font-face-decls") {
                // Faces are compared through the styles that name them.
            } else if ((c.name() == "office:styles" || c.name() == "office:master-styles" ||
                        c.name() == "office:automatic-styles") &&
                       !hasElements(c)) {
            } else if (c.is_text() && blank(c.value())) {
            } else {
                kids.push_back(node(c));
            }
        }
        return doc_.el(r.name(), std::span<const xml::Attr>(attrs), std::span<const xml::Node>(kids));
    }

private:
    xml::Node node(const xml::Node& n) {
        if (!n.is_element()) return n;
        std::vector<xml::Attr> attrs;
        bool hasLevel = false;
        for (const auto& a : n.attrs()) {
            hasLevel = hasLevel || a.name == "text:outline-level";
            if (n.name() == "draw:image" && ((a.name == "xlink:type" && a.value == "simple") ||
                                             (a.name == "xlink:show" && a.value == "embed") ||
                                             (a.name == "xlink:actuate" && a.value == "onLoad")))
                continue;
            if (endsWith(a.name, "style-name")) {
                auto k = keys_.find(std::string(a.value));
                if (k != keys_.end()) {
                    attrs.push_back({a.name, doc_.intern(k->second)});
                    continue;
                }
            }
            attrs.push_back(a);
        }
        if (n.name() == "text:h" && !hasLevel) attrs.push_back({"text:outline-level", "1"});
        std::vector<xml::Node> kids;
        bool inline_ = n.name() == "text:p" || n.name() == "text:h" || n.name() == "text:span" || n.name() == "text:a";
        for (const auto& c : n.children())
            if (inline_ || !c.is_text() || !blank(c.value())) kids.push_back(node(c));
        return doc_.el(n.name(), std::span<const xml::Attr>(attrs), std::span<const xml::Node>(kids));
    }

    static bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }
    static bool hasElements(const xml::Node& n) {
        for (const auto& c : n.children())
            if (c.is_element()) return true;
        return false;
    }

    xml::Document doc_;
    std::map<std::string, std::string> keys_;
};

inline std::optional<std::string> compareMeta(std::string_view a, std::string_view b) {
    odf::Meta x = odf::meta::parse(a), y = odf::meta::parse(b);
    if (y.generator != "@orucloud/odf") return "generator " + y.generator.value_or("(none)");
    if (x.title != y.title || x.creator != y.creator || x.date != y.date || x.initialCreator != y.initialCreator ||
        x.creationDate != y.creationDate)
        return std::string("a modelled meta field differs");
    if (x.extras.children.size() != y.extras.children.size()) return std::string("kept meta children differ in number");
    for (std::size_t i = 0; i < x.extras.children.size(); ++i)
        if (auto d = xml::compareTrees(x.extras.children[i], y.extras.children[i])) return d;
    return std::nullopt;
}

}  // namespace detail

// Nothing when the written part says what the source said, else the first difference.
inline std::optional<std::string> compareRegenerated(std::string_view part, std::string_view source, std::string_view written) {
    if (part == "meta.xml") return detail::compareMeta(source, written);
    xml::Document a = xml::parse(source), b = xml::parse(written);
    detail::Normalizer na(a.root()), nb(b.root());
    xml::CompareOptions o;
    o.ignoreAttributeOrder = true;
    return xml::compareTrees(na.root(a.root()), nb.root(b.root()), o);
}

}  // namespace oru::test
