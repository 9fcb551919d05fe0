/*
 * Walks a tree depth first with an explicit stack, tracking the prefixes declared on the current
 * path. It collects every prefix that no ancestor declares but that an element name, an attribute
 * name or the leading name of a formula-like value uses. Names are checked along the way, so an
 * unwritable one fails before anything is built. Afterwards each needed prefix takes its URI from
 * carried, otherwise from ODF_PREFIXES. The root is then rebuilt in doc with those declarations
 * inserted, and its children are reused as they are.
 */
#include "odf/namespaces.h"

#include <set>

#include "odf/errors.h"

namespace oru::odf {

namespace {

// Attributes whose values begin with a prefixed name ("of:=SUM(...)", "ooow:...").
constexpr std::string_view kPrefixedValueAttrs[] = {
    "table:formula", "text:formula", "text:condition", "chart:class",
    "db:type", "draw:engine", "draw:extrusion-metal-type", "form:control-implementation",
};

bool isPrefixedValueAttr(std::string_view name) {
    for (auto a : kPrefixedValueAttrs)
        if (a == name) return true;
    return false;
}

// The name before a colon at the start of a value, when it looks like an XML name.
std::string_view valuePrefix(std::string_view v) {
    // c == 0 rejects a value that starts with a colon. For example, "of:=SUM(A1)" yields "of",
    // while "=of:x" yields nothing because '=' fails the name test.
    auto c = v.find(':');
    if (c == std::string_view::npos || c == 0) return {};
    // A letter or underscore comes first, then letters, digits, '_', '-' or '.'; non-ASCII name
    // characters are refused.
    for (std::size_t i = 0; i < c; ++i) {
        char ch = v[i];
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' ||
                  (i > 0 && ((ch >= '0' && ch <= '9') || ch == '-' || ch == '.'));
        if (!ok) return {};
    }
    return v.substr(0, c);
}

// A name that the serializer can write and a parser read back: not empty, none of the characters
// that end a name or a tag.
void checkName(std::string_view name) {
    bool ok = !name.empty() && name.find_first_of(" \t\r\n\f\v<>\"'=/&") == std::string_view::npos;
    if (!ok)
        throw RenderError("odf/render-error/name", "odf: malformed XML name \"" + std::string(name) + "\"", {"odf"});
}

}  // namespace

xml::Node declareNamespaces(xml::Document& doc, const xml::Node& root, const NamespaceMap& carried) {
    const auto& table = ODF_PREFIXES();
    // Ordered and unique: each added declaration appears once, in prefix order, however often the
    // prefix is used.
    std::set<std::string, std::less<>> needed;
    std::vector<std::string_view> declared;  // the prefixes declared on the current path

    struct Frame {
        const xml::Node* node;
        std::size_t next;
        std::size_t mark;
    };
    auto enter = [&](const xml::Node& n) {
        // mark is where this element's own declarations start; declared is cut back to it when the
        // element's frame pops.
        std::size_t mark = declared.size();
        for (const auto& a : n.attrs())
            if (a.name.substr(0, 6) == "xmlns:") declared.push_back(a.name.substr(6));
        auto use = [&](std::string_view p) {
            // xml and xmlns need no declaration, so they are never added.
            if (p.empty() || p == "xml" || p == "xmlns") return;
            for (auto d : declared)
                if (d == p) return;
            needed.emplace(p);
        };
        checkName(n.name());
        use(prefixOf(n.name()));
        for (const auto& a : n.attrs()) {
            checkName(a.name);
            if (a.name == "xmlns" || a.name.substr(0, 6) == "xmlns:") continue;
            use(prefixOf(a.name));
            if (isPrefixedValueAttr(a.name)) {
                auto p = valuePrefix(a.value);
                // A value prefix counts only when a URI for it is known; an unknown one, such as
                // the text before a colon in an ordinary value, is skipped instead of failing.
                if (!p.empty() && (carried.count(p) || table.count(p))) use(p);
            }
        }
        return Frame{&n, 0, mark};
    };
    std::vector<Frame> stack{enter(root)};
    while (!stack.empty()) {
        // f refers into the stack and is not touched after the push below, which may reallocate.
        Frame& f = stack.back();
        auto kids = f.node->children();
        while (f.next < kids.size() && !kids[f.next].is_element()) ++f.next;
        if (f.next == kids.size()) {
            declared.resize(f.mark);
            stack.pop_back();
            continue;
        }
        const xml::Node& child = kids[f.next++];
        stack.push_back(enter(child));
    }
    // Nothing to add: the root comes back unchanged, and no new element is built.
    if (needed.empty()) return root;

    std::vector<OwnedAttr> added;
    for (const auto& p : needed) {
        // A URI from the source part's root takes precedence over the shared table.
        auto c = carried.find(p);
        if (c != carried.end()) {
            added.push_back({"xmlns:" + p, c->second});
            continue;
        }
        auto t = table.find(p);
        if (t == table.end()) {
            ErrorContext ctx;
            ctx.module = "odf";
            ctx.part = std::string(root.name());
            throw RenderError("odf/render-error/namespace",
                              "odf: namespace prefix \"" + p + "\" is used but not declared", ctx);
        }
        added.push_back({"xmlns:" + p, t->second});
    }
    auto attrs = root.attrs();
    std::size_t at = 0;
    for (std::size_t i = 0; i < attrs.size(); ++i)
        if (attrs[i].name.substr(0, 6) == "xmlns:") at = i + 1;
    std::vector<xml::Attr> out;
    out.reserve(attrs.size() + added.size());
    for (std::size_t i = 0; i < at; ++i) out.push_back(attrs[i]);
    for (const auto& a : added) out.push_back({a.name, a.value});
    for (std::size_t i = at; i < attrs.size(); ++i) out.push_back(attrs[i]);
    return doc.el(root.name(), std::span<const xml::Attr>(out), root.children());
}

}  // namespace oru::odf
