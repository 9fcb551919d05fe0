/*
 * Turns loss entries into interface text, one string per entry in record order, with a formatted
 * count after each key not on the uncounted list.
 */
#include "session/losses.h"

#include <algorithm>

#include "i18n/number.h"
#include "session/visible.h"

namespace oru::session {

bool is_counted(std::string_view key) {
    for (std::string_view k : {"page", "encoding", "frontMatter", "headers", "footers", "sideKinds", "style", "macros"})
        if (k == key) return false;
    return true;
}

std::string loss_text(const LossEntry& entry, const Translate& t, const std::function<std::string(double)>& number) {
    std::string text;
    if (entry.key == "style") {
        std::string names;
        for (const auto& name : entry.names) {
            if (!names.empty()) names += ", ";
            names += t("loss.name", {{"name", visible_name(name, kQuotedNameChars)}});
        }
        text = t("loss.style", {{"names", names}});
    } else if (entry.key.rfind("island.", 0) == 0) {
        std::string key = "loss." + entry.key;
        text = t(key, {});
        if (text == key) text = t("loss.island.object", {});
    } else {
        text = t("loss." + entry.key, {});
    }
    // For n 3 this adds " (3)", formatted by the caller's number function when one is given, else
    // by plain_number.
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
