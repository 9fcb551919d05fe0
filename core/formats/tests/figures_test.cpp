// The figures the command line and the details show: counts, words, kept content and text lines,
// on documents built by hand so that every expected figure is known.
#include "formats/figures.h"

#include <gtest/gtest.h>

#include "model/node.h"

namespace {

using namespace oru::model;
using oru::formats::count_words;
using oru::formats::figures;
using oru::formats::kept_islands;
using oru::formats::paragraph_lines;

// A paragraph with only an id and inlines.
BlockPtr para(std::string id, Inlines inlines) { return paragraph_node({.id = std::move(id), .inlines = std::move(inlines)}); }

// An inline island; preview and label default to empty, and the kept-content case puts field codes
// in label.
InlinePtr island(std::string id, std::string kind, Value preview = {}, std::string label = {}) {
    return island_node({.id = std::move(id), .kind = std::move(kind), .label = std::move(label), .preview = std::move(preview)});
}

// A one-row table with one cell per entry of cells, named id+"c1", id+"c2", … with row id+"r"; n
// keeps the cell ids distinct.
BlockPtr table(std::string id, std::vector<std::vector<BlockPtr>> cells) {
    std::vector<CellPtr> cs;
    int n = 0;
    for (auto& blocks : cells) cs.push_back(cell_node({.id = id + "c" + std::to_string(++n), .blocks = BlockList(blocks)}));
    return table_node({.id = id, .rows = {row_node({.id = id + "r", .cells = cs})}});
}

TEST(Figures, CountsBodyTablesNestedTablesAndTextBoxes) {
    DocumentOptions o;
    // Paragraphs p1 to p4 plus p5 inside text box x1 make 5; t1 and nested t2 make 2; i1 and i2
    // make 2.
    o.body = {para("p1", {text_node(u"one two"), image_node({.id = "i1", .asset = "a"})}),
              table("t1", {{para("p2", {text_node(u"three")})},
                           {table("t2", {{para("p3", {text_node(u"four five six")})}})}}),
              para("p4", {island("x1", "textbox", Value::object({{"box", Value::object({{"width", 10}, {"inline", true}})}}))})};
    // Text box contents count too: p5, its two words and image i2 are in the totals.
    o.boxes = {{"x1", {para("p5", {text_node(u"boxed words"), image_node({.id = "i2", .asset = "a"})})}}};
    o.assets = {{"a", std::make_shared<const Asset>(Asset{std::make_shared<const oru::Bytes>(oru::Bytes{1}), "image/png", nullptr})}};
    auto doc = create_document(std::move(o));
    auto f = figures(*doc);
    EXPECT_EQ(f.paragraphs, 5u);
    EXPECT_EQ(f.tables, 2u);
    EXPECT_EQ(f.pictures, 2u);
    // Words: one two (2) + three (1) + four five six (3) + boxed words (2) = 8; the textbox
    // island's preview has no text, so it adds none.
    EXPECT_EQ(f.words, 8u);
}

// Words are runs of non-white-space; an island shows its preview text with blanks around it
// unless it is struck or a note, comment or equation; other inlines separate words.
TEST(Figures, WordsFollowTheShownText) {
    struct Case {
        const char* what;
        Inlines inlines;
        std::size_t words;
    } cases[] = {
        {"spaces of every kind", {text_node(u"  a\u00a0b\u2003c\td  ")}, 4},
        {"punctuation is a word", {text_node(u"a \u2014 b")}, 3},
        {"a field's result joins no word", {text_node(u"page"), island("f1", "field", Value::object({{"text", "12"}})), text_node(u"end")}, 3},
        {"a struck preview is not text", {text_node(u"a"), island("f1", "field", Value::object({{"text", "x y"}, {"struck", true}}))}, 1},
        {"a note's mark is not text", {text_node(u"a"), island("n1", "note", Value::object({{"text", "1"}}))}, 1},
        {"a break separates", {text_node(u"a"), break_node("line"), text_node(u"b")}, 2},
        {"empty", {}, 0},
    };
    // No-break and em spaces count as white space (4 words); a lone dash is a word (3); the
    // field's 12 stands apart from page and end (3); struck previews and note marks add nothing; a
    // line break splits a from b.
    for (auto& c : cases) {
        DocumentOptions o;
        o.body = {para("p1", c.inlines)};
        EXPECT_EQ(count_words(*create_document(std::move(o))), c.words) << c.what;
    }
    // Block islands count too: the drawing's preview gives 3 words and the empty paragraph none.
    DocumentOptions o;
    o.body = {block_island_node({.id = "b1", .kind = "drawing", .preview = Value::object({{"text", "drawn words here"}})}), para("p1", {})};
    EXPECT_EQ(count_words(*create_document(std::move(o))), 3u);
}

TEST(Figures, KeptContentLeavesOutWhatIsNotReallyKept) {
    DocumentOptions o;
    // The body holds fields, a comment, a change, two notes and an equation inline, and three
    // block islands; comments, changes and the hidden object are expected to go uncounted.
    o.body = {para("p1", {island("f1", "field", {}, "DATE"), island("c1", "comment"),
                          island("ch1", "change", Value::object({{"change", Value::object({{"kind", "insert"}})}})),
                          island("n1", "note"), island("n2", "note"), island("e1", "equation"), island("f2", "field", {}, "PAGE")}),
              block_island_node({.id = "b1", .kind = "change", .preview = Value::object({{"log", true}})}),
              block_island_node({.id = "b2", .kind = "chart"}),
              block_island_node({.id = "b3", .kind = "object", .preview = Value::object({{"hidden", true}})})};
    // Three more fields live in a header; all five fields together count as three.
    o.headers = {{"h1", {para("p2", {island("f3", "field", {}, " page \\* MERGEFORMAT"), island("f4", "field", {}, "NUMPAGES"),
                                     island("f5", "field", {}, "AUTHOR")})}}};
    // n1 names a notes story: an editable reference. n2 does not.
    o.notes = {{"n1", {para("p3", {text_node(u"note"), island("n3", "note")})}}};
    // The result is kind/count pairs in first-met order; n2 and n3 name no notes story, so only n1
    // counts as a note.
    auto kept = kept_islands(*create_document(std::move(o)));
    std::vector<std::pair<std::string, std::size_t>> expected = {{"field", 3}, {"note", 1}, {"equation", 1}, {"chart", 1}};
    EXPECT_EQ(kept, expected);
}

TEST(Figures, LinesAreParagraphsInOrderWithTablesFlattened) {
    DocumentOptions o;
    o.body = {para("p1", {text_node(u"a"), break_node("tab"), text_node(u"b"), break_node("line"), text_node(u"c")}),
              table("t1", {{para("p2", {text_node(u"cell one")})}, {para("p3", {}), para("p4", {text_node(u"é")})}}),
              block_island_node({.id = "b1", .kind = "drawing"}),
              block_island_node({.id = "b2", .kind = "textbox", .preview = Value::object({{"text", "shown"}})}),
              para("p5", {text_node(u"x"), island("f1", "field", Value::object({{"text", "7"}})), image_node({.id = "i1", .asset = "a"})})};
    o.assets = {{"a", std::make_shared<const Asset>(Asset{std::make_shared<const oru::Bytes>(oru::Bytes{1}), "image/png", nullptr})}};
    auto lines = paragraph_lines(*create_document(std::move(o)));
    // Tabs become \t and line breaks a space; table cells flatten to their paragraphs, an empty
    // one giving an empty line; é comes out as two UTF-8 bytes; a drawing without preview gives no
    // line but the textbox's preview does; p5's field text joins x with no blank and the image
    // adds nothing.
    std::vector<std::string> expected = {"a\tb c", "cell one", "", "\xC3\xA9", "shown", "x7"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
