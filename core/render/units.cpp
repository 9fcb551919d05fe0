/*
 * Turns model lengths in twentieths of a point into CSS text: points divide by 20 and pixels by
 * 15. Both round, normalise a negative zero and print through json::number_text. length_of reads a
 * twip member as 0 unless it is a finite number, and font_factor maps a font name to its
 * single-line height.
 */
#include "render/units.h"

#include <cctype>
#include <cmath>

#include "json/json.h"
#include "base/strings.h"

namespace oru::render {

// Non-finite input prints "0". For example, 66.65 with step 0.1 rounds half away from zero to 667
// tenths. The second rounding at scale 10 then prints this as 66.7.
std::string rounded(double value, double step) {
    if (!std::isfinite(value)) return "0";
    double r = std::round(value / step) * step;
    // Round again at the step's precision so that 0.1 * 3 prints as 0.3.
    double scale = std::round(1 / step);
    r = std::round(r * scale) / scale;
    if (r == 0) r = 0;  // no "-0"
    return json::number_text(r);
}

std::string pt_number(double twips, double step) { return rounded(twips / 20, step); }
std::string pt(double twips, double step) { return pt_number(twips, step) + "pt"; }

std::string px(double twips) {
    // Rounds to whole pixels, so 240 twips is 16px and 200 twips, which is 13.33, prints as 13px.
    double v = std::isfinite(twips) ? std::round(twips / 15) : 0;
    if (v == 0) v = 0;
    return json::number_text(v) + "px";
}

double length_of(const json::Value& record, std::string_view key) {
    const json::Value* v = record.find(key);
    if (!v || !v->is_number() || !std::isfinite(v->as_number())) return 0;
    return v->as_number();
}

double font_factor(std::string_view font) {
    // The name is lowercased and trimmed of spaces before matching, so " Calibri " matches, and
    // any name not listed gets 1.15.
    std::string name = ascii_lower(font);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name == "carlito" || name == "calibri") return 1.2207;
    if (name == "caladea" || name == "cambria") return 1.172;
    if (name == "liberation sans" || name == "arial" || name == "helvetica" || name == "liberation serif" ||
        name == "times new roman")
        return 1.1499;
    if (name == "liberation mono" || name == "courier new") return 1.1328;
    return 1.15;
}

}  // namespace oru::render
