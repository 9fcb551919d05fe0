// Building documents: node validation, normalisation, document validation and the queries.
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include "checker.h"
#include "model/equal.h"
#include "model/ids.h"
#include "model/model_error.h"
#include "model/query.h"

namespace oru::model {
namespace {
using namespace fixture;

// One refused input: name becomes the suffix of the generated test name, description is the JSON
// handed to document_from_json, and message is the exact what() text expected from the ModelError.
struct BadDescription {
    const char* name;
    const char* description;
    const char* message;
};

class CreateDocumentRefuses : public ::testing::TestWithParam<BadDescription> {};

// Passes only when parsing throws ModelError with exactly that message; if the input is accepted,
// ADD_FAILURE reports it, and any other exception type is not caught here and fails the test.
TEST_P(CreateDocumentRefuses, WithTheExactCodeAndDetail) {
    try {
        document_from_json(json(GetParam().description));
        ADD_FAILURE() << "accepted " << GetParam().description;
    } catch (const ModelError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Adjacent string literals join at compile time, so P("[3]") becomes a body holding one paragraph
// p1 whose inlines are [3].
#define P(inlines) R"({"body":[{"id":"p1","type":"paragraph","props":{},"inlines":)" inlines "}]}"
// Builds a body holding a single table t, with the given JSON as its rows.
#define CELLS(cells) R"({"body":[{"id":"t","type":"table","props":{},"rows":)" cells "}]}"

// Each message starts with the error code and then the detail. For list_level, level 3 against a
// list with 3 levels is refused, so the valid levels are 0 to 2. For duplicate_inline, an image id
// equal to its paragraph's id collides, so inline and block ids share one namespace. For
// span_past_table, colSpan 2 is refused in a table that is one column wide.
const BadDescription kBad[] = {
    {"inline_not_object", P("[3]"), "model/bad-node: an inline must be an object"},
    {"text_without_string", P(R"([{"type":"text","text":5,"marks":{}}])"), "model/bad-node: a text needs a string and a marks object"},
    {"text_marks_list", P(R"([{"type":"text","text":"a","marks":[]}])"), "model/bad-node: a text needs a string and a marks object"},
    {"unknown_mark", P(R"([{"type":"text","text":"a","marks":{"blink":true}}])"), R"(model/bad-node: unknown mark "blink")"},
    {"unknown_break", P(R"([{"type":"break","kind":"section"}])"), R"(model/bad-node: unknown break kind "section")"},
    {"image_without_asset", P(R"([{"type":"image","id":"i"}])"), "model/bad-node: an image needs an id and an asset"},
    {"island_without_label", P(R"([{"type":"island","id":"x","kind":"field"}])"),
     "model/bad-node: an island needs an id, a kind and a label"},
    {"comment_without_author", P(R"([{"type":"island","id":"x","kind":"comment","label":"","comment":{"text":"hi"}}])"),
     "model/bad-node: a comment needs its author and text"},
    {"unknown_inline", P(R"([{"type":"emoji"}])"), R"(model/bad-node: unknown inline type "emoji")"},
    {"block_without_id", R"({"body":[{"type":"paragraph"}]})", "model/bad-node: a block needs an id"},
    {"paragraph_inlines_not_list", R"({"body":[{"id":"p1","type":"paragraph","inlines":{}}]})",
     "model/bad-node: paragraph p1: props and inlines required"},
    {"paragraph_style", R"({"body":[{"id":"p1","type":"paragraph","style":3}]})", "model/bad-node: paragraph p1: style must be a name"},
    {"paragraph_lang", R"({"body":[{"id":"p1","type":"paragraph","lang":true}]})",
     "model/bad-node: paragraph p1: lang must be a language tag"},
    {"paragraph_list", R"({"body":[{"id":"p1","type":"paragraph","list":{"listId":"L","level":-1}}]})",
     "model/bad-node: paragraph p1: list must be { listId, level }"},
    {"table_rows", R"({"body":[{"id":"t","type":"table","rows":3}]})", "model/bad-node: table t: props and rows required"},
    {"island_kind", R"({"body":[{"id":"i","type":"island","label":"x"}]})", "model/bad-node: island i: kind and label required"},
    {"unknown_block", R"({"body":[{"id":"x","type":"chart"}]})", R"(model/bad-node: unknown block type "chart")"},
    {"row_without_cells", CELLS(R"([{"id":"r","cells":7}])"), "model/bad-node: a row needs an id, props and cells"},
    {"cell_without_id", CELLS(R"([{"id":"r","cells":[{"blocks":[]}]}])"), "model/bad-node: a cell needs an id, props and blocks"},
    {"empty_body", R"({"body":[]})", "model/invariant: story body holds no block"},
    {"empty_header", R"({"body":[{"id":"p","type":"paragraph"}],"headers":{"h1":[]}})", "model/invariant: story headers/h1 holds no block"},
    {"list_level", R"({"body":[{"id":"p","type":"paragraph","list":{"listId":"L","level":3}}],"lists":{"L":{"levels":3}}})",
     "model/invariant: paragraph p: list level 3 outside L (3 levels)"},
    {"table_no_row", CELLS("[]"), "model/invariant: table t holds no row"},
    {"row_no_cell", CELLS(R"([{"id":"r","cells":[]}])"), "model/invariant: row r holds no cell"},
    {"cell_no_block", CELLS(R"([{"id":"r","cells":[{"id":"c","blocks":[]}]}])"), "model/invariant: cell c holds no block"},
    {"span_fraction", CELLS(R"([{"id":"r","cells":[{"id":"c","props":{"colSpan":1.5},"blocks":[{"id":"p","type":"paragraph"}]}]}])"),
     "model/invariant: cell c: spans must be whole numbers from 1"},
    {"covered_with_span",
     CELLS(R"([{"id":"r","cells":[{"id":"c","props":{"covered":true,"rowSpan":2},"blocks":[{"id":"p","type":"paragraph"}]}]}])"),
     "model/invariant: cell c: a covered cell has no span"},
    {"span_past_table", CELLS(R"([{"id":"r","cells":[{"id":"c","props":{"colSpan":2},"blocks":[{"id":"p","type":"paragraph"}]}]}])"),
     "model/invariant: cell c: its span runs past the table"},
    {"span_over_plain_cell",
     CELLS(R"([{"id":"r0","cells":[{"id":"a","props":{"colSpan":2},"blocks":[{"id":"p1","type":"paragraph"}]},{"id":"b","blocks":[{"id":"p2","type":"paragraph"}]}]},
               {"id":"r1","cells":[{"id":"c","blocks":[{"id":"p3","type":"paragraph"}]},{"id":"d","blocks":[{"id":"p4","type":"paragraph"}]}]}])"),
     "model/invariant: cell a: b under its span is not covered"},
    {"two_spans",
     CELLS(R"([{"id":"r0","cells":[{"id":"a","blocks":[{"id":"p1","type":"paragraph"}]},{"id":"b","props":{"rowSpan":2},"blocks":[{"id":"p2","type":"paragraph"}]}]},
               {"id":"r1","cells":[{"id":"c","props":{"colSpan":2},"blocks":[{"id":"p3","type":"paragraph"}]},{"id":"d","props":{"covered":true},"blocks":[{"id":"p4","type":"paragraph"}]}]}])"),
     "model/invariant: cell d is under two spans"},
    {"covered_by_none",
     CELLS(R"([{"id":"r0","cells":[{"id":"a","blocks":[{"id":"p1","type":"paragraph"}]},{"id":"b","props":{"covered":true},"blocks":[{"id":"p2","type":"paragraph"}]}]}])"),
     "model/invariant: cell b is covered by no span"},
    {"no_section", R"({"body":[{"id":"p","type":"paragraph"}],"sections":[]})", "model/invariant: a document holds at least one section"},
    {"first_section_start", R"({"body":[{"id":"p","type":"paragraph"}],"sections":[{"id":"s1","start":"p"}]})",
     "model/invariant: section s1 is the first: it starts the document (start null)"},
    {"section_in_cell",
     R"({"body":[{"id":"p","type":"paragraph"},{"id":"t","type":"table","rows":[{"id":"r","cells":[{"id":"c","blocks":[{"id":"q","type":"paragraph"}]}]}]}],
         "sections":[{"id":"s1","start":null},{"id":"s2","start":"q"}]})",
     "model/invariant: section s2 starts at q, not a top-level body block"},
    {"section_at_first_block", R"({"body":[{"id":"p","type":"paragraph"},{"id":"q","type":"paragraph"}],"sections":[{"id":"s1","start":null},{"id":"s2","start":"p"}]})",
     "model/invariant: section s2 starts at p, not after the previous section's start"},
    {"sections_out_of_order",
     R"({"body":[{"id":"p","type":"paragraph"},{"id":"q","type":"paragraph"},{"id":"r","type":"paragraph"}],
         "sections":[{"id":"s1","start":null},{"id":"s2","start":"r"},{"id":"s3","start":"q"}]})",
     "model/invariant: section s3 starts at q, not after the previous section's start"},
    {"duplicate_block", R"({"body":[{"id":"p","type":"paragraph"}],"notes":{"n1":[{"id":"p","type":"paragraph"}]}})",
     "model/duplicate-id: id p is used twice"},
    {"duplicate_inline", P(R"([{"type":"image","id":"p1","asset":"a"}])"), "model/duplicate-id: id p1 is used twice"},
};

