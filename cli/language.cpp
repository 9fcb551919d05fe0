/*
 * Picks the language of the messages and builds the Messages instance for it. resolve_language
 * turns --lang or the locale variables into a candidate list for i18n::choose_language.
 * cli_messages combines the built-in catalogue, parsed once, with English as the fallback.
 */
#include "cli/language.h"

#include <vector>

#include "i18n/language.h"

namespace oru::cli {

namespace {

// A locale name without its codeset and modifier: "fr_FR.UTF-8@euro" -> "fr_FR".
std::string without_codeset(std::string_view locale) { return std::string(locale.substr(0, locale.find_first_of(".@"))); }

}  // namespace

// The built-in catalogue's bytes, declared here and defined elsewhere in the build.
extern const unsigned char kCliMessagesJson[];
extern const std::size_t kCliMessagesJsonSize;

// Example: with LANGUAGE="fr:de" and LANG="en_US.UTF-8", the candidates are fr, de, then en_US.
// The first variable with a non-empty value wins, even if a later one is set.
std::string resolve_language(const std::optional<std::string>& flag, const Getenv& getenv) {
    if (flag) return i18n::choose_language({*flag});
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    locale = without_codeset(locale);
    // For the C or POSIX locale, LANGUAGE is not read at all and the result is always English.
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
    std::vector<std::string> candidates;
    if (const char* list = getenv("LANGUAGE")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            auto colon = rest.find(':');
            std::string_view item = rest.substr(0, colon);
            if (!item.empty()) candidates.push_back(without_codeset(item));
            if (colon == std::string_view::npos) break;
            rest = rest.substr(colon + 1);
        }
    }
    candidates.push_back(locale);
    return i18n::choose_language(candidates);
}

std::string_view cli_catalog_json() {
    return {reinterpret_cast<const char*>(kCliMessagesJson), kCliMessagesJsonSize};
}

i18n::Messages cli_messages(const std::string& language) {
    // Parsed on the first call only and shared by every later Messages.
    static const i18n::Catalogs own = i18n::parse_catalogs(cli_catalog_json());
    // English is the fallback after the chosen language.
    i18n::Messages m({language, "en", nullptr});
    for (const auto& [lang, catalog] : own) m.add_catalog(lang, catalog);
    return m;
}

}  // namespace oru::cli
