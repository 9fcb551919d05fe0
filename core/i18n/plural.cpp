/*
 * Picks "one" or "other" from the absolute count: "fr" takes "one" below 2, other languages only
 * at exactly 1, and NaN always gets "other".
 */
#include "i18n/plural.h"

#include <cmath>

namespace oru::i18n {

std::string_view plural_category(std::string_view language, double count) {
    if (std::isnan(count)) return "other";
    double n = std::fabs(count);
    if (language == "fr") return n < 2 ? "one" : "other";
    return n == 1 ? "one" : "other";
}

}  // namespace oru::i18n
