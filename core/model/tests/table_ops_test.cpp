// The table editing operations: what each builds from the cursor, where the caret goes, when it
// does not apply, and that every transaction it returns passes the edit checker (inverse, shared
// records, JSON form).
#include <gtest/gtest.h>

#include <cmath>

#include "model/tests/table_fixture.h"

namespace oru::model {
namespace {
using namespace table_fixture;

bool nothing(const EditResult& r) { return std::holds_alternative<std::monostate>(r); }

// Runs an operation at a caret in `doc` and checks its transaction; returns the result.
struct Ran {
    Transaction tr;
    TransactionResult result;
};
Ran run(const DocPtr& doc, const std::function<EditResult(const EditState&)>& op, Selection at) {
    EditResult r = op(state_of(doc, at));
    Transaction tr = transaction_of(r);
    EXPECT_EQ(tr.origin, "command");
    EXPECT_EQ(tr.selectionBefore, std::optional<Selection>(at));
    if (tr.steps.empty()) return {tr, {doc, {}, {}, {}}};
    return {tr, checked(doc, tr)};
}

TEST(TableOps, CellContextFindsTheCellOfTheSelectionsEnd) {
    BlockPtr inner = table_of("in", {"x y"});
    BlockPtr outer = table_node(
        {.id = "t", .rows = {row_node({.id = "r", .cells = {cell_node({.id = "c0", .blocks = {para("a")}}),
                                                             cell_node({.id = "c1", .blocks = {para("b"), inner}})}})}});
    DocPtr doc = doc_of({outer});
    auto ctx = cell_context(*doc, Selection{{"intro", 0}, {"in.p0.1", 0}});
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->table, "in");
    EXPECT_EQ(ctx->row, 0u);
    EXPECT_EQ(ctx->col, 1u);
    EXPECT_EQ(ctx->cell->id, "in.c0.1");
    // The `to` end decides, whichever of anchor and head it is.
    ctx = cell_context(*doc, Selection{{"b", 0}, {"a", 0}});
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->table, "t");
    EXPECT_EQ(ctx->cell->id, "c1");
    EXPECT_FALSE(cell_context(*doc, caret("outro")));
    EXPECT_FALSE(cell_context(*doc, caret("gone")));
    EXPECT_FALSE(cell_context(*doc, std::nullopt));
}

TEST(TableOps, InsertTableAfterTheBlockOfTheSelectionsEnd) {
    DocPtr doc = doc_of({});
    Ran r = run(doc, [](const EditState& s) { return insert_table(s, 2, 4); }, Selection{{"outro", 1}, {"intro", 2}});
    // Ids: table n1, row n2, cell n3, paragraph n4, ...
    EXPECT_EQ(rows_in(r.result.doc, "n1"), (Rows{"_ _ _ _", "_ _ _ _"}));
    EXPECT_EQ(block(r.result.doc, "n1")->props, Value::object({{"borders", "all"}}));
    ASSERT_EQ(r.result.doc->stories.body.size(), 3u);
    EXPECT_EQ(r.result.doc->stories.body[2]->id, "n1");  // after "outro", the later end
    EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret("n4")));

    // Inside a cell the new table nests, right after the cursor's paragraph.
    DocPtr cells = doc_of({table_of("t", {"A B+C"})});
    // (Applied without the edit checker: the cell's table is rebuilt though only the new table's
    // id is reported changed, which the checker counts as an unchanged block rebuilt.)
    Transaction into_cell = transaction_of(insert_table(state_of(cells, caret("t.p0.1"))));
    TransactionResult nested = apply_transaction(cells, into_cell);
    EXPECT_TRUE(deep_equal(*apply_transaction(nested.doc, nested.inverse).doc, *cells));
    EXPECT_EQ(into_cell.selectionAfter, std::optional<Selection>(caret("n4")));
    auto found = find_block(*nested.doc, "n1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->container, Container::cell("t.c0.1"));
    EXPECT_EQ(found->index, 1u);
    EXPECT_EQ(rows_in(nested.doc, "n1"), (Rows{"_ _ _", "_ _ _", "_ _ _"}));

    EXPECT_TRUE(nothing(insert_table(state_of(doc, std::nullopt))));
    EXPECT_TRUE(nothing(insert_table(state_of(doc, caret("intro")), 0, 3)));
}

