// Body conversion: lists, sections, tables, unknown block elements, and the groups of the origin.
#include <gtest/gtest.h>

#include "model/json.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/tests/fixture.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;

namespace {

// Renders the blocks separated by spaces, each as its text (or [table] / [island]) followed by a
// colon and either "listId/level" or "-" when the block is not in a list.
std::string listText(const std::vector<model::BlockPtr>& blocks) {
    // "text:listId/level" per block, "-" for no list.
    std::string out;
    for (const auto& b : blocks) {
        if (!out.empty()) out += " ";
        out += b->is_paragraph() ? textOf(*b) : std::string(b->is_table() ? "[table]" : "[island]");
        out += ":";
        out += b->list ? b->list->listId + "/" + std::to_string(b->list->level) : "-";
    }
    return out;
}

}  // namespace

// Each body is empty or holds only unmodelled nodes, yet the body must still hold exactly one
// paragraph with no inlines.
TEST(OdtOpenBlocks, EmptyBodyGivesOneEmptyParagraph) {
    for (const char* body : {"", "<text:sequence-decls/>", "<text:soft-page-break/>"}) {
        auto r = open(bodyPackage(body));
        auto blocks = blocksOf(*r.doc);
        ASSERT_EQ(blocks.size(), 1u) << body;
        EXPECT_TRUE(blocks[0]->is_paragraph());
        EXPECT_TRUE(blocks[0]->inlines.empty());
    }
}

// Covers nesting levels, a start value, and list kinds taken from the list style.
TEST(OdtOpenBlocks, ListsFlattenWithLevelsAndKinds) {
    Fixture f;
    f.autoStyles =
        "<text:list-style style:name=\"LN\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/></text:list-style>"
        "<text:list-style style:name=\"LB\"><text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"*\"/></text:list-style>";
    f.body =
        "<text:list text:style-name=\"LN\"><text:list-item><text:p>one</text:p>"
        "<text:list><text:list-item><text:p>one.a</text:p><text:list><text:list-item><text:p>deep</text:p></text:list-item></text:list>"
        "</text:list-item></text:list></text:list-item>"
        "<text:list-item text:start-value=\"5\"><text:p>two</text:p></text:list-item></text:list>"
        "<text:p>between</text:p>"
        "<text:list text:style-name=\"LB\"><text:list-item><text:p>dot</text:p></text:list-item></text:list>"
        "<text:list><text:list-item><text:p>plain</text:p></text:list-item></text:list>";
    auto r = open(package(f));
    auto blocks = blocksOf(*r.doc);
    // Nested lists keep the id of their top-level list with a deeper zero-based level; each
    // separate top-level text:list, even one without a style, gets a new id in body order.
    EXPECT_EQ(listText(blocks), "one:list1/0 one.a:list1/1 deep:list1/2 two:list1/0 between:- dot:list2/0 plain:list3/0");
    const Value* l1 = r.doc->lists.find("list1");
    ASSERT_TRUE(l1);
    // levels is 10 here even though LN declares a single level; the deep-list test shows it grows
    // past 10 when the nesting needs it.
    EXPECT_EQ(l1->get("levels").as_int(), 10);
    EXPECT_EQ(l1->get("kind").as_string(), "number");
    // starts maps the id of the block whose list item carries start-value, here "two" at index 3,
    // to 5.
    EXPECT_EQ(l1->get("starts"), Value::object({{blocks[3]->id, 5}}));
    EXPECT_EQ(r.doc->lists.find("list2")->get("kind").as_string(), "bullet");
    // A list without a style gets the kind "other".
    EXPECT_EQ(r.doc->lists.find("list3")->get("kind").as_string(), "other");
    // The origin knows the list node of each level.
    EXPECT_EQ(r.origin->listNodes.at("list1").size(), 3u);
    // One group per top-level node: the whole first list is one group.
    ASSERT_EQ(r.origin->body.groups.size(), 4u);
    // The groups are the first list, "between", the second list and the third list; the first
    // holds its four paragraphs.
    EXPECT_EQ(r.origin->body.groups[0].blocks.size(), 4u);
}

// Twelve nested lists put the paragraph at zero-based level 11, and levels grows to 12 to hold it.
TEST(OdtOpenBlocks, DeepListsHaveEnoughLevels) {
    std::string body;
    for (int i = 0; i < 12; ++i) body += "<text:list><text:list-item>";
    body += "<text:p>x</text:p>";
    for (int i = 0; i < 12; ++i) body += "</text:list-item></text:list>";
    auto r = open(bodyPackage(body));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->list->level, 11);
    EXPECT_EQ(r.doc->lists.find("list1")->get("levels").as_int(), 12);
}

