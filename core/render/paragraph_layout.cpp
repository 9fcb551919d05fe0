/*
 * Turns effective paragraph props and resolved marks into classes, attributes and CSS on the
 * element builder. lay_out_paragraph writes alignment, indents, spacing through lay_out_spacing,
 * border custom properties through border_value, and shading. show_resolved_marks writes font,
 * size, weight, style, color and decoration.
 */
#include "render/paragraph_layout.h"

#include <array>
#include <cstdio>

#include "render/inlines.h"
#include "render/units.h"

namespace oru::render {

namespace {

// A missing or non-string value reads as "".
std::string str(const json::Value& v, std::string_view key) {
    const json::Value* s = v.find(key);
    return s && s->is_string() ? s->as_string() : std::string();
}

bool has_number(const json::Value& v, std::string_view key) {
    const json::Value* n = v.find(key);
    return n && n->is_number();
}

// Three decimals with an em unit: 1.15 → "1.150em".
std::string em3(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3fem", v);
    return buf;
}

// When the resolver answered, before and after are written even when absent, so resolved
// paragraphs always set both margins.
void lay_out_spacing(ElementBuilder& b, const json::Value& spacing, bool styled, double factor) {
    if (styled || has_number(spacing, "before")) b.css("margin-top", px(length_of(spacing, "before")));
    if (styled || has_number(spacing, "after")) b.css("margin-bottom", px(length_of(spacing, "after")));
    if (!has_number(spacing, "line")) return;
    const double line = length_of(spacing, "line");
    const std::string rule = str(spacing, "lineRule");
    // exact sets a fixed height. atLeast hands the minimum and the font's single-line height to
    // the stylesheet. Any other rule reads line as 240ths of a single line: 480 with factor 1.15
    // gives 2 × 1.15 = 2.3.
    if (rule == "exact") {
        b.css("line-height", pt(line));
    } else if (rule == "atLeast") {
        b.cls("orw-line-least").css("--orw-line-least", pt(line)).css("--orw-line-single", em3(factor));
    } else if (line > 0) {
        b.css("line-height", rounded(line / 240 * factor, 0.01));
    }
}

}  // namespace

// A missing style means solid, and none or nil draw nothing. An empty or "auto" color becomes
// currentColor. A missing width is 0.5pt.
std::string border_value(const json::Value& side) {
    if (!side.is_object()) return "";
    std::string style = str(side, "style");
    if (style.empty()) style = "solid";
    if (style == "none" || style == "nil") return "";
    std::string color = str(side, "color");
    if (color.empty() || color == "auto") color = "currentColor";
    const json::Value* w = side.find("width");
    double width = w && w->is_number() ? w->as_number() : 0.5;
    return rounded(width, 0.01) + "pt " + style + " " + color;
}

void lay_out_paragraph(ElementBuilder& b, const json::Value& props, bool styled, double factor) {
    if (std::string align = str(props, "align"); !align.empty()) b.attr("data-align", align);

    const json::Value indent = props.get("indent");
    if (has_number(indent, "left")) b.css("padding-inline-start", pt(length_of(indent, "left")));
    if (has_number(indent, "right")) b.css("padding-inline-end", pt(length_of(indent, "right")));
    // firstLine wins over hanging. Hanging becomes a negative text-indent, so the first line
    // sticks out to the left.
    if (length_of(indent, "firstLine") > 0) b.css("text-indent", pt(length_of(indent, "firstLine")));
    else if (length_of(indent, "hanging") > 0) b.css("text-indent", pt(-length_of(indent, "hanging")));

    lay_out_spacing(b, props.get("spacing"), styled, factor);

    // Borders and their spaces go to custom properties: the stylesheet draws one box per group.
    const json::Value borders = props.get("borders");
    if (borders.is_object() && borders.size() > 0) {
        static constexpr std::array<std::string_view, 5> kSides = {"top", "bottom", "left", "right", "between"};
        bool any = false;
        for (std::string_view side : kSides) {
            const json::Value record = borders.get(side);
            std::string value = border_value(record);
            if (value.empty()) continue;
            any = true;
            b.css("--orw-bdr-" + std::string(side), value);
            // Left and right get no space property; top, bottom and between do, with 0pt when no
            // space is given.
            if (side != "left" && side != "right") {
                const json::Value* space = record.find("space");
                double s = space && space->is_number() ? space->as_number() : 0;
                b.css("--orw-bdr-" + std::string(side) + "-space", rounded(s, 0.01) + "pt");
            }
        }
        // orw-bdr is added only when some side draws, so a record whose sides are all none adds
        // only nothing.
        if (any) b.cls("orw-bdr");
    }
    if (std::string shading = str(props, "shading"); !shading.empty()) b.css("background-color", shading);
}

void show_resolved_marks(ElementBuilder& b, const json::Value& marks) {
    // Weight and style are always written, so a resolved paragraph without bold or italic resets
    // them to 400 and normal.
    b.cls("orw-styled");
    if (std::string font = str(marks, "font"); !font.empty()) b.css("font-family", css_family(font));
    if (const json::Value* size = marks.find("size"); size && size->is_number() && size->as_number() > 0)
        b.css("font-size", rounded(size->as_number(), 0.01) + "pt");
    b.css("font-weight", marks.get("bold").as_bool() ? "700" : "400");
    b.css("font-style", marks.get("italic").as_bool() ? "italic" : "normal");
    if (std::string color = str(marks, "color"); !color.empty()) b.css("color", color);
    std::string decoration;
    const json::Value underline = marks.get("underline");
    // Underline is on for any non-empty type other than "none", or for true.
    if ((underline.is_string() && !underline.as_string().empty() && underline.as_string() != "none") || underline.as_bool())
        decoration = "underline";
    if (marks.get("strike").as_bool()) decoration += decoration.empty() ? "line-through" : " line-through";
    if (!decoration.empty()) b.css("text-decoration-line", decoration);
}

}  // namespace oru::render