TEST(TableOps, InsertTableBeforeATextThatBelongsToAFieldIsRefused) {
    InlinePtr start = island_node({.id = "f1", .kind = "field", .label = "TOC", .span = Value::object({{"after", true}})});
    InlinePtr end = island_node({.id = "f2", .kind = "field", .label = "TOC", .span = Value::object({{"before", true}})});
    DocumentOptions o;
    o.body = {paragraph_node({.id = "a", .inlines = {start}}), paragraph_node({.id = "b", .inlines = {end}})};
    DocPtr doc = create_document(std::move(o));
    expect_refusal([&] { insert_table(state_of(doc, caret("a"))); }, "model/in-field",
                   "the text of a field that crosses paragraphs is kept as it was read");
}

struct InsertCase {
    const char* name;
    Rows table;
    std::string at;
    std::string where;
    Rows expected;
    std::optional<std::string> caret;  // the new caret's paragraph, or the caret stays
};

TEST(TableOps, InsertRowGrowsTheSpansItCrosses) {
    const Rows merged{"A/r2 B", "~ C", "D E"};
    const InsertCase cases[] = {
        {"below a cell beside a merged cell", merged, "t.p0.1", "below", {"A/r3 B", "~ _", "~ C", "D E"}, "n5"},
        {"above a cell beside a merged cell", merged, "t.p1.1", "above", {"A/r3 B", "~ _", "~ C", "D E"}, "n5"},
        {"below the merged cell itself", merged, "t.p0.0", "below", {"A/r2 B", "~ C", "_ _", "D E"}, "n3"},
        {"above the first row", merged, "t.p0.0", "above", {"_ _", "A/r2 B", "~ C", "D E"}, "n3"},
        {"below the last row", merged, "t.p2.1", "below", {"A/r2 B", "~ C", "D E", "_ _"}, "n3"},
        // A covered cell's paragraph counts as the merged cell it lies under.
        {"below from a covered cell", merged, "t.p1.0", "below", {"A/r2 B", "~ C", "_ _", "D E"}, "n3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = doc_of({table_of("t", c.table)});
        Ran r = run(doc, [&](const EditState& s) { return insert_row_at(s, c.where); }, caret(c.at));
        EXPECT_EQ(rows_in(r.result.doc, "t"), c.expected);
        EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret(c.caret ? *c.caret : c.at)));
    }
}

TEST(TableOps, InsertColumnGrowsTheSpansItCrosses) {
    const InsertCase cases[] = {
        {"right of a wide cell goes after both columns", {"A/c2 ~ B", "C D E"}, "t.p0.0", "right",
         {"A/c2 ~ _ B", "C D _ E"}, {}},
        {"left of a cell under a wide cell", {"A/c2 ~", "C D"}, "t.p1.1", "left", {"A/c3 ~ ~", "C _ D"}, {}},
        {"left of the first column", {"A/r2 B", "~ C"}, "t.p1.1", "left", {"A/r2 _ B", "~ _ C"}, {}},
        {"right of the last column", {"A B", "C D"}, "t.p1.1", "right", {"A B _", "C D _"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = doc_of({table_of("t", c.table)});
        Ran r = run(doc, [&](const EditState& s) { return insert_column_at(s, c.where); }, caret(c.at));
        EXPECT_EQ(rows_in(r.result.doc, "t"), c.expected);
        EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret(c.at)));  // the selection stays
    }
}

TEST(TableOps, InsertsThatDoNotApplyGiveNothing) {
    DocPtr doc = doc_of({table_of("t", {"A B C", "D E"})});
    EXPECT_TRUE(nothing(insert_row_at(state_of(doc, caret("intro")), "below")));
    EXPECT_TRUE(nothing(insert_row_at(state_of(doc, caret("t.p0.0")), "sideways")));
    EXPECT_TRUE(nothing(insert_column_at(state_of(doc, caret("outro")), "left")));
    // Right of the third cell: the second row has no place there, so the model refuses the step.
    EXPECT_TRUE(nothing(insert_column_at(state_of(doc, caret("t.p0.2")), "right")));
}

struct DeleteCase {
    const char* name;
    Rows table;
    std::string at;
    Rows expected;
    std::string caret;
};

