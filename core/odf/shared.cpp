/*
 * Implements the helpers every ODF module shares: a prefix-to-URI table built once, the
 * regenerated-part check, UTF-8 text conversion, XML parsing that turns parser errors into
 * ParseError with the module and part recorded, a depth-first element search, and whole-number
 * attribute readers. boundedIntAttr builds on intAttr, which builds on the local parseInt, so all
 * three share the same trimming and strictness rules. buildElement turns owned attribute strings
 * into xml::Attr views and hands them to doc.el as spans.
 */
#include "odf/shared.h"

#include <charconv>

#include "odf/errors.h"
#include "xml/parser.h"

namespace oru::odf {

// A function-local static, so it is built on the first call and every caller gets the same
// instance; std::less<> lets callers look up a string_view key without building a std::string.
const std::map<std::string, std::string, std::less<>>& ODF_PREFIXES() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"office", std::string(NS::OFFICE)},
        {"text", std::string(NS::TEXT)},
        {"style", std::string(NS::STYLE)},
        {"table", std::string(NS::TABLE)},
        {"draw", std::string(NS::DRAW)},
        {"fo", std::string(NS::FO)},
        {"svg", std::string(NS::SVG)},
        {"number", std::string(NS::NUMBER)},
        {"of", std::string(NS::OF)},
        {"presentation", std::string(NS::PRESENTATION)},
        {"meta", std::string(NS::META)},
        {"config", std::string(NS::CONFIG)},
        {"manifest", std::string(NS::MANIFEST)},
        {"dc", std::string(NS::DC)},
        {"xlink", std::string(NS::XLINK)},
        {"chart", std::string(NS::CHART)},
        {"math", std::string(NS::MATH)},
        {"form", std::string(NS::FORM)},
        {"script", std::string(NS::SCRIPT)},
        {"dr3d", std::string(NS::DR3D)},
        {"anim", std::string(NS::ANIM)},
        {"smil", std::string(NS::SMIL)},
        {"db", std::string(NS::DB)},
        {"xhtml", std::string(NS::XHTML)},
        {"ooo", "http://openoffice.org/2004/office"},
        {"ooow", "http://openoffice.org/2004/writer"},
        {"oooc", "http://openoffice.org/2004/calc"},
        {"rpt", "http://openoffice.org/2005/report"},
        {"dom", "http://www.w3.org/2001/xml-events"},
        {"xforms", "http://www.w3.org/2002/xforms"},
        {"xsd", "http://www.w3.org/2001/XMLSchema"},
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
        {"formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0"},
        {"grddl", "http://www.w3.org/2003/g/data-view#"},
        {"css3t", "http://www.w3.org/TR/css3-text/"},
        {"loext", "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"},
    };
    return table;
}

// Exact, case-sensitive match against the four names, so "Content.xml" or "./content.xml" is not
// treated as regenerated.
bool isRegeneratedPart(std::string_view path) {
    for (auto p : REGENERATED_PARTS)
        if (p == path) return true;
    return false;
}

Bytes encodeText(std::string_view text) { return to_bytes(text); }

std::string decodeText(ByteView bytes) { return std::string(as_chars(bytes)); }

// Only exceptions of type Error are rewrapped; others pass through unchanged. For example, module
// "meta" and label "meta.xml" give the code "odf/parse-error/meta", and the XML message is passed
// both inside the text and as its own argument.
XmlDocPtr parseXmlOrThrow(std::string_view text, std::string_view label, std::string_view module) {
    try {
        return std::make_shared<const xml::Document>(xml::parse(text));
    } catch (const Error& e) {
        ErrorContext ctx;
        ctx.module = std::string(module);
        ctx.part = std::string(label);
        throw ParseError("odf/parse-error/" + std::string(module),
                         std::string(module) + ": " + std::string(label) + ": " + e.what(), ctx, e.what());
    }
}

const xml::Node* findDeep(const xml::Node& element, std::string_view name) {
    // Iterative pre-order walk: parts may nest deeply.
    std::vector<const xml::Node*> stack{&element};
    while (!stack.empty()) {
        const xml::Node* n = stack.back();
        stack.pop_back();
        // Text and other non-element nodes are neither matched nor descended into.
        if (!n->is_element()) continue;
        if (n->name() == name) return n;
        auto kids = n->children();
        // Children are pushed last to first so the first child is popped next, keeping document
        // order: for children A, B, C the stack gets C, B, A, and A's whole subtree is searched
        // before B.
        for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(&kids[i]);
    }
    return nullptr;
}

namespace {
// Trims ASCII whitespace and one leading '+' because std::from_chars accepts neither, then
// requires the rest to parse completely: " +42\n" gives 42, "-5" gives -5, "42px" stops at 'p' and
// gives nothing, and "+" or an out-of-range value gives nothing.
std::optional<std::int64_t> parseInt(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r')) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    std::int64_t out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
    return out;
}
}  // namespace

std::optional<std::int64_t> intAttr(const xml::Node& element, std::string_view attribute) {
    auto v = element.attr(attribute);
    if (!v) return std::nullopt;
    return parseInt(*v);
}

std::optional<std::int64_t> boundedIntAttr(const xml::Node& element, std::string_view attribute,
                                           const BoundOptions& options) {
    auto v = intAttr(element, attribute);
    // Values at or below minStrict are dropped silently rather than reported; with the default of
    // 1, "0" and "-3" give nothing. With max 1000, "5" gives 5 and "1001" throws.
    if (!v || *v <= options.minStrict) return std::nullopt;
    if (options.max && *v > *options.max) {
        // Empty option strings fall back to "odf" and the attribute name, so the message reads
        // like "odf: table:number-columns-repeated 1001 exceeds max 1000".
        std::string module = options.module.empty() ? "odf" : options.module;
        std::string label = options.label.empty() ? std::string(attribute) : options.label;
        ErrorContext ctx;
        ctx.module = module;
        ctx.limit = label;
        ctx.max = static_cast<double>(*options.max);
        ctx.actual = static_cast<double>(*v);
        throw ParseError("odf/parse-error/limit",
                         module + ": " + label + " " + std::to_string(*v) + " exceeds max " + std::to_string(*options.max),
                         ctx);
    }
    return v;
}

xml::Node buildElement(xml::Document& doc, std::string_view name, const std::vector<OwnedAttr>& attrs,
                       const std::vector<xml::Node>& children) {
    // The xml::Attr entries in a view the strings still owned by attrs, so attrs must stay alive
    // for the doc.el call.
    std::vector<xml::Attr> a;
    a.reserve(attrs.size());
    for (const auto& x : attrs) a.push_back({x.name, x.value});
    return doc.el(name, std::span<const xml::Attr>(a), std::span<const xml::Node>(children));
}

}  // namespace oru::odf
