#include "session/losses.h"

#include <algorithm>

#include "i18n/number.h"

namespace oru::session {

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
        for (const auto& name : e.names) add(e.key, 0, name);
    }
}

bool is_counted(std::string_view key) {
    for (std::string_view k : {"page", "encoding", "frontMatter", "headers", "footers", "sideKinds", "style"})
        if (k == key) return false;
    return true;
}

std::string loss_text(const LossEntry& entry, const Translate& t, const std::function<std::string(double)>& number) {
    std::string text;
    if (entry.key == "style") {
        std::string names;
        for (const auto& name : entry.names) {
            if (!names.empty()) names += ", ";
            names += t("loss.name", {{"name", name}});
        }
        text = t("loss.style", {{"names", names}});
    } else if (entry.key.rfind("island.", 0) == 0) {
        std::string key = "loss." + entry.key;
        text = t(key, {});
        if (text == key) text = t("loss.island.object", {});
    } else {
        text = t("loss." + entry.key, {});
    }
    if (is_counted(entry.key))
        text += " (" + (number ? number(entry.n) : i18n::plain_number(entry.n)) + ")";
    return text;
}

std::vector<std::string> loss_texts(const LossRecord& record, const Translate& t,
                                    const std::function<std::string(double)>& number) {
    std::vector<std::string> out;
    for (const auto& e : record.entries()) out.push_back(loss_text(e, t, number));
    return out;
}

}  // namespace oru::session