// Lists keep their named style, and a continuation is recorded as the model id of the list it
// continues.
TEST(OdtOpenBlocks, ListStyleAndContinuation) {
    Fixture f;
    f.withStyles = true;
    f.styles =
        "<text:list-style style:name=\"Numbering_20_123\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"2\" style:num-format=\"a\"/></text:list-style>";
    f.body =
        "<text:list xml:id=\"L1\" text:style-name=\"Numbering_20_123\"><text:list-item><text:p>a</text:p></text:list-item></text:list>"
        "<text:p>gap</text:p>"
        "<text:list text:continue-list=\"L1\" text:style-name=\"Numbering_20_123\"><text:list-item><text:p>b</text:p></text:list-item></text:list>"
        "<text:list text:continue-numbering=\"true\" text:style-name=\"Numbering_20_123\"><text:list-item><text:p>c</text:p></text:list-item></text:list>";
    auto r = open(package(f));
    EXPECT_EQ(r.doc->lists.find("list1")->get("style").as_string(), "Numbering_20_123");
    EXPECT_FALSE(r.doc->lists.find("list1")->has("continues"));
    // continue-list names the xml:id L1, which resolves to list1, the model id of that list.
    EXPECT_EQ(r.doc->lists.find("list2")->get("continues").as_string(), "list1");
    // continue-numbering="true" names no list, and here it gives the list just before it, list2.
    EXPECT_EQ(r.doc->lists.find("list3")->get("continues").as_string(), "list2");
}

TEST(OdtOpenBlocks, SectionsGiveTheirBlocksAndTheChain) {
    auto r = open(bodyPackage(
        "<text:section text:name=\"A\"><text:p>a</text:p><text:section text:name=\"B\"><text:p>b</text:p></text:section></text:section>"
        "<text:p>c</text:p>"));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(blocks.size(), 3u);
    // sectionOf holds one entry per enclosing section: a inside A has one, b inside A and B has
    // two, and c has no entry.
    EXPECT_EQ(r.origin->sectionOf.at(blocks[0]->id).size(), 1u);
    EXPECT_EQ(r.origin->sectionOf.at(blocks[1]->id).size(), 2u);
    EXPECT_FALSE(r.origin->sectionOf.count(blocks[2]->id));
    // The outer section, with the nested one inside it, is one group of two blocks; c is the
    // second group.
    ASSERT_EQ(r.origin->body.groups.size(), 2u);
    EXPECT_EQ(r.origin->body.groups[0].blocks.size(), 2u);
}

// Unmodelled nodes before a block go into that block's group lead; those after the last block go
// into the body trail.
TEST(OdtOpenBlocks, LeadAndTrailKeepUnmodelledNodes) {
    auto r = open(bodyPackage("<text:sequence-decls><text:sequence-decl text:name=\"x\"/></text:sequence-decls>"
                              "<text:soft-page-break/><text:p>a</text:p><text:p>b</text:p><text:soft-page-break/>"));
    ASSERT_EQ(r.origin->body.groups.size(), 2u);
    // The sequence-decls and the first soft page break form the lead of paragraph a.
    EXPECT_EQ(r.origin->body.groups[0].lead.size(), 2u);
    EXPECT_TRUE(r.origin->body.groups[1].lead.empty());
    EXPECT_EQ(r.origin->body.trail.size(), 1u);
}

// Each case checks the island kind, that the label is the element's qualified name, and that the
// report counts one island of that kind.
TEST(OdtOpenBlocks, UnknownBlockElementsBecomeIslandsOfTheirKind) {
    struct Case {
        const char* body;
        const char* kind;
        const char* label;
    } cases[] = {
        {"<text:table-of-content><text:index-body><text:p>Contents 1</text:p></text:index-body></text:table-of-content>", "field", "text:table-of-content"},
        {"<text:alphabetical-index><text:index-body><text:p>x</text:p></text:index-body></text:alphabetical-index>", "field", "text:alphabetical-index"},
        {"<draw:custom-shape/>", "drawing", "draw:custom-shape"},
        {"<dr3d:scene/>", "drawing", "dr3d:scene"},
        {"<text:change text:change-id=\"x\"/>", "change", "text:change"},
        {"<foo:bar xmlns:foo=\"urn:x\">text</foo:bar>", "object", "foo:bar"},
    };
    for (const auto& c : cases) {
        auto r = open(bodyPackage(c.body));
        auto blocks = blocksOf(*r.doc);
        ASSERT_EQ(blocks.size(), 1u) << c.body;
        EXPECT_EQ(blocks[0]->type, model::BlockType::Island) << c.body;
        EXPECT_EQ(blocks[0]->kind, c.kind) << c.body;
        EXPECT_EQ(blocks[0]->label, c.label) << c.body;
        EXPECT_EQ(r.report.islands.at(c.kind), 1) << c.body;
    }
}

