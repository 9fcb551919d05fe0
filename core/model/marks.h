#pragma once
// The twelve marks a text inline may carry, and the keys of paragraph layout a style may define.
#include <string_view>

namespace oru::model {

inline bool is_mark_name(std::string_view k) {
    for (std::string_view m : {"bold", "italic", "strike", "underline", "sub", "sup", "font", "size", "color",
                               "highlight", "link", "charStyle"})
        if (k == m) return true;
    return false;
}

inline bool is_layout_prop(std::string_view k) {
    for (std::string_view m : {"align", "indent", "spacing", "keepNext", "keepLines", "pageBreakBefore"})
        if (k == m) return true;
    return false;
}

inline bool is_style_mark(std::string_view k) {
    for (std::string_view m : {"bold", "italic", "underline", "strike", "font", "size", "color"})
        if (k == m) return true;
    return false;
}

}  // namespace oru::model
