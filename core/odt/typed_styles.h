#pragma once
// Typed lookups of list styles and section styles (read options listStyles and sectionStyles), for
// callers that need numbering and column layouts without walking style XML.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "odf/shared.h"

namespace oru::odt {

struct ListLevelPosition {
    std::string mode;  // "label-alignment" or "label-width-and-position"
    std::optional<std::string> spaceBefore, minLabelWidth, minLabelDistance, textAlign, labelFollowedBy,
        tabStopPosition, textIndent, marginLeft;
};

struct ListLevel {
    int level = 1;
    std::string kind;  // "number", "bullet" or "image"
    std::optional<std::string> numFormat, prefix, suffix, startValue, displayLevels, bulletChar, textStyleName,
        numLetterSync;
    ListLevelPosition position;
    std::vector<odf::OwnedAttr> textProperties;
    std::vector<odf::OwnedAttr> attrs;  // the level element's other attributes
};

struct ListStyleInfo {
    std::string source;  // "auto", "named", "styles-auto" or "outline"
    std::vector<ListLevel> levels;
};

struct SectionColumn {
    std::optional<std::string> relWidth, startIndent, endIndent;
};

struct SectionStyleInfo {
    std::string source;  // "auto", "named" or "styles-auto"
    bool balance = true;
    std::optional<std::string> backgroundColor, editable, writingMode;
    struct Columns {
        std::optional<std::string> count, gap;
        std::vector<SectionColumn> columns;
        struct Separator {
            std::optional<std::string> width, height, color, style, verticalAlign;
        };
        std::optional<Separator> separator;
    };
    std::optional<Columns> columns;
};

using ListStyles = std::map<std::string, ListStyleInfo>;
using SectionStyles = std::map<std::string, SectionStyleInfo>;

ListLevel parseListLevel(const xml::Node& level);
// Adds the list styles among the elements, the first found of a name winning.
void collectListStyles(const std::vector<xml::Node>& elements, const std::string& source, ListStyles& out);
void collectSectionStyles(const std::vector<xml::Node>& elements, const std::string& source, SectionStyles& out);

}  // namespace oru::odt
