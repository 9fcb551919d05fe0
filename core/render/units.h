#pragma once
// Model lengths (twentieths of a point) as CSS lengths, and the single-line height factors of the
// fonts the page carries.
#include <string>
#include <string_view>

#include "json/value.h"

namespace oru::render {

// "12.5pt": twentieths of a point in points, rounded to `step` (0.1 or 0.01).
std::string pt(double twips, double step = 0.01);
// The number alone, rounded to `step`.
std::string pt_number(double twips, double step = 0.01);
// "8px": twentieths of a point in CSS pixels (15 per pixel), rounded to whole pixels.
std::string px(double twips);
// A number rounded to `step`, as JavaScript writes it.
std::string rounded(double value, double step);
// A length member of a record in twentieths (0 when absent or not a finite number).
double length_of(const json::Value& record, std::string_view key);

// The height of one line of the font in em: Carlito/Calibri 1.2207, Caladea/Cambria 1.172, the
// Liberation Sans/Serif families and their metric twins 1.1499, the mono ones 1.1328, else 1.15.
double font_factor(std::string_view font);

}  // namespace oru::render