// Checks conversion of column widths, row heights, header rows, spans, covered cells and borders
// in one table.
TEST(OdtOpenBlocks, TablesWithSpansHeaderRowsWidthsAndBorders) {
    Fixture f;
    f.autoStyles =
        "<style:style style:name=\"C1\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"2cm\"/></style:style>"
        "<style:style style:name=\"R1\" style:family=\"table-row\"><style:table-row-properties style:row-height=\"1cm\" fo:keep-together=\"always\"/></style:style>"
        "<style:style style:name=\"R2\" style:family=\"table-row\"><style:table-row-properties style:min-row-height=\"0.5in\"/></style:style>"
        "<style:style style:name=\"K1\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"0.5pt solid #000000\"/></style:style>";
    f.body =
        "<table:table table:name=\"T\"><table:table-column table:style-name=\"C1\" table:number-columns-repeated=\"3\"/>"
        "<table:table-header-rows><table:table-row table:style-name=\"R1\">"
        "<table:table-cell table:style-name=\"K1\" table:number-columns-spanned=\"2\"><text:p>wide</text:p></table:table-cell>"
        "<table:covered-table-cell/><table:table-cell table:style-name=\"K1\"><text:p>c</text:p></table:table-cell></table:table-row>"
        "</table:table-header-rows>"
        "<table:table-row table:style-name=\"R2\"><table:table-cell table:style-name=\"K1\" table:number-rows-spanned=\"2\"/>"
        "<table:table-cell table:style-name=\"K1\" table:number-columns-repeated=\"2\"><text:p>r</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:covered-table-cell/><table:table-cell table:style-name=\"K1\"/><table:table-cell table:style-name=\"K1\"/></table:table-row>"
        "</table:table>";
    auto r = open(package(f));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(blocks.size(), 1u);
    const auto& t = *blocks[0];
    ASSERT_TRUE(t.is_table());
    // 2cm is 1134 twips at 567 per cm, and the repeat of 3 gives three widths; borders is "all"
    // because every cell uses K1, which sets fo:border.
    EXPECT_EQ(t.props, model::parse_json(R"({"widths":[1134,1134,1134],"borders":"all"})")) << model::write_json(t.props);
    ASSERT_EQ(t.rows.size(), 3u);
    // A header row with row-height 1cm gives 567 twips with the rule "exact", and keep-together
    // "always" gives cantSplit.
    EXPECT_EQ(t.rows[0]->props, model::parse_json(R"({"header":true,"cantSplit":true,"height":{"twips":567,"rule":"exact"}})"));
    // min-row-height 0.5in gives 720 twips, at 1440 per inch, with the rule "atLeast".
    EXPECT_EQ(t.rows[1]->props, model::parse_json(R"({"height":{"twips":720,"rule":"atLeast"}})"));
    EXPECT_EQ(t.rows[0]->cells[0]->props, model::parse_json(R"({"colSpan":2})"));
    // A covered cell stays a cell in the model, marked as covered.
    EXPECT_EQ(t.rows[0]->cells[1]->props, model::parse_json(R"({"covered":true})"));
    EXPECT_EQ(t.rows[1]->cells[0]->props, model::parse_json(R"({"rowSpan":2})"));
    EXPECT_EQ(t.rows[2]->cells[0]->props, model::parse_json(R"({"covered":true})"));
    // Repeated cells are separate cells with the same source; an empty cell holds one empty paragraph.
    ASSERT_EQ(t.rows[1]->cells.size(), 3u);
    // The repeated cell expands into two model cells that share one source pointer but have
    // different ids.
    EXPECT_EQ(t.rows[1]->cells[1]->src.get(), t.rows[1]->cells[2]->src.get());
    EXPECT_NE(t.rows[1]->cells[1]->id, t.rows[1]->cells[2]->id);
    EXPECT_EQ(textOf(*t.rows[1]->cells[2]->blocks[0]), "r");
    // The empty row-spanning cell still holds exactly one block.
    ASSERT_EQ(t.rows[1]->cells[0]->blocks.size(), 1u);
    // Every row and cell is in the origin.
    EXPECT_TRUE(r.origin->nodes.at(t.rows[2]->id).row);
    EXPECT_TRUE(r.origin->nodes.at(t.rows[2]->cells[1]->id).cell);
}

