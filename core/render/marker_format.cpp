/*
 * Turns list counters into marker text. format_number writes one number in a level format.
 * level_marker expands a level's pattern by looking up each referenced level's counter, start and
 * format. fallback_marker cycles fixed bullets and number styles by depth when no levels are
 * resolved. roman and upper serve format_number, and bounded clamps values read from files before
 * level_marker adds them.
 */
#include "render/marker_format.h"

#include <algorithm>
#include <cctype>

namespace oru::render {

namespace {

// Letters stop at 50 repeats: (n - 1) / 26 < 50 means n ≤ 1300, so 1300 is written in letters and
// 1301 falls to decimal.
constexpr std::int64_t kMaxLetterRepeat = 50;
// Roman numerals are written only for 1 ... 3999; outside that range format_number falls to
// decimal.
constexpr std::int64_t kMaxRoman = 3999;
// A bound of 2^40, so the sum of two clamped values stays far inside int64.
constexpr std::int64_t kNumberBound = std::int64_t{1} << 40;

// Greedy: takes the largest value that fits until n is spent, e.g. 1994 → m, cm, xc, iv =
// "mcmxciv". The subtractive pairs in the table keep 4 and 9 from repeating a digit. A value of n
// ≤ 0 gives "".
std::string roman(std::int64_t n) {
    static constexpr std::pair<int, const char*> kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                              {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                              {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                              {1, "i"}};
    std::string out;
    for (const auto& [value, digits] : kDigits)
        while (n >= value) {
            out += digits;
            n -= value;
        }
    return out;
}

// Start values and counters come from files: keep their sums far from overflowing.
std::int64_t bounded(std::int64_t v) { return std::clamp<std::int64_t>(v, -kNumberBound, kNumberBound); }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Bijective base 26: decrementing before each digit makes 26 read "z" rather than "a" plus a zero
// digit. For 28: n = 27 gives 'b' and n = 1, then n = 0 gives 'a', so the result is "ab". A value
// of n ≤ 0 gives "".
std::string column_letters(std::int64_t n) {
    std::string out;
    while (n > 0) {
        --n;
        out.insert(out.begin(), static_cast<char>('a' + n % 26));
        n /= 26;
    }
    return out;
}

std::string format_number(std::int64_t n, std::string_view format) {
    if (format == "none") return "";
    // Only 0 ... 9 get a leading zero: 7 → "07", 12 → "12", -3 → "-3".
    if (format == "decimalZero") {
        std::string digits = std::to_string(n);
        if (n >= 0 && n < 10) digits.insert(digits.begin(), '0');
        return digits;
    }
    const bool letters = format == "lowerLetter" || format == "upperLetter";
    // The letter is repeated (n - 1) / 26 + 1 times. For 28: 27 / 26 + 1 = 2 copies of 'a' + 27 %
    // 26 = 'b', so "bb".
    if (letters && n >= 1 && (n - 1) / 26 < kMaxLetterRepeat) {
        std::string s(static_cast<std::size_t>((n - 1) / 26 + 1), static_cast<char>('a' + (n - 1) % 26));
        return format == "upperLetter" ? upper(s) : s;
    }
    if ((format == "lowerRoman" || format == "upperRoman") && n >= 1 && n <= kMaxRoman)
        return format == "upperRoman" ? upper(roman(n)) : roman(n);
    // Plain decimal covers "decimal", unknown formats, and numbers the letter or roman branches
    // cannot write.
    return std::to_string(n);
}

// `level` must index `levels`; MarkerWalk checks this before calling. A bullet level shows its
// bullet, or its text when the bullet is empty.
std::string level_marker(const std::vector<ListLevel>& levels, std::int64_t level, const LevelCounters& counters) {
    const ListLevel& here = levels[static_cast<std::size_t>(level)];
    if (here.format == "bullet") return here.bullet.empty() ? here.text : here.bullet;
    std::string out;
    const std::string& text = here.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only '%' followed by 1 ... 9 is a placeholder; a lone '%' or "%0" is copied as it is.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::int64_t n = text[i + 1] - '1';
            const bool known = static_cast<std::size_t>(n) < levels.size();
            auto it = counters.find(n);
            const std::int64_t count = it == counters.end() ? 0 : bounded(it->second);
            // A placeholder for a level past the resolved ones counts from 1 and is written in
            // decimal.
            const std::int64_t start = known ? bounded(levels[static_cast<std::size_t>(n)].start) : 1;
            // Start 1 with counter 3 gives 3; start 5 with counter 1 gives 5. An absent counter
            // (0) with start 1 gives 0, and negative results show as 0.
            const std::int64_t number = std::max<std::int64_t>(0, start + count - 1);
            const std::string_view format = here.legal || !known ? "decimal" : levels[static_cast<std::size_t>(n)].format;
            out += format_number(number, format);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Depth cycles every three levels, so level 4 takes cycle 1 (letters for numbers, "◦" for
// bullets).
std::string fallback_marker(std::string_view kind, std::int64_t level, std::int64_t count) {
    const std::int64_t cycle = level % 3;
    if (kind == "bullet") {
        static const char* kBullets[] = {"•", "◦", "▪"};
        return kBullets[cycle];
    }
    if (kind == "number") {
        // A count below 1 cannot be written in letters, so it stays decimal: 0 → "0.".
        if (cycle == 1) return (count >= 1 ? column_letters(count) : std::to_string(count)) + ".";
        if (cycle == 2) return format_number(count, "lowerRoman") + ".";
        return std::to_string(count) + ".";
    }
    return "–";
}

}  // namespace oru::render