// The lambda turns each case's name into the test name, so a failure is reported under that case's
// name, for example empty_body.
INSTANTIATE_TEST_SUITE_P(All, CreateDocumentRefuses, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// With only a body given, the document gets format docx, one section s1 with a null start and
// empty props, and no lang.
TEST(CreateDocument, FillsTheDefaults) {
    DocPtr d = doc({p("p1")});
    EXPECT_EQ(d->format, "docx");
    ASSERT_EQ(d->sections.size(), 1u);
    EXPECT_EQ(d->sections[0]->id, "s1");
    EXPECT_FALSE(d->sections[0]->start);
    EXPECT_EQ(d->sections[0]->props, Value::empty_object());
    EXPECT_FALSE(d->lang);
    // A paragraph built with no props or inlines is written with props {} and inlines [].
    EXPECT_EQ(write_json(block_to_json(*d->stories.body[0])), R"({"id":"p1","type":"paragraph","props":{},"inlines":[]})");
}

// A list reference to an undefined list is accepted even at level 40; the level range is only
// checked against a definition, as the list_level case shows.
TEST(CreateDocument, AcceptsAListWithoutDefinition) {
    EXPECT_NO_THROW(doc({p_list("p1", "nowhere", 40)}));
}

// Trace: the two empty texts are dropped; bold "a" and bold "b" merge into "ab"; "c" has no source
// while "d" has src1, so they stay apart; "d" and "e" share src1 and merge into "de"; "f" has a
// different source. That leaves ab, c, de, f and the break: 5 inlines.
TEST(Normalisation, DropsEmptyTextAndMergesEqualRunsOfTheSameSource) {
    // The two sources are distinct allocations, and runs are compared by source pointer, not by
    // the int each holds.
    auto src1 = std::make_shared<int>(1), src2 = std::make_shared<int>(2);
    DocPtr d = doc({p("p1", {t(""), t("a", bold()), t("b", bold()), t("c"), t("d", {}, src1), t("e", {}, src1),
                             t("f", {}, src2), br(), t("")})});
    const Block& b = *d->stories.body[0];
    ASSERT_EQ(b.inlines.size(), 5u);
    EXPECT_EQ(text_of(b), "abcdef");
    EXPECT_TRUE(b.inlines[0]->text == u"ab" && b.inlines[0]->marks == bold());
    EXPECT_EQ(b.inlines[1]->text, u"c");
    EXPECT_EQ(b.inlines[2]->text, u"de");
    EXPECT_EQ(b.inlines[3]->src, src2);
    EXPECT_EQ(b.inlines[4]->type, InlineType::Break);
}

// A paragraph that is already normal comes out as the same pointer, not as a rebuilt copy.
TEST(Normalisation, KeepsAnAlreadyNormalParagraphAsTheSameRecord) {
    BlockPtr para = p("p1", {t("a", bold()), t("b")});
    BlockPtr nested = table("t", {row("r", {cell("c", {para})})});
    DocPtr d = doc({para, p("p2", "x")});
    EXPECT_EQ(d->stories.body[0], para);
}

TEST(Queries, FindBlockWalksNestedTablesDepthFirst) {
    BlockPtr inner = table("t2", {row("t2.r", {cell("t2.c", {p("deep", "x")})})});
    DocumentOptions o;
    o.body = {p("p1"), table("t1", {row("r0", {cell("c0", {p("q0")}), cell("c1", {p("q1"), inner})})}), p("p9")};
    o.notes = {{"n1", {p("np")}}};
    DocPtr d = doc(o);
    auto f = find_block(*d, "deep");
    ASSERT_TRUE(f);
    // The path alternates block, row, cell and block indexes: body block 1 (t1), row 0, cell 1
    // (c1), block 1 (t2), row 0, cell 0, block 0 (deep).
    EXPECT_EQ(f->path, (std::vector<std::size_t>{1, 0, 1, 1, 0, 0, 0}));
    // The container is the innermost cell, while story stays "body", and index is the position
    // within that cell.
    EXPECT_EQ(f->container, Container::cell("t2.c"));
    EXPECT_EQ(f->story, "body");
    EXPECT_EQ(f->index, 0u);
    auto n = find_block(*d, "np");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->container, Container::story("notes/n1"));
    EXPECT_FALSE(find_block(*d, "r0"));  // a row is not a block
    auto c = find_cell(*d, "c1");
    ASSERT_TRUE(c);
    // A cell's path stops at the cell index: body block 1, row 0, cell 1.
    EXPECT_EQ(c->path, (std::vector<std::size_t>{1, 0, 1}));
    EXPECT_EQ(container_blocks(*d, Container::cell("c1"))->blocks.size(), 2u);
    EXPECT_FALSE(container_blocks(*d, Container::story("notes/zz")));
    // Stories other than the body are named kind/key; an unknown kind, or a kind without a key,
    // finds no blocks.
    EXPECT_EQ(story_paths(*d), (std::vector<std::string>{"body", "notes/n1"}));
    EXPECT_FALSE(story_blocks(*d, "bogus/n1"));
    EXPECT_FALSE(story_blocks(*d, "notes"));

    // Blocks are numbered depth-first in story order, each table before its contents, and the body
    // before the notes; rows and cells get no number.
    auto order = document_order(*d);
    EXPECT_EQ(order->at("p1"), 0u);
    EXPECT_EQ(order->at("t1"), 1u);
    EXPECT_EQ(order->at("q0"), 2u);
    EXPECT_EQ(order->at("q1"), 3u);
    EXPECT_EQ(order->at("t2"), 4u);
    EXPECT_EQ(order->at("deep"), 5u);
    EXPECT_EQ(order->at("p9"), 6u);
    EXPECT_EQ(order->at("np"), 7u);
    // A second call returns the same pointer, so the order is computed once per document record.
    EXPECT_EQ(document_order(*d), order);  // computed once per record

    // Positions compare by document order: q1 is 3 and t1 is 1, so the result is 1; q1 before p9
    // (6) gives -1.
    EXPECT_EQ(compare_positions(*d, {"q1", 0}, {"t1", 0}), 1);
    EXPECT_EQ(compare_positions(*d, {"q1", 0}, {"p9", 0}), -1);
    EXPECT_EQ(compare_positions(*d, {"p1", 0}, {"p1", 0}), 0);
    try {
        compare_positions(*d, {"zz", 0}, {"p1", 0});
        ADD_FAILURE();
    } catch (const ModelError& e) {
        EXPECT_STREQ(e.what(), "model/unknown-block: no block zz");
    }
    // Unlike find_block, collect_ids includes row and cell ids as well, 13 in all.
    auto ids = collect_ids(*d);
    for (const char* id : {"p1", "t1", "r0", "c0", "c1", "q0", "q1", "t2", "t2.r", "t2.c", "deep", "p9", "np"})
        EXPECT_TRUE(ids->count(id)) << id;
    EXPECT_EQ(ids->size(), 13u);
}

