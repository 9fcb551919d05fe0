#pragma once
// Numbers shown in texts (counts, sizes, percentages) in the interface language's own form:
// English "1,234.5", French "1 234,5" (a narrow no-break space between groups, a decimal comma),
// as the platform's number formatting writes them. Rounding is half away from zero on the decimal
// value, so 1.25 with one decimal gives 1.3; a negative value keeps its sign even when it rounds to
// zero ("-0"), as the platform writes it.
#include <string>
#include <string_view>

namespace oru::i18n {

struct NumberOptions {
    int min_fraction = 0;  // fraction digits always written
    int max_fraction = 3;  // fraction digits at most (trailing zeros beyond min_fraction dropped)
    bool grouping = true;
};

std::string format_number(std::string_view language, double value, NumberOptions options = {});

// The plain text of a number as JavaScript's String() gives it for ordinary values: 3, 1.5, -0.25.
std::string plain_number(double value);

}  // namespace oru::i18n
