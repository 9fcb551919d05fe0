#pragma once
// ODF lengths and the model's twentieths of a point, both ways. A length is a number and one of the
// units in, cm, mm, pt, pc, px, with optional spaces around both; anything else has no value.
// Written lengths are in cm with a given number of decimals at most, trailing zeros removed.
#include <optional>
#include <string>
#include <string_view>

namespace oru::odtdoc {

// Twentieths of a point per unit: in 1440, cm 1440/2.54, mm 144/2.54, pt 20, pc 240, px 15.
std::optional<double> toTwips(std::string_view length);
// toTwips of a value that may be missing (nothing when missing).
std::optional<double> optTwips(const std::optional<std::string>& length);
// The model's value of a length: toTwips rounded to a whole number of twentieths (every length
// the adapter puts into the document is rounded so).
std::optional<double> modelTwips(std::string_view length);
// Twips as centimetres: "2.54cm" for 1440 with decimals 4; "-0.5cm"; "0cm".
std::string toCm(double twips, int decimals);
// Paragraph indents, spacing and image sizes (4 decimals); page sizes, margins, column widths (3).
inline std::string cmText(double twips) { return toCm(twips, 4); }
inline std::string cmPage(double twips) { return toCm(twips, 3); }

}  // namespace oru::odtdoc
