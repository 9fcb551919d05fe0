/*
 * Converts ODT formatting attributes, given as name-to-value maps, into the model's JSON values:
 * paragraph alignment, indents, spacing and shading, borders with their padding, character marks
 * and list level indents. Lengths go through two converters. twips() gives twentieths of a point
 * for indents and spacing, and css_pixels() × 0.75 gives points for border widths and padding.
 * Each public function reads only the attribute names it knows and skips values it cannot parse,
 * so a missing attribute and an unreadable one have the same effect. paragraph_layout and
 * borders_of are separate, and has_border lets a caller decide whether a second map's borders
 * replace the first's.
 */
#include "styles/odt_props.h"

#include <cctype>
#include <cmath>

#include "odtdoc/units.h"
#include "styles/odt_styles.h"

namespace oru::styles::odt_detail {

namespace {

// Returns a pointer into the map, or null, so callers can test for the attribute and read it in
// one if-initialiser.
const std::string* find(const Props& p, const std::string& key) {
    auto it = p.find(key);
    return it == p.end() ? nullptr : &it->second;
}

// Rounds to two decimals, e.g. 2.8346 → 2.83.
double round2(double v) { return std::round(v * 100) / 100; }

// An empty string passes. Every caller checks the length or the leading '#' before calling this.
bool is_hex(std::string_view s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "0.06pt solid #000000": the first length in points, the style word and a colour.
json::Value border_value(const std::string& value) {
    // Splits on spaces and classifies each word independently, so the order of width, style and
    // colour does not matter. Only the first word of each kind is kept, and later ones fall
    // through unused. Example: "0.06pt solid #00ff00" gives 0.08 px, then × 0.75 = 0.06 pt, and
    // the result is {style:"solid", width:0.06, color:"#00FF00"}.
    static const char* kStyles[] = {"solid", "double", "dotted", "dashed", "groove", "ridge", "inset", "outset"};
    std::optional<double> width;
    std::string style, color;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && value[i] == ' ') ++i;
        std::size_t j = value.find(' ', i);
        std::string word = value.substr(i, j == std::string::npos ? std::string::npos : j - i);
        i = j == std::string::npos ? value.size() : j;
        if (word.empty()) continue;
        // "none" or "hidden" anywhere makes the whole border absent (null), whatever else was
        // read.
        if (word == "none" || word == "hidden") return {};
        // Only the first word that parses as a length with a known unit becomes the width. The
        // style and colour checks below never see it.
        if (!width)
            if (auto px = css_pixels(word)) {
                width = round2(*px * 0.75);
                continue;
            }
        if (style.empty())
            for (const char* s : kStyles)
                if (word == s) style = word;
        // Accepts '#' plus 3 to 8 hex digits.
        if (color.empty() && word[0] == '#' && word.size() >= 4 && word.size() <= 9 && is_hex(word.substr(1)))
            color = word;
    }
    // A zero or negative width counts as no border. A missing width does not, and the style
    // defaults to "solid".
    if (width && *width <= 0) return {};
    json::Value out = json::Value::object({{"style", style.empty() ? std::string("solid") : style}});
    if (width) out = out.with("width", *width);
    if (!color.empty()) out = out.with("color", upper(color));
    return out;
}

// Takes the first entry of a comma-separated font list, trims spaces and strips one pair of
// matching quotes, e.g. "'My Font', serif" → "My Font".
std::string first_family(const std::string& v) {
    std::string f = v.substr(0, v.find(','));
    while (!f.empty() && f.front() == ' ') f.erase(f.begin());
    while (!f.empty() && f.back() == ' ') f.pop_back();
    if (f.size() >= 2 && (f.front() == '\'' || f.front() == '"') && f.back() == f.front()) f = f.substr(1, f.size() - 2);
    return f;
}

}  // namespace

std::optional<double> twips(const std::string& length) { return odtdoc::modelTwips(length); }

