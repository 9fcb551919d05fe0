#pragma once
// What a save (or a Markdown open) could not keep. The format writers and readers collect loss
// entries by key, in the order the keys were first met; the session turns them into finished
// texts of the interface language: the key's text, then for a counted key " (n)".
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/ui.h"

namespace oru::session {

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

// Keys shown without their count: page, encoding, frontMatter, headers, footers, sideKinds, style.
bool is_counted(std::string_view key);

// The finished text of one entry. An island kind without a text of its own uses the text of
// "loss.island.object"; the style names are each quoted by "loss.name" and joined with ", ".
std::string loss_text(const LossEntry& entry, const Translate& t, const std::function<std::string(double)>& number = {});
std::vector<std::string> loss_texts(const LossRecord& record, const Translate& t,
                                    const std::function<std::string(double)>& number = {});

}  // namespace oru::session
