#pragma once
// What the view asks of a document's styles, numbering and table styles. The style import builds
// one resolver per source format (DOCX, ODT) for a document; the render works without one
// (null_resolver()) and then shows direct formatting only: no resolved marks (no `orw-styled`),
// no list levels from the file (markers fall back to the list kind's cycles).
//
// Every call may answer "nothing" (nullopt, null). Answers are plain records; the open-ended ones
// (props, marks, indents, column settings) are json::Value objects in the model's units.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "model/node.h"

namespace oru::render {

// Where a paragraph stands: inside a table cell or not (table styles apply there).
struct Place {
    bool table = false;
};

// The effective formatting that the paragraph's style (and table style, numbering level) gives.
struct ParagraphStyle {
    // { align, indent, spacing, contextual, pageBreakBefore, pageBreakAfter, keepLines, keepNext,
    //   borders: { top|bottom|left|right|between: { style, width (pt), color, space (pt) } },
    //   shading: "#RRGGBB" }
    json::Value props = json::Value::empty_object();
    // The character formatting: the model's mark keys (bold, italic, underline, strike, font,
    // size, color, ...).
    json::Value marks = json::Value::empty_object();
    // The list the style gives, for a paragraph that has none of its own.
    std::optional<model::ListRef> list = std::nullopt;
};

// One level of a list as the file defines it.
struct ListLevel {
    std::string format = "decimal";  // decimal, decimalZero, lowerLetter, upperLetter, lowerRoman,
                                     // upperRoman, none, bullet (others count as decimal)
    std::string text = {};           // the pattern: "%1.", "%1.%2)", or the bullet character
    std::int64_t start = 0;
    std::string suffix = "tab";      // tab, space, nothing
    bool legal = false;              // every number of the pattern in decimal
    std::string bullet = {};         // a bullet level's printable character, when it has one
};

// How paragraphs of a list count.
struct ListCounters {
    std::string key = {};                        // lists with the same key count together
    std::vector<std::int64_t> restart = {};      // levels reset to 0 when the list is first met
    std::map<std::string, std::int64_t> starts = {};  // paragraph id -> the number it shows
};

struct TableBreaks {
    bool pageBreakBefore = false;
    bool pageBreakAfter = false;
};

class StyleResolver {
public:
    virtual ~StyleResolver() = default;

    virtual std::optional<ParagraphStyle> paragraph(const model::Block& paragraph, Place place) const = 0;
    // A character style's marks, or null.
    virtual json::Value character(const std::string& style_id) const = 0;
    // The levels of a list (index = model level), or nothing when the file defines none.
    virtual std::optional<std::vector<ListLevel>> levels(const std::string& list_id,
                                                         const json::Value& definition) const = 0;
    virtual std::optional<ListCounters> counters(const std::string& list_id,
                                                 const json::Value& definition) const = 0;
    // The indent the paragraph's list level gives ({ left, hanging, ... } in twentieths), or null.
    virtual json::Value level_indent(const model::Block& paragraph) const = 0;
    virtual std::optional<TableBreaks> table(const model::Block& table) const = 0;
    // For a block inside a multi-column ODT section: { key, columns, columnRel, balance }, or null.
    virtual json::Value columns(const model::Block& block) const = 0;
    // Whether the space after one paragraph and before the next add up (else the larger wins).
    virtual bool spacing_adds() const = 0;
};

// The resolver of a document without styles to resolve: answers nothing to every call.
const StyleResolver& null_resolver();

}  // namespace oru::render
