// Paragraph borders and shading of a DOCX paragraph: its own over those of its style chain.
#include <cctype>
#include <cstdlib>

#include "styles/docx_resolver.h"

namespace oru::styles::docx_detail {

namespace {

// The first element child whose name matches once any prefix is dropped, so "w:top" answers "top";
// null when there is none.
const xml::Node* child_local(const xml::Node& node, std::string_view local) {
    for (const auto& c : node.children())
        if (c.is_element() && local_name(c.name()) == local) return &c;
    return nullptr;
}

// A number only when the whole text parses: "12pt" stops at "p" and gives nothing, d != d rejects
// NaN and d - d != 0 rejects infinities.
std::optional<double> number_attr(const xml::Node& node, std::string_view local) {
    auto v = attr_local(node, local);
    if (!v || v->empty()) return std::nullopt;
    std::string text(*v);
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || d != d || d - d != 0) return std::nullopt;
    return d;
}

// Any value containing "dash" or "Dash", such as "dotDash", is dashed; values like "single",
// "thick" or "wave" fall back to solid.
std::string border_style(std::string_view val) {
    if (val == "double") return "double";
    if (val == "dotted") return "dotted";
    if (val.find("dash") != std::string_view::npos || val.find("Dash") != std::string_view::npos) return "dashed";
    return "solid";
}

// One side: a record, or null when the side says it has none.
json::Value side_of(const xml::Node& side) {
    auto val = attr_local(side, "val");
    if (val && (*val == "nil" || *val == "none")) return json::Value();
    // A side without val counts as single; width is sz / 8, so a missing sz gives 0.5 and sz 12
    // gives 1.5.
    json::Value out = json::Value::object({{"style", border_style(val ? *val : "single")},
                                           {"width", number_attr(side, "sz").value_or(4) / 8}});
    // The colour gets a "#" in front as written, with no check or case change.
    if (auto color = attr_local(side, "color"); color && !color->empty() && *color != "auto")
        out = out.with("color", "#" + std::string(*color));
    if (auto space = number_attr(side, "space")) out = out.with("space", *space);
    return out;
}

bool is_hex6(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

// Layers run from the chain's root to the paragraph's own properties, and only the last pBdr of
// each layer counts. A side named in a later layer replaces the earlier record, or removes it when
// nil or none; sides it leaves out keep what earlier layers gave. Null comes back when no side
// remains.
json::Value borders_of(const std::vector<const docx::Style*>& chain, const docx::ParagraphProperties* own) {
    static constexpr std::string_view kSides[] = {"top", "bottom", "left", "right", "between"};
    std::vector<const docx::Extras*> layers;
    for (const docx::Style* s : chain)
        if (s->pPr) layers.push_back(&s->pPr->extras);
    if (own) layers.push_back(&own->extras);
    json::Value out = json::Value::empty_object();
    for (const docx::Extras* extras : layers) {
        const xml::Node* pbdr = last_extra(*extras, "pBdr");
        if (!pbdr) continue;
        for (std::string_view side : kSides)
            if (const xml::Node* node = child_local(*pbdr, side)) {
                json::Value record = side_of(*node);
                out = record.is_null() ? out.without(side) : out.with(side, record);
            }
    }
    return out.size() ? out : json::Value();
}

// Shading is not merged: the nearest shd decides alone, the paragraph's own first, then the chain
// from its end, where the nearest style sits.
json::Value shading_of(const std::vector<const docx::Style*>& chain, const docx::ParagraphProperties* own) {
    const xml::Node* shd = own ? last_extra(own->extras, "shd") : nullptr;
    for (auto it = chain.rbegin(); !shd && it != chain.rend(); ++it)
        if ((*it)->pPr) shd = last_extra((*it)->pPr->extras, "shd");
    if (!shd) return {};
    auto val = attr_local(*shd, "val");
    if (val && *val == "nil") return {};
    // A solid pattern takes its colour from color, any other from fill; "auto" or anything but six
    // hex digits gives no shading.
    auto colour = attr_local(*shd, val && *val == "solid" ? "color" : "fill");
    if (!colour || !is_hex6(*colour)) return {};
    std::string hex(*colour);
    for (auto& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return json::Value("#" + hex);
}

// doNotUseHTMLParagraphAutoSpacing switched on returns true at once; otherwise the last
// compatibilityMode must be 15 or more for false, so mode 14 or an unreadable value (strtod gives
// 0) returns true.
bool spacing_adds(const docx::ReadResult& read) {
    if (!read.settings) return true;
    const xml::Node* compat = last_extra(read.settings->extras, "compat");
    if (!compat) return true;
    std::optional<double> mode;
    for (const auto& c : compat->children()) {
        if (!c.is_element()) continue;
        auto local = local_name(c.name());
        if (local == "doNotUseHTMLParagraphAutoSpacing" && on_off(&c)) return true;
        if (local == "compatSetting" && attr_local(c, "name") == std::optional<std::string_view>("compatibilityMode"))
            if (auto v = attr_local(c, "val")) mode = std::strtod(std::string(*v).c_str(), nullptr);
    }
    return !mode || *mode < 15;
}

}  // namespace oru::styles::docx_detail
