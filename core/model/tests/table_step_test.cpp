// The table step: each operation's rule, its refusals with their exact details, its inverse
// (apply then inverse gives a deep-equal document), its position map and changed ids.
#include <gtest/gtest.h>

#include "model/tests/table_fixture.h"

namespace oru::model {
namespace {
using namespace table_fixture;

// Checks membership only, not position, so the changed-id tests below that use it do not depend on
// the order in which ids are reported.
bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Every table in these tests is named "t", so this builds a step on it; tests that need another
// table, or no table at all, call table_step directly. The default arguments are empty.
Step op(const std::string& name, TableStepArgs a = {}) { return table_step("t", name, std::move(a)); }

// Uses the fixture's table language with a single row and keeps only that row's record. Its ids
// come from `id`: row_from("u", "X Y") gives row u.r0 with cells u.c0.0 and u.c0.1, holding
// paragraphs u.p0.0 "X" and u.p0.1 "Y".
RowPtr row_from(const std::string& id, const std::string& cells) { return table_of(id, {cells})->rows[0]; }

// Three separate refusals: an id that names nothing, an id that names a block which is not a table
// ("intro" is the framing paragraph added by doc_of), and an operation name the step does not
// know.
TEST(TableStep, FindsTheTableOrRefuses) {
    DocPtr doc = doc_of({table_of("t", {"A B"})});
    expect_refusal([&] { apply(doc, {table_step("zz", "removeRow", args({{"index", 0}}))}); }, "model/unknown-block",
                   "no block zz");
    expect_refusal([&] { apply(doc, {table_step("intro", "removeRow", args({{"index", 0}}))}); }, "model/bad-step",
                   "intro is a paragraph, not a table");
    expect_refusal([&] { apply(doc, {op("explode")}); }, "model/bad-step", "unknown table operation \"explode\"");
}

TEST(TableStep, InsertRowAddsTheRowAndUndoesByRemovingIt) {
    DocPtr doc = doc_of({table_of("t", {"A B", "C D"})});
    TableStepArgs a = args({{"index", 1}});
    a.row_record = row_from("u", "X Y");
    // Index 1 places the new row before the old second row, so the old row moves to index 2.
    TransactionResult r = round_trip(doc, {op("insertRow", a)});
    EXPECT_EQ(rows_in(r.doc, "t"), (Rows{"A B", "X Y", "C D"}));
    // The untouched rows are shared with the old table.
    BlockPtr before = block(doc, "t"), after = block(r.doc, "t");
    // Rows are compared by pointer. The step reuses the untouched row records instead of copying
    // them.
    EXPECT_EQ(after->rows[0].get(), before->rows[0].get());
    EXPECT_EQ(after->rows[2].get(), before->rows[1].get());
    // The table's id comes first, followed by the paragraph ids of the inserted row in cell order.
    EXPECT_EQ(r.changed, (std::vector<std::string>{"t", "u.p0.0", "u.p0.1"}));
    ASSERT_EQ(r.inverse.steps.size(), 1u);
    EXPECT_EQ(r.inverse.steps[0].op, "removeRow");
    EXPECT_EQ(r.inverse.steps[0].args.plain.get("index"), Value(1));
    EXPECT_EQ(block(r.doc, "intro").get(), block(doc, "intro").get());
}

TEST(TableStep, InsertRowRefusals) {
    // Two rows, so insertRow accepts indices 0 to 2 inclusive, which is one more than the row
    // count.
    DocPtr doc = doc_of({table_of("t", {"A/r2 B", "~ D"})});
    auto insert = [&](Value index, RowPtr row) {
        TableStepArgs a = args({{"index", index}});
        a.row_record = std::move(row);
        apply(doc, {op("insertRow", a)});
    };
    struct Case {
        Value index;
        RowPtr row;
        std::string code, detail;
    };
    // A row whose only cell has no blocks at all; the closing checks refuse it.
    RowPtr empty_cell = row_node({.id = "u", .cells = {cell_node({.id = "uc"})}});
    // The non-integer 1.5 and null are reported with the same "outside" detail as -1 and 3. The
    // clash names the row id t.r0 even though the row's cells also reuse t ids.
    const Case cases[] = {
        {-1, row_from("u", "X Y"), "model/bad-step", "row index -1 outside 0 to 2"},
        {3, row_from("u", "X Y"), "model/bad-step", "row index 3 outside 0 to 2"},
        {1.5, row_from("u", "X Y"), "model/bad-step", "row index 1.5 outside 0 to 2"},
        {Value(), row_from("u", "X Y"), "model/bad-step", "row index null outside 0 to 2"},
        {0, nullptr, "model/bad-node", "a row needs an id, props and cells"},
        {0, empty_cell, "model/invariant", "cell uc holds no block"},
        {0, row_from("t", "X Y"), "model/duplicate-id", "id t.r0 is already in use"},
        // A row pushed between the two rows of a merged cell leaves its span on a plain cell.
        {1, row_from("u", "X Y"), "model/invariant", "cell t.c0.0: u.c0.0 under its span is not covered"},
    };
    for (const auto& c : cases) expect_refusal([&] { insert(c.index, c.row); }, c.code, c.detail);
}

TEST(TableStep, RemoveRowUndoesWithTheVerySameRow) {
    DocPtr doc = doc_of({table_of("t", {"A B", "C D", "E F"})});
    // Removing index 1 also drops that row's paragraphs, so they are listed in changed after "t".
    TransactionResult r = round_trip(doc, {op("removeRow", args({{"index", 1}}))});
    EXPECT_EQ(rows_in(r.doc, "t"), (Rows{"A B", "E F"}));
    EXPECT_EQ(r.changed, (std::vector<std::string>{"t", "t.p1.0", "t.p1.1"}));
    // The inverse holds the removed row record itself. Undoing the removal therefore restores
    // every row as the same record, not as a copy.
    EXPECT_EQ(r.inverse.steps[0].args.row_record.get(), block(doc, "t")->rows[1].get());
    TransactionResult back = apply_transaction(r.doc, r.inverse);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(block(back.doc, "t")->rows[i].get(), block(doc, "t")->rows[i].get());
    // Positions in the removed blocks go to the table; others stay.
    EXPECT_EQ(map_position(r.maps, {"t.p1.0", 1}), (Position{"t", 0}));
    EXPECT_EQ(map_position(r.maps, {"t.p2.0", 1}), (Position{"t.p2.0", 1}));
}

TEST(TableStep, RemoveRowRefusals) {
    // Removal accepts indices 0 to 1 here, one fewer than insertion accepts. Removing row 1 passes
    // the index check but leaves A's rowSpan of 2 with only one row left.
    DocPtr doc = doc_of({table_of("t", {"A/r2 B", "~ D"})});
    expect_refusal([&] { apply(doc, {op("removeRow", args({{"index", 2}}))}); }, "model/bad-step",
                   "row index 2 outside 0 to 1");
    expect_refusal([&] { apply(doc, {op("removeRow", args({{"index", -1}}))}); }, "model/bad-step",
                   "row index -1 outside 0 to 1");
    // The closing checks see the span that now runs past the table.
    expect_refusal([&] { apply(doc, {op("removeRow", args({{"index", 1}}))}); }, "model/invariant",
                   "cell t.c0.0: its span runs past the table");
    // A single-row table cannot lose its row through this step. The ops tests show that deleting
    // the whole table is handled separately.
    DocPtr single = doc_of({table_of("t", {"A"})});
    expect_refusal([&] { apply(single, {op("removeRow", args({{"index", 0}}))}); }, "model/invariant",
                   "table t holds no row");
}

TEST(TableStep, InsertAndRemoveColumn) {
    DocPtr doc = doc_of({table_of("t", {"A B", "C D"})});
    TableStepArgs a = args({{"index", 1}});
    // One cell per row, in row order. Index 1 places X between A and B, and Y between C and D.
    a.cells = {row_from("u", "X")->cells[0], row_from("v", "Y")->cells[0]};
    TransactionResult r = round_trip(doc, {op("insertColumn", a)});
    EXPECT_EQ(rows_in(r.doc, "t"), (Rows{"A X B", "C Y D"}));
    EXPECT_EQ(r.changed, (std::vector<std::string>{"t", "u.p0.0", "v.p0.0"}));
    EXPECT_EQ(r.inverse.steps[0].op, "removeColumn");

    TransactionResult removed = round_trip(doc, {op("removeColumn", args({{"index", 0}}))});
    EXPECT_EQ(rows_in(removed.doc, "t"), (Rows{"B", "D"}));
    // For a removed column, changed lists the paragraphs of the removed cells, one per row.
    EXPECT_EQ(removed.changed, (std::vector<std::string>{"t", "t.p0.0", "t.p1.0"}));
    EXPECT_EQ(map_position(removed.maps, {"t.p1.0", 0}), (Position{"t", 0}));
    EXPECT_EQ(removed.inverse.steps[0].args.cells.size(), 2u);
    // The inverse keeps the removed cell records in row order, so cells[1] is row 1's original
    // cell.
    EXPECT_EQ(removed.inverse.steps[0].args.cells[1].get(), block(doc, "t")->rows[1]->cells[0].get());
}

TEST(TableStep, ColumnRefusals) {
    // Rows of different lengths: an index must fit every row.
    DocPtr doc = doc_of({table_of("t", {"A B C", "D E"})});
    TableStepArgs one_cell = args({{"index", 0}});
    one_cell.cells = {row_from("u", "X")->cells[0]};
    expect_refusal([&] { apply(doc, {op("insertColumn", one_cell)}); }, "model/bad-step",
                   "insertColumn needs one cell per row (2)");
    TableStepArgs too_far = args({{"index", 3}});
    too_far.cells = {row_from("u", "X")->cells[0], row_from("v", "Y")->cells[0]};
    expect_refusal([&] { apply(doc, {op("insertColumn", too_far)}); }, "model/bad-step", "cell index 3 outside a row");
    TableStepArgs clash = args({{"index", 0}});
    // Both cells come from row_from("u", ...), so both carry id u.c0.0. The clash is between the
    // inserted cells themselves, not with the document.
    clash.cells = {row_from("u", "X")->cells[0], row_from("u", "Y")->cells[0]};
    expect_refusal([&] { apply(doc, {op("insertColumn", clash)}); }, "model/duplicate-id",
                   "id u.c0.0 is already in use");
    expect_refusal([&] { apply(doc, {op("removeColumn", args({{"index", 2}}))}); }, "model/bad-step",
                   "cell index 2 outside a row");
    // A string index gets the same detail as an index out of range; the text "1" is echoed as it
    // is.
    expect_refusal([&] { apply(doc, {op("removeColumn", args({{"index", "1"}}))}); }, "model/bad-step",
                   "cell index 1 outside a row");
    // Removing the column a span starts in leaves covered cells that no span claims.
    DocPtr spanned = doc_of({table_of("t", {"A/c2 ~", "C D"})});
    expect_refusal([&] { apply(spanned, {op("removeColumn", args({{"index", 0}}))}); }, "model/invariant",
                   "cell t.c0.1 is covered by no span");
}

TEST(TableStep, SetRowAndSetCell) {
    DocPtr doc = doc_of({table_of("t", {"A B", "C D"})});
    Value header = Value::object({{"header", true}});
    // setRow replaces the row's props with the given object. The inverse carries the old props,
    // which are empty here, and only the table id is reported changed.
    TransactionResult r = round_trip(doc, {op("setRow", args({{"row", "t.r0"}, {"props", header}}))});
    EXPECT_EQ(block(r.doc, "t")->rows[0]->props, header);
    EXPECT_EQ(block(r.doc, "t")->rows[1].get(), block(doc, "t")->rows[1].get());
    EXPECT_EQ(r.inverse.steps[0].args.plain.get("props"), Value::empty_object());
    EXPECT_EQ(r.changed, (std::vector<std::string>{"t"}));

    // Making a cell span needs the cell beside it covered: the closing checks say so.
    Value wide = Value::object({{"colSpan", 2}});
    expect_refusal([&] { apply(doc, {op("setCell", args({{"cell", "t.c0.0"}, {"props", wide}}))}); },
                   "model/invariant", "cell t.c0.0: t.c0.1 under its span is not covered");
    // Applying the cover step first and the span step second passes, because the invariant checks
    // run once the whole transaction is applied.
    TransactionResult merged =
        round_trip(doc, {op("setCell", args({{"cell", "t.c0.1"}, {"props", Value::object({{"covered", true}})}})),
                         op("setCell", args({{"cell", "t.c0.0"}, {"props", wide}}))});
    // "~B": the covered cell keeps its own paragraph B, and rows_of writes it after the "~".
    EXPECT_EQ(rows_in(merged.doc, "t"), (Rows{"A/c2 ~B", "C D"}));

    // Equal props change nothing: the very same document.
    EXPECT_EQ(apply(doc, {op("setCell", args({{"cell", "t.c1.1"}, {"props", Value::empty_object()}}))}).doc, doc);
    EXPECT_EQ(apply(doc, {op("setRow", args({{"row", "t.r1"}, {"props", Value::empty_object()}}))}).doc, doc);

    expect_refusal([&] { apply(doc, {op("setRow", args({{"row", "nope"}, {"props", header}}))}); },
                   "model/unknown-block", "no row nope in t");
    // t.r0 is the id of a row, so looking it up as a cell fails.
    expect_refusal([&] { apply(doc, {op("setCell", args({{"cell", "t.r0"}, {"props", header}}))}); },
                   "model/unknown-block", "no cell t.r0 in t");
    // The props value 3 is not an object, so the rebuilt cell is refused as a malformed node.
    expect_refusal([&] { apply(doc, {op("setCell", args({{"cell", "t.c0.0"}, {"props", 3}}))}); }, "model/bad-node",
                   "a cell needs an id, props and blocks");
}

TEST(TableStep, SetCellLooksOnlyAtTheTablesOwnRows) {
    BlockPtr inner = table_of("in", {"x y"});
    BlockPtr outer = table_node({.id = "t",
                                 .rows = {row_node({.id = "r", .cells = {cell_node({.id = "c", .blocks = {inner}})}})}});
    DocPtr doc = doc_of({outer});
    // Table t owns only row r and cell c. The nested table's cells are not found through t, even
    // though they lie inside it.
    expect_refusal([&] { apply(doc, {op("setCell", args({{"cell", "in.c0.0"}, {"props", Value::empty_object()}}))}); },
                   "model/unknown-block", "no cell in.c0.0 in t");
    // The nested table is found by its own id.
    TransactionResult r = round_trip(doc, {table_step("in", "removeColumn", args({{"index", 1}}))});
    EXPECT_EQ(rows_in(r.doc, "in"), (Rows{"x"}));
}

TEST(TableStep, WorksInEveryStory) {
    DocumentOptions o;
    o.body = {para("intro")};
    o.headers = {{"h1", {table_of("t", {"A B", "C D"})}}};
    DocPtr doc = create_document(std::move(o));
    TransactionResult r = round_trip(doc, {op("removeRow", args({{"index", 0}}))});
    // The table is the first block of header story h1. The body paragraph remains the same record
    // after the edit.
    EXPECT_EQ(rows_of(**story_blocks(*r.doc, "headers/h1")->begin()), (Rows{"C D"}));
    EXPECT_EQ(r.doc->stories.body.front().get(), doc->stories.body.front().get());
}

struct MergeCase {
    const char* name;
    Rows table;
    // The rectangle as row, col, rows and cols. The test adds the filler ids itself.
    Value::Object rect;
    Rows expected;
    std::vector<std::string> changed;
};

TEST(TableStep, MergeCellsMovesContentAndUsesFillersOnlyForGivers) {
    // Four filler ids are always offered. The changed lists show how many were used: none when the
    // other cell is empty, one per cell that hands over content otherwise. In "a merged cell
    // inside", B counts once and the covered cell under it counts not at all, so only f1 and f2
    // are used.
    const MergeCase cases[] = {
        {"text with empty", {"A _"}, {{"row", 0}, {"col", 0}, {"rows", 1}, {"cols", 2}}, {"A/c2 ~"}, {"t"}},
        {"empty with text", {"_ B"}, {{"row", 0}, {"col", 0}, {"rows", 1}, {"cols", 2}}, {"_+B/c2 ~"}, {"t", "t.p0.1", "f1"}},
        {"text with text", {"A B"}, {{"row", 0}, {"col", 0}, {"rows", 1}, {"cols", 2}}, {"A+B/c2 ~"}, {"t", "t.p0.1", "f1"}},
        {"two by two in reading order",
         {"A B x", "C D y"},
         {{"row", 0}, {"col", 0}, {"rows", 2}, {"cols", 2}},
         {"A+B+C+D/c2r2 ~ x", "~ ~ y"},
         {"t", "t.p0.1", "t.p1.0", "t.p1.1", "f1", "f2", "f3"}},
        {"a merged cell inside",
         {"A B/r2 x", "C ~ y"},
         {{"row", 0}, {"col", 0}, {"rows", 2}, {"cols", 2}},
         {"A+B+C/c2r2 ~ x", "~ ~ y"},
         {"t", "t.p0.1", "t.p1.0", "f1", "f2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = doc_of({table_of("t", c.table)});
        Value::Object rect = c.rect;
        rect.emplace_back("fillers", Value::array({"f1", "f2", "f3", "f4"}));
        TransactionResult r = round_trip(doc, {op("mergeCells", args(rect))});
        EXPECT_EQ(rows_in(r.doc, "t"), c.expected);
        EXPECT_EQ(r.changed, c.changed);
        // Undoing a merge restores the whole list of rows through setRows rather than through a
        // split.
        EXPECT_EQ(r.inverse.steps[0].op, "setRows");
        // The moved paragraphs are the very same records.
        for (std::size_t i = 1; i < c.changed.size(); ++i)
            if (c.changed[i][0] == 't') {
                EXPECT_EQ(block(r.doc, c.changed[i]).get(), block(doc, c.changed[i]).get());
            }
    }
}

TEST(TableStep, MergeCellsRefusals) {
    // B spans rows 0 and 1 in column 1. Any rectangle that takes in B must also take in row 1.
    DocPtr doc = doc_of({table_of("t", {"A B/r2 C", "D ~ E", "F G H"})});
    auto merge = [&](Value::Object a) { apply(doc, {op("mergeCells", args(std::move(a)))}); };
    Value fillers = Value::array({"f1", "f2", "f3", "f4", "f5", "f6"});
    struct Case {
        Value::Object a;
        std::string code, detail;
    };
    // A 2x2 rectangle at 0,0 holds A, B, D and the cell covered by B. A stays, and B and D give
    // their content, so two filler ids are needed. Missing, short, reused or already-used filler
    // lists are each refused.
    const Case cases[] = {
        {{{"row", 0}, {"col", 0}, {"rows", 1}, {"cols", 1}, {"fillers", fillers}}, "model/bad-step",
         "mergeCells needs a rectangle of two cells or more"},
        {{{"row", 0}, {"col", 0}, {"rows", 0}, {"cols", 3}, {"fillers", fillers}}, "model/bad-step",
         "mergeCells needs a rectangle of two cells or more"},
        {{{"row", 0}, {"col", 0}, {"rows", 1.5}, {"cols", 2}, {"fillers", fillers}}, "model/bad-step",
         "mergeCells needs a rectangle of two cells or more"},
        {{{"row", 2}, {"col", 0}, {"rows", 2}, {"cols", 1}, {"fillers", fillers}}, "model/bad-step",
         "the rectangle runs past the table"},
        {{{"row", 0}, {"col", 2}, {"rows", 1}, {"cols", 2}, {"fillers", fillers}}, "model/bad-step",
         "the rectangle runs past the table"},
        {{{"row", -1}, {"col", 0}, {"rows", 2}, {"cols", 1}, {"fillers", fillers}}, "model/bad-step",
         "the rectangle runs past the table"},
        {{{"row", 0}, {"col", 0}, {"rows", 1}, {"cols", 2}, {"fillers", fillers}}, "model/bad-step",
         "the rectangle cuts the merged cell t.c0.1"},
        {{{"row", 0}, {"col", 0}, {"rows", 2}, {"cols", 2}, {"fillers", Value::array({"f1"})}}, "model/bad-step",
         "mergeCells needs 2 filler ids"},
        {{{"row", 0}, {"col", 0}, {"rows", 2}, {"cols", 2}}, "model/bad-step", "mergeCells needs 2 filler ids"},
        {{{"row", 0}, {"col", 0}, {"rows", 2}, {"cols", 2}, {"fillers", Value::array({"f1", "outro"})}},
         "model/duplicate-id", "id outro is already in use"},
        {{{"row", 0}, {"col", 0}, {"rows", 2}, {"cols", 2}, {"fillers", Value::array({"f1", "f1"})}},
         "model/duplicate-id", "id f1 is already in use"},
    };
    for (const auto& c : cases) expect_refusal([&] { merge(c.a); }, c.code, c.detail);
}

TEST(TableStep, SplitCellUncoversItsRectangle) {
    DocPtr doc = doc_of({table_of("t", {"A+B/c2r2 ~ x", "~ ~C y"})});
    // The split clears the span and covered marks and keeps each cell's own blocks. The formerly
    // covered cell at 0,1 shows the empty paragraph it already held, and the cell at 1,1 shows C.
    TransactionResult r = round_trip(doc, {op("splitCell", args({{"row", 0}, {"col", 0}}))});
    EXPECT_EQ(rows_in(r.doc, "t"), (Rows{"A+B _ x", "_ C y"}));
    EXPECT_EQ(r.changed, (std::vector<std::string>{"t"}));
    EXPECT_EQ(r.inverse.steps[0].op, "setRows");
    // Cells outside the rectangle are the same records.
    EXPECT_EQ(block(r.doc, "t")->rows[1]->cells[2].get(), block(doc, "t")->rows[1]->cells[2].get());

    expect_refusal([&] { apply(doc, {op("splitCell", args({{"row", 5}, {"col", 0}}))}); }, "model/bad-step",
                   "no cell at 5, 0");
    expect_refusal([&] { apply(doc, {op("splitCell", args({{"row", 0}, {"col", 2}}))}); }, "model/bad-step",
                   "cell t.c0.2 is not merged");
    // The step needs the merged cell's own coordinates. A covered cell under the span is refused
    // as "not merged", while the ops test maps a cursor in a covered cell to the merged cell
    // first.
    expect_refusal([&] { apply(doc, {op("splitCell", args({{"row", 1}, {"col", 1}}))}); }, "model/bad-step",
                   "cell t.c1.1 is not merged");
}

TEST(TableStep, SetRowsReplacesAllRows) {
    DocPtr doc = doc_of({table_of("t", {"A B", "C D"})});
    TableStepArgs a;
    // The old second row becomes row 0 with its ids unchanged, and a new row is appended after it.
    a.row_records = {block(doc, "t")->rows[1], row_from("u", "X Y")};
    TransactionResult r = round_trip(doc, {op("setRows", a)});
    EXPECT_EQ(rows_in(r.doc, "t"), (Rows{"C D", "X Y"}));
    // changed holds the new row's paragraphs and the dropped row's paragraphs. The kept row's
    // paragraphs are not included.
    EXPECT_TRUE(contains(r.changed, "u.p0.0"));
    EXPECT_TRUE(contains(r.changed, "t.p0.0"));
    EXPECT_FALSE(contains(r.changed, "t.p1.0"));
    // A position in the dropped row goes to the table start. A position in the kept row keeps its
    // id and offset, even though the row's index changed.
    EXPECT_EQ(map_position(r.maps, {"t.p0.1", 0}), (Position{"t", 0}));
    EXPECT_EQ(map_position(r.maps, {"t.p1.1", 0}), (Position{"t.p1.1", 0}));

    expect_refusal([&] { apply(doc, {op("setRows")}); }, "model/bad-step", "setRows needs rows");
    TableStepArgs null_row;
    null_row.row_records = {nullptr};
    expect_refusal([&] { apply(doc, {op("setRows", null_row)}); }, "model/bad-node",
                   "a row needs an id, props and cells");
    // Rows may reuse the table's own ids, never ids used elsewhere.
    TableStepArgs clash;
    // The row id r and cell id c are new. Only the paragraph id "intro" clashes, with the body's
    // framing paragraph.
    clash.row_records = {row_node({.id = "r", .cells = {cell_node({.id = "c", .blocks = {para("intro")}})}})};
    expect_refusal([&] { apply(doc, {op("setRows", clash)}); }, "model/duplicate-id", "id intro is already in use");
}

TEST(TableStep, TransactionsWithTableStepsUndoAsAWhole) {
    // Growing a span needs two steps; the closing checks see only the end result.
    DocPtr doc = doc_of({table_of("t", {"A/r2 B", "~ D"})});
    TableStepArgs a = args({{"index", 1}});
    // The new row's first cell is covered and already holds the empty paragraph u0p. Inserted at
    // index 1, it lies under A's span of 2, which pushes the old covered cell down to row 2.
    a.row_record = row_node({.id = "u",
                             .cells = {cell_node({.id = "u0", .props = Value::object({{"covered", true}}),
                                                  .blocks = {para("u0p")}}),
                                       cell_node({.id = "u1", .blocks = {para("u1p", "N")}})}});
    TransactionResult r =
        round_trip(doc, {op("insertRow", a), op("setCell", args({{"cell", "t.c0.0"},
                                                                 {"props", Value::object({{"rowSpan", 3}})}}))});
    // setCell replaces A's props with just a rowSpan of 3, which now reaches the old covered cell.
    // The covered u0 prints as a bare "~" because its paragraph is empty.
    EXPECT_EQ(rows_in(r.doc, "t"), (Rows{"A/r3 B", "~ N", "~ D"}));
}

}  // namespace
}  // namespace oru::model
