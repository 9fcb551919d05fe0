/*
 * Formats doubles as number text shaped for a language. shortest_digits finds the fewest
 * significant digits, from 15 to 17, that read back as the same double. format_number splits those
 * digits at the decimal point into integer and fraction parts. It then rounds to max_fraction on
 * the decimal digits, trims or pads to min_fraction, and joins the parts with the language's group
 * and decimal separators. plain_number writes integral values below 1e21 directly; every other
 * finite value goes through format_number with English separators, up to 20 fraction digits and no
 * grouping.
 */
#include "i18n/number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace oru::i18n {

namespace {

// Both views point at string literals, so a returned Separators stays valid for the whole program.
struct Separators {
    std::string_view group;
    std::string_view decimal;
};

// "fr" gets a narrow no-break space and a decimal comma; every other language, including an empty
// one, gets the English "," and ".".
Separators separators(std::string_view language) {
    if (language == "fr") return {"\u202f", ","};
    return {",", "."};
}

// The shortest decimal digits that read back as the value: digits "d1d2..." and the position of
// the decimal point counted from the first digit (value = 0.d1d2... × 10^point).
void shortest_digits(double v, std::string& digits, int& point) {
    // format_number passes a nonnegative finite value, so "%.16e" needs at most 17 digits, the
    // point and a short exponent, which fits in 40 bytes.
    char buf[40];
    // 17 significant digits always read back as the same double, so the loop ends on a
    // round-tripping text; for example, 0.1 already reads back at 15 digits as
    // "1.00000000000000e-01".
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    // buf is "d.ddddde±xx"
    std::string_view s(buf);
    auto e = s.find('e');
    digits.clear();
    // Only the mantissa before 'e' is scanned, and the '.' is skipped, so digits holds just the
    // significant digits.
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    // The exponent is raised by one because point counts the digits before the decimal point:
    // "1.5e+03" gives point 4, so 0.15 × 10^4 = 1500, and "1.0…e-01" gives digits "1" with point
    // 0.
    point = std::atoi(buf + e + 1) + 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

std::string format_number(std::string_view language, double value, NumberOptions options) {
    // NaN returns before the sign is read, so it never gets a minus.
    if (std::isnan(value)) return "NaN";
    std::string out;
    if (std::signbit(value)) out = "-";  // as the platform writes it, even for -0
    if (std::isinf(value)) return out + "\u221e";
    // max_fraction is clamped first so that min_fraction can be clamped into 0..max_fraction; min
    // can never exceed max.
    options.max_fraction = std::clamp(options.max_fraction, 0, 20);
    options.min_fraction = std::clamp(options.min_fraction, 0, options.max_fraction);

    std::string digits;
    int point = 1;
    // Zero skips shortest_digits; digits "0" with point 1 lays out as integer "0" and an empty
    // fraction.
    if (value == 0) digits = "0";
    else shortest_digits(std::fabs(value), digits, point);

    // Lay the digits out as integer and fraction parts, then round to max_fraction.
    std::string integer, fraction;
    // A value below 1 gets leading fraction zeros: 0.05 gives digits "5" and point -1, so the
    // fraction is "05".
    if (point <= 0) {
        integer = "0";
        fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        integer = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        integer = digits.substr(0, static_cast<std::size_t>(point));
        fraction = digits.substr(static_cast<std::size_t>(point));
    }
    // Only the first dropped digit decides the rounding, so it rounds half up on the decimal
    // digits. Because the sign is handled apart, this is half away from zero: 1536.25 with max 1
    // keeps "2", sees '5', and becomes 1536.3.
    auto keep = static_cast<std::size_t>(options.max_fraction);
    if (fraction.size() > keep) {
        bool up = fraction[keep] >= '5';
        fraction.resize(keep);
        if (up) {
            // The carry runs through integer and fraction together. For 9.96 with max 1, "9"+"9"
            // becomes "00" with no digit left to increase, so a '1' is prefixed to give "100".
            // integer also grows by one character, so the split below gives "10" and "0".
            std::string all = integer + fraction;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[static_cast<std::size_t>(i)] == '9') all[static_cast<std::size_t>(i--)] = '0';
            if (i < 0) {
                all.insert(all.begin(), '1');
                integer.insert(integer.begin(), '0');
            } else {
                ++all[static_cast<std::size_t>(i)];
            }
            integer = all.substr(0, integer.size());
            fraction = all.substr(integer.size());
        }
    }
    // Trailing zeros are dropped only down to min_fraction, and the next loop pads back up to it,
    // so 2 with min 2 writes "2.00".
    while (fraction.size() > static_cast<std::size_t>(options.min_fraction) && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    while (fraction.size() < static_cast<std::size_t>(options.min_fraction)) fraction += '0';
    if (integer.empty()) integer = "0";

    Separators sep = separators(language);
    // A separator goes before each digit that has a multiple of three digits after it: "1234567"
    // (n = 7) gets one at i = 1 and at i = 4, giving "1,234,567".
    if (options.grouping) {
        std::string grouped;
        std::size_t n = integer.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) grouped += sep.group;
            grouped += integer[i];
        }
        out += grouped;
    } else {
        out += integer;
    }
    // The decimal separator is written only when fraction digits remain, so rounding 2.999 to max
    // 2 gives "3" and not "3.".
    if (!fraction.empty()) {
        out += sep.decimal;
        out += fraction;
    }
    return out;
}

std::string plain_number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Integral values below 1e21 are printed with "%.0f", and 21 digits plus a sign fit in buf.
    // Because value == 0 is replaced by 0.0, -0 prints as "0".
    if (value == std::floor(value) && std::fabs(value) < 1e21) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value == 0 ? 0.0 : value);
        return buf;
    }
    // Any other value keeps up to 20 fraction digits with "." and no grouping, so 1.5 gives "1.5"
    // and -0.25 gives "-0.25".
    NumberOptions o;
    o.max_fraction = 20;
    o.grouping = false;
    return format_number("en", value, o);
}

}  // namespace oru::i18n
