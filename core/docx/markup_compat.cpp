/*
 * Applies markup-compatibility rules to a parsed tree and builds the markup that declares them.
 * process walks the tree through Processor: element filters an element's attributes and hands each
 * child to child, which resolves mc:AlternateContent, drops or unwraps elements of ignorable
 * prefixes, and sends the rest back into element. Ignorable prefixes flow down from parent to
 * child, but mc:ProcessContent applies only to the direct children of the element that carries it.
 * A subtree in which nothing changed is returned as the original node, so only changed paths get
 * new records in out.
 */
#include "docx/markup_compat.h"

#include <algorithm>

#include "docx/xml_util.h"

namespace oru::docx {

namespace {

using Set = std::vector<std::string>;

bool contains(const Set& s, std::string_view v) { return std::find(s.begin(), s.end(), v) != s.end(); }

// Splits on spaces, tabs, newlines and carriage returns and drops empty pieces: "  a\tb " gives
// {"a", "b"}, and an empty or all-blank string gives nothing.
std::vector<std::string> split_ws(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < s.size() && !(s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r')) ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The five mc: attributes that steer processing; element drops each of them from every element it
// rebuilds.
bool is_mc_control_attr(std::string_view n) {
    return n == "mc:Ignorable" || n == "mc:PreserveElements" || n == "mc:PreserveAttributes" ||
           n == "mc:MustUnderstand" || n == "mc:ProcessContent";
}

struct Processor {
    const CompatOptions& opt;
    xml::Document& out;

    bool supported(std::string_view p) const { return contains(opt.supportedPrefixes, p); }

    // Appends the processed form of child to kids; returns whether anything differs from child.
    bool child(const xml::Node& c, const Set& ignorable, const Set& processContent, std::vector<xml::Node>& kids) {
        // Non-element children such as text are copied unchanged and count as no change.
        if (!c.is_element()) {
            kids.push_back(c);
            return false;
        }
        // A Choice is taken when every prefix in its Requires is supported, so an empty or missing
        // Requires qualifies. The first qualifying Choice in document order is used, else the
        // Fallback, else nothing, and the picked content replaces the whole AlternateContent in
        // the parent.
        if (c.name() == "mc:AlternateContent" && !opt.preserveAlternateContent) {
            const xml::Node* pick = nullptr;
            for (const auto& k : c.children()) {
                if (!k.is_element() || k.name() != "mc:Choice") continue;
                auto req = split_ws(k.attr_or("Requires", ""));
                bool all = true;
                for (const auto& r : req)
                    if (!supported(r)) all = false;
                if (all) {
                    pick = &k;
                    break;
                }
            }
            if (!pick) pick = c.find_child("mc:Fallback");
            if (pick)
                for (const auto& k : pick->children()) child(k, ignorable, processContent, kids);
            return true;
        }
        // Elements named in keepElements start with no inherited ignorable prefixes, so only their
        // own mc:Ignorable applies inside them.
        if (contains(opt.keepElements, c.name())) {
            bool ch = false;
            kids.push_back(element(c, Set{}, true, ch));
            return ch;
        }
        auto p = prefix_of(c.name());
        // An element with an ignorable prefix is dropped. Its children are lifted into the parent
        // only when the parent's mc:ProcessContent names it exactly or as "prefix:*".
        if (!p.empty() && contains(ignorable, p)) {
            std::string wildcard = std::string(p) + ":*";
            if (contains(processContent, c.name()) || contains(processContent, wildcard))
                for (const auto& k : c.children()) child(k, ignorable, processContent, kids);
            return true;
        }
        bool ch = false;
        kids.push_back(element(c, ignorable, false, ch));
        return ch;
    }

    xml::Node element(const xml::Node& e, const Set& inherited, bool fresh, bool& changed) {
        // fresh discards the inherited set. Prefixes from the element's own mc:Ignorable are added
        // unless they are supported or already present.
        Set ignorable = fresh ? Set{} : inherited;
        if (auto ig = e.attr("mc:Ignorable"))
            for (auto& p : split_ws(*ig))
                if (!supported(p) && !contains(ignorable, p)) ignorable.push_back(p);
        Set processContent;
        if (auto pc = e.attr("mc:ProcessContent")) processContent = split_ws(*pc);

        changed = false;
        std::vector<xml::Attr> attrs;
        for (const auto& a : e.attrs()) {
            auto p = prefix_of(a.name);
            // Namespace declarations (prefix "xmlns") stay even for ignorable prefixes. Control
            // attributes and other attributes with an ignorable prefix are dropped, and the
            // element is marked changed.
            if (is_mc_control_attr(a.name) || (!p.empty() && p != "xmlns" && contains(ignorable, p))) {
                changed = true;
                continue;
            }
            attrs.push_back(a);
        }
        std::vector<xml::Node> kids;
        kids.reserve(e.children().size());
        for (const auto& c : e.children())
            if (child(c, ignorable, processContent, kids)) changed = true;
        // Texts left side by side are merged.
        std::vector<xml::Node> merged;
        merged.reserve(kids.size());
        // Lifting children out of dropped elements can leave texts next to each other. Each run of
        // them becomes one new text record: "ab" followed by "c" gives "abc".
        for (const auto& k : kids) {
            if (k.is_text() && !merged.empty() && merged.back().is_text()) {
                merged.back() = out.text(std::string(merged.back().value()) + std::string(k.value()));
                changed = true;
                continue;
            }
            merged.push_back(k);
        }
        // When nothing changed, the original node is returned and the rebuilt lists are discarded,
        // so unchanged subtrees stay shared with the input.
        if (!changed) return e;
        return out.el(e.name(), attrs, merged);
    }
};

}  // namespace

// Built once, on the first call, and shared by every later caller.
const std::vector<std::string>& word_extension_prefixes() {
    static const std::vector<std::string> p{"wp14", "w14", "w15", "w16", "w16cex", "w16cid", "w16se", "w16sdtdh"};
    return p;
}

xml::Node process(const xml::Node& root, const CompatOptions& options, xml::Document& out) {
    Processor pr{options, out};
    // The starting ignorable set is options.ignorablePrefixes minus the supported ones, as if they
    // were declared above the root.
    Set start;
    for (const auto& p : options.ignorablePrefixes)
        if (!pr.supported(p)) start.push_back(p);
    // A non-element root is returned as it is.
    if (!root.is_element()) return root;
    bool changed = false;
    return pr.element(root, start, false, changed);
}

xml::Node wrapAlternateContent(xml::Document& out, const std::vector<AlternateChoice>& choices,
                               const std::vector<xml::Node>* fallback) {
    std::vector<xml::Node> kids;
    for (const auto& c : choices) {
        // Local copies give the one-item spans something to point at for the duration of the call.
        xml::Attr a{"Requires", c.requires_};
        xml::Node el = c.element;
        kids.push_back(out.el("mc:Choice", std::span<const xml::Attr>(&a, 1), std::span<const xml::Node>(&el, 1)));
    }
    // A non-null fallback always yields an mc:Fallback, even when its list is empty.
    if (fallback) kids.push_back(out.el("mc:Fallback", {}, *fallback));
    return out.el("mc:AlternateContent", {}, kids);
}

xml::Node setIgnorable(xml::Document& out, const xml::Node& element, const std::vector<std::string>& prefixes) {
    std::vector<xml::Attr> attrs(element.attrs().begin(), element.attrs().end());
    if (!element.attr("xmlns:mc")) attrs.push_back({"xmlns:mc", MC_NS});
    // Existing prefixes keep their order and new ones are appended once: "w14 w15" with {"w15",
    // "w16se"} becomes "w14 w15 w16se".
    std::vector<std::string> list = split_ws(element.attr_or("mc:Ignorable", ""));
    for (const auto& p : prefixes)
        if (!contains(list, p)) list.push_back(p);
    std::string joined;
    for (const auto& p : list) joined += (joined.empty() ? "" : " ") + p;
    bool found = false;
    // Every mc:Ignorable attribute gets the joined list, and one is appended only when none
    // exists. A new element record is built even when nothing changed.
    for (auto& a : attrs)
        if (a.name == "mc:Ignorable") {
            a.value = joined;
            found = true;
        }
    if (!found) attrs.push_back({"mc:Ignorable", joined});
    return out.el(element.name(), attrs, element.children());
}

}  // namespace oru::docx
