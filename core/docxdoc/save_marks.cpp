// Marks and run properties: the marks a run's properties give, and the properties changed where
// the marks of an edited text differ from them.
#include <cctype>
#include <cmath>

#include "docx/xml_util.h"
#include "docxdoc/save_state.h"

namespace oru::docxdoc {

using model::Value;

namespace {

// Uppercases ASCII letters, casting through unsigned char so toupper never sees a negative value.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The only keys sameMarks and runPropertiesFor consider. Any other mark is ignored when comparing.
const char* const kMarks[] = {"bold", "italic", "strike", "underline", "sub", "sup", "font", "size", "color", "highlight", "charStyle"};

}  // namespace

// Example: sz 24 gives size 12, and color "ff0000" gives "#FF0000". A color of "auto", an
// underline or highlight of "none", and vertAlign values other than superscript or subscript give
// no mark.
Value marksOfRun(const std::optional<docx::RunProperties>& rPr) {
    Value m = Value::empty_object();
    if (!rPr) return m;
    const docx::RunProperties& r = *rPr;
    if (r.bold) m = m.with("bold", *r.bold);
    if (r.italic) m = m.with("italic", *r.italic);
    if (r.strike) m = m.with("strike", *r.strike);
    if (r.underline && *r.underline != "none") m = m.with("underline", *r.underline);
    if (r.vertAlign && *r.vertAlign == "superscript") m = m.with("sup", true);
    if (r.vertAlign && *r.vertAlign == "subscript") m = m.with("sub", true);
    if (r.font) m = m.with("font", *r.font);
    if (r.size && std::isfinite(*r.size)) m = m.with("size", *r.size / 2);
    if (r.color && *r.color != "auto") {
        std::string hex(1, '#');  // built by appending: g++ 12 warns falsely about "#" + string
        hex += upper(*r.color);
        m = m.with("color", hex);
    }
    if (r.highlight && *r.highlight != "none") m = m.with("highlight", *r.highlight);
    if (r.rStyle) m = m.with("charStyle", *r.rStyle);
    return m;
}

// A key present on one side only counts as different, so bold false does not equal an absent bold.
bool sameMarks(const Value& a, const Value& b) {
    for (const char* k : kMarks) {
        const Value* x = a.find(k);
        const Value* y = b.find(k);
        if (!x && !y) continue;
        if (!x || !y || !(*x == *y)) return false;
    }
    return true;
}

// Returns the source unchanged when the marks match. Otherwise only the keys that differ are
// rewritten, so properties outside the marks are kept.
std::optional<docx::RunProperties> runPropertiesFor(const std::optional<docx::RunProperties>& source, const Value& marks) {
    Value was = marksOfRun(source);
    if (sameMarks(was, marks)) return source;
    docx::RunProperties r = source ? *source : docx::RunProperties{};
    auto differs = [&](const char* k) {
        const Value* x = was.find(k);
        const Value* y = marks.find(k);
        if (!x && !y) return false;
        return !x || !y || !(*x == *y);
    };
    // A bool mark sets the flag. An absent or non-bool mark clears it.
    auto flag = [&](const char* k, docx::OptBool& field) {
        if (!differs(k)) return;
        const Value* v = marks.find(k);
        if (v && v->is_bool()) field = v->as_bool();
        else field.reset();
    };
    flag("bold", r.bold);
    flag("italic", r.italic);
    flag("strike", r.strike);
    // A non-empty string is kept as the underline type, and true becomes "single". Anything else
    // removes the underline.
    if (differs("underline")) {
        const Value* v = marks.find("underline");
        if (v && v->is_string() && !v->as_string().empty()) r.underline = v->as_string();
        else if (v && v->is_bool() && v->as_bool()) r.underline = "single";
        else r.underline.reset();
    }
    // If both sup and sub are set, superscript wins.
    if (differs("sup") || differs("sub")) {
        if (marks.get("sup").as_bool()) r.vertAlign = "superscript";
        else if (marks.get("sub").as_bool()) r.vertAlign = "subscript";
        else r.vertAlign.reset();
    }
    if (differs("font")) {
        const Value* v = marks.find("font");
        if (v && v->is_string()) {
            r.font = v->as_string();
            // The ascii and hAnsi entries are rewritten, and their theme entries are dropped. All
            // other entries, such as cs, keep their order.
            if (r.fonts) {
                docx::AttrList kept;
                for (const auto& [n, val] : *r.fonts)
                    if (n != "ascii" && n != "hAnsi" && n != "asciiTheme" && n != "hAnsiTheme") kept.emplace_back(n, val);
                kept.emplace_back("ascii", v->as_string());
                kept.emplace_back("hAnsi", v->as_string());
                r.fonts = kept;
            }
        } else {
            r.font.reset();
            if (r.fonts) {
                docx::AttrList kept;
                for (const auto& [n, val] : *r.fonts)
                    if (n != "ascii" && n != "hAnsi" && n != "asciiTheme" && n != "hAnsiTheme") kept.emplace_back(n, val);
                if (kept.empty()) r.fonts.reset();
                else r.fonts = kept;
                // The renderer names the first of ascii, hAnsi, cs as the font.
                for (const auto& [n, val] : kept)
                    if (n == "cs") r.font = val;
            }
        }
    }
    if (differs("size")) {
        const Value* v = marks.find("size");
        // Example: size 10.5 becomes sz 21.
        if (v && v->is_number()) r.size = std::round(v->as_number() * 2);
        else r.size.reset();
    }
    if (differs("color")) {
        const Value* v = marks.find("color");
        if (v && v->is_string() && !v->as_string().empty()) {
            std::string hex = v->as_string();
            // A leading '#' is stripped and the rest is uppercased. Any color change also clears
            // colorTheme.
            if (hex[0] == '#') hex = hex.substr(1);
            r.color = upper(hex);
        } else {
            r.color.reset();
        }
        r.colorTheme.reset();
    }
    if (differs("highlight")) {
        const Value* v = marks.find("highlight");
        if (v && v->is_string() && !v->as_string().empty()) r.highlight = v->as_string();
        else r.highlight.reset();
    }
    if (differs("charStyle")) {
        const Value* v = marks.find("charStyle");
        if (v && v->is_string() && !v->as_string().empty()) r.rStyle = v->as_string();
        else r.rStyle.reset();
    }
    docx::RunProperties empty;
    // Properties that end up empty give null, so the run is written without them.
    if (r == empty) return std::nullopt;
    return r;
}

}  // namespace oru::docxdoc