TEST(OdtOpenBlocks, TableBordersNoneAndUnknown) {
    Fixture f;
    f.autoStyles =
        "<style:style style:name=\"N\" style:family=\"table-cell\"><style:table-cell-properties fo:border=\"none\"/></style:style>"
        "<style:style style:name=\"B\" style:family=\"table-cell\"><style:table-cell-properties fo:border-top=\"1pt solid #000\"/></style:style>";
    f.body =
        "<table:table><table:table-row><table:table-cell table:style-name=\"N\"/><table:table-cell table:style-name=\"N\"/></table:table-row></table:table>"
        "<table:table><table:table-row><table:table-cell table:style-name=\"N\"/><table:table-cell table:style-name=\"B\"/></table:table-row></table:table>";
    auto r = open(package(f));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(blocks.size(), 2u);
    // When every cell's border is "none", the table's borders are "none".
    EXPECT_EQ(blocks[0]->props.get("borders").as_string(), "none");
    // A mix of "none" and a border on one side gives no borders key; with no column elements there
    // are no widths either.
    EXPECT_FALSE(blocks[1]->props.has("borders"));
    EXPECT_FALSE(blocks[1]->props.has("widths"));
}

// Each body must fall back to one object island labelled table:table instead of a table block.
TEST(OdtOpenBlocks, TablesThatCannotBeModelledAreObjectIslands) {
    const char* bodies[] = {
        // The second row has no cells.
        "<table:table><table:table-row><table:table-cell><text:p>a</text:p></table:table-cell></table:table-row>"
        "<table:table-row/></table:table>",
        // No rows at all.
        "<table:table><table:table-column/></table:table>",
        // Too many cells once the repeats are expanded.
        "<table:table><table:table-row table:number-rows-repeated=\"100000\"><table:table-cell table:number-columns-repeated=\"100\"/>"
        "</table:table-row></table:table>",
    };
    for (const char* body : bodies) {
        auto r = open(bodyPackage(body));
        auto blocks = blocksOf(*r.doc);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0]->type, model::BlockType::Island) << body;
        EXPECT_EQ(blocks[0]->kind, "object");
        EXPECT_EQ(blocks[0]->label, "table:table");
    }
}

// The span of 3 is cut to 2 because only one covered cell follows before a real cell. The covered
// cell in the second row, which no span reaches, loses the covered flag and has empty props.
TEST(OdtOpenBlocks, InconsistentSpansAreCutToWhatTheGridHolds) {
    // A span over a cell that is not covered, and a covered cell no span claims.
    auto r = open(bodyPackage(
        "<table:table><table:table-row><table:table-cell table:number-columns-spanned=\"3\"><text:p>a</text:p></table:table-cell>"
        "<table:covered-table-cell/><table:table-cell><text:p>c</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell/><table:table-cell/><table:covered-table-cell/></table:table-row></table:table>"));
    const auto& t = *blocksOf(*r.doc)[0];
    ASSERT_TRUE(t.is_table());
    EXPECT_EQ(t.rows[0]->cells[0]->props, model::parse_json(R"({"colSpan":2})"));
    EXPECT_EQ(t.rows[1]->cells[2]->props, Value::empty_object());
}

// The block src, the group node and the entries of the read body all refer to the same ODT node,
// compared through keyOf.
TEST(OdtOpenBlocks, BlockSourcesAreTheOdtNodes) {
    auto r = open(bodyPackage("<text:p>a</text:p><table:table><table:table-row><table:table-cell/></table:table-row></table:table>"));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(r.origin->body.groups.size(), 2u);
    EXPECT_EQ(keyOf(blocks[0]->src), keyOf(r.origin->body.groups[0].node));
    EXPECT_EQ(keyOf(blocks[1]->src), keyOf(r.origin->body.groups[1].node));
    EXPECT_EQ(keyOf(r.origin->read->body[0]), keyOf(blocks[0]->src));
    // The origin's body story has two entries, matching the two blocks.
    EXPECT_EQ(r.origin->stories.at("body").size(), 2u);
    // nodes maps a block id to the very block object held by the document.
    EXPECT_EQ(r.origin->nodes.at(blocks[0]->id).block.get(), blocks[0].get());
}
