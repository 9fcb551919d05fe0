/*
 * Formats money, dates and relative times for English or French, and any language other than "fr"
 * gets the English forms. Each function looks its input up in a small constant table (currencies
 * by code, units by name), builds the number part through format_number and plural_category, and
 * places words and signs around it for the language.
 */
#include "i18n/formats.h"

#include <cmath>
#include <cstdio>

#include "base/error.h"
#include "i18n/number.h"
#include "i18n/plural.h"

namespace oru::i18n {

namespace {

struct Currency {
    const char* code;
    const char* en;  // symbol before the amount
    const char* fr;  // symbol after the amount
    int digits;
};

constexpr Currency kCurrencies[] = {
    {"USD", "$", "$US", 2}, {"EUR", "€", "€", 2}, {"GBP", "£", "£GB", 2}, {"JPY", "¥", "JPY", 0}, {"CAD", "CA$", "$CA", 2},
};

bool is_french(std::string_view language) { return language == "fr"; }

struct Unit {
    const char* name;
    const char* en_one;
    const char* en_other;
    const char* fr_one;
    const char* fr_other;
    // Named forms for -2, -1, 0, 1, 2 (empty: none).
    const char* en_named[5];
    const char* fr_named[5];
};

// Named forms are indexed by value + 2, so index 1 is -1 ("yesterday") and index 3 is +1
// ("tomorrow"); an empty string means the numeric phrase is used instead.
constexpr Unit kUnits[] = {
    {"second", "second", "seconds", "seconde", "secondes", {"", "", "now", "", ""}, {"", "", "maintenant", "", ""}},
    {"minute", "minute", "minutes", "minute", "minutes", {"", "", "this minute", "", ""}, {"", "", "cette minute-ci", "", ""}},
    {"hour", "hour", "hours", "heure", "heures", {"", "", "this hour", "", ""}, {"", "", "cette heure-ci", "", ""}},
    {"day", "day", "days", "jour", "jours", {"", "yesterday", "today", "tomorrow", ""},
     {"avant-hier", "hier", "aujourd’hui", "demain", "après-demain"}},
    {"week", "week", "weeks", "semaine", "semaines", {"", "last week", "this week", "next week", ""},
     {"", "la semaine dernière", "cette semaine", "la semaine prochaine", ""}},
    {"month", "month", "months", "mois", "mois", {"", "last month", "this month", "next month", ""},
     {"", "le mois dernier", "ce mois-ci", "le mois prochain", ""}},
    {"quarter", "quarter", "quarters", "trimestre", "trimestres", {"", "last quarter", "this quarter", "next quarter", ""},
     {"", "le trimestre dernier", "ce trimestre", "le trimestre prochain", ""}},
    {"year", "year", "years", "an", "ans", {"", "last year", "this year", "next year", ""},
     {"", "l’année dernière", "cette année", "l’année prochaine", ""}},
};

}  // namespace

std::string format_currency(std::string_view language, double value, std::string_view currency) {
    const Currency* c = nullptr;
    for (const auto& known : kCurrencies)
        if (currency == known.code) c = &known;
    NumberOptions o;
    // Example: ("en", -12.5, "EUR") formats 12.5 with two fraction digits and returns "-" + "€" +
    // amount; ("fr", 3, "CHF") has no entry, so it gets two digits and returns amount + no-break
    // space + "CHF". The sign is kept apart so that it comes before the symbol in English.
    o.min_fraction = o.max_fraction = c ? c->digits : 2;
    std::string amount = format_number(language, std::fabs(value), o);
    std::string sign = std::signbit(value) ? "-" : "";
    if (is_french(language)) return sign + amount + "\u00a0" + (c ? c->fr : std::string(currency));
    if (c) return sign + c->en + amount;
    return sign + std::string(currency) + "\u00a0" + amount;
}

std::string format_date(std::string_view language, double epoch_ms) {
    if (!std::isfinite(epoch_ms)) throw Error("i18n/bad-date", "i18n.format: invalid date");
    // Floor rounds toward the earlier day, so -1 ms becomes day -1 (31 December 1969) rather than
    // day 0.
    long long days = static_cast<long long>(std::floor(epoch_ms / 86400000.0));
    long long z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
    char buf[64];
    // Example: epoch_ms 0 yields d = 1, m = 1, y = 1970, printed "1/1/1970" in English and
    // "01/01/1970" in French.
    if (is_french(language)) std::snprintf(buf, sizeof buf, "%02lld/%02lld/%lld", d, m, y);
    else std::snprintf(buf, sizeof buf, "%lld/%lld/%lld", m, d, y);
    return buf;
}

std::string format_relative(std::string_view language, double value, std::string_view unit, bool numeric_auto) {
    std::string_view name = unit;
    // Only one trailing "s" is dropped, and a one-letter unit is left alone, so "days" and "day"
    // both match while "s" stays unknown.
    if (name.size() > 1 && name.back() == 's') name.remove_suffix(1);
    const Unit* u = nullptr;
    for (const auto& known : kUnits)
        if (name == known.name) u = &known;
    // A non-finite value raises the same unknown-unit error as an unknown unit does.
    if (!u || !std::isfinite(value))
        throw Error("i18n/unknown-unit", "i18n.format: unknown unit \"" + std::string(unit) + "\"");
    bool fr = is_french(language);
    // Only whole values from -2 to 2 can take a named form: -1 "day" gives "yesterday", but 2 in
    // English has an empty entry and falls through to "in 2 days".
    if (numeric_auto && value == std::floor(value) && value >= -2 && value <= 2) {
        const char* named = (fr ? u->fr_named : u->en_named)[static_cast<int>(value) + 2];
        if (*named) return named;
    }
    bool past = std::signbit(value);
    double n = std::fabs(value);
    std::string number = format_number(language, n);
    bool one = plural_category(language, n) == "one";
    if (fr) return std::string(past ? "il y a " : "dans ") + number + " " + (one ? u->fr_one : u->fr_other);
    std::string phrase = number + " " + (one ? u->en_one : u->en_other);
    return past ? phrase + " ago" : "in " + phrase;
}

}  // namespace oru::i18n
