#pragma once
// The text of a list marker: numbers in a level's format, level patterns ("%1.%2."), and the
// cycles shown when the file's levels are unknown.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/resolver.h"

namespace oru::render {

// A number in a level format: decimal (also the default), decimalZero, lowerLetter/upperLetter
// (a ... z, then aa, bb, ...: the letter repeated), lowerRoman/upperRoman, none (""). A number that
// letters or roman numerals cannot write (below 1, or beyond 26 x 50 and 3999) is written in decimal.
std::string format_number(std::int64_t n, std::string_view format);

// Letters counted like spreadsheet columns: 1 a, 26 z, 27 aa, 28 ab.
std::string column_letters(std::int64_t n);

// Per level (0..8), the counter of that level; absent levels count 0.
using LevelCounters = std::map<std::int64_t, std::int64_t>;

// The marker of a paragraph at `level` whose list has these resolved levels (`level` is inside
// them): the bullet of a bullet level, else the level's pattern with %1 ... %9 replaced by the
// numbers of levels 1 ... 9 (start + counter - 1, at least 0) in their formats (all decimal on a
// legal level).
std::string level_marker(const std::vector<ListLevel>& levels, std::int64_t level, const LevelCounters& counters);

// The marker of a list whose levels are unknown, by its kind: bullets cycle "•", "◦", "▪"; numbers
// cycle "1.", "a.", "i."; any other kind shows "–".
std::string fallback_marker(std::string_view kind, std::int64_t level, std::int64_t count);

}  // namespace oru::render
