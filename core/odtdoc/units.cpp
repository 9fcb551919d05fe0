/*
 * Converts ODF length text to twentieths of a point and twentieths back to centimetre text.
 * toTwips trims the input, takes the trailing run of ASCII letters as the unit and parses the rest
 * with parseNumber, then multiplies by that unit's factor; optTwips and modelTwips wrap it. toCm
 * formats the other way with snprintf, after clamping, and strips trailing zeros. Nothing is
 * shared between calls.
 */
#include "odtdoc/units.h"

#include <cmath>
#include <cstdio>

namespace oru::odtdoc {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A plain decimal number ("-1.5", ".5", "3."), no exponent; nothing when s is anything else.
std::optional<double> parseNumber(std::string_view s) {
    // digits counts digits on both sides of the point, so "", "-", "." and "+." give nothing.
    // Anything left over, such as the "e5" in "1e5", also gives nothing. Example: "-1.5" gives 1,
    // then 1 + 5*0.1 = 1.5, then -1.5.
    if (s.empty()) return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    double value = 0;
    int digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) value = value * 10 + (s[i] - '0');
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits, scale /= 10) value += (s[i] - '0') * scale;
    }
    // isfinite catches a digit string long enough to overflow to infinity.
    if (digits == 0 || i != s.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::optional<double> toTwips(std::string_view length) {
    auto s = trim(length);
    // Example: " 12 pt" gives unit "pt" and number "12 " trimmed to 12, so 240. With no letters
    // the unit is empty and no branch matches. Units are matched case-sensitively, so "CM" gives
    // nothing.
    std::size_t unitStart = s.size();
    while (unitStart > 0 && ((s[unitStart - 1] >= 'a' && s[unitStart - 1] <= 'z') || (s[unitStart - 1] >= 'A' && s[unitStart - 1] <= 'Z')))
        --unitStart;
    auto unit = s.substr(unitStart);
    auto number = parseNumber(trim(s.substr(0, unitStart)));
    if (!number) return std::nullopt;
    double factor = 0;
    if (unit == "in") factor = 1440;
    else if (unit == "cm") factor = 1440 / 2.54;
    else if (unit == "mm") factor = 144 / 2.54;
    else if (unit == "pt") factor = 20;
    else if (unit == "pc") factor = 240;
    else if (unit == "px") factor = 15;
    else return std::nullopt;
    return *number * factor;
}

std::optional<double> optTwips(const std::optional<std::string>& length) {
    if (!length) return std::nullopt;
    return toTwips(std::string_view(*length));
}

// std::round rounds halves away from zero: "1mm" is about 56.69, which becomes 57.
std::optional<double> modelTwips(std::string_view length) {
    auto v = toTwips(length);
    if (!v) return std::nullopt;
    return std::round(*v);
}

std::string toCm(double twips, int decimals) {
    // Decimals are clamped to 0..9.
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    double cm = twips * 2.54 / 1440;
    // A non-finite input is written as "0cm".
    if (!std::isfinite(cm)) cm = 0;
    if (cm > 1e12) cm = 1e12;  // keeps the text short; no page is that large
    if (cm < -1e12) cm = -1e12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, cm);
    std::string s(buf);
    // Zeros are stripped only when there is a point, so 1440*100/2.54 with decimals 0 keeps "100".
    // With decimals 4, 1440 gives "2.5400" and then "2.54".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative value prints as "-0.0000", which is stripped to "-0" and then written as
    // "0".
    if (s == "-0") s = "0";
    return s + "cm";
}

}  // namespace oru::odtdoc
