#pragma once
// Small text helpers shared by every library.
#include <string>
#include <string_view>
#include <vector>

namespace oru {

// The text with A-Z turned into a-z and every other byte as it was (names in markup, schemes,
// encodings: never language text).
std::string ascii_lower(std::string_view s);

// The items with `separator` between each two.
std::string join(const std::vector<std::string>& items, std::string_view separator);

}  // namespace oru
