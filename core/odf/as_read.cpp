/*
 * Decides whether a written XML tree matches the tree read from its source by walking both trees
 * in step, using an explicit stack of node pairs instead of recursion. Each pair is first tested
 * for being the very same record, which skips a whole subtree at once. Otherwise it compares
 * kinds, text, names, sorted attributes and kept children. The top flag is true only for the two
 * roots, and only there are namespace declarations and empty font-face or automatic-style
 * containers ignored.
 */
#include "odf/as_read.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::odf {

namespace {

// Also true for the empty string, since find_first_not_of then returns npos.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

bool startsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// Children of these elements are elements only; white space between them is layout.
bool structural(std::string_view name) { return startsWith(name, "office:") || startsWith(name, "style:"); }

bool isDeclaration(std::string_view name) { return name == "xmlns" || startsWith(name, "xmlns:"); }

// Only an element with no attributes and nothing but blank text children counts; a comment or
// child element inside keeps it in the comparison.
bool emptyTopContainer(const xml::Node& n) {
    if (n.name() != "office:automatic-styles" && n.name() != "office:font-face-decls") return false;
    if (!n.attrs().empty()) return false;
    return std::all_of(n.children().begin(), n.children().end(), [](const xml::Node& c) { return c.is_text() && blank(c.value()); });
}

// At the root, xmlns and xmlns: attributes are dropped before sorting, so declarations never count
// toward the size check; sorting by name makes source order irrelevant.
std::vector<xml::Attr> sortedAttrs(const xml::Node& n, bool dropDeclarations) {
    std::vector<xml::Attr> out;
    for (const auto& a : n.attrs())
        if (!(dropDeclarations && isDeclaration(a.name))) out.push_back(a);
    std::sort(out.begin(), out.end(), [](const xml::Attr& x, const xml::Attr& y) { return x.name < y.name; });
    return out;
}

std::vector<const xml::Node*> keptChildren(const xml::Node& n, bool top) {
    bool skipBlank = top || structural(n.name());
    std::vector<const xml::Node*> out;
    for (const auto& c : n.children()) {
        if (skipBlank && c.is_text() && blank(c.value())) continue;
        if (top && c.is_element() && emptyTopContainer(c)) continue;
        out.push_back(&c);
    }
    return out;
}

// Identity by storage address, not content: true only when both nodes share the same name, value,
// attribute and child buffers, so a shared subtree is accepted without descending into it.
bool sameRecord(const xml::Node& a, const xml::Node& b) {
    return a.kind() == b.kind() && a.name().data() == b.name().data() && a.value().data() == b.value().data() &&
           a.attrs().data() == b.attrs().data() && a.attrs().size() == b.attrs().size() &&
           a.children().data() == b.children().data() && a.children().size() == b.children().size();
}

}  // namespace

bool sameAsRead(const xml::Node& written, const xml::Node& source) {
    struct Pair {
        const xml::Node* a;
        const xml::Node* b;
        bool top;
    };
    std::vector<Pair> stack{{&written, &source, true}};
    while (!stack.empty()) {
        Pair p = stack.back();
        stack.pop_back();
        const xml::Node& a = *p.a;
        const xml::Node& b = *p.b;
        if (sameRecord(a, b)) continue;  // a node written as read
        if (a.kind() != b.kind()) return false;
        if (a.is_text()) {
            if (a.value() != b.value()) return false;
            continue;
        }
        if (a.name() != b.name()) return false;
        // p.top is true only for the roots, so declarations are ignored there alone; below the
        // root an xmlns attribute must match like any other.
        auto aa = sortedAttrs(a, p.top), ba = sortedAttrs(b, p.top);
        if (aa.size() != ba.size()) return false;
        for (std::size_t i = 0; i < aa.size(); ++i)
            if (aa[i].name != ba[i].name || aa[i].value != ba[i].value) return false;
        auto ak = keptChildren(a, p.top), bk = keptChildren(b, p.top);
        if (ak.size() != bk.size()) return false;
        // Pushed in reverse so the first children are popped and compared first; every pair below
        // the roots carries top false.
        for (std::size_t i = ak.size(); i-- > 0;) stack.push_back({ak[i], bk[i], false});
    }
    return true;
}

}  // namespace oru::odf
