/*
 * Hands out names for generated automatic styles and renders them. Each request reduces to a kind
 * and a key. find scans made_ for an earlier match and returns its name. Otherwise fresh picks a
 * name absent from used_, the new record is appended, and render later emits one element per
 * record in that order. A monospace text style first reserves the font face name, which both that
 * text style and renderFontFace write.
 */
#include "odt/style_registry.h"

#include <cstdio>

#include "odf/shared.h"

namespace oru::odt {

using odf::OwnedAttr;

// The fixed letter order makes equal flags give equal keys, e.g. bold with monospace always gives
// "bm".
std::string TextFlags::letters() const {
    std::string s;
    if (bold) s += 'b';
    if (italic) s += 'i';
    if (strike) s += 's';
    if (monospace) s += 'm';
    return s;
}

std::string StyleRegistry::fresh(const std::string& base) {
    std::string name = base;
    // Appends -2, -3 and so on until unused: if "oru-c-b" and "oru-c-b-2" are taken the result is
    // "oru-c-b-3"; inserting it blocks its reuse by later calls.
    for (int n = 2; used_.count(name); ++n) name = base + "-" + std::to_string(n);
    used_.insert(name);
    return name;
}

const StyleRegistry::Made* StyleRegistry::find(Made::Kind kind, const std::string& key) const {
    for (const auto& m : made_)
        if (m.kind == kind && m.key == key) return &m;
    return nullptr;
}

std::string StyleRegistry::textStyle(const TextFlags& flags) {
    std::string key = flags.letters();
    if (auto m = find(Made::text, key)) return m->name;
    // Reserving the face name here guarantees mono_ is set before render writes it as this style's
    // font name.
    if (flags.monospace) monoFace();
    Made m{Made::text, key, fresh("oru-t-" + key), flags, false, {}};
    made_.push_back(m);
    return m.name;
}

namespace {
// Accepts only ASCII letters, digits, '-', '_' and '.'.
bool nameSafe(const std::string& s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}
}  // namespace

std::string listStyleBase(bool ordered, const std::string& numFormat) {
    if (!ordered) return "oru-l-b";
    std::string fmt = numFormat.empty() ? "1" : numFormat;
    // E.g. an empty format gives "oru-l-n1", "a" gives "oru-l-na", and a format containing a space
    // gives "".
    return nameSafe(fmt) ? "oru-l-n" + fmt : std::string();
}

std::string StyleRegistry::listStyle(bool ordered, const std::string& numFormat) {
    // Unordered lists ignore the format and share key "b"; an empty ordered format is treated as
    // "1", so "" and "1" reuse one style.
    std::string fmt = ordered ? (numFormat.empty() ? std::string("1") : numFormat) : std::string();
    std::string key = (ordered ? "n" : "b") + fmt;
    if (auto m = find(Made::list, key)) return m->name;
    std::string base = listStyleBase(ordered, fmt);
    // Unsafe formats get a counter base such as "oru-l-x1"; the key still holds the raw format, so
    // repeats of that format reuse the same style.
    if (base.empty()) base = "oru-l-x" + std::to_string(++listCounter_);
    Made m{Made::list, key, fresh(base), {}, ordered, fmt};
    made_.push_back(m);
    return m.name;
}

std::string StyleRegistry::cellStyle() {
    // Cell and table styles take no parameters, so the empty key yields exactly one of each.
    if (auto m = find(Made::cell, "")) return m->name;
    Made m{Made::cell, "", fresh("oru-c-b"), {}, false, {}};
    made_.push_back(m);
    return m.name;
}

std::string StyleRegistry::tableStyle() {
    if (auto m = find(Made::table, "")) return m->name;
    Made m{Made::table, "", fresh("oru-tb-m"), {}, false, {}};
    made_.push_back(m);
    return m.name;
}

std::string StyleRegistry::monoFace() {
    if (mono_.empty()) mono_ = fresh("oru-mono");
    return mono_;
}

xml::Node renderListStyle(xml::Document& doc, const std::string& name, bool ordered, const std::string& numFormat) {
    std::vector<xml::Node> levels;
    for (int level = 1; level <= 10; ++level) {
        // 1.27cm for the first level, then steps of 0.635cm.
        char pos[32];
        // Level 1 gives "1.27cm", level 3 gives "2.54cm", level 10 gives "6.985cm"; tab stop and
        // left margin share this value while the -0.635cm indent hangs the label before it.
        std::snprintf(pos, sizeof pos, "%gcm", 1.27 + 0.635 * (level - 1));
        xml::Node align = odf::buildElement(doc, "style:list-level-label-alignment",
                                            {{"text:label-followed-by", "listtab"},
                                             {"text:list-tab-stop-position", pos},
                                             {"fo:text-indent", "-0.635cm"},
                                             {"fo:margin-left", pos}},
                                            {});
        xml::Node props = odf::buildElement(
            doc, "style:list-level-properties", {{"text:list-level-position-and-space-mode", "label-alignment"}}, {align});
        // Numbered levels print the format followed by a period; bulleted levels use the bullet
        // character.
        if (ordered)
            levels.push_back(odf::buildElement(doc, "text:list-level-style-number",
                                               {{"text:level", std::to_string(level)},
                                                {"style:num-format", numFormat.empty() ? "1" : numFormat},
                                                {"style:num-suffix", "."}},
                                               {props}));
        else
            levels.push_back(odf::buildElement(doc, "text:list-level-style-bullet",
                                               {{"text:level", std::to_string(level)}, {"text:bullet-char", "\u2022"}},
                                               {props}));
    }
    return odf::buildElement(doc, "text:list-style", {{"style:name", name}}, levels);
}

std::vector<xml::Node> StyleRegistry::render(xml::Document& doc) const {
    std::vector<xml::Node> out;
    for (const auto& m : made_) {
        switch (m.kind) {
            case Made::text: {
                std::vector<OwnedAttr> p;
                if (m.flags.bold) p.push_back({"fo:font-weight", "bold"});
                if (m.flags.italic) p.push_back({"fo:font-style", "italic"});
                if (m.flags.strike) p.push_back({"style:text-line-through-style", "solid"});
                if (m.flags.monospace) p.push_back({"style:font-name", mono_});
                out.push_back(odf::buildElement(doc, "style:style", {{"style:name", m.name}, {"style:family", "text"}},
                                                {odf::buildElement(doc, "style:text-properties", p, {})}));
                break;
            }
            case Made::list:
                out.push_back(renderListStyle(doc, m.name, m.ordered, m.numFormat));
                break;
            case Made::cell:
                out.push_back(odf::buildElement(
                    doc, "style:style", {{"style:name", m.name}, {"style:family", "table-cell"}},
                    {odf::buildElement(doc, "style:table-cell-properties",
                                       {{"fo:border", "0.5pt solid #000000"}, {"fo:padding", "0.097cm"}}, {})}));
                break;
            case Made::table:
                out.push_back(odf::buildElement(doc, "style:style", {{"style:name", m.name}, {"style:family", "table"}},
                                                {odf::buildElement(doc, "style:table-properties", {{"table:align", "margins"}}, {})}));
                break;
        }
    }
    return out;
}

// mono_ stays empty until monoFace runs, so the face's name is empty unless hasFontFace() holds.
xml::Node StyleRegistry::renderFontFace(xml::Document& doc) const {
    return odf::buildElement(doc, "style:font-face",
                             {{"style:name", mono_},
                              {"svg:font-family", "monospace"},
                              {"style:font-family-generic", "modern"},
                              {"style:font-pitch", "fixed"}},
                             {});
}

}  // namespace oru::odt
