/*
 * Indexes a DOCX source's styles by id and by default per type, walks basedOn links into
 * root-first chains, and merges paragraph and run properties so a later layer overrides an earlier
 * one. Folding a chain in order through merge_paragraph or merge_run therefore lets the nearest
 * style win. The index keeps pointers into the read result's styles, so that result must outlive
 * it. The remaining helpers match elements and attributes by local name, read on/off flags and
 * turn run properties into model marks.
 */
#include "styles/docx_chain.h"

#include <algorithm>
#include <set>

namespace oru::styles::docx_detail {

// Without styles the index stays empty and styles() is null; styles without an id are skipped, and
// emplace keeps the first style of each id and the first default of each type.
StyleIndex::StyleIndex(const docx::ReadResult& read) {
    if (!read.styles) return;
    styles_ = &*read.styles;
    for (const auto& s : styles_->styles) {
        if (!s.styleId) continue;
        by_id_.emplace(*s.styleId, &s);  // the first of an id wins
        if (s.isDefault) defaults_.emplace(s.type, &s);
    }
}

const docx::Style* StyleIndex::find(const std::string& id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

const docx::Style* StyleIndex::default_of(std::string_view type) const {
    auto it = defaults_.find(type);
    return it == defaults_.end() ? nullptr : it->second;
}

// Follows basedOn from the named style, stopping at an unknown id, a style already seen or
// kMaxChain entries. A loop A→B→A yields [A, B] before reversal, so the result is [B, A]; an
// unknown starting id gives an empty chain.
std::vector<const docx::Style*> StyleIndex::chain(const std::string& id) const {
    std::vector<const docx::Style*> nearest_first;
    std::set<const docx::Style*> seen;
    const docx::Style* s = find(id);
    while (s && nearest_first.size() < kMaxChain && seen.insert(s).second) {
        nearest_first.push_back(s);
        s = s->basedOn ? find(*s->basedOn) : nullptr;
    }
    return {nearest_first.rbegin(), nearest_first.rend()};
}

namespace {

// Only a present value overwrites; an absent one keeps what is already there.
template <typename T>
void over(std::optional<T>& into, const std::optional<T>& from) {
    if (from) into = from;
}

// A name already present has its value replaced in place, a new one is appended: {ascii: Arial}
// over {ascii: Calibri, cs: X} becomes {ascii: Calibri, cs: X}.
void over_attrs(docx::AttrList& into, const docx::AttrList& from) {
    for (const auto& [name, value] : from) {
        bool found = false;
        for (auto& e : into)
            if (e.first == name) e.second = value, found = true;
        if (!found) into.emplace_back(name, value);
    }
}

void append(docx::Extras& into, const docx::Extras& from) { into.insert(into.end(), from.begin(), from.end()); }

// ASCII-only case changes, independent of the locale.
std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

void merge_paragraph(docx::ParagraphProperties& into, const docx::ParagraphProperties& from) {
    over(into.pStyle, from.pStyle);
    over(into.align, from.align);
    if (from.indent) {
        if (!into.indent) into.indent = docx::Indent{};
        over(into.indent->left, from.indent->left);
        over(into.indent->right, from.indent->right);
        over(into.indent->firstLine, from.indent->firstLine);
        over(into.indent->hanging, from.indent->hanging);
        // A first-line indent and a hanging one exclude each other: the later one given wins.
        if (from.indent->firstLine && !from.indent->hanging) into.indent->hanging.reset();
        if (from.indent->hanging && !from.indent->firstLine) into.indent->firstLine.reset();
    }
    if (from.spacing) {
        if (!into.spacing) into.spacing = docx::Spacing{};
        over(into.spacing->before, from.spacing->before);
        over(into.spacing->after, from.spacing->after);
        over(into.spacing->line, from.spacing->line);
        over(into.spacing->lineRule, from.spacing->lineRule);
    }
    if (from.numPr) {
        if (!into.numPr) into.numPr = docx::NumPr{};
        over(into.numPr->ilvl, from.numPr->ilvl);
        over(into.numPr->numId, from.numPr->numId);
    }
    if (from.rPr) {
        if (!into.rPr) into.rPr = docx::RunProperties{};
        merge_run(*into.rPr, *from.rPr);
    }
    over(into.keepNext, from.keepNext);
    over(into.keepLines, from.keepLines);
    over(into.pageBreakBefore, from.pageBreakBefore);
    over(into.outlineLvl, from.outlineLvl);
    // Extras are concatenated so last_extra finds the latest layer's element.
    append(into.extras, from.extras);
}

void merge_run(docx::RunProperties& into, const docx::RunProperties& from) {
    over(into.rStyle, from.rStyle);
    if (from.fonts) {
        if (!into.fonts) into.fonts = docx::AttrList{};
        over_attrs(*into.fonts, *from.fonts);
    }
    over(into.font, from.font);
    // The fonts list, once present, overrides font: fonts {hAnsi: X, cs: Y} sets font to X even
    // when this layer gave font directly.
    if (into.fonts)  // the family shown is the first of ascii, hAnsi, cs of the merged fonts
        for (const char* key : {"ascii", "hAnsi", "cs"}) {
            auto it = std::find_if(into.fonts->begin(), into.fonts->end(), [&](const auto& e) { return e.first == key; });
            if (it != into.fonts->end()) {
                into.font = it->second;
                break;
            }
        }
    over(into.bold, from.bold);
    over(into.italic, from.italic);
    over(into.strike, from.strike);
    over(into.underline, from.underline);
    over(into.underlineColor, from.underlineColor);
    over(into.color, from.color);
    over(into.size, from.size);
    over(into.vertAlign, from.vertAlign);
    over(into.highlight, from.highlight);
    append(into.extras, from.extras);
}

// An underline of "none" removes the mark, but a highlight of "none" leaves an earlier one.
// vertAlign clears both sup and sub first, so "baseline" ends with neither. size counts halves, so
// 24 gives 12; colour "auto" in any case is skipped, other colours are uppercased.
json::Value marks_of(const docx::RunProperties& p, json::Value m) {
    if (p.bold) m = m.with("bold", *p.bold);
    if (p.italic) m = m.with("italic", *p.italic);
    if (p.strike) m = m.with("strike", *p.strike);
    if (p.underline) m = *p.underline != "none" ? m.with("underline", *p.underline) : m.without("underline");
    if (p.vertAlign) {
        m = m.without("sup").without("sub");
        if (*p.vertAlign == "superscript") m = m.with("sup", true);
        if (*p.vertAlign == "subscript") m = m.with("sub", true);
    }
    if (p.font && !p.font->empty()) m = m.with("font", *p.font);
    if (finite(p.size) && *p.size > 0) m = m.with("size", *p.size / 2);
    if (p.color && lower(*p.color) != "auto") m = m.with("color", "#" + upper(*p.color));
    if (p.highlight && *p.highlight != "none") m = m.with("highlight", *p.highlight);
    return m;
}

// Cuts at the first colon; a name without one comes back unchanged.
std::string_view local_name(std::string_view name) {
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The last match wins, which matches the concatenation order of merged extras.
const xml::Node* last_extra(const docx::Extras& extras, std::string_view local) {
    const xml::Node* found = nullptr;
    for (const auto& x : extras)
        if (x.is_element() && local_name(x.name()) == local) found = &x;
    return found;
}

std::optional<std::string_view> attr_local(const xml::Node& node, std::string_view local) {
    for (const auto& a : node.attrs())
        if (local_name(a.name) == local) return a.value;
    return std::nullopt;
}

// <w:b/> with no val is on; only "0", "false" or "off" turn it off, so "true", "1" or any other
// text is on.
bool on_off(const xml::Node* node) {
    if (!node) return false;
    auto v = attr_local(*node, "val");
    return !v || (*v != "0" && *v != "false" && *v != "off");
}

}  // namespace oru::styles::docx_detail
