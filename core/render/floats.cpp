/*
 * Turns a float record into CSS for a floating picture: the span gets float classes and a width,
 * and an img child carries the picture with its aspect ratio. The horizontal place is first
 * reduced to a side (left, right or centre) and an offset from the paragraph's text box, after
 * taking away the paragraph's indents and, for page-relative positions, the page margins. The
 * vertical offset is chosen next. Then one of three layouts is written: absolute position for wrap
 * none, block margins for topAndBottom, and left or right float classes with margins for square.
 */
#include "render/floats.h"

#include <algorithm>

#include "json/json.h"
#include "render/units.h"

namespace oru::render {

namespace {

// Centre is kept apart from left and right because each layout centres differently: an absolute
// offset, auto margins, or a half-width margin.
enum class Side { Left, Right, Center };

std::string str(const json::Value& v, std::string_view key) {
    const json::Value* s = v.find(key);
    return s && s->is_string() ? s->as_string() : std::string();
}

// Offset that puts a box of this width in the middle. For a width of 100, half the width (50) is
// subtracted from 50%.
std::string half_off(double width) { return "calc(50% - " + pt(width / 2, 0.1) + ")"; }
// Caps a left offset so the picture's right edge stays inside the box: the smaller of the offset
// and 100% minus the width.
std::string left_margin(double left, double width) { return "min(" + pt(left, 0.1) + ", 100% - " + pt(width, 0.1) + ")"; }

}  // namespace

void lay_out_float(ElementBuilder& b, const json::Value& fl, const std::string& url, const InlinePlace& place) {
    // Negative sizes are clamped to zero; a zero width or height then leaves out aspect-ratio.
    const double width = std::max(0.0, length_of(fl, "width"));
    const double height = std::max(0.0, length_of(fl, "height"));
    std::string wrap = str(fl, "wrap");
    // Any wrap other than topAndBottom or none, a missing one included, is treated as square.
    if (wrap != "topAndBottom" && wrap != "none") wrap = "square";
    b.cls("orw-float").cls("orw-float-" + wrap).css("width", pt(width, 0.1));

    ElementBuilder img("img");
    img.cls("orw-float-picture").attr("src", url).attr("alt", "").attr("draggable", "false").css("width", pt(width, 0.1));
    if (width > 0 && height > 0) img.css("aspect-ratio", json::number_text(width) + " / " + json::number_text(height));
    b.child(img.build());

    // Horizontal place, relative to the paragraph's text box.
    const json::Value x = fl.get("x");
    const bool from_page = str(x, "from") == "page";
    const json::Value margins = fl.get("margins");
    // Page margins count only when the horizontal position is measured from the page; otherwise
    // both are zero.
    const double page_left = from_page ? length_of(margins, "left") : 0;
    const double page_right = from_page ? length_of(margins, "right") : 0;
    const std::string align = str(x, "align");
    const std::string square_side = wrap == "square" ? str(fl, "side") : "";
    const double column = length_of(fl, "column");

    Side side = Side::Left;
    double left = 0, right = 0;
    if (align == "right" || align == "outside") {
        side = Side::Right;
        right = -place.indent_right - page_right;
    } else if (align == "center") {
        side = Side::Center;
    } else {
        // An explicit left or inside alignment sits at offset 0. Any other alignment that is not
        // right, outside or center uses the record's offset. When measured from the page, both are
        // shifted left by the page's left margin.
        double w = align == "left" || align == "inside" ? -page_left : length_of(x, "offset") - page_left;
        // A square float goes right when its side is left. With no side given, it goes right when
        // its centre lies past the column's middle: for column 400, offset 300 and width 60, 300 +
        // 30 > 200, so it goes right. A side of right keeps it left.
        bool on_right = square_side == "left" || (square_side != "right" && column > 0 && w + width / 2 > column / 2);
        if (on_right) {
            side = Side::Right;
            // The right offset is the space between the picture's right edge and the column, minus
            // the right indent: column 400, w 300, width 60 and indent 0 give 40. Without a column
            // width it is 0.
            right = column > 0 ? column - place.indent_right - (w + width) : 0;
        } else {
            left = w - place.indent_left;
        }
    }
    // A centred square float follows the same side rule as the others: side left sends it to the
    // right.
    const bool centred_right = side == Side::Center && square_side == "left";

    // Vertical offset: only lines and leading (or unwrapped) pictures keep theirs.
    const json::Value y = fl.get("y");
    const std::string y_from = str(y, "from");
    // An offset from the line always applies. An offset from the paragraph applies only when the
    // picture leads its paragraph or is unwrapped. Any other origin gives 0.
    const double offset =
        y_from == "line" || (y_from == "paragraph" && (place.leads || wrap == "none")) ? length_of(y, "offset") : 0;
    const json::Value dist = fl.get("dist");

    if (wrap == "none") {
        b.css("position", "absolute").css("top", pt(offset, 0.1));
        if (side == Side::Center) b.css("left", half_off(width));
        else if (side == Side::Right) b.css("right", pt(right, 0.1));
        else b.css("left", pt(left, 0.1));
        const json::Value* behind = fl.find("behind");
        if (behind && behind->as_bool()) b.cls("orw-float-behind");
        return;
    }
    if (wrap == "topAndBottom") {
        // A negative vertical offset is not applied here, so the picture never sits above its top
        // distance.
        b.css("margin-top", pt(length_of(dist, "top") + std::max(0.0, offset), 0.1));
        b.css("margin-bottom", pt(length_of(dist, "bottom"), 0.1));
        if (side == Side::Center) b.css("margin-left", "auto").css("margin-right", "auto");
        else if (side == Side::Right) b.css("margin-left", "auto").css("margin-right", pt(right, 0.1));
        else b.css("margin-left", left_margin(left, width));
        return;
    }
    // In square wrap, a centred picture floats right only when its side is left; otherwise it
    // floats left.
    const bool on_right = side == Side::Right || centred_right;
    b.cls(on_right ? "orw-float-right" : "orw-float-left");
    b.css("margin-top", pt(offset, 0.1)).css("margin-bottom", pt(length_of(dist, "bottom"), 0.1));
    if (on_right) {
        b.css("margin-left", pt(length_of(dist, "left"), 0.1));
        b.css("margin-right", side == Side::Center ? half_off(width) : pt(right, 0.1));
    } else {
        b.css("margin-right", pt(length_of(dist, "right"), 0.1));
        // A centred picture floated left is pushed to the middle as on the right side: an auto
        // margin would leave it at the left edge.
        b.css("margin-left", side == Side::Center ? half_off(width) : left_margin(left, width));
    }
}

}  // namespace oru::render
