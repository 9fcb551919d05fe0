// Lookup, fallbacks, placeholders, plural forms, numbers and the choice of language.
#include "i18n/messages.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "i18n/language.h"
#include "i18n/number.h"
#include "i18n/plural.h"
#include "json/json.h"

namespace {

using namespace oru::i18n;

Catalog catalog(std::string_view json) { return Catalog::from_json(oru::json::parse_json(json)); }

Messages french() { return Messages({"fr", "en", nullptr}); }

TEST(Messages, FillsPlaceholdersAndKeepsTheUnknownOnes) {
    Messages en;
    EXPECT_EQ(en.t("ask.unsaved", {{"name", "report.docx"}}), "“report.docx” has changes that are not saved. Discard them?");
    EXPECT_EQ(fill_placeholders("{name} and {other}", {{"name", "A"}}), "A and {other}");
    EXPECT_EQ(fill_placeholders("{name}{name} {} { name} {na-me}", {{"name", "x"}}), "xx {} { name} {na-me}");
    // A value is put in as it is: braces in it are not filled again.
    EXPECT_EQ(fill_placeholders("{a} {b}", {{"a", "{b}"}, {"b", "2"}}), "{b} 2");
}

TEST(Messages, FrenchTextsAndTheirTypography) {
    Messages fr = french();
    EXPECT_EQ(fr.t("open.error.size", {{"name", "gros.docx"}}), "«\u00a0gros.docx\u00a0» dépasse 100\u202fMo.");
    EXPECT_EQ(fr.t("doc.untitled"), "Sans titre");
}

TEST(Messages, MissingTextsFallBackThenGiveTheKey) {
    Messages m({"fr", "en", nullptr});
    m.add_catalog("en", catalog(R"({"only":{"english":"Only in English"}})"));
    EXPECT_EQ(m.t("only.english"), "Only in English");
    EXPECT_FALSE(m.has("only.english"));
    EXPECT_TRUE(m.has("ask.unsaved"));
    EXPECT_EQ(m.t("no.such.key"), "no.such.key");
    // A record is not a text.
    EXPECT_EQ(m.t("ask"), "ask");
    EXPECT_EQ(m.t("status.words"), "status.words");
    // Below a text there is nothing.
    EXPECT_EQ(m.t("doc.untitled.more"), "doc.untitled.more");
    // The island kind without a loss text of its own: callers see the key come back.
    EXPECT_EQ(m.t("loss.island.smartArt"), "loss.island.smartArt");
}

TEST(Messages, AddCatalogMergesRecordsAndReplacesTexts) {
    Messages m;
    m.add_catalog("en", catalog(R"({"doc":{"untitled":"Nameless"},"ask":{"extra":"More"}})"));
    EXPECT_EQ(m.t("doc.untitled"), "Nameless");
    EXPECT_EQ(m.t("ask.extra"), "More");
    EXPECT_EQ(m.t("ask.discard"), "Discard changes");  // the rest of the record stays
    m.add_catalog("de", catalog(R"({"doc":{"untitled":"Unbenannt"}})"));
    m.set_locale("de");
    EXPECT_EQ(m.locale(), "de");
    EXPECT_EQ(m.t("doc.untitled"), "Unbenannt");
    EXPECT_EQ(m.t("ask.discard"), "Discard changes");
}

TEST(Messages, PluralFormsFollowTheLanguage) {
    Messages en;
    Messages fr = french();
    EXPECT_EQ(en.tn("status.words", 0), "0 words");
    EXPECT_EQ(en.tn("status.words", 1), "1 word");
    EXPECT_EQ(en.tn("status.words", 2), "2 words");
    EXPECT_EQ(fr.tn("status.words", 0), "0 mot");
    EXPECT_EQ(fr.tn("status.words", 1), "1 mot");
    EXPECT_EQ(fr.tn("status.words", 2), "2 mots");
    // The count goes in with the language's grouping, unless the caller gives its own.
    EXPECT_EQ(en.tn("status.words", 12345), "12,345 words");
    EXPECT_EQ(fr.tn("status.words", 12345), "12\u202f345 mots");
    EXPECT_EQ(en.tn("status.words", 3, {{"count", "three"}}), "three words");
    EXPECT_EQ(en.tn("more.waiting", 1, {{"name", "b.odt"}}), "1 more file waits: b.odt");
    // A text where a record is expected, or nothing at all, gives the key.
    EXPECT_EQ(en.tn("doc.untitled", 2), "doc.untitled");
    EXPECT_EQ(en.tn("no.such", 2), "no.such");
}

TEST(Messages, PluralWithoutTheChosenFormTakesOther) {
    Messages m;
    m.add_catalog("en", catalog(R"({"x":{"other":"{count} things"},"y":{"one":"one thing"}})"));
    EXPECT_EQ(m.tn("x", 1), "1 things");
    EXPECT_EQ(m.tn("y", 2), "y");
}

TEST(Plural, Categories) {
    struct Row {
        const char* lang;
        double n;
        const char* category;
    } rows[] = {
        {"en", 0, "other"}, {"en", 1, "one"}, {"en", 1.5, "other"}, {"en", 2, "other"}, {"en", -1, "one"},
        {"fr", 0, "one"},   {"fr", 1, "one"}, {"fr", 1.5, "one"},   {"fr", 2, "other"}, {"fr", 1e6, "other"},
        {"de", 1, "one"},
    };
    for (auto& r : rows) EXPECT_EQ(plural_category(r.lang, r.n), r.category) << r.lang << " " << r.n;
}

TEST(Number, LanguageForms) {
    struct Row {
        const char* lang;
        double value;
        int max_fraction;
        const char* text;
    } rows[] = {
        {"en", 0, 3, "0"},
        {"en", 1234.5, 3, "1,234.5"},
        {"fr", 1234.5, 3, "1\u202f234,5"},
        {"fr", 1000, 3, "1\u202f000"},
        {"en", 999, 3, "999"},
        {"en", 1234567.891, 1, "1,234,567.9"},
        {"en", 1.25, 1, "1.3"},      // half away from zero on the decimal value
        {"en", 0.1 + 0.2, 3, "0.3"},
        {"en", 2.5, 0, "3"},
        {"en", 999.96, 1, "1,000"},  // the carry reaches a new digit
        {"en", -1234.5, 0, "-1,235"},
        {"en", -0.0001, 2, "-0"},    // the sign stays on what rounds to zero, as the platform writes it
        {"fr", 0.5, 1, "0,5"},
        {"en", 1e21, 0, "1,000,000,000,000,000,000,000"},
        {"en", 0.000123, 5, "0.00012"},
    };
    for (auto& r : rows) {
        NumberOptions o;
        o.max_fraction = r.max_fraction;
        EXPECT_EQ(format_number(r.lang, r.value, o), r.text) << r.lang << " " << r.value;
    }
    NumberOptions fixed;
    fixed.min_fraction = 2;
    fixed.max_fraction = 2;
    EXPECT_EQ(format_number("fr", 3, fixed), "3,00");
    EXPECT_EQ(plain_number(3), "3");
    EXPECT_EQ(plain_number(-0.25), "-0.25");
    EXPECT_EQ(plain_number(12345), "12345");
}

TEST(Messages, FormatKinds) {
    Messages fr = french();
    EXPECT_EQ(fr.format(2048.25, "number"), "2\u202f048,25");
    try {
        fr.format(1, "weight");
        FAIL() << "an unknown kind must fail";
    } catch (const oru::Error& e) {
        EXPECT_EQ(std::string(e.what()), "i18n.format: unknown type \"weight\"");
    }
}

TEST(Language, ChoiceFollowsTheCandidatesInOrder) {
    EXPECT_EQ(choose_language({"fr-CA"}), "fr");
    EXPECT_EQ(choose_language({"de"}), "en");
    EXPECT_EQ(choose_language({"de-DE", "FR_be", "en"}), "fr");
    EXPECT_EQ(choose_language({"", "-x", "en-GB", "fr"}), "en");
    EXPECT_EQ(choose_language({}), "en");
    EXPECT_EQ(primary_language("PT_br"), "pt");
}

}  // namespace
