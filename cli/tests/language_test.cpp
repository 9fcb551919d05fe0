// The language of the messages, and the command line's own catalogue: the same keys and
// placeholders in both languages, and each language's typography.
#include "cli/language.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "i18n/catalog.h"

namespace {

using oru::cli::cli_messages;
using oru::cli::resolve_language;

// The flag decides whenever it is given; otherwise LC_ALL, then LC_MESSAGES, then LANG give the
// locale, and an empty variable counts as unset. A locale other than French (German here) falls
// back to English. LANGUAGE's list is searched for a known language except under the C locale, so
// "de:fr:en" yields French.
TEST(Language, FlagThenLocaleVariablesInPosixOrder) {
    struct Case {
        std::optional<std::string> flag;
        std::map<std::string, std::string> env;
        std::string expected;
    } cases[] = {
        {std::nullopt, {}, "en"},
        {std::nullopt, {{"LANG", "fr_FR.UTF-8"}}, "fr"},
        {std::nullopt, {{"LANG", "fr.UTF-8@euro"}}, "fr"},
        {std::nullopt, {{"LANG", "de_DE.UTF-8"}}, "en"},
        {std::nullopt, {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_CA"}}, "fr"},
        {std::nullopt, {{"LC_MESSAGES", "fr_CA"}, {"LC_ALL", "en_GB"}}, "en"},
        {std::nullopt, {{"LC_ALL", ""}, {"LANG", "fr_BE"}}, "fr"},  // an empty variable is not set
        {std::nullopt, {{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}}, "en"},  // C ignores LANGUAGE
        {std::nullopt, {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:fr:en"}}, "fr"},
        {std::string("fr"), {{"LC_ALL", "en_US"}}, "fr"},
        {std::string("en"), {{"LANG", "fr_FR"}}, "en"},
    };
    for (const auto& c : cases) {
        // Answers from the case's own map instead of the process environment, so each case sees
        // only its listed variables; a name absent from the map reads as unset (nullptr).
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // The value streamed on failure is the first variable of the map in key order, enough to
        // tell the cases apart.
        EXPECT_EQ(resolve_language(c.flag, getenv), c.expected) << (c.env.empty() ? "" : c.env.begin()->second);
    }
}

// Collects the names between each '{' and the next '}': "{name} in {folder}" gives {"name",
// "folder"}. Being a set, repeats collapse, so the two languages must use the same names, not the
// same counts.
std::set<std::string> placeholders(const std::string& text) {
    std::set<std::string> out;
    for (std::size_t i = 0; (i = text.find('{', i)) != std::string::npos;) {
        auto j = text.find('}', i);
        out.insert(text.substr(i + 1, j - i - 1));
        i = j;
    }
    return out;
}

TEST(Language, OwnCatalogueAgreesInBothLanguages) {
    auto cats = oru::i18n::parse_catalogs(oru::cli::cli_catalog_json());
    ASSERT_EQ(cats.size(), 2u);
    // The two lists are compared index by index, so both catalogues must list their keys in the
    // same order, which the key check below enforces.
    auto en = cats.at("en").texts(), fr = cats.at("fr").texts();
    ASSERT_EQ(en.size(), fr.size());
    ASSERT_GT(en.size(), 20u);
    const std::string nbsp = "\u00a0", narrow = "\u202f";
    for (std::size_t i = 0; i < en.size(); ++i) {
        EXPECT_EQ(en[i].first.rfind("cli.", 0), 0u) << en[i].first;  // one group of its own
        EXPECT_EQ(en[i].first, fr[i].first);
        EXPECT_EQ(placeholders(en[i].second), placeholders(fr[i].second)) << en[i].first;
        EXPECT_EQ(en[i].second.find('"'), std::string::npos) << en[i].first;
        const std::string& f = fr[i].second;
        EXPECT_EQ(f.find('\''), std::string::npos) << "typographic apostrophes: " << en[i].first;
        // A colon followed directly by other text is treated as part of an option and left alone;
        // any other colon must follow U+00A0, two bytes in UTF-8, hence p - 2.
        for (std::size_t p = 0; (p = f.find(':', p)) != std::string::npos; ++p) {
            bool option_text = p + 1 < f.size() && f[p + 1] != ' ' && f[p + 1] != '\n';
            if (!option_text) {
                EXPECT_EQ(f.substr(p - 2, 2), nbsp) << en[i].first << " at " << p;
            }
        }
        // Each guillemet is two bytes in UTF-8, so the space after « starts at p + 2; '?' and ';'
        // need U+202F, three bytes, hence p - 3.
        for (std::size_t p = 0; (p = f.find("«", p)) != std::string::npos; ++p) EXPECT_EQ(f.substr(p + 2, 2), nbsp);
        for (std::size_t p = 0; (p = f.find("»", p)) != std::string::npos; ++p) EXPECT_EQ(f.substr(p - 2, 2), nbsp);
        for (char c : {'?', ';'})
            for (std::size_t p = 0; (p = f.find(c, p)) != std::string::npos; ++p) EXPECT_EQ(f.substr(p - 3, 3), narrow);
    }
}

// The command line's texts join the interface's catalogues without hiding any of them.
TEST(Language, MessagesHoldBothCatalogues) {
    // The French messages answer a "doc." key of the interface catalogue and a "cli." key of the
    // command line's own.
    auto fr = cli_messages("fr");
    EXPECT_EQ(fr.t("doc.untitled"), "Sans titre");
    EXPECT_EQ(fr.t("cli.info.tables"), "Tableaux");
    EXPECT_EQ(cli_messages("en").t("open.error.read", {{"name", "a"}}), "\u201ca\u201d could not be read from the device.");
}

}  // namespace
