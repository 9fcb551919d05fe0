/*
 * Builds the PageGeometry of a section from its model props, converting twentieths of a point to
 * pixels and replacing each missing or bad value with an A4 default; it also maps SectionStart
 * values to and from their names. geometry_from_props calls page_of for the section itself and
 * again for props.follow when that is an object. page_of reads the paper size, margins, header and
 * footer room, columns and start type. columns_from_props tries relative widths, then explicit
 * widths, then evenly spaced columns, and returns the first source that yields columns.
 */
#include "pageflow/geometry.h"

#include <algorithm>
#include <cmath>

#include "pageflow/limits.h"

namespace oru::pageflow {
namespace {

using json::Value;

// A4 and its margins in twentieths of a point.
constexpr double kPageWidth = 11906, kPageHeight = 16838;
// At 15 per pixel, the 1440 margin is 96 px and the 720 distances are 48 px.
constexpr double kMargin = 1440, kHeaderDistance = 720, kColumnSpace = 720;

// A length in pixels; a missing, negative or non-numeric value takes the default.
double length(const Value& v, double fallback_twips) {
    // Zero passes this check and stays 0; only paper() turns a zero back into the default.
    if (!v.is_number() || !std::isfinite(v.as_number()) || v.as_number() < 0) return fallback_twips / kTwipsPerPixel;
    return v.as_number() / kTwipsPerPixel;
}

// The paper itself cannot be empty: a zero size would lay every block on pages of no height.
double paper(const Value& v, double fallback_twips) {
    double px = length(v, fallback_twips);
    // A zero width or height from length() is replaced by the A4 value, for example 16838 / 15 for
    // the height.
    return px > 0 ? px : fallback_twips / kTwipsPerPixel;
}

std::vector<Column> relative_columns(const Value::Array& rels, double text_width) {
    double sum = 0;
    for (const Value& c : rels) {
        const Value rel = c.get("rel");
        // One bad rel, or a total that is not positive and finite, returns an empty list, and
        // columns_from_props moves on to the next source.
        if (!rel.is_number() || !std::isfinite(rel.as_number()) || rel.as_number() < 0) return {};
        sum += rel.as_number();
    }
    if (!(sum > 0) || !std::isfinite(sum)) return {};
    std::vector<Column> out;
    double x = 0;
    for (const Value& c : rels) {
        // Each column gets a share of the text width and is then inset by start and end; for
        // example, width 600 with rels 1 and 2 gives slots of 200 and 400, and a start of 150
        // twips (10 px) on the first gives x 10 and width 190.
        double slot = text_width * c.get("rel").as_number() / sum;
        double start = length(c.get("start"), 0), end = length(c.get("end"), 0);
        out.push_back({x + start, std::max(0.0, slot - start - end)});
        x += slot;
    }
    return out;
}

std::vector<Column> explicit_columns(const Value::Array& widths, double space_default) {
    std::vector<Column> out;
    double x = 0;
    for (const Value& c : widths) {
        const Value w = c.get("w");
        if (!w.is_number() || !std::isfinite(w.as_number()) || w.as_number() < 0) return {};
        double width = w.as_number() / kTwipsPerPixel;
        out.push_back({x, width});
        // The fallback is passed back in twips so that length() turns it into the same pixel
        // value; the space after the last column is added to x but never used.
        x += width + length(c.get("space"), space_default * kTwipsPerPixel);
    }
    return out;
}

SectionStart start_of(const Value& props) {
    const Value type = props.get("type");
    if (type.is_string()) {
        auto s = start_from_name(type.as_string());
        // An explicit nextPage does not return here, so pageUsage can still make the start oddPage
        // or evenPage.
        if (s && *s != SectionStart::nextPage) return *s;
    }
    const Value usage = props.get("pageUsage");
    if (usage.is_string() && usage.as_string() == "right") return SectionStart::oddPage;
    if (usage.is_string() && usage.as_string() == "left") return SectionStart::evenPage;
    return SectionStart::nextPage;
}

}  // namespace

std::string_view start_name(SectionStart s) {
    switch (s) {
    case SectionStart::continuous: return "continuous";
    case SectionStart::nextColumn: return "nextColumn";
    case SectionStart::oddPage: return "oddPage";
    case SectionStart::evenPage: return "evenPage";
    case SectionStart::nextPage: break;
    }
    return "nextPage";
}

std::optional<SectionStart> start_from_name(std::string_view name) {
    for (SectionStart s : {SectionStart::nextPage, SectionStart::continuous, SectionStart::nextColumn,
                           SectionStart::oddPage, SectionStart::evenPage})
        if (start_name(s) == name) return s;
    return std::nullopt;
}

std::vector<Column> columns_from_props(const Value& props, double text_width) {
    const Value count = props.get("columns");
    // A count below two, or one that is not an integer, means a single column, returned as an
    // empty list.
    if (!count.is_integer() || count.as_int() < 2) return {};
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count.as_int()), kMaxColumns);
    const double space = length(props.get("columnSpace"), kColumnSpace);
    const Value rel = props.get("columnRel");
    // Relative and explicit widths count only when their list has exactly n entries, with n taken
    // after the cap, so a count above kMaxColumns falls back to even columns.
    if (rel.is_array() && rel.size() == n) {
        auto cols = relative_columns(rel.as_array(), text_width);
        if (!cols.empty()) return cols;
    }
    const Value widths = props.get("columnWidths");
    if (widths.is_array() && widths.size() == n) {
        auto cols = explicit_columns(widths.as_array(), space);
        if (!cols.empty()) return cols;
    }
    std::vector<Column> out;
    // For example, text width 600, two columns and the default 720-twip space (48 px) give width
    // (600 - 48) / 2 = 276, with columns at x 0 and 324.
    const double width = std::max(0.0, (text_width - space * static_cast<double>(n - 1)) / static_cast<double>(n));
    for (std::size_t k = 0; k < n; ++k) out.push_back({static_cast<double>(k) * (width + space), width});
    return out;
}

