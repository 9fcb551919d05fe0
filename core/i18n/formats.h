#pragma once
// The other kinds of the message instance's `format`, in the forms the platform's formatting
// gives for English and French: amounts of money, dates and relative times ("yesterday",
// "in 3 days", "il y a 2 semaines").
#include <string>
#include <string_view>

namespace oru::i18n {

// Two decimals (none for JPY); the usual symbol for USD, EUR, GBP, JPY, CAD, else the ISO code.
std::string format_currency(std::string_view language, double value, std::string_view currency);

// A date from milliseconds since 1970-01-01 UTC, as the short numeric date of the language
// (English 12/13/2026, French 13/12/2026), in UTC.
std::string format_date(std::string_view language, double epoch_ms);

// A relative time: value and unit (second, minute, hour, day, week, month, quarter, year, or
// their plural forms). With `numeric_auto` the named forms are used where the language has them
// (yesterday, last week, après-demain). An unknown unit throws oru::Error "i18n/unknown-unit".
std::string format_relative(std::string_view language, double value, std::string_view unit, bool numeric_auto = true);

}  // namespace oru::i18n