// Builds indent and spacing as sub-objects and attaches them only when non-empty, so a map with
// none of these attributes yields {}.
json::Value paragraph_layout(const Props& p) {
    json::Value props = json::Value::empty_object();
    json::Value indent = json::Value::empty_object(), spacing = json::Value::empty_object();
    if (const auto* v = find(p, "fo:text-align")) {
        if (*v == "start" || *v == "left") props = props.with("align", "left");
        else if (*v == "center") props = props.with("align", "center");
        else if (*v == "end" || *v == "right") props = props.with("align", "right");
        else if (*v == "justify") props = props.with("align", "both");
    }
    if (const auto* v = find(p, "fo:margin-left"); v && twips(*v)) indent = indent.with("left", *twips(*v));
    if (const auto* v = find(p, "fo:margin-right"); v && twips(*v)) indent = indent.with("right", *twips(*v));
    // A positive text indent becomes firstLine. A negative one becomes hanging with the sign
    // flipped (−360 → hanging 360). Zero sets neither.
    if (const auto* v = find(p, "fo:text-indent"))
        if (auto t = twips(*v)) {
            if (*t > 0) indent = indent.with("firstLine", *t);
            else if (*t < 0) indent = indent.with("hanging", -*t);
        }
    if (const auto* v = find(p, "fo:margin-top"); v && twips(*v)) spacing = spacing.with("before", *twips(*v));
    if (const auto* v = find(p, "fo:margin-bottom"); v && twips(*v)) spacing = spacing.with("after", *twips(*v));
    if (const auto* v = find(p, "fo:line-height"); v && !v->empty()) {
        // A percentage becomes a proportional line value at 240 per single line, e.g. "150%" → 150
        // × 2.4 = 360 with rule "auto". Any other length is an exact height. line-height-at-least
        // is read only when fo:line-height is absent.
        if (v->back() == '%') {
            if (auto n = leading_number(*v)) spacing = spacing.with("line", *n * 2.4).with("lineRule", "auto");
        } else if (auto t = twips(*v)) {
            spacing = spacing.with("line", *t).with("lineRule", "exact");
        }
    } else if (const auto* v = find(p, "style:line-height-at-least")) {
        if (auto t = twips(*v)) spacing = spacing.with("line", *t).with("lineRule", "atLeast");
    }
    if (indent.size()) props = props.with("indent", indent);
    if (spacing.size()) props = props.with("spacing", spacing);
    if (const auto* v = find(p, "style:contextual-spacing"); v && *v == "true") props = props.with("contextual", true);
    if (const auto* v = find(p, "fo:keep-with-next"); v && *v == "always") props = props.with("keepNext", true);
    if (const auto* v = find(p, "fo:keep-together"); v && *v == "always") props = props.with("keepLines", true);
    if (const auto* v = find(p, "fo:break-before"); v && *v == "page") props = props.with("pageBreakBefore", true);
    if (const auto* v = find(p, "fo:break-after"); v && *v == "page") props = props.with("pageBreakAfter", true);
    // Only the six-digit "#rrggbb" form is accepted, and it is upper-cased.
    if (const auto* v = find(p, "fo:background-color"); v && v->size() == 7 && (*v)[0] == '#' && is_hex(v->substr(1)))
        props = props.with("shading", upper(*v));
    return props;
}

// Tests presence only, so a value such as "none" still counts as a border here.
bool has_border(const Props& p) {
    for (const char* k : {"fo:border", "fo:border-top", "fo:border-bottom", "fo:border-left", "fo:border-right"})
        if (find(p, k)) return true;
    return false;
}

// Each side uses its own attribute, falling back to the shared fo:border, and padding is looked up
// the same way. A side whose border reads as absent is left out together with its padding.
json::Value borders_of(const Props& p) {
    json::Value out = json::Value::empty_object();
    for (const std::string side : {"top", "bottom", "left", "right"}) {
        const std::string* v = find(p, "fo:border-" + side);
        if (!v) v = find(p, "fo:border");
        if (!v) continue;
        json::Value record = border_value(*v);
        if (record.is_null()) continue;
        // Padding goes into "space" in points, e.g. "0.1cm" → 3.78 px × 0.75 → 2.83.
        const std::string* pad = find(p, "fo:padding-" + side);
        if (!pad) pad = find(p, "fo:padding");
        if (pad)
            if (auto px = css_pixels(*pad)) record = record.with("space", round2(*px * 0.75));
        out = out.with(side, record);
    }
    // Returns null rather than {} when no side has a border, which lets the caller omit the key.
    return out.size() ? out : json::Value();
}

