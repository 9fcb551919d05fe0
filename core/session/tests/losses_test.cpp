// The loss collector and the finished texts shown to the user.
#include "session/losses.h"

#include <gtest/gtest.h>

#include "i18n/messages.h"
#include "session/reasons.h"
#include "session/visible.h"

namespace {

using namespace oru::session;
using oru::i18n::Messages;

// add sums counts per key and keeps each name once, in order of first use. font is 1+2=3 and style
// is 1+1+1=3 with names Fancy and Other. add_all then makes font 3+1=4 and appends table as the
// third entry.
TEST(LossRecord, KeepsOrderOfFirstUseAndCounts) {
    LossRecord r;
    r.add("font");
    r.add("style", 1, "Fancy");
    r.add("font", 2);
    r.add("style", 1, "Other");
    r.add("style", 1, "Fancy");
    ASSERT_EQ(r.entries().size(), 2u);
    EXPECT_EQ(r.entries()[0], (LossEntry{"font", 3, {}}));
    EXPECT_EQ(r.entries()[1], (LossEntry{"style", 3, {"Fancy", "Other"}}));
    LossRecord more;
    more.add("table");
    more.add("font");
    r.add_all(more);
    EXPECT_EQ(r.entries()[0].n, 4);
    EXPECT_EQ(r.entries()[2].key, "table");
}

// Texts follow the order of the record. Style names are listed without a count, and page and
// encoding carry no count either.
TEST(LossTexts, EnglishAndFrench) {
    Messages en, fr({"fr", "en", nullptr});
    LossRecord r;
    r.add("style", 1, "Fancy");
    r.add("style", 1, "Plain");
    r.add("font", 3);
    r.add("island.chart", 2);
    // With no text of its own, this kind falls back to the generic objects text, shown as "objects
    // (1)".
    r.add("island.smartArt");  // a kind without its own text
    r.add("page");
    r.add("encoding");
    r.add("table", 1234);
    EXPECT_EQ(loss_texts(r, translate_with(en)),
              (std::vector<std::string>{"the paragraph styles “Fancy”, “Plain” (their paragraphs as Normal text)",
                                        "fonts (3)", "charts (2)", "objects (1)", "the page size and margins",
                                        "the Windows-1252 encoding (written as UTF-8)",
                                        "tables (as lines of tab-separated cells) (1234)"}));
    // Counts are formatted through the number function passed in. Without it English prints 1234
    // bare, while French groups it as 1 234 with a narrow no-break space.
    auto number = [&fr](double n) { return fr.number(n); };
    auto texts = loss_texts(r, translate_with(fr), number);
    EXPECT_EQ(texts[0], "les styles de paragraphe «\u00a0Fancy\u00a0», «\u00a0Plain\u00a0» (leurs paragraphes en texte normal)");
    EXPECT_EQ(texts[1], "les polices (3)");
    EXPECT_EQ(texts[6], "les tableaux (en lignes de cellules séparées par des tabulations) (1\u202f234)");
}

// is_counted decides whether a text ends in "(n)". Keys outside the first list are counted.
TEST(LossTexts, OnlyTheListedKeysGoWithoutCount) {
    for (const char* k : {"page", "encoding", "frontMatter", "headers", "footers", "sideKinds", "style"})
        EXPECT_FALSE(is_counted(k)) << k;
    for (const char* k : {"charStyle", "notes", "emphasis", "island.field", "formatting", "rule"})
        EXPECT_TRUE(is_counted(k)) << k;
}

TEST(Failures, MessagesByReason) {
    Messages en, fr({"fr", "en", nullptr});
    EXPECT_EQ(failure_message({Reason::size, "big.docx", std::nullopt}, translate_with(en)),
              "“big.docx” is larger than 100 MB.");
    EXPECT_EQ(failure_message({Reason::write, std::nullopt, std::nullopt}, translate_with(en)),
              "“Untitled” could not be written.");
    EXPECT_EQ(failure_message({Reason::unsaveable, std::nullopt, "format/no-origin"}, translate_with(fr)),
              "«\u00a0Sans titre\u00a0» ne peut pas être enregistré\u00a0: il n’a pas été ouvert depuis un fichier.");
    // The detail is the code when there is one, else the reason's name.
    EXPECT_EQ(failure_detail({Reason::damaged, "x", "odf/parse-error"}), "odf/parse-error");
    EXPECT_EQ(failure_detail({Reason::empty, "x", std::nullopt}), "empty");
    for (Reason r : {Reason::empty, Reason::size, Reason::legacy, Reason::rtf, Reason::package, Reason::unknown,
                     Reason::damaged, Reason::read, Reason::write, Reason::rename, Reason::unsaveable, Reason::encrypted,
                     Reason::odt_template, Reason::missing, Reason::memory, Reason::save_memory}) {
        // Each reason must have an English text, a French text that differs from the English, and
        // a name that parses back to the same reason.
        EXPECT_NE(en.t(message_key(r)), message_key(r)) << "no text for " << message_key(r);
        EXPECT_NE(fr.t(message_key(r)), en.t(message_key(r))) << "no French text for " << message_key(r);
        EXPECT_EQ(parse_reason(reason_name(r)), r);
    }
    // A retry is offered for these open failures but not for the write failures below.
    EXPECT_TRUE(offers_retry(Reason::damaged));
    EXPECT_TRUE(offers_retry(Reason::memory));
    EXPECT_FALSE(offers_retry(Reason::write));
    EXPECT_FALSE(offers_retry(Reason::save_memory));
}

// The reasons added to the common ones, word for word in both languages.
TEST(Failures, PasswordsMemoryTemplatesAndMissingFiles) {
    Messages en, fr({"fr", "en", nullptr});
    struct Row {
        Reason reason;
        const char* en;
        const char* fr;
    } rows[] = {
        {Reason::encrypted, "“r.docx” is protected by a password: it cannot be opened here.",
         "«\u00a0r.docx\u00a0» est protégé par un mot de passe\u00a0: il ne peut pas être ouvert ici."},
        {Reason::odt_template, "“r.docx” is an ODT template: ORU Writer opens ODT documents, not templates.",
         "«\u00a0r.docx\u00a0» est un modèle ODT\u00a0: ORU Writer ouvre les documents ODT, pas les modèles."},
        {Reason::missing, "“r.docx” does not exist.", "«\u00a0r.docx\u00a0» n’existe pas."},
        {Reason::memory, "“r.docx” could not be opened: there is not enough memory.",
         "«\u00a0r.docx\u00a0» n’a pas pu être ouvert\u00a0: la mémoire disponible ne suffit pas."},
        {Reason::save_memory, "“r.docx” could not be saved: there is not enough memory.",
         "«\u00a0r.docx\u00a0» n’a pas pu être enregistré\u00a0: la mémoire disponible ne suffit pas."},
    };
    // The name is quoted with the language's own marks: curly quotes in English, guillemets with
    // no-break spaces in French.
    for (const auto& r : rows) {
        EXPECT_EQ(failure_message({r.reason, "r.docx", std::nullopt}, translate_with(en)), r.en);
        EXPECT_EQ(failure_message({r.reason, "r.docx", std::nullopt}, translate_with(fr)), r.fr);
    }
    // Codes from the readers and writers: only memory and passwords have reasons of their own.
    EXPECT_EQ(open_failure_reason("format/out-of-memory"), Reason::memory);
    EXPECT_EQ(open_failure_reason("odf/parse-error/encrypted"), Reason::encrypted);
    EXPECT_EQ(open_failure_reason("odf/parse-error/pkg"), Reason::damaged);
    EXPECT_EQ(open_failure_reason("encrypted"), Reason::damaged);
    EXPECT_EQ(save_failure_reason("format/out-of-memory"), Reason::save_memory);
    EXPECT_EQ(save_failure_reason("format/no-origin"), Reason::unsaveable);
}

// A name from a file is shown as it is, never acted on: controls, direction marks and bytes that
// are not UTF-8 become escapes, in the failure messages as everywhere names are quoted.
TEST(VisibleText, NamesAndTerminalLines) {
    struct Row {
        std::string in, name, line;
    } rows[] = {
        {"report.docx", "report.docx", "report.docx"},
        {"caf\u00e9 \u65e5\u672c.odt", "caf\u00e9 \u65e5\u672c.odt", "caf\u00e9 \u65e5\u672c.odt"},
        {"a\x1b[31mred", "a\\x1B[31mred", "a\\x1B[31mred"},
        {"bell\x07", "bell\\x07", "bell\\x07"},
        {"two\nlines\tand tab", "two\\x0Alines\\x09and tab", "two\nlines\tand tab"},
        {"cr\rover", "cr\\x0Dover", "cr\\x0Dover"},
        {std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
        {"evil\u202Etxt.exe", "evil\\u202Etxt.exe", "evil\u202Etxt.exe"},
        {"zero\u200Bwidth", "zero\\u200Bwidth", "zero\u200Bwidth"},
        {"c1 \u009B2J", "c1 \\u009B2J", "c1 \\u009B2J"},
        {"del\x7f", "del\\x7F", "del\\x7F"},
        {"bad \xff\xc3 utf-8", "bad \\xFF\\xC3 utf-8", "bad \\xFF\\xC3 utf-8"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80", "surrogate \\xED\\xA0\\x80"},
    };
    for (const auto& r : rows) {
        // visible_name escapes every control, including newline and tab. terminal_text keeps
        // newline, tab, direction marks and zero-width characters but escapes ESC, C1 controls,
        // DEL and bytes that are not UTF-8.
        EXPECT_EQ(visible_name(r.in), r.name) << r.in;
        EXPECT_EQ(terminal_text(r.in), r.line) << r.in;
    }
    // The escape sequence in the name comes out as visible text inside the message.
    EXPECT_EQ(failure_message({Reason::read, "x\x1b]0;pwned\x07.txt", std::nullopt}, translate_with(Messages())),
              "“x\\x1B]0;pwned\\x07.txt” could not be read from the device.");
    // Cut by characters, never inside one, with an ellipsis only when something was cut.
    EXPECT_EQ(visible_name("\u00e9\u00e9\u00e9\u00e9", 3), "\u00e9\u00e9\u00e9\u2026");
    EXPECT_EQ(visible_name("\u00e9\u00e9\u00e9", 3), "\u00e9\u00e9\u00e9");
    EXPECT_EQ(visible_name("ab\x1b", 2), "ab\u2026");
}

// A style name of any length is quoted cut short; the list stays one readable line.
TEST(LossTexts, LongAndHostileStyleNamesAreCut) {
    Messages en;
    LossRecord r;
    // A 20 MiB name is cut to kQuotedNameChars characters plus an ellipsis. The second name keeps
    // its ESC and newline as escapes, and both stay in one text because both were added under the
    // style key.
    r.add("style", 1, std::string(20 * 1024 * 1024, 'S'));
    r.add("style", 1, "Head\x1b[2Jing\nTwo");
    auto texts = loss_texts(r, translate_with(en));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "the paragraph styles “" + std::string(kQuotedNameChars, 'S') +
                            "…”, “Head\\x1B[2Jing\\x0ATwo” (their paragraphs as Normal text)");
}

}  // namespace
