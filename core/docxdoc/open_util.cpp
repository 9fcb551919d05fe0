// Small helpers of the open: the content test, language tags, text cutting, walking raw nodes.
#include <cctype>
#include <cmath>

#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"
#include "base/strings.h"

namespace oru::docxdoc::detail {

namespace {

// True for the empty string too, since the loop never runs; only space, tab, CR and LF count as
// blank, so a form feed or vertical tab counts as content.
bool only_space(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

bool text_element(std::string_view n) {
    return n == "w:t" || n == "w:delText" || n == "w:instrText" || n == "w:delInstrText" || n == "m:t";
}

bool content_element(std::string_view n) {
    return n == "m:oMathPara" || n == "m:oMath" || n == "w:object" || n == "w:pict" || n == "w:drawing";
}

// Searches depth first and stops at the first hit. inText comes only from the direct parent: a
// text node counts when it is non-empty under a text element, or non-blank anywhere else, so a
// "w:t" holding " " counts while a bare " " between elements does not. Content elements count
// whatever they hold. Below 2000 levels a subtree counts as empty, which bounds the recursion.
bool holds(const xml::Node& n, bool inText, int depth) {
    if (depth > 2000) return false;
    if (n.is_text()) return inText ? !n.value().empty() : !only_space(n.value());
    if (content_element(n.name())) return true;
    bool t = text_element(n.name());
    for (const auto& c : n.children())
        if (holds(c, t, depth + 1)) return true;
    return false;
}

}  // namespace

bool holdsContent(const xml::Node& n) { return holds(n, false, 0); }

// Keeps what precedes the first underscore, so "en_US" gives "en". The rest must be 2 or 3
// letters, then zero or more "-" subtags of 2 to 8 letters or digits: "en-GB" and "zh-Hant" pass,
// while "e", "eng-" and "en-x" give "". An accepted tag keeps its case; "zxx", "none" and "und" in
// any case also give "".
std::string languageTag(std::string_view v) {
    auto cut = v.find('_');
    if (cut != std::string_view::npos) v = v.substr(0, cut);
    std::size_t i = 0;
    while (i < v.size() && std::isalpha(static_cast<unsigned char>(v[i]))) ++i;
    if (i < 2 || i > 3) return {};
    while (i < v.size()) {
        if (v[i] != '-') return {};
        std::size_t j = ++i;
        while (j < v.size() && std::isalnum(static_cast<unsigned char>(v[j]))) ++j;
        if (j - i < 2 || j - i > 8) return {};
        i = j;
    }
    std::string lower = ascii_lower(v);
    if (lower == "zxx" || lower == "none" || lower == "und") return {};
    return std::string(v);
}

// Takes the first "w:lang" among the extras that has a "w:val"; if that value is not a valid tag
// the result is "" and later elements are not tried.
std::string runLanguage(const std::optional<docx::RunProperties>& rPr) {
    if (!rPr) return {};
    for (const auto& x : rPr->extras)
        if (x.is_element() && x.name() == "w:lang")
            if (auto v = x.attr("w:val")) return languageTag(*v);
    return {};
}

// std::isspace also trims form feed and vertical tab; all-space input gives "".
std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// Counts UTF-8 lead bytes, skipping continuation bytes (10xxxxxx), and cuts right before the lead
// byte of code point n+1, so no character is split: "héllo" with n 2 gives "hé", three bytes. n 0
// gives "", and a string of at most n code points comes back whole.
std::string cutCodePoints(std::string_view s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count == n) return std::string(s.substr(0, i));
        ++count;
    }
    return std::string(s);
}

std::string numberText(double v) { return docx::format_number(v); }

// Visits root first, then depth first in document order. When fn returns false the children of
// that node are skipped, but the walk goes on with the nodes after it. Only element children are
// pushed.
void walkRaw(const xml::Node& n, const std::function<bool(const xml::Node&)>& fn) {
    // An explicit stack: raw elements may nest as deep as the parser allowed.
    std::vector<const xml::Node*> stack{&n};
    while (!stack.empty()) {
        const xml::Node* cur = stack.back();
        stack.pop_back();
        if (!fn(*cur)) continue;
        auto kids = cur->children();
        // Pushed last to first so the first child is on top and comes out next.
        for (std::size_t i = kids.size(); i-- > 0;)
            if (kids[i].is_element()) stack.push_back(&kids[i]);
    }
}

