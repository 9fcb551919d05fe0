// Each step kind's main path through the shared checker (expected result, inverse, JSON forms,
// structural sharing).
#include <gtest/gtest.h>

#include "base/utf.h"
#include "checker.h"
#include "model/model_error.h"
#include "model/query.h"

namespace oru::model {
namespace {
using namespace fixture;

// Inserting at 5..5 of "hello" appends, since its length is a valid offset. Removing 1..4 drops
// "ell" and leaves "ho". Replacing 0..5 of p2 swaps in one bold run while p1 stays as it was.
TEST(ReplaceStep, InsertsDeletesAndReplacesText) {
    DocPtr d = doc({p("p1", "hello"), p("p2", "world")});
    check_edit(d, tx({replace_step("p1", 5, 5, {t("!")})}), doc({p("p1", "hello!"), p("p2", "world")}));
    check_edit(d, tx({replace_step("p1", 1, 4, {})}), doc({p("p1", "ho"), p("p2", "world")}));
    check_edit(d, tx({replace_step("p2", 0, 5, {t("there", bold())})}),
               doc({p("p1", "hello"), p("p2", {t("there", bold())})}));
}

// An empty range with no inlines changes nothing, so the very same DocPtr comes back and no block
// id is reported as changed.
TEST(ReplaceStep, EmptyRangeWithoutInlinesKeepsTheSameDocument) {
    DocPtr d = doc({p("p1", "hello")});
    auto r = apply_transaction(d, tx({replace_step("p1", 2, 2, {})}));
    EXPECT_EQ(r.doc, d);
    EXPECT_TRUE(r.changed.empty());
}

// An island takes one offset: "a" sits at 0, the island at 1 to 2 and "b" at 2 to 3. A node
// reusing id f1 is accepted here, where the old f1 lies inside the replaced range. replace_used_id
// in the refusals shows that reusing an id held elsewhere is refused.
TEST(ReplaceStep, AnIslandCanBeReplacedByAnEditedCopyOfItself) {
    DocPtr d = doc({p("p1", {t("a"), island("f1"), t("b")})});
    auto edited = island_node({.id = "f1", .kind = "field", .label = "NUMPAGES"});
    check_edit(d, tx({replace_step("p1", 1, 2, {edited})}), doc({p("p1", {t("a"), edited, t("b")})}));
}

// Replacing "cd" (2 to 4) with bold "XY" leaves two adjacent runs with equal marks. Normalising
// merges them into the single run "abXY".
TEST(ReplaceStep, NormalisesTheParagraphAfterwards) {
    DocPtr d = doc({p("p1", {t("ab", bold()), t("cd")})});
    auto r = check_edit(d, tx({replace_step("p1", 2, 4, {t("XY", bold())})}), doc({p("p1", {t("abXY", bold())})}));
    EXPECT_EQ(find_block(*r.doc, "p1")->node->inlines.size(), 1u);
}

// Marking 1 to 3 of "hello" cuts the run into "h", bold "el" and "lo". The second case adds
// nothing and removes bold, so only italic is left on the run.
TEST(MarkStep, SetsAndClearsMarksOnPartOfARun) {
    DocPtr d = doc({p("p1", "hello")});
    check_edit(d, tx({mark_step("p1", 1, 3, bold(), {})}),
               doc({p("p1", {t("h"), t("el", bold()), t("lo")})}));
    DocPtr b = doc({p("p1", {t("hello", json(R"({"bold":true,"italic":true})"))})});
    check_edit(b, tx({mark_step("p1", 0, 5, Value::empty_object(), {"bold"})}),
               doc({p("p1", {t("hello", json(R"({"italic":true})"))})}));
}

// Both cases return the same DocPtr, so neither counts as a change. One adds bold where bold is
// already set. The other marks a paragraph that holds only an island.
TEST(MarkStep, NothingToChangeKeepsTheDocument) {
    DocPtr d = doc({p("p1", {t("hello", bold())})});
    EXPECT_EQ(apply_transaction(d, tx({mark_step("p1", 0, 5, bold(), {})})).doc, d);
    DocPtr i = doc({p("p1", {island("f1")})});
    EXPECT_EQ(apply_transaction(i, tx({mark_step("p1", 0, 1, bold(), {})})).doc, i);
}

// Style, props and list are all set in one step. List level 2 fits within L1's 9 levels.
TEST(SetBlockStep, ReplacesAndRemovesParagraphAttributes) {
    DocumentOptions o;
    o.body = {p("p1", "a"), p("p2", "b")};
    o.lists = {{"L1", json(R"({"levels":9,"kind":"bullet"})")}};
    o.styles = {{"Heading1", json(R"({"name":"Heading 1","kind":"paragraph","outline":1})")}};
    DocPtr d = doc(o);
    DocumentOptions e = o;
    e.body = {paragraph_node({.id = "p1",
                              .style = "Heading1",
                              .props = json(R"({"align":"center"})"),
                              .list = ListRef{"L1", 2},
                              .inlines = {t("a")}}),
              p("p2", "b")};
    DocPtr expected = doc(e);
    auto r = check_edit(
        d, tx({set_block_step("p1", json(R"({"style":"Heading1","props":{"align":"center"},"list":{"listId":"L1","level":2}})"))}),
        expected);
    // The inverse names the old values, null for those that were absent.
    EXPECT_EQ(write_json(step_to_json(r.inverse.steps[0])),
              R"({"type":"setBlock","block":"p1","attrs":{"style":null,"props":{},"list":null}})");
    // Setting p1's absent style to null and its props to {} matches what p1 already had, so the
    // result is the same pointer.
    EXPECT_EQ(apply_transaction(d, tx({set_block_step("p1", json(R"({"style":null,"props":{}})"))})).doc, d);
}

// The expected table copies the block that grid builds and swaps only its props, so its rows and
// cells stay exactly as grid made them.
TEST(SetBlockStep, ReplacesATablesProps) {
    DocPtr d = doc({p("p1"), grid("t1", 2, 2)});
    DocPtr expected = doc({p("p1"), [] {
                               auto g = std::make_shared<Block>(*grid("t1", 2, 2));
                               g->props = json(R"({"borders":"none"})");
                               return BlockPtr(g);
                           }()});
    check_edit(d, tx({set_block_step("t1", json(R"({"props":{"borders":"none"}})"))}), expected);
}

// Without attributes, the new paragraph copies p1's style, props and lang. Passing an empty
// SplitAttrs gives n1 none of them. Splitting at 5, the end of "hello", leaves p1 whole and n1
// empty.
TEST(SplitStep, CopiesTheParagraphOrTakesTheGivenAttributes) {
    auto styled = [](std::string id, std::string text) {
        return paragraph_node({.id = std::move(id), .style = "Quote", .props = json(R"({"align":"right"})"),
                               .inlines = text.empty() ? Inlines{} : Inlines{t(text)}, .lang = "fr-FR"});
    };
    DocPtr d = doc({styled("p1", "hello")});
    check_edit(d, tx({split_step("p1", 2, "n1")}), doc({styled("p1", "he"), styled("n1", "llo")}));
    check_edit(d, tx({split_step("p1", 5, "n1", SplitAttrs{})}),
               doc({styled("p1", "hello"), p("n1")}));
    // At offset 0 every inline moves to the new paragraph.
    check_edit(d, tx({split_step("p1", 0, "n1")}), doc({styled("p1", ""), styled("n1", "hello")}));
}

// The expected document shows that the joined paragraph keeps only p1's attributes. p2's style,
// list and lang vanish with it, and "hello " plus "world" reads "hello world".
TEST(JoinStep, AppendsTheSecondParagraphAndItsAttributesComeBackOnUndo) {
    auto second = paragraph_node({.id = "p2", .style = "Quote", .list = ListRef{"L9", 1}, .inlines = {t("world")},
                                  .lang = "de"});
    DocPtr d = doc({p("p1", "hello "), second, p("p3", "!")});
    check_edit(d, tx({join_step("p1", "p2")}), doc({p("p1", "hello world"), p("p3", "!")}));
}

// A join works within a cell's block list, and p9 after the table is left alone.
TEST(JoinStep, JoinsInsideACell) {
    DocPtr d = doc({table("t1", {row("r1", {cell("c1", {p("a", "x"), p("b", "y")})})}), p("p9", "after")});
    check_edit(d, tx({join_step("a", "b")}),
               doc({table("t1", {row("r1", {cell("c1", {p("a", "xy")})})}), p("p9", "after")}));
}

// Index 1 in the body puts the new blocks after p1 and before t1, in the order given.
TEST(InsertBlocksStep, InsertsIntoAStoryAndIntoACell) {
    DocPtr d = doc({p("p1", "a"), grid("t1", 1, 2)});
    check_edit(d, tx({insert_blocks_step(Container::story("body"), 1, {p("n1", "new"), grid("n2", 1, 1)})}),
               doc({p("p1", "a"), p("n1", "new"), grid("n2", 1, 1), grid("t1", 1, 2)}));
    auto r = apply_transaction(d, tx({insert_blocks_step(Container::cell("t1.r0c1"), 1, {p("n1", "in cell")})}));
    auto found = find_block(*r.doc, "n1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->container, Container::cell("t1.r0c1"));
    // Reads as body index 1 (t1), row 0, cell 1, block 1, which is after the cell's existing
    // paragraph.
    EXPECT_EQ(found->path, (std::vector<std::size_t>{1, 0, 1, 1}));
    // Only the inserted block is reported as changed, not the cell or table around it.
    EXPECT_EQ(r.changed, (std::vector<std::string>{"n1"}));
    // Structural sharing: an untouched block keeps the same node pointer in the new document.
    EXPECT_EQ(find_block(*r.doc, "p1")->node, find_block(*d, "p1")->node);
}

// The empty text run is dropped and "a" and "b" merge, leaving one inline.
TEST(InsertBlocksStep, NormalisesTheInsertedBlocks) {
    DocPtr d = doc({p("p1")});
    auto r = apply_transaction(d, tx({insert_blocks_step(Container::story("body"), 0, {p("n1", {t("a"), t(""), t("b")})})}));
    EXPECT_EQ(find_block(*r.doc, "n1")->node->inlines.size(), 1u);
}

TEST(RemoveBlocksStep, RemovesARunAndReinsertsTheSameRecordsOnUndo) {
    DocPtr d = doc({p("p1", "a"), p("p2", "b"), grid("t1", 1, 1), p("p4", "d")});
    auto r = check_edit(d, tx({remove_blocks_step({"p2", "t1"})}), doc({p("p1", "a"), p("p4", "d")}));
    // The changed list holds the removed blocks and also t1.p00, the paragraph inside the removed
    // grid.
    EXPECT_EQ(r.changed, (std::vector<std::string>{"p2", "t1", "t1.p00"}));
    auto back = apply_transaction(r.doc, r.inverse);
    // Undo puts back the very node that was removed, not a rebuilt copy.
    EXPECT_EQ(find_block(*back.doc, "t1")->node, find_block(*d, "t1")->node);
}

// doc(o) is given no sections, yet it is expected to carry s1 with no start, and the step edits
// s1. No block changes, so changed stays empty.
TEST(SetSectionStep, ReplacesPropsAndStart) {
    DocumentOptions o;
    o.body = {p("p1"), p("p2")};
    DocPtr d = doc(o);
    DocumentOptions e = o;
    auto s1 = std::make_shared<Section>(Section{"s1", std::nullopt, json(R"({"pageSize":{"w":12240,"h":15840}})")});
    e.sections = std::vector<SectionPtr>{s1};
    auto r = check_edit(d, tx({set_section_step("s1", json(R"({"props":{"pageSize":{"w":12240,"h":15840}}})"))}), doc(e));
    EXPECT_TRUE(r.changed.empty());
}

TEST(DefineSteps, AddAndRemoveListsStoriesAssetsAndStyles) {
    DocPtr d = doc({p("p1")});
    DocumentOptions e;
    e.body = {p("p1")};
    e.lists = {{"L1", json(R"({"levels":9})")}};
    check_edit(d, tx({define_list_step("L1", json(R"({"levels":9})"))}), doc(e));

    e = {};
    e.body = {p("p1")};
    e.headers = {{"h1", {p("hp", "Header")}}};
    check_edit(d, tx({define_story_step("headers/h1", std::vector<BlockPtr>{p("hp", "Header")})}), doc(e));
    // defineStory with nullopt removes the header again, giving back a document equal to d.
    check_edit(doc(e), tx({define_story_step("headers/h1", std::nullopt)}), d);

    auto png = std::make_shared<Asset>(Asset{std::make_shared<Bytes>(Bytes{0x89, 'P', 'N', 'G'}), "image/png", nullptr});
    e = {};
    e.body = {p("p1")};
    e.assets = {{"img1", png}};
    check_edit(d, tx({define_asset_step("img1", png)}), doc(e));

    e = {};
    e.body = {p("p1")};
    e.styles = {{"Quote", json(R"({"name":"Quote","kind":"paragraph","defined":{"base":null,"props":{"align":"center"}}})")}};
    check_edit(d, tx({define_style_step("Quote", e.styles[0].second)}), doc(e));
}

// Assets compare by their bytes pointer. A new Asset that shares the same Bytes object is no
// change and returns d. Equal bytes held in a new object yield a new document.
TEST(DefineAssetStep, TheSameBytesObjectIsNoChange) {
    auto bytes = std::make_shared<Bytes>(Bytes{1, 2, 3});
    DocumentOptions o;
    o.body = {p("p1")};
    o.assets = {{"img1", std::make_shared<Asset>(Asset{bytes, "image/png", nullptr})}};
    DocPtr d = doc(o);
    auto copy = std::make_shared<Asset>(Asset{bytes, "image/png", nullptr});
    EXPECT_EQ(apply_transaction(d, tx({define_asset_step("img1", copy)})).doc, d);
    auto other = std::make_shared<Asset>(Asset{std::make_shared<Bytes>(Bytes{1, 2, 3}), "image/png", nullptr});
    EXPECT_NE(apply_transaction(d, tx({define_asset_step("img1", other)})).doc, d);
}

// A style based on itself is accepted, unlike the S1-on-S2-on-S1 loop in the refusals. Another
// style can then take it as its base.
TEST(DefineStyleStep, AStyleBasedOnItselfIsAccepted) {
    DocumentOptions o;
    o.body = {p("p1")};
    o.styles = {{"Normal", json(R"({"name":"Normal","kind":"paragraph"})")}};
    DocPtr d = doc(o);
    Value entry = json(R"({"name":"Normal","kind":"paragraph","defined":{"base":"Normal","marks":{"bold":true}}})");
    auto r = apply_transaction(d, tx({define_style_step("Normal", entry)}));
    EXPECT_EQ(*r.doc->styles.find("Normal"), entry);
    Value chained = json(R"({"name":"Mine","kind":"paragraph","defined":{"base":"Normal"}})");
    EXPECT_TRUE(apply_transaction(r.doc, tx({define_style_step("Mine", chained)})).doc->styles.contains("Mine"));
}

// Split at 5 leaves " world" in n1, the replace removes its leading space, and the mark bolds all
// of p1. Each block appears once in changed, with p1 first. The inverse has one step per forward
// step, and the join that undoes the split comes last.
TEST(Transaction, StepsRunInOrderAndTheInverseUndoesThemAll) {
    DocPtr d = doc({p("p1", "hello world")});
    Transaction tr = tx({split_step("p1", 5, "n1"), replace_step("n1", 0, 1, {}), mark_step("p1", 0, 5, bold(), {})});
    tr.selectionBefore = Selection{{"p1", 5}, {"p1", 5}};
    tr.selectionAfter = Selection{{"n1", 0}, {"n1", 0}};
    auto r = check_edit(d, tr, doc({p("p1", {t("hello", bold())}), p("n1", "world")}));
    EXPECT_EQ(r.changed, (std::vector<std::string>{"p1", "n1"}));
    EXPECT_EQ(r.inverse.steps.size(), 3u);
    EXPECT_EQ(r.inverse.steps.front().type, "replace");
    EXPECT_EQ(r.inverse.steps.back().type, "join");
}

// Each add applies its step at once, so the second step can name the n1 that the first step made.
// body_text shows the blocks as id:text separated by " | ".
TEST(TransactionBuilder, AppliesEachStepAtOnce) {
    TransactionBuilder b(doc({p("p1", "ab")}));
    b.add(split_step("p1", 1, "n1")).add(replace_step("n1", 1, 1, {t("c")}));
    EXPECT_EQ(body_text(*b.doc()), "p1:a | n1:bc");
    EXPECT_EQ(b.steps().size(), 2u);
    // n1 comes after p1, so joining n1 with p1 is refused, and the refused step is not recorded.
    EXPECT_THROW(b.add(join_step("n1", "p1")), ModelError);
    EXPECT_EQ(b.steps().size(), 2u);
}

}  // namespace
}  // namespace oru::model