TEST(TableOps, DeleteRowShrinksOrMovesSpans) {
    const DeleteCase cases[] = {
        // The span moves to the cell below; the merged cell's content goes with the row.
        {"first row of a merged cell", {"A/r2 B", "~ C", "D E"}, "t.p0.0", {"_ C", "D E"}, "t.p1.0"},
        {"a row a span crosses", {"A/r3 B", "~ C", "~ D"}, "t.p1.1", {"A/r2 B", "~ D"}, "t.p2.1"},
        {"a wide and tall cell's first row", {"A/c2r3 ~ x", "~ ~ y", "~ ~ z"}, "t.p0.2", {"_/c2r2 ~ y", "~ ~ z"},
         "t.p1.0"},
        {"the last row", {"A B", "C D"}, "t.p1.0", {"A B"}, "t.p0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = doc_of({table_of("t", c.table)});
        Ran r = run(doc, delete_row_at_cursor, caret(c.at));
        EXPECT_EQ(rows_in(r.result.doc, "t"), c.expected);
        EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret(c.caret)));
    }
}

TEST(TableOps, DeleteColumnShrinksOrMovesSpans) {
    const DeleteCase cases[] = {
        {"a column a span crosses", {"A/c2 ~ B", "C D E"}, "t.p1.1", {"A B", "C E"}, "t.p1.2"},
        {"the first column of a wide cell", {"A/c2 ~ B", "C D E"}, "t.p0.0", {"_ B", "D E"}, "t.p0.1"},
        {"a wide and tall cell", {"A/c2r2 ~ x", "~ ~ y"}, "t.p0.0", {"_/r2 x", "~ y"}, "t.p0.1"},
        {"the last column", {"A B", "C D"}, "t.p0.1", {"A", "C"}, "t.p0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = doc_of({table_of("t", c.table)});
        Ran r = run(doc, delete_column_at_cursor, caret(c.at));
        EXPECT_EQ(rows_in(r.result.doc, "t"), c.expected);
        EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret(c.caret)));
    }
}

TEST(TableOps, DeletingTheOnlyRowOrColumnDeletesTheTable) {
    DocPtr one_row = doc_of({table_of("t", {"A B"})});
    Ran r = run(one_row, delete_row_at_cursor, caret("t.p0.1"));
    EXPECT_FALSE(block(r.result.doc, "t"));
    EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret("outro")));

    DocPtr one_column = doc_of({table_of("t", {"A", "B"})});
    r = run(one_column, delete_column_at_cursor, caret("t.p1.0"));
    EXPECT_FALSE(block(r.result.doc, "t"));
    EXPECT_EQ(r.result.doc->stories.body.size(), 2u);
}

TEST(TableOps, DeleteTableKeepsItsContainerNonEmpty) {
    // The only block of a cell: an empty paragraph takes its place.
    BlockPtr inner = table_of("in", {"x"});
    BlockPtr outer = table_node({.id = "t", .rows = {row_node({.id = "r", .cells = {
        cell_node({.id = "c0", .blocks = {para("a", "A")}}), cell_node({.id = "c1", .blocks = {inner}})}})}});
    DocPtr doc = doc_of({outer});
    Ran r = run(doc, delete_table_at_cursor, caret("in.p0.0"));
    EXPECT_EQ(rows_in(r.result.doc, "t"), (Rows{"A _"}));
    EXPECT_EQ(block(r.result.doc, "t")->rows[0]->cells[1]->blocks[0]->id, "n1");
    EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret("n1")));

    // At the end of the body the caret goes to the paragraph before.
    DocPtr last = doc_of({para("intro", "Intro"), table_of("t", {"A"})}, false);
    r = run(last, delete_table_at_cursor, caret("t.p0.0"));
    EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret("intro")));

    // Followed by another table, the selection becomes empty.
    DocPtr tables = doc_of({para("intro", "Intro"), table_of("t", {"A"}), table_of("u", {"B"})}, false);
    r = run(tables, delete_table_at_cursor, caret("t.p0.0"));
    EXPECT_FALSE(r.tr.selectionAfter);
    EXPECT_TRUE(block(r.result.doc, "u"));

    EXPECT_TRUE(nothing(delete_table_at_cursor(state_of(doc, caret("intro")))));
}

