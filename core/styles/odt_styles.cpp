/*
 * Indexes an ODT document's styles by family and name: automatic styles from both parts, named and
 * default styles, and font faces. It then resolves a named style by merging property groups from
 * the family default through each ancestor to the style itself. lay is the single merge step used
 * everywhere. It turns every font size into points and computes percentages against the size
 * merged so far. css_pixels and leading_number are the shared number parsers that lay and the
 * property converters rely on.
 */
#include "styles/odt_styles.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace oru::styles::odt_detail {

namespace {

// Only element entries are read. Defaults are collected only when a map is passed, so styles.xml's
// automatic section contributes no default styles. emplace keeps the first style of a given family
// and name.
void add(const std::vector<odf::StyleEntry>& entries, std::map<std::string, std::map<std::string, odt::AutoStyle>>& table,
         std::map<std::string, odt::AutoStyle>* defaults) {
    for (const auto& e : entries) {
        const auto* n = std::get_if<xml::Node>(&e);
        if (!n) continue;
        if (n->name() == "style:style") {
            auto s = odt::parseAutoStyle(*n);
            table[s.family].emplace(s.name, std::move(s));
        } else if (defaults && n->name() == "style:default-style") {
            auto s = odt::parseAutoStyle(*n);
            defaults->emplace(s.family, std::move(s));
        }
    }
}

// Faces without both a name and a family are ignored. One pair of matching quotes is stripped from
// the family.
void add_face(const xml::Node& n, std::map<std::string, std::string>& faces) {
    if (n.name() != "style:font-face") return;
    auto name = n.attr("style:name");
    auto family = n.attr("svg:font-family");
    if (!name || !family) return;
    std::string f(*family);
    if (f.size() >= 2 && (f.front() == '\'' || f.front() == '"') && f.back() == f.front()) f = f.substr(1, f.size() - 2);
    faces.emplace(std::string(*name), f);
}

// Formats to two decimals and drops trailing zeros and a bare point: 10.5 → "10.5pt", 12 → "12pt".
std::string points_text(double pt) {
    double r = std::round(pt * 100) / 100;
    std::string s = std::to_string(r);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s + "pt";
}

}  // namespace

// Rejects text with no leading number, and infinities or NaN. Any trailing text is ignored.
std::optional<double> leading_number(std::string_view text) {
    std::string t(text);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The unit must follow the number exactly, apart from spaces. A bare number or an unknown unit
// gives nothing. Example: "12pt" → 16 px.
std::optional<double> css_pixels(std::string_view length) {
    std::string t(length);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(v)) return std::nullopt;
    std::string_view unit(end);
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    if (unit == "pt") return v * 4 / 3;
    if (unit == "in") return v * 96;
    if (unit == "cm") return v * 96 / 2.54;
    if (unit == "mm") return v * 9.6 / 2.54;
    if (unit == "pc") return v * 16;
    if (unit == "px") return v;
    return std::nullopt;
}

StyleIndex::StyleIndex(const odt::OdtDocument& read) {
    for (const auto& s : read.autoStyles.styles) auto_[s.family].emplace(s.name, s);
    // Styles the reader lifted into run flags are still styles of the document.
    for (const auto& l : read.autoStyles.consumed)
        if (l.element.name() == "style:style") {
            auto s = odt::parseAutoStyle(l.element);
            auto_[s.family].emplace(s.name, std::move(s));
        }
    if (read.styles) {
        add(read.styles->styles, named_, &defaults_);
        add(read.styles->automaticStyles, auto_, nullptr);
        for (const auto& c : read.styles->extras.children)
            if (c.is_element() && c.name() == "office:font-face-decls")
                for (const auto& f : c.children())
                    if (f.is_element()) add_face(f, faces_);
    }
    for (const auto& f : read.fontFaces) add_face(f, faces_);
    for (const auto& l : read.liftedFaces) add_face(l.element, faces_);
}

const odt::AutoStyle* StyleIndex::automatic(const std::string& family, const std::string& name) const {
    auto f = auto_.find(family);
    if (f == auto_.end()) return nullptr;
    auto s = f->second.find(name);
    return s == f->second.end() ? nullptr : &s->second;
}

const odt::AutoStyle* StyleIndex::named(const std::string& family, const std::string& name) const {
    auto f = named_.find(family);
    if (f == named_.end()) return nullptr;
    auto s = f->second.find(name);
    return s == f->second.end() ? nullptr : &s->second;
}

// Later attributes overwrite earlier ones within each group, so callers lay the most general style
// first.
Groups StyleIndex::lay(Groups base, const odt::AutoStyle& style) {
    for (const auto& [group, attrs] : style.properties) {
        auto& into = base[group];
        for (const auto& a : attrs) {
            if (a.name == "fo:font-size" && !a.value.empty() && a.value.back() == '%') {
                // Relative to the size merged so far (12pt when none).
                double so_far = 16;
                if (auto it = into.find("fo:font-size"); it != into.end())
                    if (auto px = css_pixels(it->second)) so_far = *px;
                // Example: "150%" over an earlier 12pt gives 16 px × 150 / 100 × 0.75 = "18pt". An
                // unparseable percentage leaves the previous size in place.
                if (auto pct = leading_number(a.value)) into[a.name] = points_text(so_far * *pct / 100 * 0.75);
                continue;
            }
            // Absolute sizes are stored in points. Sizes in units css_pixels cannot read are kept
            // as written.
            if (a.name == "fo:font-size")
                if (auto px = css_pixels(a.value)) {
                    into[a.name] = points_text(*px * 0.75);
                    continue;
                }
            into[a.name] = a.value;
        }
    }
    return base;
}

// Parents are looked up only among named styles of the same family.
Groups StyleIndex::resolve(const std::string& family, const std::string& name) const {
    std::vector<const odt::AutoStyle*> nearest_first;
    std::set<const odt::AutoStyle*> seen;
    const odt::AutoStyle* s = named(family, name);
    // Stops at a missing parent, after kMaxChain (16) styles, or when a style repeats, so a cycle
    // in parent names ends the walk.
    while (s && nearest_first.size() < kMaxChain && seen.insert(s).second) {
        nearest_first.push_back(s);
        s = s->parentStyleName ? named(family, *s->parentStyleName) : nullptr;
    }
    Groups out;
    if (auto d = defaults_.find(family); d != defaults_.end()) out = lay(std::move(out), d->second);
    for (auto it = nearest_first.rbegin(); it != nearest_first.rend(); ++it) out = lay(std::move(out), **it);
    return out;
}

std::string StyleIndex::font_family(const std::string& face) const {
    auto it = faces_.find(face);
    return it == faces_.end() ? face : it->second;
}

}  // namespace oru::styles::odt_detail
