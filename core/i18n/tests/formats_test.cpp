// Money, dates and relative times, checked against what the platform's own formatting writes
// (the tables were taken from Intl.NumberFormat, Intl.DateTimeFormat and Intl.RelativeTimeFormat).
#include "i18n/formats.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "i18n/messages.h"

namespace {

using namespace oru::i18n;

// numeric_auto true allows the idiomatic phrases ("yesterday", "this week"); false always writes a
// number.
struct RelativeRow {
    const char* lang;
    double value;
    const char* unit;
    bool numeric_auto;
    const char* text;
};

// Each unit is tried at -2, -1, 0, 1, 2, 1.5, -3 and -1234. English uses the plural for 1.5, while
// French uses the singular below 2 ("1,5 seconde"). -1234 checks grouping, with a narrow no-break
// space in French.
const RelativeRow kRelative[] = {
    {"en", -2, "second", true, "2 seconds ago"},
    {"en", -1, "second", true, "1 second ago"},
    {"en", 0, "second", true, "now"},
    {"en", 1, "second", true, "in 1 second"},
    {"en", 2, "second", true, "in 2 seconds"},
    {"en", 1.5, "second", true, "in 1.5 seconds"},
    {"en", -3, "second", true, "3 seconds ago"},
    {"en", -1234, "second", true, "1,234 seconds ago"},
    {"en", -2, "minute", true, "2 minutes ago"},
    {"en", -1, "minute", true, "1 minute ago"},
    {"en", 0, "minute", true, "this minute"},
    {"en", 1, "minute", true, "in 1 minute"},
    {"en", 2, "minute", true, "in 2 minutes"},
    {"en", 1.5, "minute", true, "in 1.5 minutes"},
    {"en", -3, "minute", true, "3 minutes ago"},
    {"en", -1234, "minute", true, "1,234 minutes ago"},
    {"en", -2, "hour", true, "2 hours ago"},
    {"en", -1, "hour", true, "1 hour ago"},
    {"en", 0, "hour", true, "this hour"},
    {"en", 1, "hour", true, "in 1 hour"},
    {"en", 2, "hour", true, "in 2 hours"},
    {"en", 1.5, "hour", true, "in 1.5 hours"},
    {"en", -3, "hour", true, "3 hours ago"},
    {"en", -1234, "hour", true, "1,234 hours ago"},
    {"en", -2, "day", true, "2 days ago"},
    {"en", -1, "day", true, "yesterday"},
    {"en", 0, "day", true, "today"},
    {"en", 1, "day", true, "tomorrow"},
    {"en", 2, "day", true, "in 2 days"},
    {"en", 1.5, "day", true, "in 1.5 days"},
    {"en", -3, "day", true, "3 days ago"},
    {"en", -1234, "day", true, "1,234 days ago"},
    {"en", -2, "week", true, "2 weeks ago"},
    {"en", -1, "week", true, "last week"},
    {"en", 0, "week", true, "this week"},
    {"en", 1, "week", true, "next week"},
    {"en", 2, "week", true, "in 2 weeks"},
    {"en", 1.5, "week", true, "in 1.5 weeks"},
    {"en", -3, "week", true, "3 weeks ago"},
    {"en", -1234, "week", true, "1,234 weeks ago"},
    {"en", -2, "month", true, "2 months ago"},
    {"en", -1, "month", true, "last month"},
    {"en", 0, "month", true, "this month"},
    {"en", 1, "month", true, "next month"},
    {"en", 2, "month", true, "in 2 months"},
    {"en", 1.5, "month", true, "in 1.5 months"},
    {"en", -3, "month", true, "3 months ago"},
    {"en", -1234, "month", true, "1,234 months ago"},
    {"en", -2, "quarter", true, "2 quarters ago"},
    {"en", -1, "quarter", true, "last quarter"},
    {"en", 0, "quarter", true, "this quarter"},
    {"en", 1, "quarter", true, "next quarter"},
    {"en", 2, "quarter", true, "in 2 quarters"},
    {"en", 1.5, "quarter", true, "in 1.5 quarters"},
    {"en", -3, "quarter", true, "3 quarters ago"},
    {"en", -1234, "quarter", true, "1,234 quarters ago"},
    {"en", -2, "year", true, "2 years ago"},
    {"en", -1, "year", true, "last year"},
    {"en", 0, "year", true, "this year"},
    {"en", 1, "year", true, "next year"},
    {"en", 2, "year", true, "in 2 years"},
    {"en", 1.5, "year", true, "in 1.5 years"},
    {"en", -3, "year", true, "3 years ago"},
    {"en", -1234, "year", true, "1,234 years ago"},
    {"en", -1, "day", false, "1 day ago"},
    {"en", 0, "day", false, "in 0 days"},
    {"en", 1, "years", false, "in 1 year"},
    {"en", -0.0, "day", false, "0 days ago"},
    {"fr", -2, "second", true, "il y a 2 secondes"},
    {"fr", -1, "second", true, "il y a 1 seconde"},
    {"fr", 0, "second", true, "maintenant"},
    {"fr", 1, "second", true, "dans 1 seconde"},
    {"fr", 2, "second", true, "dans 2 secondes"},
    {"fr", 1.5, "second", true, "dans 1,5 seconde"},
    {"fr", -3, "second", true, "il y a 3 secondes"},
    {"fr", -1234, "second", true, "il y a 1\u202f234 secondes"},
    {"fr", -2, "minute", true, "il y a 2 minutes"},
    {"fr", -1, "minute", true, "il y a 1 minute"},
    {"fr", 0, "minute", true, "cette minute-ci"},
    {"fr", 1, "minute", true, "dans 1 minute"},
    {"fr", 2, "minute", true, "dans 2 minutes"},
    {"fr", 1.5, "minute", true, "dans 1,5 minute"},
    {"fr", -3, "minute", true, "il y a 3 minutes"},
    {"fr", -1234, "minute", true, "il y a 1\u202f234 minutes"},
    {"fr", -2, "hour", true, "il y a 2 heures"},
    {"fr", -1, "hour", true, "il y a 1 heure"},
    {"fr", 0, "hour", true, "cette heure-ci"},
    {"fr", 1, "hour", true, "dans 1 heure"},
    {"fr", 2, "hour", true, "dans 2 heures"},
    {"fr", 1.5, "hour", true, "dans 1,5 heure"},
    {"fr", -3, "hour", true, "il y a 3 heures"},
    {"fr", -1234, "hour", true, "il y a 1\u202f234 heures"},
    {"fr", -2, "day", true, "avant-hier"},
    {"fr", -1, "day", true, "hier"},
    {"fr", 0, "day", true, "aujourd\u2019hui"},
    {"fr", 1, "day", true, "demain"},
    {"fr", 2, "day", true, "apr\u00e8s-demain"},
    {"fr", 1.5, "day", true, "dans 1,5 jour"},
    {"fr", -3, "day", true, "il y a 3 jours"},
    {"fr", -1234, "day", true, "il y a 1\u202f234 jours"},
    {"fr", -2, "week", true, "il y a 2 semaines"},
    {"fr", -1, "week", true, "la semaine derni\u00e8re"},
    {"fr", 0, "week", true, "cette semaine"},
    {"fr", 1, "week", true, "la semaine prochaine"},
    {"fr", 2, "week", true, "dans 2 semaines"},
    {"fr", 1.5, "week", true, "dans 1,5 semaine"},
    {"fr", -3, "week", true, "il y a 3 semaines"},
    {"fr", -1234, "week", true, "il y a 1\u202f234 semaines"},
    {"fr", -2, "month", true, "il y a 2 mois"},
    {"fr", -1, "month", true, "le mois dernier"},
    {"fr", 0, "month", true, "ce mois-ci"},
    {"fr", 1, "month", true, "le mois prochain"},
    {"fr", 2, "month", true, "dans 2 mois"},
    {"fr", 1.5, "month", true, "dans 1,5 mois"},
    {"fr", -3, "month", true, "il y a 3 mois"},
    {"fr", -1234, "month", true, "il y a 1\u202f234 mois"},
    {"fr", -2, "quarter", true, "il y a 2 trimestres"},
    {"fr", -1, "quarter", true, "le trimestre dernier"},
    {"fr", 0, "quarter", true, "ce trimestre"},
    {"fr", 1, "quarter", true, "le trimestre prochain"},
    {"fr", 2, "quarter", true, "dans 2 trimestres"},
    {"fr", 1.5, "quarter", true, "dans 1,5 trimestre"},
    {"fr", -3, "quarter", true, "il y a 3 trimestres"},
    {"fr", -1234, "quarter", true, "il y a 1\u202f234 trimestres"},
    {"fr", -2, "year", true, "il y a 2 ans"},
    {"fr", -1, "year", true, "l\u2019ann\u00e9e derni\u00e8re"},
    {"fr", 0, "year", true, "cette ann\u00e9e"},
    {"fr", 1, "year", true, "l\u2019ann\u00e9e prochaine"},
    {"fr", 2, "year", true, "dans 2 ans"},
    {"fr", 1.5, "year", true, "dans 1,5 an"},
    {"fr", -3, "year", true, "il y a 3 ans"},
    {"fr", -1234, "year", true, "il y a 1\u202f234 ans"},
    {"fr", -1, "day", false, "il y a 1 jour"},
    {"fr", 0, "day", false, "dans 0 jour"},
    {"fr", 1, "years", false, "dans 1 an"},
    {"fr", -0.0, "day", false, "il y a 0 jour"},
};

// Each row is tagged with its language, value and unit, so a failure names the case.
TEST(Formats, RelativeTimes) {
    for (const auto& r : kRelative)
        EXPECT_EQ(format_relative(r.lang, r.value, r.unit, r.numeric_auto), r.text) << r.lang << " " << r.value << " " << r.unit;
}

// One currency case: the language, the amount, the three-letter code and the exact text expected.
struct CurrencyRow {
    const char* lang;
    double value;
    const char* currency;
    const char* text;
};

// Yen rows round 1234.5 to 1235 with no fraction, while the other currencies keep two decimals.
// -0.001 rounds to zero but keeps its minus. English puts the symbol first (CHF followed by a
// no-break space), and French puts it after the number, separated by a no-break space.
const CurrencyRow kCurrency[] = {
    {"en", 1234.5, "USD", "$1,234.50"},
    {"en", -1234.5, "USD", "-$1,234.50"},
    {"en", 0, "USD", "$0.00"},
    {"en", -0.001, "USD", "-$0.00"},
    {"en", 1234.5, "EUR", "\u20ac1,234.50"},
    {"en", -1234.5, "EUR", "-\u20ac1,234.50"},
    {"en", 0, "EUR", "\u20ac0.00"},
    {"en", -0.001, "EUR", "-\u20ac0.00"},
    {"en", 1234.5, "GBP", "\u00a31,234.50"},
    {"en", -1234.5, "GBP", "-\u00a31,234.50"},
    {"en", 0, "GBP", "\u00a30.00"},
    {"en", -0.001, "GBP", "-\u00a30.00"},
    {"en", 1234.5, "JPY", "\u00a51,235"},
    {"en", -1234.5, "JPY", "-\u00a51,235"},
    {"en", 0, "JPY", "\u00a50"},
    {"en", -0.001, "JPY", "-\u00a50"},
    {"en", 1234.5, "CAD", "CA$1,234.50"},
    {"en", -1234.5, "CAD", "-CA$1,234.50"},
    {"en", 0, "CAD", "CA$0.00"},
    {"en", -0.001, "CAD", "-CA$0.00"},
    {"en", 1234.5, "CHF", "CHF\u00a01,234.50"},
    {"en", -1234.5, "CHF", "-CHF\u00a01,234.50"},
    {"en", 0, "CHF", "CHF\u00a00.00"},
    {"en", -0.001, "CHF", "-CHF\u00a00.00"},
    {"fr", 1234.5, "USD", "1\u202f234,50\u00a0$US"},
    {"fr", -1234.5, "USD", "-1\u202f234,50\u00a0$US"},
    {"fr", 0, "USD", "0,00\u00a0$US"},
    {"fr", -0.001, "USD", "-0,00\u00a0$US"},
    {"fr", 1234.5, "EUR", "1\u202f234,50\u00a0\u20ac"},
    {"fr", -1234.5, "EUR", "-1\u202f234,50\u00a0\u20ac"},
    {"fr", 0, "EUR", "0,00\u00a0\u20ac"},
    {"fr", -0.001, "EUR", "-0,00\u00a0\u20ac"},
    {"fr", 1234.5, "GBP", "1\u202f234,50\u00a0\u00a3GB"},
    {"fr", -1234.5, "GBP", "-1\u202f234,50\u00a0\u00a3GB"},
    {"fr", 0, "GBP", "0,00\u00a0\u00a3GB"},
    {"fr", -0.001, "GBP", "-0,00\u00a0\u00a3GB"},
    {"fr", 1234.5, "JPY", "1\u202f235\u00a0JPY"},
    {"fr", -1234.5, "JPY", "-1\u202f235\u00a0JPY"},
    {"fr", 0, "JPY", "0\u00a0JPY"},
    {"fr", -0.001, "JPY", "-0\u00a0JPY"},
    {"fr", 1234.5, "CAD", "1\u202f234,50\u00a0$CA"},
    {"fr", -1234.5, "CAD", "-1\u202f234,50\u00a0$CA"},
    {"fr", 0, "CAD", "0,00\u00a0$CA"},
    {"fr", -0.001, "CAD", "-0,00\u00a0$CA"},
    {"fr", 1234.5, "CHF", "1\u202f234,50\u00a0CHF"},
    {"fr", -1234.5, "CHF", "-1\u202f234,50\u00a0CHF"},
    {"fr", 0, "CHF", "0,00\u00a0CHF"},
    {"fr", -0.001, "CHF", "-0,00\u00a0CHF"},
};

// Each currency row is tagged with its language, value and code.
TEST(Formats, Currencies) {
    for (const auto& r : kCurrency)
        EXPECT_EQ(format_currency(r.lang, r.value, r.currency), r.text) << r.lang << " " << r.value << " " << r.currency;
}

// ms is a time in milliseconds from 1970-01-01, as a JavaScript Date holds it.
struct DateRow {
    const char* lang;
    double ms;
    const char* text;
};

// The rows cover a leap day, the epoch itself and twelve hours before it (-43200000), which must
// give 31 December 1969. English writes month/day with no padding; French writes day/month padded
// to two digits.
const DateRow kDates[] = {
    {"en", 1797206340000.0, "12/13/2026"},
    {"en", 1709164800000.0, "2/29/2024"},
    {"en", -43200000.0, "12/31/1969"},
    {"en", 946684800000.0, "1/1/2000"},
    {"en", 0.0, "1/1/1970"},
    {"fr", 1797206340000.0, "13/12/2026"},
    {"fr", 1709164800000.0, "29/02/2024"},
    {"fr", -43200000.0, "31/12/1969"},
    {"fr", 946684800000.0, "01/01/2000"},
    {"fr", 0.0, "01/01/1970"},
};

// Each date row is tagged with its language and milliseconds.
TEST(Formats, Dates) {
    for (const auto& r : kDates) EXPECT_EQ(format_date(r.lang, r.ms), r.text) << r.lang << " " << r.ms;
}

// With default FormatOptions, -1 relative gives "hier", so the defaults are a day unit with
// idiomatic phrasing. The plural unit name "weeks" is accepted, and numeric "always" forces "il y
// a 1 semaine".
TEST(Formats, ThroughTheMessageInstance) {
    Messages fr({"fr", "en", nullptr});
    FormatOptions o;
    EXPECT_EQ(fr.format(-1, "relative", o), "hier");
    o.unit = "weeks";
    o.numeric = "always";
    EXPECT_EQ(fr.format(-1, "relative", o), "il y a 1 semaine");
    o.currency = "EUR";
    EXPECT_EQ(fr.format(3.5, "currency", o), "3,50\u00a0\u20ac");
    // A default-built Messages formats a currency as US dollars with English separators.
    EXPECT_EQ(Messages().format(12.5, "currency"), "$12.50");  // USD by default
    EXPECT_EQ(fr.format(0, "date"), "01/01/1970");
    // An unknown unit must throw oru::Error rather than return text, and the error's code must be
    // "i18n/unknown-unit".
    o.unit = "decade";
    try {
        fr.format(1, "relative", o);
        FAIL() << "an unknown unit must fail";
    } catch (const oru::Error& e) {
        EXPECT_EQ(e.code(), "i18n/unknown-unit");
    }
}

}  // namespace
