/*
 * Reduces language tags to their primary subtag and returns the first one that has a catalogue, or
 * "en" when none has one; an empty subtag, as from "-CA", is skipped.
 */
#include "i18n/language.h"

namespace oru::i18n {

std::string primary_language(std::string_view tag) {
    std::string out(tag.substr(0, tag.find_first_of("-_")));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string choose_language(const std::vector<std::string>& candidates, const Catalogs& catalogs) {
    for (const auto& tag : candidates) {
        std::string lang = primary_language(tag);
        if (!lang.empty() && catalogs.count(lang)) return lang;
    }
    return "en";
}

}  // namespace oru::i18n
