#pragma once
// What a save (or a Markdown open) could not keep, as the format writers and readers collect it:
// entries by key, in the order the keys were first met, each with its count and, for paragraph
// styles, the distinct names. The session turns a record into texts of the interface language.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::losses {

struct LossEntry {
    std::string key;  // "font", "table", "island.chart", ...
    int n = 1;        // occurrences
    std::vector<std::string> names;  // distinct names in order of first use (paragraph styles)

    friend bool operator==(const LossEntry&, const LossEntry&) = default;
};

class LossRecord {
public:
    // Adds `amount` occurrences of the key, and the name once when given.
    void add(std::string_view key, int amount = 1, std::optional<std::string_view> name = std::nullopt);
    // Adds every entry of another record, in its order.
    void add_all(const LossRecord& other);

    const std::vector<LossEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<LossEntry> entries_;
};

}  // namespace oru::losses
