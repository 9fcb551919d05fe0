#pragma once
// The words for what a save (or a Markdown open) could not keep: the session turns the loss
// record the format writers and readers filled into finished texts of the interface language,
// the key's text, then for a counted key " (n)".
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "losses/record.h"
#include "session/ui.h"

namespace oru::session {

using losses::LossEntry;
using losses::LossRecord;

// Keys shown without their count: page, encoding, frontMatter, headers, footers, sideKinds, style,
// macros.
bool is_counted(std::string_view key);

// The finished text of one entry. An island kind without a text of its own uses the text of
// "loss.island.object"; the style names are each quoted by "loss.name" (a long one cut with "…",
// its controls shown as escapes) and joined with ", ".
std::string loss_text(const LossEntry& entry, const Translate& t, const std::function<std::string(double)>& number = {});
std::vector<std::string> loss_texts(const LossRecord& record, const Translate& t,
                                    const std::function<std::string(double)>& number = {});

}  // namespace oru::session
