#pragma once
// Choosing the interface language: the candidates in order (the language stored on the device,
// then the browser's languages) are cut to their primary subtag, lower-cased ("fr-CA" -> "fr",
// "en_GB" -> "en"); the first one with a catalogue wins, else English.
#include <string>
#include <string_view>
#include <vector>

#include "i18n/catalog.h"

namespace oru::i18n {

// The part before the first "-" or "_", lower-cased (ASCII).
std::string primary_language(std::string_view tag);

std::string choose_language(const std::vector<std::string>& candidates, const Catalogs& catalogs = builtin_catalogs());

}  // namespace oru::i18n