namespace {

void visit_extras(const docx::Extras& xs, const RawVisit& v) {
    if (!v.raw) return;
    for (const auto& x : xs)
        if (x.is_element()) v.raw(x);
}

void visit_inlines(const docx::Inlines& list, const RawVisit& v);

// A drawing goes to the drawing callback first, then, when it keeps its source element, to the raw
// callback too. Other run children reach no callback.
void visit_run_child(const docx::RunChild& c, const RawVisit& v) {
    if (const auto* d = std::get_if<docx::Drawing>(&c)) {
        if (v.drawing) v.drawing(*d);
        if (v.raw && d->source) v.raw(*d->source);
    } else if (const auto* u = std::get_if<docx::Unknown>(&c)) {
        if (v.raw) v.raw(u->node);
    } else if (const auto* r = std::get_if<docx::NoteReference>(&c)) {
        if (v.noteRef) v.noteRef(*r);
    }
}

// Containers are walked children first, then their extras (content extras for a control); markers
// and other inline kinds reach no callback.
void visit_inline(const docx::Inline& in, const RawVisit& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, docx::Run>) {
                for (const auto& c : x.children) visit_run_child(c, v);
            } else if constexpr (std::is_same_v<T, docx::Hyperlink> || std::is_same_v<T, docx::Change> ||
                                 std::is_same_v<T, docx::SmartTag> || std::is_same_v<T, docx::FldSimple>) {
                visit_inlines(x.children, v);
                visit_extras(x.extras, v);
            } else if constexpr (std::is_same_v<T, docx::InlineSdt>) {
                visit_inlines(x.children, v);
                visit_extras(x.contentExtras, v);
            } else if constexpr (std::is_same_v<T, docx::UnknownInline>) {
                if (v.raw) v.raw(x.node);
            }
        },
        in.v);
}

void visit_inlines(const docx::Inlines& list, const RawVisit& v) {
    for (const auto& in : list) visit_inline(in, v);
}

// In a table only Row entries and, within them, Cell entries are entered; a row's extras come
// before its cells, a cell's blocks before its extras.
void visit_block(const docx::Block& b, const RawVisit& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, docx::Paragraph>) {
                visit_inlines(x.children, v);
                visit_extras(x.extras, v);
            } else if constexpr (std::is_same_v<T, docx::Table>) {
                for (const auto& it : x.rows)
                    if (const auto* r = std::get_if<docx::Row>(&it.v)) {
                        visit_extras(r->extras, v);
                        for (const auto& ci : r->cells)
                            if (const auto* c = std::get_if<docx::Cell>(&ci.v)) {
                                visitBlocks(c->children, v);
                                visit_extras(c->extras, v);
                            }
                    }
            } else if constexpr (std::is_same_v<T, docx::BlockSdt>) {
                visitBlocks(x.children, v);
                visit_extras(x.contentExtras, v);
            } else if constexpr (std::is_same_v<T, docx::UnknownBlock>) {
                if (v.raw) v.raw(x.node);
            }
        },
        b.v);
}

}  // namespace

void visitBlocks(const docx::Blocks& blocks, const RawVisit& v) {
    for (const auto& b : blocks) visit_block(b, v);
}

// A raw element goes straight to the raw callback; walking into it is left to the callback.
void visitNode(const NodeRef& ref, const RawVisit& v) {
    if (const auto* c = std::get_if<const docx::RunChild*>(&ref)) visit_run_child(**c, v);
    else if (const auto* i = std::get_if<const docx::Inline*>(&ref)) visit_inline(**i, v);
    else if (const auto* b = std::get_if<const docx::Block*>(&ref)) visit_block(**b, v);
    else if (const auto* x = std::get_if<const xml::Node*>(&ref)) {
        if (v.raw) v.raw(**x);
    }
}

}  // namespace oru::docxdoc::detail