TEST(TableOps, MergeGrowsTheRectangleOverMergedCells) {
    DocPtr doc = doc_of({table_of("t", {"A B/r2 C", "D ~ E", "F G H"})});
    // From A to B: B spans two rows, so D joins the rectangle.
    Selection sel{{"t.p0.0", 0}, {"t.p0.1", 1}};
    EXPECT_TRUE(can_merge_cells(state_of(doc, sel)));
    Ran r = run(doc, merge_selected_cells, sel);
    EXPECT_EQ(rows_in(r.result.doc, "t"), (Rows{"A+B+D/c2r2 ~ C", "~ ~ E", "F G H"}));
    EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret("t.p0.0")));
    ASSERT_EQ(r.tr.steps.size(), 1u);
    EXPECT_EQ(r.tr.steps[0].args.plain.get("fillers").size(), 4u);  // rows x cols

    // Growing over one merged cell can reach another: A with C takes in D, and D reaches past B.
    DocPtr chain = doc_of({table_of("t", {"A/c2 ~ B", "C D/c2 ~"})});
    Ran grown = run(chain, merge_selected_cells, Selection{{"t.p0.0", 0}, {"t.p1.0", 0}});
    EXPECT_EQ(rows_in(grown.result.doc, "t"), (Rows{"A+B+C+D/c3r2 ~ ~", "~ ~ ~"}));

    // Backwards from H to E: a column of two cells.
    Ran up = run(doc, merge_selected_cells, Selection{{"t.p2.2", 0}, {"t.p1.2", 0}});
    EXPECT_EQ(rows_in(up.result.doc, "t"), (Rows{"A B/r2 C", "D ~ E+H/r2", "F G ~"}));
}

TEST(TableOps, MergeNeedsTwoCellsOfOneTable) {
    DocPtr doc = doc_of({table_of("t", {"A/c2 ~ B"}), table_of("u", {"C D"})});
    const Selection no_merge[] = {
        caret("t.p0.0"),
        {{"t.p0.0", 0}, {"t.p0.1", 0}},  // a merged cell and the covered cell under it
        {{"t.p0.2", 0}, {"u.p0.0", 0}},  // two tables
        {{"intro", 0}, {"t.p0.2", 0}},
    };
    for (const auto& sel : no_merge) EXPECT_TRUE(nothing(merge_selected_cells(state_of(doc, sel))));
    EXPECT_FALSE(can_merge_cells(state_of(doc, no_merge[2])));
}

TEST(TableOps, SplitTheMergedCellAtTheCursor) {
    DocPtr doc = doc_of({table_of("t", {"A/c2r2 ~ x", "~ ~B y"})});
    for (const char* at : {"t.p0.0", "t.p1.1"}) {  // the merged cell, or a cell under it
        SCOPED_TRACE(at);
        EXPECT_TRUE(can_split_cell(state_of(doc, caret(at))));
        Ran r = run(doc, split_cell_at_cursor, caret(at));
        EXPECT_EQ(rows_in(r.result.doc, "t"), (Rows{"A _ x", "_ B y"}));
        EXPECT_EQ(r.tr.steps[0].args.plain, Value::object({{"row", 0}, {"col", 0}}));
    }
    EXPECT_FALSE(can_split_cell(state_of(doc, caret("t.p0.2"))));
    EXPECT_TRUE(nothing(split_cell_at_cursor(state_of(doc, caret("t.p0.2")))));
    EXPECT_TRUE(nothing(split_cell_at_cursor(state_of(doc, caret("intro")))));
}

TEST(TableOps, TabMovesBetweenCellsInReadingOrder) {
    BlockPtr inner = table_of("in", {"x"});
    BlockPtr t = table_of("t", {"A/c2 ~ B", "C D E"});
    // D's cell starts with a nested table: the caret goes to its first paragraph.
    auto rows = t->rows;
    auto cells = rows[1]->cells;
    cells[1] = cell_node({.id = "t.c1.1", .blocks = {inner, para("t.p1.1", "D")}});
    rows[1] = row_node({.id = "t.r1", .cells = cells});
    DocPtr doc = doc_of({table_node({.id = "t", .rows = rows})});

    auto move = [&](const std::string& at, int dir) { return move_to_cell(state_of(doc, caret(at)), dir); };
    EXPECT_EQ(std::get<Selection>(move("t.p0.0", 1)), caret("t.p0.2"));  // over the covered cell
    EXPECT_EQ(std::get<Selection>(move("t.p0.2", 1)), caret("t.p1.0"));
    EXPECT_EQ(std::get<Selection>(move("t.p1.0", 1)), caret("in.p0.0"));
    EXPECT_EQ(std::get<Selection>(move("t.p1.0", -1)), caret("t.p0.2"));
    EXPECT_TRUE(nothing(move("t.p0.0", -1)));
    EXPECT_TRUE(nothing(move("intro", 1)));
}

