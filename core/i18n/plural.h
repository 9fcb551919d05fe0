#pragma once
// Plural categories of the interface languages. English: "one" for exactly 1, else "other".
// French: "one" for 0 up to (not including) 2, so 0 and 1.5 take the singular, as French writes it.
#include <string_view>

namespace oru::i18n {

std::string_view plural_category(std::string_view language, double count);

}  // namespace oru::i18n
