// Floating pictures: the placement of an anchored picture (size, wrapping, position, distances)
// for the page view.
#include <cmath>

#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"

namespace oru::docxdoc::detail {

namespace {

// EMU to twips at 635 EMU per twip, rounded, so 914400 EMU (one inch) gives 1440.
double twips(double emu) { return std::round(emu / 635); }

// Any other value, the empty one too, counts as false.
bool truthy(std::string_view v) { return v == "1" || v == "true" || v == "on"; }

// An absent attribute and an empty one both give the empty view.
std::string_view attr_of(const docx::AttrList& attrs, std::string_view name) {
    for (const auto& [k, v] : attrs)
        if (k == name) return v;
    return {};
}

// Page-edge margins are measured from the page; anything unknown or empty falls back to "column".
std::string horizontal_from(std::string_view v) {
    if (v == "column" || v == "margin" || v == "page" || v == "character") return std::string(v);
    if (v == "leftMargin" || v == "rightMargin" || v == "insideMargin" || v == "outsideMargin") return "page";
    return "column";
}

// Top and inside/outside margins map to "page", the bottom margin to "margin"; anything else,
// empty included, is "paragraph".
std::string vertical_from(std::string_view v) {
    if (v == "paragraph" || v == "line" || v == "margin" || v == "page") return std::string(v);
    if (v == "topMargin" || v == "insideMargin" || v == "outsideMargin") return "page";
    if (v == "bottomMargin") return "margin";
    return "paragraph";
}

// An alignment valid for the axis wins and no offset is written; an invalid or missing one falls
// back to wp:posOffset in twips, 0 when absent or not a number. A null pos gives the default
// origin with offset 0.
Value axis(const xml::Node* pos, bool horizontal) {
    std::string from = horizontal ? horizontal_from(pos ? pos->attr_or("relativeFrom", "") : "")
                                  : vertical_from(pos ? pos->attr_or("relativeFrom", "") : "");
    Value::Object o{{"from", Value(from)}};
    if (pos)
        if (const xml::Node* a = pos->find_child("wp:align")) {
            std::string v = trim(a->text_content());
            bool ok = horizontal ? (v == "left" || v == "center" || v == "right" || v == "inside" || v == "outside")
                                 : (v == "top" || v == "center" || v == "bottom" || v == "inside" || v == "outside");
            if (ok) {
                o.emplace_back("align", Value(v));
                return Value::object(std::move(o));
            }
        }
    double offset = 0;
    if (pos)
        if (const xml::Node* p = pos->find_child("wp:posOffset")) {
            double v = docx::to_number(p->text_content());
            if (std::isfinite(v)) offset = twips(v);
        }
    o.emplace_back("offset", Value(offset));
    return Value::object(std::move(o));
}

double dist(const docx::OptNum& v) { return finite(v) ? twips(*v) : 0; }

}  // namespace

// Adds a "float" entry to previews of anchored body drawings, reading the rec.picture and "asset"
// entry that makePreviews sets for accepted pictures; inline drawings and those without a positive
// width and height are skipped.
void makeFloats(Shared& sh, const std::vector<SectionOrigin>& sections, const std::vector<model::BlockPtr>& body) {
    std::vector<long> starts = sectionStarts(sections, body);
    for (auto& rec : sh.islands) {
        if (rec.story != "body" || rec.kind() != "drawing" || !rec.picture) continue;
        const docx::DrawingFields& f = *rec.picture;
        if (f.mode != "anchor" || !finite(f.cx) || !finite(f.cy) || *f.cx <= 0 || *f.cy <= 0) continue;
        if (!rec.preview().has("asset")) continue;

        // Tight and through wrapping are treated as square, keeping left, right or largest as the
        // side and both otherwise; with several wrap elements the last wins, and with none, wrap
        // stays "none".
        std::string wrap = "none", side = "both";
        const xml::Node* posH = nullptr;
        const xml::Node* posV = nullptr;
        const xml::Node* simple = nullptr;
        for (const auto& c : f.anchorChildren) {
            if (!c.is_element()) continue;
            auto n = c.name();
            if (n == "wp:wrapSquare" || n == "wp:wrapTight" || n == "wp:wrapThrough") {
                wrap = "square";
                auto t = c.attr_or("wrapText", "bothSides");
                side = t == "left" || t == "right" || t == "largest" ? std::string(t) : "both";
            } else if (n == "wp:wrapTopAndBottom") {
                wrap = "topAndBottom";
            } else if (n == "wp:positionH") {
                posH = &c;
            } else if (n == "wp:positionV") {
                posV = &c;
            } else if (n == "wp:simplePos") {
                simple = &c;
            }
        }
        // A picture goes behind the text only when nothing wraps around it.
        bool behind = wrap == "none" && truthy(attr_of(f.anchorAttrs, "behindDoc"));
        Value x, y;
        // With simplePos set, both axes are page offsets taken from wp:simplePos, 0 when it is
        // missing or not a number, and positionH and positionV are ignored.
        if (truthy(attr_of(f.anchorAttrs, "simplePos"))) {
            double sx = simple ? docx::to_number(simple->attr_or("x", "")) : 0;
            double sy = simple ? docx::to_number(simple->attr_or("y", "")) : 0;
            x = Value::object({{"from", Value("page")}, {"offset", Value(std::isfinite(sx) ? twips(sx) : 0.0)}});
            y = Value::object({{"from", Value("page")}, {"offset", Value(std::isfinite(sy) ? twips(sy) : 0.0)}});
        } else {
            x = axis(posH, true);
            y = axis(posV, false);
        }
        Value::Object fl{{"width", Value(twips(*f.cx))},
                         {"height", Value(twips(*f.cy))},
                         {"wrap", Value(wrap)},
                         {"side", Value(side)},
                         {"behind", Value(behind)},
                         {"x", x},
                         {"y", y},
                         {"dist", Value::object({{"top", Value(dist(f.distT))},
                                                 {"bottom", Value(dist(f.distB))},
                                                 {"left", Value(dist(f.distL))},
                                                 {"right", Value(dist(f.distR))}})}};
        // The column is the page width less both margins of the section holding the top-level
        // paragraph, e.g. 12240 - 1440 - 1440 = 9360; it is added only when the page width is a
        // number and the result is positive, and margins only for a page-relative x.
        if (rec.topLevelParagraph && !sections.empty()) {
            const Value& props = sections[sectionAt(starts, rec.topIndex)].section->props;
            Value w = props.get("pageSize").get("w");
            Value l = props.get("pageMargin").get("left");
            Value r = props.get("pageMargin").get("right");
            double column = w.as_number() - l.as_number() - r.as_number();
            if (w.is_number() && column > 0) fl.emplace_back("column", Value(column));
            if (x.get("from").as_string() == "page")
                fl.emplace_back("margins", Value::object({{"left", Value(l.as_number())}, {"right", Value(r.as_number())}}));
        }
        rec.preview() = rec.preview().with("float", Value::object(std::move(fl)));
    }
}

}  // namespace oru::docxdoc::detail