TEST(Positions, OffsetsInsideASurrogatePairAreRefused) {
    // Length counts UTF-16 units: "a" is one, the four-byte UTF-8 sequence becomes two, and "b" is
    // one, giving 4. Offset 2 falls between the two units of that pair and 5 is past the end, so
    // both are refused.
    DocPtr d = doc({p("p1", "a\xF0\x9F\x98\x80" "b"), p("e")});
    const Block& b = *d->stories.body[0];
    EXPECT_EQ(block_length(b), 4u);
    for (int ok : {0, 1, 3, 4}) EXPECT_NO_THROW(check_offset(b, ok)) << ok;
    EXPECT_THROW(check_offset(b, 2), ModelError);
    EXPECT_THROW(check_offset(b, 5), ModelError);
    // An empty paragraph accepts only offset 0.
    EXPECT_NO_THROW(check_offset(*d->stories.body[1], 0));
    EXPECT_THROW(check_offset(*d->stories.body[1], 1), ModelError);
}

TEST(SliceInlines, CutsTextAtTheEndsAndSharesWholeInlines) {
    InlinePtr a = t("abc", bold()), img = image("i1"), c = t("de");
    Inlines all{a, img, c};
    // The inlines span "abc" 0–3, the image 3–4 and "de" 4–6. Slicing 1 to 5 gives "bc" with its
    // bold kept, the image shared by pointer, and "d".
    Inlines s = slice_inlines(all, 1, 5);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->text, u"bc");
    EXPECT_EQ(s[0]->marks, bold());
    EXPECT_EQ(s[1], img);
    EXPECT_EQ(s[2]->text, u"d");
    // A slice covering a whole text inline returns the original record, and an empty range gives
    // no inlines.
    EXPECT_EQ(slice_inlines(all, 0, 6)[0], a);
    EXPECT_TRUE(slice_inlines(all, 2, 2).empty());
    // The image counts as one unit, so the length is 3 + 1 + 2 = 6.
    EXPECT_EQ(paragraph_length(all), 6u);
}

// Each generator counts from 1 on its own, so a new one starts at n1 again.
TEST(IdGenerator, CountsFromOneAndFreshIdSkipsIdsInUse) {
    auto next = id_generator();
    EXPECT_EQ(next(), "n1");
    EXPECT_EQ(next(), "n2");
    DocPtr d = doc({p("n1"), p("n2"), p("n4")});
    auto gen = id_generator();
    // n1 and n2 are in use, so the result is n3. The same generator then yields n4, which is in
    // use, and n5, which is in the excluded set, so the next result is n6.
    EXPECT_EQ(fresh_id(*d, gen), "n3");
    EXPECT_EQ(fresh_id(*d, gen, {"n5"}), "n6");
    EXPECT_EQ(id_generator("img")(), "img1");
}

// Replacing 0 to 1 of "ab" leaves "b", not the expected "ab", so check_edit must raise a nonfatal
// failure whose message contains "got".
TEST(Checker, CatchesAWrongResult) {
    DocPtr d = doc({p("p1", "ab")});
    EXPECT_NONFATAL_FAILURE(check_edit(d, tx({replace_step("p1", 0, 1, {})}), doc({p("p1", "ab")})), "got");
}

}  // namespace
}  // namespace oru::model
