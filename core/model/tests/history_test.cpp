// The undo history: what joins an undo unit, what opens a new one, undo and redo by stored records
// and by inverses.
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/equal.h"
#include "model/history.h"

namespace oru::model {
namespace {
using namespace fixture;

// Types `text` at the end of paragraph `block` at time `time`, records it, returns the new document.
DocPtr type(History& h, const DocPtr& d, const std::string& block, std::int64_t at, std::string_view text, double time,
            std::string origin = "typing") {
    Transaction tr = tx({replace_step(block, at, at, {t(text)})}, std::move(origin), time);
    auto r = apply_transaction(d, tr);
    h.record(d, tr, r);
    return r.doc;
}

TEST(History, TypingWithinASecondJoinsOneUnitAndASpaceAfterAWordOpensTheNext) {
    History h;
    DocPtr d0 = doc({p("p1"), p("p2")});
    DocPtr d = type(h, d0, "p1", 0, "a", 100);
    d = type(h, d, "p1", 1, "b", 300);
    DocPtr after_ab = d;
    d = type(h, d, "p1", 2, " ", 500);
    d = type(h, d, "p1", 3, " ", 600);  // further spaces join the unit the first opened
    d = type(h, d, "p1", 4, "c", 700);
    EXPECT_EQ(h.size().undo, 2u);
    EXPECT_EQ(*h.undo_entries()[0].typed, u"ab");
    EXPECT_EQ(*h.undo_entries()[1].typed, u"  c");

    auto u = h.undo(d);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->doc, after_ab);  // the stored record, not a rebuilt one
    auto u2 = h.undo(u->doc);
    EXPECT_EQ(u2->doc, d0);
    EXPECT_FALSE(h.undo(u2->doc));
    EXPECT_EQ(h.size().redo, 2u);
    auto r = h.redo(u2->doc);
    EXPECT_EQ(r->doc, after_ab);
    EXPECT_EQ(h.redo(r->doc)->doc, d);
    EXPECT_FALSE(h.canRedo());
}

TEST(History, APauseAnotherParagraphOrAnotherOriginOpensANewUnit) {
    History h;
    DocPtr d = doc({p("p1"), p("p2")});
    d = type(h, d, "p1", 0, "a", 0);
    d = type(h, d, "p1", 1, "b", 1000);  // exactly joinMs later: still joined
    d = type(h, d, "p1", 2, "c", 2001);  // pause longer than a second
    d = type(h, d, "p2", 0, "x", 2100);  // another paragraph
    d = type(h, d, "p2", 1, "y", 2200, "paste");
    d = type(h, d, "p2", 2, "z", 2300, "paste");  // paste never joins
    EXPECT_EQ(h.size().undo, 5u);
    d = type(h, d, "p2", 3, "w", 2250);  // a clock going back does not join
    EXPECT_EQ(h.size().undo, 6u);
}

TEST(History, DeletesJoinLikeTyping) {
    History h;
    DocPtr d0 = doc({p("p1", "abcd")});
    DocPtr d = d0;
    for (int i = 0; i < 3; ++i) {
        Transaction tr = tx({replace_step("p1", 3 - i, 4 - i, {})}, "delete", 10.0 * i);
        auto r = apply_transaction(d, tr);
        h.record(d, tr, r);
        d = r.doc;
    }
    EXPECT_EQ(h.size().undo, 1u);
    EXPECT_EQ(h.undo(d)->doc, d0);
}

TEST(History, IgnoresTransactionsThatChangeNothingAndANewEditEmptiesRedo) {
    History h;
    DocPtr d = doc({p("p1", "a")});
    Transaction nothing = tx({replace_step("p1", 0, 0, {})});
    h.record(d, nothing, apply_transaction(d, nothing));
    EXPECT_FALSE(h.canUndo());
    d = type(h, d, "p1", 1, "b", 0);
    d = h.undo(d)->doc;
    EXPECT_TRUE(h.canRedo());
    d = type(h, d, "p1", 1, "c", 5000);
    EXPECT_FALSE(h.canRedo());
}

TEST(History, UndoOnAnotherDocumentAppliesTheInversesAndReturnsTheSelection) {
    History h;
    DocPtr d0 = doc({p("p1", "ab"), p("p2", "x")});
    Transaction tr = tx({split_step("p1", 1, "n1")});
    tr.selectionBefore = Selection{{"p1", 1}, {"p1", 1}};
    tr.selectionAfter = Selection{{"n1", 0}, {"n1", 0}};
    auto r = apply_transaction(d0, tr);
    h.record(d0, tr, r);
    // Something else changed p2 in between (not recorded): undo must apply the inverse.
    auto other = apply_transaction(r.doc, tx({replace_step("p2", 1, 1, {t("y")})}));
    auto u = h.undo(other.doc);
    ASSERT_TRUE(u);
    EXPECT_EQ(body_text(*u->doc), "p1:ab | p2:xy");
    EXPECT_EQ(u->selection, tr.selectionBefore);
    EXPECT_EQ(u->changed, (std::set<std::string>{"p1", "n1"}));
    auto re = h.redo(u->doc);
    EXPECT_EQ(body_text(*re->doc), "p1:a | n1:b | p2:xy");
    EXPECT_EQ(re->selection, tr.selectionAfter);
}

TEST(History, KeepsAtMostLimitEntries) {
    History h({.joinMs = 1000, .limit = 3});
    DocPtr d = doc({p("p1")});
    for (int i = 0; i < 5; ++i) d = type(h, d, "p1", i, "x", i * 5000.0);
    EXPECT_EQ(h.size().undo, 3u);
    h.clear();
    EXPECT_FALSE(h.canUndo());
}

TEST(ClosingChecks, AStoryMayBeEmptyBetweenStepsButNotAtTheEnd) {
    DocPtr d = doc({p("p1", "a")});
    auto r = apply_transaction(d, tx({remove_blocks_step({"p1"}), insert_blocks_step(Container::story("body"), 0, {p("n1")})}));
    EXPECT_EQ(body_text(*r.doc), "n1:");
    auto back = apply_transaction(r.doc, r.inverse);
    EXPECT_TRUE(deep_equal(*back.doc, *d));
}

TEST(ClosingChecks, ATouchedParagraphIsNormalisedOnce) {
    DocPtr d = doc({p("p1", {t("ab", bold()), t("cd")})});
    auto r = apply_transaction(d, tx({mark_step("p1", 2, 4, bold(), {})}));
    ASSERT_EQ(r.doc->stories.body[0]->inlines.size(), 1u);
    EXPECT_EQ(text_of(*r.doc->stories.body[0]), "abcd");
}

}  // namespace
}  // namespace oru::model
