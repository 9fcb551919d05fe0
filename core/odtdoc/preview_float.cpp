/*
 * Turns a picture frame and its merged graphic properties into the float preview value: size, wrap
 * kind and side, whether it lies behind text, horizontal and vertical placement, and wrap
 * distances. floatPreview reads each property through prop, which takes the last matching entry.
 * It maps ODF anchor relations onto the view's reference names with horizontalFrom and
 * verticalFrom. Lengths go through toTwips and are rounded. An unreadable offset or margin becomes
 * 0, while an unreadable size gives the null value.
 */
#include <cmath>

#include "odtdoc/preview.h"
#include "odtdoc/units.h"

namespace oru::odtdoc {

namespace {

using model::Value;

std::string prop(const GraphicProps& props, std::string_view name, std::string_view fallback = "") {
    // The last value wins: later groups of the merge override earlier ones.
    for (auto it = props.rbegin(); it != props.rend(); ++it)
        if (it->name == name) return it->value;
    return std::string(fallback);
}

double twipsOr0(const std::string& s) {
    auto v = toTwips(s);
    return v ? std::round(*v) : 0;
}

// Paragraph relations and any unknown or absent relation give "column". page-content is the only
// one giving "margin".
std::string horizontalFrom(const std::string& rel) {
    if (rel == "paragraph" || rel == "paragraph-content" || rel == "paragraph-start-margin" || rel == "paragraph-end-margin")
        return "column";
    if (rel == "char") return "character";
    if (rel == "page" || rel == "page-start-margin" || rel == "page-end-margin") return "page";
    if (rel == "page-content") return "margin";
    return "column";
}

// char, line, baseline and text all map to "line". Unknown relations fall back to "paragraph".
std::string verticalFrom(const std::string& rel) {
    if (rel == "paragraph" || rel == "paragraph-content") return "paragraph";
    if (rel == "char" || rel == "line" || rel == "baseline" || rel == "text") return "line";
    if (rel == "page") return "page";
    if (rel == "page-content") return "margin";
    return "paragraph";
}

}  // namespace

Value floatPreview(const odt::FrameRun& frame, const GraphicProps& props) {
    auto w = optTwips(frame.width);
    auto h = optTwips(frame.height);
    // Writing the test as !(x > 0) also rejects NaN, along with zero and negative sizes.
    if (!w || !h || !(*w > 0) || !(*h > 0)) return Value();

    std::string wrap = prop(props, "style:wrap", "none");
    // The default "none" and any unrecognised wrap stay topAndBottom on both sides. parallel keeps
    // both sides, and dynamic and biggest both become square on the largest side.
    std::string kind = "topAndBottom", side = "both";
    if (wrap == "left") kind = "square", side = "left";
    else if (wrap == "right") kind = "square", side = "right";
    else if (wrap == "parallel") kind = "square";
    else if (wrap == "dynamic" || wrap == "biggest") kind = "square", side = "largest";
    else if (wrap == "run-through") kind = "none";
    // A frame counts as behind only when it is run-through and style:run-through is background.
    // Run-through without that lies in front.
    bool behind = wrap == "run-through" && prop(props, "style:run-through") == "background";

    std::string hpos = prop(props, "style:horizontal-pos", "from-left");
    Value x = Value::object({{"from", horizontalFrom(prop(props, "style:horizontal-rel", "paragraph"))}});
    // A named alignment wins. from-left and any other value use frame.x as the offset, which is 0
    // when the frame has no x.
    if (hpos == "left" || hpos == "center" || hpos == "right" || hpos == "inside" || hpos == "outside")
        x = x.with("align", hpos);
    else
        x = x.with("offset", frame.x ? twipsOr0(*frame.x) : 0.0);

    std::string vpos = prop(props, "style:vertical-pos", "from-top");
    Value y = Value::object({{"from", verticalFrom(prop(props, "style:vertical-rel", "paragraph"))}});
    // middle is renamed center. from-top and any other value use frame.y as the offset.
    if (vpos == "top" || vpos == "bottom") y = y.with("align", vpos);
    else if (vpos == "middle") y = y.with("align", "center");
    else y = y.with("offset", frame.y ? twipsOr0(*frame.y) : 0.0);

    Value dist = Value::object({{"top", twipsOr0(prop(props, "fo:margin-top"))},
                                {"bottom", twipsOr0(prop(props, "fo:margin-bottom"))},
                                {"left", twipsOr0(prop(props, "fo:margin-left"))},
                                {"right", twipsOr0(prop(props, "fo:margin-right"))}});
    return Value::object({{"width", std::round(*w)},
                          {"height", std::round(*h)},
                          {"wrap", kind},
                          {"side", side},
                          {"behind", behind},
                          {"x", x},
                          {"y", y},
                          {"dist", dist}});
}

}  // namespace oru::odtdoc
