/*
 * Turns parsed XML into one canonical string so that tests can compare saved parts without caring
 * about attribute order or how empty tags are spelled. write() recurses through the tree, sorting
 * each element's attributes and escaping text and attribute values one fixed way. canonicalSplit
 * parses a whole part and rebuilds it with the element at a path emptied, keeping that element's
 * child elements as separate canonical strings. notKept then measures, by longest common
 * subsequence, how many of the earlier children are missing from a later list.
 */
#include "fixture_c14n.h"

#include <algorithm>

#include "xml/document.h"
#include "xml/parser.h"

namespace oru::docxdoc::test {

namespace {

// In attributes, tab and newline become character references so that attribute-value normalisation
// cannot turn them into spaces. > is escaped only in text and " only in attributes. \r is escaped
// in both.
void escape(std::string& out, std::string_view s, bool attr) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += attr ? ">" : "&gt;"; break;
        case '"': out += attr ? "&quot;" : "\""; break;
        case '\t': out += attr ? "&#x9;" : "\t"; break;
        case '\n': out += attr ? "&#xA;" : "\n"; break;
        case '\r': out += "&#xD;"; break;
        default: out += c;
        }
    }
}

void write(std::string& out, const xml::Node& n) {
    if (!n.is_element()) {
        escape(out, n.value(), false);
        return;
    }
    // Attributes are sorted as (name, value) pairs. Names compare as raw strings with their
    // prefix, so xmlns:* declarations sort among the other attributes.
    std::vector<std::pair<std::string_view, std::string_view>> attrs;
    for (const auto& a : n.attrs()) attrs.emplace_back(a.name, a.value);
    std::sort(attrs.begin(), attrs.end());
    out += '<';
    out += n.name();
    for (const auto& [k, v] : attrs) {
        out += ' ';
        out += k;
        out += "=\"";
        escape(out, v, true);
        out += '"';
    }
    out += '>';
    for (const auto& c : n.children()) write(out, c);
    out += "</";
    out += n.name();
    out += '>';
}

}  // namespace

std::string canonical(const xml::Node& node) {
    std::string out;
    write(out, node);
    return out;
}

Split canonicalSplit(std::string_view text, const std::vector<std::string>& path) {
    xml::ParseOptions po;
    po.max_depth = 0;
    xml::Document doc = xml::parse(text, po);
    Split out;
    // Rebuild the path with the target emptied, collecting its children.
    auto rebuild = [&](auto& self, const xml::Node& n, std::size_t depth) -> xml::Node {
        // This node is the target. Only its element children are collected, so text or whitespace
        // directly inside it does not appear in either output.
        if (depth + 1 == path.size()) {
            for (const auto& c : n.children())
                if (c.is_element()) out.children.push_back(canonical(c));
            return doc.el(n.name(), n.attrs(), std::span<const xml::Node>());
        }
        std::vector<xml::Node> kids;
        for (const auto& c : n.children())
            kids.push_back(c.is_element() && c.name() == path[depth + 1] ? self(self, c, depth + 1) : c);
        return doc.el(n.name(), n.attrs(), kids);
    };
    const xml::Node& root = doc.root();
    // If the root name does not match the path, nothing is split: children stays empty and rest is
    // the whole document.
    out.rest = root.name() == path.front() ? canonical(rebuild(rebuild, root, 0)) : canonical(root);
    return out;
}

std::size_t notKept(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::vector<std::size_t>> l(before.size() + 1, std::vector<std::size_t>(after.size() + 1, 0));
    // l[i][j] is the longest common subsequence length of before[i..] and after[j..], filled from
    // the ends. For before {a,b,c} and after {a,c}, l[0][0] is 2, so the function returns 1. Time
    // and memory are proportional to the product of the two sizes.
    for (std::size_t i = before.size(); i-- > 0;)
        for (std::size_t j = after.size(); j-- > 0;)
            l[i][j] = before[i] == after[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    return before.size() - l[0][0];
}

}  // namespace oru::docxdoc::test
