// The loss collector and the finished texts shown to the user.
#include "session/losses.h"

#include <gtest/gtest.h>

#include "i18n/messages.h"
#include "session/reasons.h"

namespace {

using namespace oru::session;
using oru::i18n::Messages;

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

TEST(LossTexts, EnglishAndFrench) {
    Messages en, fr({"fr", "en", nullptr});
    LossRecord r;
    r.add("style", 1, "Fancy");
    r.add("style", 1, "Plain");
    r.add("font", 3);
    r.add("island.chart", 2);
    r.add("island.smartArt");  // a kind without its own text
    r.add("page");
    r.add("encoding");
    r.add("table", 1234);
    EXPECT_EQ(loss_texts(r, translate_with(en)),
              (std::vector<std::string>{"the paragraph styles “Fancy”, “Plain” (their paragraphs as Normal text)",
                                        "fonts (3)", "charts (2)", "objects (1)", "the page size and margins",
                                        "the Windows-1252 encoding (written as UTF-8)",
                                        "tables (as lines of tab-separated cells) (1234)"}));
    auto number = [&fr](double n) { return fr.number(n); };
    auto texts = loss_texts(r, translate_with(fr), number);
    EXPECT_EQ(texts[0], "les styles de paragraphe «\u00a0Fancy\u00a0», «\u00a0Plain\u00a0» (leurs paragraphes en texte normal)");
    EXPECT_EQ(texts[1], "les polices (3)");
    EXPECT_EQ(texts[6], "les tableaux (en lignes de cellules séparées par des tabulations) (1\u202f234)");
}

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
    EXPECT_EQ(failure_detail({Reason::damaged, "x", "odf/parse-error"}), "odf/parse-error");
    EXPECT_EQ(failure_detail({Reason::empty, "x", std::nullopt}), "empty");
    for (Reason r : {Reason::empty, Reason::size, Reason::legacy, Reason::rtf, Reason::package, Reason::unknown,
                     Reason::damaged, Reason::read, Reason::write, Reason::rename, Reason::unsaveable}) {
        EXPECT_NE(en.t(message_key(r)), message_key(r)) << "no text for " << message_key(r);
        EXPECT_EQ(parse_reason(reason_name(r)), r);
    }
    EXPECT_TRUE(offers_retry(Reason::damaged));
    EXPECT_FALSE(offers_retry(Reason::write));
}

}  // namespace
