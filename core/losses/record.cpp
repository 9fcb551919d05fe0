/*
 * Collects loss entries by key in first-seen order. add either grows an existing entry or appends
 * a new one, then records a name once, and add_all merges another record through add.
 */
#include "losses/record.h"

#include <algorithm>

namespace oru::losses {

void LossRecord::add(std::string_view key, int amount, std::optional<std::string_view> name) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const LossEntry& e) { return e.key == key; });
    if (it == entries_.end()) {
        entries_.push_back({std::string(key), amount, {}});
        it = entries_.end() - 1;
    } else {
        it->n += amount;
    }
    if (name && std::find(it->names.begin(), it->names.end(), *name) == it->names.end()) it->names.emplace_back(*name);
}

void LossRecord::add_all(const LossRecord& other) {
    for (const auto& e : other.entries_) {
        add(e.key, e.n);
        // Names are passed with amount 0, so the count is not doubled and a name already present
        // is not added twice.
        for (const auto& name : e.names) add(e.key, 0, name);
    }
}

}  // namespace oru::losses
