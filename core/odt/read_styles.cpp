/*
 * Answers the body reader's style questions from lookups that the constructor builds once. These
 * cover automatic styles, automatic and named list styles, named text-family styles, and a
 * monospace flag for each font face. A span, list, cell or table style that reduces to flags,
 * numbering or a registry style has each such use counted in consumed. Font faces named by
 * consumed automatic text styles are gathered in monoFacesUsed. Every lookup holds pointers into
 * the vectors and styles passed in, so these must outlive the resolver.
 */
#include "odt/read_styles.h"

#include <charconv>

#include "xml/compare.h"

namespace oru::odt {

StyleResolver::StyleResolver(const std::vector<AutoStyle>& autoStyles, const std::vector<xml::Node>& autoOther,
                             const std::vector<xml::Node>& fontFaces, const odf::Styles* styles, bool semantic)
    : semantic_(semantic) {
    // Because emplace is used, when a name appears twice the first entry is kept.
    for (const auto& s : autoStyles) auto_.emplace(s.name, &s);
    for (const auto& n : autoOther)
        if (n.name() == "text:list-style") autoLists_.emplace(std::string(n.attr_or("style:name", "")), &n);
    auto addFaces = [&](const xml::Node& decls) {
        for (const auto& f : decls.children()) {
            if (f.name() != "style:font-face") continue;
            // A face counts as monospace when its pitch is fixed or its generic family is modern.
            bool mono = f.attr_or("style:font-pitch", "") == "fixed" || f.attr_or("style:font-family-generic", "") == "modern";
            faces_.emplace(std::string(f.attr_or("style:name", "")), mono);
        }
    };
    for (const auto& f : fontFaces) {
        if (f.name() != "style:font-face") continue;
        bool mono = f.attr_or("style:font-pitch", "") == "fixed" || f.attr_or("style:font-family-generic", "") == "modern";
        faces_.emplace(std::string(f.attr_or("style:name", "")), mono);
    }
    // Faces from styles.xml are added after the given font faces, so emplace leaves any name
    // already seen unchanged.
    if (styles) {
        for (const auto& c : styles->extras.children)
            if (c.name() == "office:font-face-decls") addFaces(c);
        // Entries that are not nodes are skipped. Among the nodes, only list styles and
        // text-family styles are indexed.
        for (const auto& e : styles->styles) {
            const auto* n = std::get_if<xml::Node>(&e);
            if (!n) continue;
            if (n->name() == "text:list-style") namedLists_.emplace(std::string(n->attr_or("style:name", "")), n);
            if (n->name() == "style:style" && n->attr_or("style:family", "") == "text")
                namedText_.emplace(std::string(n->attr_or("style:name", "")), n);
        }
    }
}

const AutoStyle* StyleResolver::autoStyle(const std::string& name) const {
    auto it = auto_.find(name);
    return it == auto_.end() ? nullptr : it->second;
}

bool StyleResolver::monospaceFace(std::string_view name) const {
    auto it = faces_.find(std::string(name));
    return it != faces_.end() && it->second;
}

// All or nothing: each property must be one of the four recognized forms, or the result is
// nullopt. For example, fo:font-weight "normal" or a font size means no flags. An empty list gives
// all-false flags.
std::optional<TextFlags> StyleResolver::flagsOf(const std::vector<odf::OwnedAttr>& props) const {
    TextFlags f;
    for (const auto& a : props) {
        if (a.name == "fo:font-weight" && a.value == "bold")
            f.bold = true;
        else if (a.name == "fo:font-style" && a.value == "italic")
            f.italic = true;
        else if (a.name == "style:text-line-through-style" && a.value != "none")
            f.strike = true;
        else if (a.name == "style:font-name" && monospaceFace(a.value))
            f.monospace = true;
        else
            return std::nullopt;
    }
    return f;
}

namespace {

std::optional<int> weightNumber(std::string_view v) {
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
    return n;
}

}  // namespace

// An automatic style is reduced only when it is text-family, has no parent and no extras, and
// holds exactly one property group, the text group. Its flags are then recorded and the name
// counted in consumed.
std::optional<TextFlags> StyleResolver::textFlags(const std::string& name, bool& automatic) {
    automatic = false;
    if (const AutoStyle* s = autoStyle(name)) {
        if (s->family != "text" || s->parentStyleName || !s->extras.empty() || !s->propertyChildren.empty() ||
            s->properties.size() != 1 || !s->group("text"))
            return std::nullopt;
        auto f = flagsOf(*s->group("text"));
        if (!f) return std::nullopt;
        automatic = true;
        ++consumed[name];
        for (const auto& a : *s->group("text"))
            if (a.name == "style:font-name") monoFacesUsed.insert(a.value);
        return f;
    }
    // A named style must first be tried in its strict form: only naming attributes, plus exactly
    // one childless text-properties element.
    auto it = namedText_.find(name);
    if (it == namedText_.end()) return std::nullopt;
    const xml::Node& n = *it->second;
    auto plain = [&]() -> std::optional<TextFlags> {
        for (const auto& a : n.attrs())
            if (a.name != "style:name" && a.name != "style:family" && a.name != "style:display-name" && a.name != "style:class")
                return std::nullopt;
        const xml::Node* props = nullptr;
        for (const auto& c : n.children()) {
            if (!c.is_element()) continue;
            if (c.name() != "style:text-properties" || props || !c.children().empty()) return std::nullopt;
            props = &c;
        }
        if (!props) return std::nullopt;
        std::vector<odf::OwnedAttr> attrs;
        for (const auto& a : props->attrs()) attrs.push_back({std::string(a.name), std::string(a.value)});
        return flagsOf(attrs);
    };
    if (auto f = plain()) return f;
    // Without semantic styles, a named style that does not fit the strict form gives no flags.
    if (!semantic_) return std::nullopt;
    // The parent chain merged from the root down (at most 16 styles, stopping at a repeated name).
    std::vector<const xml::Node*> chain;
    std::set<std::string> seen;
    // A name that is missing, a repeat, or the 16-style cap ends the walk. Example: A, whose
    // parent is B, whose parent is A, collects A and B, then stops because A was already seen.
    for (std::string cur = name; chain.size() < 16 && !seen.count(cur);) {
        auto c = namedText_.find(cur);
        if (c == namedText_.end()) break;
        seen.insert(cur);
        chain.push_back(c->second);
        auto parent = c->second->attr("style:parent-style-name");
        if (!parent) break;
        cur = std::string(*parent);
    }
    // The chain is merged from the root toward the span's own style, so nearer styles overwrite
    // inherited values. Unlike flagsOf, unknown properties are ignored here.
    std::map<std::string, std::string> merged;
    for (auto i = chain.rbegin(); i != chain.rend(); ++i)
        if (const xml::Node* p = (*i)->find_child("style:text-properties"))
            for (const auto& a : p->attrs()) merged[std::string(a.name)] = std::string(a.value);
    TextFlags f;
    if (auto w = merged.find("fo:font-weight"); w != merged.end()) {
        // A numeric weight counts as bold from 700 up. So "600" is not bold, "700" is, and any
        // text other than "bold" that is not a whole number is not bold.
        auto n = weightNumber(w->second);
        f.bold = w->second == "bold" || (n && *n >= 700);
    }
    if (auto s = merged.find("fo:font-style"); s != merged.end()) f.italic = s->second == "italic" || s->second == "oblique";
    if (auto s = merged.find("style:text-line-through-style"); s != merged.end()) f.strike = s->second != "none";
    if (auto s = merged.find("style:font-name"); s != merged.end()) f.monospace = monospaceFace(s->second);
    return f;
}

// Automatic list styles shadow named ones of the same name. The automatic flag is set false both
// for a named style and when nothing is found.
const xml::Node* StyleResolver::listStyleElement(const std::string& name, bool& automatic) const {
    if (auto it = autoLists_.find(name); it != autoLists_.end()) {
        automatic = true;
        return it->second;
    }
    automatic = false;
    if (auto it = namedLists_.find(name); it != namedLists_.end()) return it->second;
    return nullptr;
}

namespace {

// A number level defaults to format "1" when style:num-format is absent. Any other kind of level
// element gives no numbering.
std::optional<Numbering> numberingOf(const xml::Node& level) {
    if (level.name() == "text:list-level-style-number")
        return Numbering{true, std::string(level.attr_or("style:num-format", "1"))};
    if (level.name() == "text:list-level-style-bullet") return Numbering{false, {}};
    return std::nullopt;
}

}  // namespace

// Only the first element child of the list style decides the numbering. Named styles are returned
// without being consumed.
std::optional<Numbering> StyleResolver::listNumbering(const std::string& name, bool& consumed) {
    consumed = false;
    bool automatic = false;
    const xml::Node* el = listStyleElement(name, automatic);
    if (!el) return std::nullopt;
    const xml::Node* first = nullptr;
    for (const auto& c : el->children())
        if (c.is_element()) {
            first = &c;
            break;
        }
    if (!first) return std::nullopt;
    auto num = numberingOf(*first);
    if (!num || !automatic) return num;
    // Consumed only when the registry would write exactly this style back.
    xml::Document doc;
    xml::Node mine = renderListStyle(doc, name, num->ordered, num->numFormat);
    xml::CompareOptions co;
    co.ignoreWhitespaceText = true;
    // Nothing is consumed when listStyleBase has nothing for this numbering. Otherwise the style
    // read must compare equal, ignoring whitespace text, to the one rendered here.
    if (!listStyleBase(num->ordered, num->numFormat).empty() && !xml::compareTrees(*el, mine, co)) {
        consumed = true;
        ++this->consumed[name];
    }
    return num;
}

// The level is matched by its exact string, so level 2 matches "2" but not "02". Nothing is
// consumed here.
std::optional<Numbering> StyleResolver::levelNumbering(const std::string& name, int level) const {
    bool automatic = false;
    const xml::Node* el = listStyleElement(name, automatic);
    if (!el) return std::nullopt;
    for (const auto& c : el->children()) {
        if (!c.is_element()) continue;
        if (c.attr_or("text:level", "") == std::to_string(level)) return numberingOf(c);
    }
    return std::nullopt;
}

// The same single-group shape test as for text styles applies. Then each property must be a
// non-"none" fo:border or an fo:padding, and at least one border must appear, so padding alone
// gives false.
bool StyleResolver::borderedCell(const std::string& name) const {
    const AutoStyle* s = autoStyle(name);
    if (!s || s->family != "table-cell" || s->parentStyleName || !s->extras.empty() || !s->propertyChildren.empty() ||
        s->properties.size() != 1 || !s->group("tableCell"))
        return false;
    bool border = false;
    for (const auto& a : *s->group("tableCell")) {
        if (a.name == "fo:border" && a.value != "none")
            border = true;
        else if (a.name != "fo:padding")
            return false;
    }
    return border;
}

// The single table group must hold exactly one property, table:align "margins".
bool StyleResolver::marginsTable(const std::string& name) const {
    const AutoStyle* s = autoStyle(name);
    if (!s || s->family != "table" || s->parentStyleName || !s->extras.empty() || !s->propertyChildren.empty() ||
        s->properties.size() != 1 || !s->group("table"))
        return false;
    const auto& g = *s->group("table");
    return g.size() == 1 && g[0].name == "table:align" && g[0].value == "margins";
}

}  // namespace oru::odt