// Overlays onto the marks passed in, so a caller can apply a second map over the result of a
// first. Attributes that are absent or unrecognised leave the existing marks untouched.
json::Value text_marks(json::Value marks, const Props& t, const std::function<std::string(const std::string&)>& family) {
    if (const auto* v = find(t, "fo:font-weight")) {
        // "bold" or a numeric weight of 600 or more sets bold, e.g. "700". "normal" or a smaller
        // number ("400") clears it. Other words such as "bolder" change nothing.
        auto n = leading_number(*v);
        if (*v == "bold" || (n && *n >= 600)) marks = marks.with("bold", true);
        else if (*v == "normal" || n) marks = marks.with("bold", false);
    }
    if (const auto* v = find(t, "fo:font-style")) {
        if (*v == "italic" || *v == "oblique") marks = marks.with("italic", true);
        else if (*v == "normal") marks = marks.with("italic", false);
    }
    if (const auto* v = find(t, "style:text-underline-style"))
        marks = *v != "none" ? marks.with("underline", "single") : marks.without("underline");
    if (const auto* v = find(t, "style:text-line-through-style")) marks = marks.with("strike", *v != "none");
    if (const auto* v = find(t, "style:text-position")) {
        // Superscript means a "super" prefix or a leading digit 1–9 ("33%"). Subscript means a
        // "sub" prefix or '-' followed by a digit ("-33%"). "0%" matches neither and keeps the
        // current marks. Setting one removes the other.
        bool super = v->rfind("super", 0) == 0 || (!v->empty() && (*v)[0] >= '1' && (*v)[0] <= '9');
        bool sub = v->rfind("sub", 0) == 0 || (v->size() >= 2 && (*v)[0] == '-' && std::isdigit(static_cast<unsigned char>((*v)[1])));
        if (super) marks = marks.without("sub").with("sup", true);
        else if (sub) marks = marks.without("sup").with("sub", true);
    }
    // Only point sizes are read. StyleIndex::lay rewrites every font size it can parse into "…pt",
    // so resolved sizes arrive in this form.
    if (const auto* v = find(t, "fo:font-size"); v && v->size() > 2 && v->ends_with("pt"))
        if (auto n = leading_number(*v); n && *n > 0) marks = marks.with("size", *n);
    if (const auto* v = find(t, "fo:color"); v && v->size() == 7 && (*v)[0] == '#' && is_hex(v->substr(1)))
        marks = marks.with("color", upper(*v));
    if (const auto* v = find(t, "fo:background-color"); v && v->size() == 7 && (*v)[0] == '#' && is_hex(v->substr(1)))
        marks = marks.with("highlight", upper(*v));
    // A declared face name wins and is mapped through `family`. Otherwise the first name of
    // fo:font-family is used.
    if (const auto* v = find(t, "style:font-name"); v && !v->empty()) marks = marks.with("font", family(*v));
    else if (const auto* f = find(t, "fo:font-family"))
        if (auto name = first_family(*f); !name.empty()) marks = marks.with("font", name);
    return marks;
}

// Returns null when neither branch yields a value, so callers can tell "no indent" from a zero
// indent.
json::Value level_indent(const odt::ListLevel& level) {
    const auto& pos = level.position;
    json::Value out = json::Value::empty_object();
    // In label-alignment mode the margin gives left, and only a negative text indent gives
    // hanging.
    if (pos.mode == "label-alignment") {
        if (pos.marginLeft)
            if (auto t = twips(*pos.marginLeft)) out = out.with("left", *t);
        if (pos.textIndent)
            if (auto t = twips(*pos.textIndent); t && *t < 0) out = out.with("hanging", -*t);
    } else {
        // Otherwise left is the space before plus the label width, and the label width is also the
        // hanging indent. For example, 360 and 180 give left 540 and hanging 180. Unparseable
        // parts count as 0.
        double before = pos.spaceBefore ? twips(*pos.spaceBefore).value_or(0) : 0;
        double width = pos.minLabelWidth ? twips(*pos.minLabelWidth).value_or(0) : 0;
        if (pos.spaceBefore || pos.minLabelWidth) out = out.with("left", before + width);
        if (width > 0) out = out.with("hanging", width);
    }
    return out.size() ? out : json::Value();
}

}  // namespace oru::styles::odt_detail
