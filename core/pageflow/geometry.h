#pragma once
// The page geometry of a section: paper size, margins, header and footer distances, columns and how
// the section starts, all in CSS pixels of the unzoomed paper (model lengths are twentieths of a
// point, 15 per pixel). The page-flow algorithm works on a list of these, one per section entry.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace oru::pageflow {

constexpr double kTwipsPerPixel = 15;

// How a section starts relative to what comes before it.
enum class SectionStart { nextPage, continuous, nextColumn, oddPage, evenPage };

std::string_view start_name(SectionStart s);
std::optional<SectionStart> start_from_name(std::string_view name);

// One text column: x from the left edge of the text area, and its width.
struct Column {
    double x = 0;
    double width = 0;
    friend bool operator==(const Column&, const Column&) = default;
};

struct PageGeometry {
    double width = 0, height = 0;
    double top = 0, right = 0, bottom = 0, left = 0;  // effective: header and footer heights included
    double header = 0, footer = 0;                    // distances of header and footer from the edge
    std::vector<Column> columns;                      // empty for a single column
    SectionStart type = SectionStart::nextPage;
    bool sided = false;
    std::optional<bool> balance;  // column sections: balance the last band (unset: only at a section change)
    int section = -1;             // the page section this entry stands for; -1: its own index
    std::shared_ptr<const PageGeometry> follow;  // the section's second and later sheets, when they differ

    double text_width() const { return width - left - right; }
    double text_height() const { return height - top - bottom; }
    std::size_t column_count() const { return columns.size() > 1 ? columns.size() : 1; }
};

// Measured heights of the section's default header and footer stories (0 when it has none).
struct HeaderFooter {
    double header = 0;
    double footer = 0;
};

// The geometry of a section from its props (Value object, lengths in twentieths of a point). A
// negative or non-numeric length takes the A4 default; the effective top and bottom make room for
// the measured header and footer. The follow geometry comes from props.follow; its pages draw no
// header or footer, so only its own margins count there.
PageGeometry geometry_from_props(const json::Value& props, HeaderFooter measured = {});

// The columns of a text width from `columns` (count), `columnRel`, `columnWidths` and `columnSpace`
// as found in section props or in the column settings of a text section. Empty for one column.
std::vector<Column> columns_from_props(const json::Value& props, double text_width);

}  // namespace oru::pageflow