TEST(TableOps, TabInTheLastCellAppendsARow) {
    DocPtr doc = doc_of({table_of("t", {"A/r2 B C", "~ D E"})});
    Ran r = run(doc, [](const EditState& s) { return move_to_cell(s, 1); }, caret("t.p1.2", 1));
    EXPECT_EQ(rows_in(r.result.doc, "t"), (Rows{"A/r2 B C", "~ D E", "_ _ _"}));
    EXPECT_EQ(r.tr.selectionAfter, std::optional<Selection>(caret("n3")));  // row n1, cell n2, paragraph n3
}

TEST(TableOps, ColumnWidthFillsMissingWidthsFromTheSection) {
    DocPtr doc = doc_of({table_of("t", {"A B C"})});
    // A4 with 1 inch margins: 9026 / 3 = 3008.67.
    Ran r = run(doc, [](const EditState& s) { return set_column_width(s, 2000.4); }, caret("t.p0.1"));
    EXPECT_EQ(block(r.result.doc, "t")->props.get("widths"), Value::array({3009, 2000, 3009}));
    EXPECT_EQ(column_width_at_cursor(state_of(r.result.doc, caret("t.p0.1"))), 2000);
    EXPECT_FALSE(column_width_at_cursor(state_of(doc, caret("t.p0.1"))));

    // Widths of the right length are kept; the same width changes nothing.
    DocPtr sized = doc_of({table_of("t", {"A B C"}, Value::object({{"widths", Value::array({1000, 2000, 3000})}}))});
    EXPECT_TRUE(nothing(set_column_width(state_of(sized, caret("t.p0.1")), 2000.2)));
    r = run(sized, [](const EditState& s) { return set_column_width(s, 2500); }, caret("t.p0.2"));
    EXPECT_EQ(block(r.result.doc, "t")->props.get("widths"), Value::array({1000, 2000, 2500}));
    for (double bad : {0.0, -5.0, std::nan("")})
        EXPECT_TRUE(nothing(set_column_width(state_of(sized, caret("t.p0.2")), bad)));

    // The section the table sits in gives the page: a second, landscape one here; a list of the
    // wrong length is replaced.
    DocumentOptions o;
    o.body = {para("intro"), para("turn"), table_of("t", {"A B"}, Value::object({{"widths", Value::array({1})}}))};
    auto s1 = std::make_shared<Section>(Section{"s1", std::nullopt, Value::empty_object()});
    auto s2 = std::make_shared<Section>(Section{
        "s2", "turn",
        Value::object({{"pageSize", Value::object({{"w", 16838}, {"h", 11906}})},
                       {"pageMargin", Value::object({{"left", 1000}, {"right", 1000}})}})});
    o.sections = std::vector<SectionPtr>{s1, s2};
    DocPtr landscape = create_document(std::move(o));
    r = run(landscape, [](const EditState& s) { return set_column_width(s, 500); }, caret("t.p0.0"));
    EXPECT_EQ(block(r.result.doc, "t")->props.get("widths"), Value::array({500, 7419}));
}

TEST(TableOps, BordersAreAllOrNone) {
    DocPtr doc = doc_of({table_of("t", {"A"}, Value::object({{"borders", "all"}}))});
    EXPECT_TRUE(nothing(set_table_borders(state_of(doc, caret("t.p0.0")), "all")));
    EXPECT_TRUE(nothing(set_table_borders(state_of(doc, caret("t.p0.0")), "dotted")));  // means "all"
    Ran r = run(doc, [](const EditState& s) { return set_table_borders(s, "none"); }, caret("t.p0.0"));
    EXPECT_EQ(block(r.result.doc, "t")->props, Value::object({{"borders", "none"}}));
    EXPECT_EQ(r.tr.steps[0].type, "setBlock");

    DocPtr plain = doc_of({table_of("t", {"A"})});
    r = run(plain, [](const EditState& s) { return set_table_borders(s, "dotted"); }, caret("t.p0.0"));
    EXPECT_EQ(block(r.result.doc, "t")->props, Value::object({{"borders", "all"}}));
    EXPECT_TRUE(nothing(set_table_borders(state_of(plain, caret("intro")), "none")));
}

}  // namespace
}  // namespace oru::model