namespace {

PageGeometry page_of(const Value& props, HeaderFooter measured) {
    const Value size = props.get("pageSize");
    const Value margin = props.get("pageMargin");
    PageGeometry g;
    g.width = paper(size.get("w"), kPageWidth);
    g.height = paper(size.get("h"), kPageHeight);
    g.top = length(margin.get("top"), kMargin);
    g.right = length(margin.get("right"), kMargin);
    g.bottom = length(margin.get("bottom"), kMargin);
    g.left = length(margin.get("left"), kMargin);
    g.header = length(margin.get("header"), kHeaderDistance);
    g.footer = length(margin.get("footer"), kHeaderDistance);
    // A measured height that is NaN, infinite, zero or negative counts as no header or footer.
    auto measured_height = [](double h) { return std::isfinite(h) && h > 0 ? h : 0.0; };
    // The top margin grows to fit the header; for example, margin 96, header distance 48 and a
    // measured header of 60 give a top of 108.
    g.top = std::max(g.top, g.header + measured_height(measured.header));
    g.bottom = std::max(g.bottom, g.footer + measured_height(measured.footer));
    // The clamp keeps margins wider than the paper from giving the columns a negative text width.
    g.columns = columns_from_props(props, std::max(0.0, g.text_width()));
    g.type = start_of(props);
    const Value usage = props.get("pageUsage");
    g.sided = usage.is_string() && (usage.as_string() == "left" || usage.as_string() == "right");
    return g;
}

}  // namespace

PageGeometry geometry_from_props(const Value& props, HeaderFooter measured) {
    PageGeometry g = page_of(props, measured);
    const Value follow = props.get("follow");
    // The follow geometry gets no measured header or footer, so only its own margins count there;
    // a follow that is not an object is ignored.
    if (follow.is_object()) g.follow = std::make_shared<const PageGeometry>(page_of(follow, {}));
    return g;
}

}  // namespace oru::pageflow
