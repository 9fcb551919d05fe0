// Flow cases as tables: each row is a compact document on the small test page (text from
// 120(k-1)+10 to 120(k-1)+90 on page k) and the pages, pushes and splits the flow must give.
#include <gtest/gtest.h>

#include <cmath>

#include "base/error.h"

#include "pageflow/tests/flow_fixture.h"

namespace oru::pageflow::test {
namespace {

// One table row. The expected strings use the fixture's formats, and an empty pushes or splits
// string means no block may be pushed or cut. Geometries default to one small next-page section.
struct FlowCase {
    const char* name;
    std::vector<Block> blocks;
    std::string pages;
    std::string pushes = "";
    std::string splits = "";
    Extras extras = {};
    std::vector<PageGeometry> geometries = {small_page()};
};

// Each row is laid out from scratch, and SCOPED_TRACE names the row on any failure. Paper::open
// pushes a page and a sheet together, so the two counts must match.
void run_cases(const std::vector<FlowCase>& cases) {
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowResult r = flow(input_of(c.blocks, c.extras), c.geometries);
        EXPECT_EQ(pages_of(r), c.pages);
        EXPECT_EQ(pushes_of(r), c.pushes);
        EXPECT_EQ(splits_of(r), c.splits);
        ASSERT_EQ(r.sheets.size(), r.pages.size());
    }
}

// Paragraphs of 10 px lines: a 5-line paragraph may be cut before its third or fourth line only.
const std::vector<double> five_lines = {20, 30};

// On page 1 (text 10 to 90), a paragraph after a 45 px block starts at 55. Its cut at 30 ends at
// 85 and fits, and the gap 45 is page 2's text top 130 less 85. After 65 px, neither 20 nor 30
// fits, so the paragraph moves from 75 to 130. The 200 px paragraph cuts at 80 (ending at 90) and
// at 160 (ending at page 2's limit 210).
TEST(Flow, PageEndsAndWidowsAndOrphans) {
    run_cases({
        {"blocks that fit stay where they are", {{.h = 30}, {.h = 30, .gap = 5}}, "1:0-1"},
        {"a block that does not fit starts the next page", {{.h = 50}, {.h = 50}}, "1:0-0 2:1-1", "1:+70"},
        {"a block that just fits stays", {{.h = 40}, {.h = 40}}, "1:0-1"},
        {"a 5-line paragraph splits after line 3 when three lines fit",
         {{.h = 45}, {.h = 50, .splits = five_lines}}, "1:0-1 2:1-1", "", "1@30/45"},
        {"a 5-line paragraph splits after line 2 when only two fit",
         {{.h = 55}, {.h = 50, .splits = five_lines}}, "1:0-1 2:1-1", "", "1@20/45"},
        {"a 5-line paragraph is never cut after line 1: it moves whole",
         {{.h = 65}, {.h = 50, .splits = five_lines}}, "1:0-0 2:1-1", "1:+55"},
        {"a 3-line paragraph has no cut and moves whole", {{.h = 55}, {.h = 30}}, "1:0-0 2:1-1", "1:+65"},
        {"a page break before a block", {{.h = 20}, {.h = 20, .brk = true}}, "1:0-0 2:1-1", "1:+100"},
        {"a page break on the first block of an empty page changes nothing", {{.h = 20, .brk = true}}, "1:0-0"},
        {"a paragraph cut over three pages",
         {{.h = 200, .splits = {20, 40, 60, 80, 100, 120, 140, 160, 180}}}, "1:0-0 2:0-0 3:0-0", "",
         "0@80/40,160/40"},
        {"a page break at the very end adds an empty page", {{.h = 20}}, "1:0-0 2:0-0", "", "", {.trailing = true}},
    });
}

// In the first row the headings end at 75, and even the cut at 20 would end at 95, so the headings
// move from 55 to 130 with the paragraph. In the third row the run is 85 px, more than the 80 px
// of text, so only the 75 px block moves.
TEST(Flow, KeepWithNext) {
    run_cases({
        {"two headings move with the first two lines of the paragraph after them",
         {{.h = 45}, {.h = 10, .keep = true}, {.h = 10, .keep = true}, {.h = 50, .splits = five_lines}},
         "1:0-0 2:1-3", "1:+75"},
        {"the same run stays when the headings and two lines fit; the paragraph splits",
         {{.h = 40}, {.h = 10, .keep = true}, {.h = 10, .keep = true}, {.h = 50, .splits = five_lines}},
         "1:0-3 2:3-3", "", "3@20/40"},
        {"a run taller than a page stays; only its last block moves",
         {{.h = 45}, {.h = 10, .keep = true}, {.h = 75}}, "1:0-1 2:2-2", "2:+65"},
        {"a page break inside the run ends it", {{.h = 45}, {.h = 10, .keep = true}, {.h = 50, .brk = true}},
         "1:0-1 2:2-2", "2:+65"},
        {"a keep on the first block of a page does nothing",
         {{.h = 10, .keep = true}, {.h = 100, .splits = {50}}}, "1:0-1 2:1-1", "", "1@50/60"},
    });
}

// A forced offset is cut even when the whole fits; the first piece ends at 30, so its gap is 100.
// In the last row the piece up to 100 would end at 110. The largest allowed cut that fits, 60
// (ending at 70), comes first. The next piece starts at 130 and reaches the break at 170, a gap of
// 80.
TEST(Flow, ForcedAndLeadingBreaks) {
    run_cases({
        {"a page break inside a paragraph cuts it there", {{.h = 40, .forced = {20}}}, "1:0-0 2:0-0", "", "0@20/100"},
        {"a paragraph that starts with a page break leaves its first line behind",
         {{.h = 20}, {.h = 30, .forced = {10}, .leading = true}}, "1:0-1 2:1-1", "", "1@10/90"},
        {"what comes before a page break stays when it fits, though the whole does not",
         {{.h = 60}, {.h = 40, .forced = {10}}}, "1:0-1 2:1-1", "", "1@10/50"},
        {"a forced piece too tall for the page is cut at an allowed offset first",
         {{.h = 120, .splits = {30, 60, 90}, .forced = {100}}}, "1:0-0 2:0-0 3:0-0", "", "0@60/60,100/80"},
    });
}

// Later pieces start below the repeated 20 px header, so page 2's cut at 140 ends at 210. In the
// second row, 75 is the third offset, and its lift of 7 starts page 2 at 157; the cut at 120 then
// ends at 202, a gap of 48. In the third row the only cut, at 40, would end at 120, so the table
// moves from 80 to 130.
TEST(Flow, TablesRepeatHeaderRowsAndLiftCutRows) {
    // Rows of 20 px; the first row is a header row that repeats on every later page.
    run_cases({
        {"rows split at row tops with the header repeated",
         {{.h = 150, .splits = {40, 60, 80, 100, 120, 140}, .repeat = 20}}, "1:0-0 2:0-0 3:0-0", "",
         "0@80/40,140/40"},
        {"a cut inside a row lifts the rest of the row",
         {{.h = 150, .splits = {40, 60, 75, 100, 120, 140}, .repeat = 20, .lifts = {0, 0, 7, 0, 0, 0}}},
         "1:0-0 2:0-0 3:0-0", "", "0@75/45,120/48"},
        {"a table with no room for its first row after the header moves",
         {{.h = 70}, {.h = 60, .splits = {40}, .repeat = 20}}, "1:0-0 2:1-1", "1:+50"},
    });
}

// A note's height plus the separator come off the page limit. So in the first row the 10 px block,
// which would start at 60, no longer fits and moves to 130. A note goes with the piece its offset
// lies in: at 35 it follows the cut at 30 to page 2, while at 15 it stays.
TEST(Flow, Footnotes) {
    run_cases({
        {"a note takes its height plus the separator from the page",
         {{.h = 30}, {.h = 20, .notes = {{"n1", 10, 10}}}, {.h = 10}}, "1:0-1[n1] 2:2-2", "2:+70"},
        {"a line whose note no longer fits moves with its note",
         {{.h = 50}, {.h = 20, .notes = {{"n1", 10, 15}}}}, "1:0-0 2:1-1[n1]", "1:+70"},
        {"a note in the second piece goes to the next page with it",
         {{.h = 20}, {.h = 50, .splits = five_lines, .notes = {{"n1", 35, 10}}}}, "1:0-1 2:1-1[n1]", "",
         "1@30/70"},
        {"a note in the first piece stays on the page it is referenced on",
         {{.h = 20}, {.h = 50, .splits = five_lines, .notes = {{"n1", 15, 10}}}}, "1:0-1[n1] 2:1-1", "",
         "1@30/70"},
        {"the separator counts once per page",
         {{.h = 20, .notes = {{"a", 10, 10}}}, {.h = 20, .notes = {{"b", 10, 10}}}, {.h = 2}},
         "1:0-2[a,b]"},
    });
}

// In the first row, e2 of 40 px would end past 90 below e1, so it opens page 2. With an empty body
// no block is ever held, so the page shows -1 as both ends.
TEST(Flow, Endnotes) {
    run_cases({
        {"endnotes follow the body and move on when they do not fit", {{.h = 30}}, "1:0-0{e1@58}* 2:0-0{e2@130}", "",
         "", {.endnotes = {{"e1", 20}, {"e2", 40}}}},
        {"endnotes start a new page when the document asks", {{.h = 30}}, "1:0-0 2:0-0{e1@148}{e2@168}*", "", "",
         {.endnotes = {{"e1", 20}, {"e2", 40}}, .endnote_page = true}},
        {"after a final page break they go on the empty page", {{.h = 30}}, "1:0-0 2:0-0{e1@148}*", "", "",
         {.trailing = true, .endnotes = {{"e1", 20}}, .endnote_page = true}},
        {"an endnote taller than a page stays at the top of its page", {{.h = 70}}, "1:0-0 2:0-0{e1@148}*", "", "",
         {.endnotes = {{"e1", 100}}}},
        {"an empty body still shows its endnotes", {}, "1:-1--1{e1@28}*", "", "", {.endnotes = {{"e1", 10}}}},
    });
}

PageGeometry starting(SectionStart type, bool sided = false) {
    PageGeometry g = small_page(type);
    g.sided = sided;
    return g;
}

// A geometry whose later sheets use a follow sheet of the given height.
PageGeometry with_follow(double follow_height) {
    PageGeometry g = small_page();
    PageGeometry f = small_page();
    f.height = follow_height;
    g.follow = std::make_shared<const PageGeometry>(f);
    return g;
}

// Odd and even count from page 1. In the second row, pages 1 to 3 are used, so an empty page 4
// (showing block 2 as its last) is added, and the section's block moves from 270 to 490. In the
// last row the hanging paragraph stays on page 1 past its limit, so the next block moves from 100
// to 130.
TEST(Flow, SectionStarts) {
    const std::vector<PageGeometry> odd = {small_page(), starting(SectionStart::oddPage)};
    const std::vector<PageGeometry> even = {small_page(), starting(SectionStart::evenPage)};
    run_cases({
        {"a new-page section starts a page", {{.h = 20}, {.h = 20, .section = 1}}, "1:0-0 2:1-1", "1:+100", "", {},
         {small_page(), small_page()}},
        {"an odd-page section that would begin on page 4 begins on page 5",
         {{.h = 20}, {.h = 20, .brk = true}, {.h = 20, .brk = true}, {.h = 20, .section = 1}},
         "1:0-0 2:1-1 3:2-2 4:2-2 5:3-3", "1:+100 2:+100 3:+220", "", {}, odd},
        {"an odd-page section that begins on page 3 needs no empty page",
         {{.h = 20}, {.h = 20, .brk = true}, {.h = 20, .section = 1}}, "1:0-0 2:1-1 3:2-2", "1:+100 2:+100", "", {},
         odd},
        {"an even-page section on page 2 needs no empty page", {{.h = 20}, {.h = 20, .section = 1}}, "1:0-0 2:1-1",
         "1:+100", "", {}, even},
        {"an even-page section that would begin on page 3 begins on page 4",
         {{.h = 20}, {.h = 20, .brk = true}, {.h = 20, .section = 1}}, "1:0-0 2:1-1 3:1-1 4:2-2",
         "1:+100 2:+220", "", {}, even},
        {"a continuous section stays on the page", {{.h = 20}, {.h = 20, .section = 1}}, "1:0-1", "", "", {},
         {small_page(), starting(SectionStart::continuous)}},
        {"a continuous section after a page break still breaks",
         {{.h = 20}, {.h = 20, .section = 1, .brk = true}}, "1:0-0 2:1-1", "1:+100", "", {},
         {small_page(), starting(SectionStart::continuous)}},
        {"a sided first section on a left-hand page leaves page 1 empty", {{.h = 20}}, "1:-1--1 2:0-0", "0:+120", "",
         {}, {starting(SectionStart::evenPage, true)}},
        {"an empty paragraph carrying a section break hangs instead of taking a page",
         {{.h = 70}, {.h = 20, .brk = true, .hang = true}, {.h = 20, .section = 1}}, "1:0-1~1 2:2-2", "2:+30", "",
         {}, {small_page(), small_page()}},
    });
}

// The 50 px second block would end at 110, so page 2 is the first follow sheet, with text from 130
// to 310. The second block and the first 100 px block fit there; the last 100 px block does not.
TEST(Flow, FollowGeometryForLaterSheets) {
    // The follow sheets are 200 px tall: 180 px of text.
    FlowResult r = flow(input_of({{.h = 50}, {.h = 50}, {.h = 100}, {.h = 100}}), {with_follow(200)});
    EXPECT_EQ(pages_of(r), "1:0-0 2f:1-2 3f:3-3");
    ASSERT_EQ(r.sheets.size(), 3u);
    EXPECT_EQ(r.sheets[1].top, 120);
    EXPECT_EQ(r.sheets[2].top, 340);  // after a follow sheet of 200 and the gap
    EXPECT_TRUE(r.sheets[1].follow);
    EXPECT_FALSE(r.sheets[0].follow);
    // The third sheet's top 340 plus its 200 px height.
    EXPECT_EQ(r.height, 540);
    // A new section's first sheet is its own geometry again.
    FlowResult s = flow(input_of({{.h = 50}, {.h = 50}, {.h = 20, .section = 1}}), {with_follow(200), with_follow(200)});
    EXPECT_EQ(pages_of(s), "1:0-0 2f:1-1 3:2-2");
    // The third sheet uses section 1's own 100 px geometry, not a follow sheet.
    EXPECT_EQ(s.height, 340 + 100);
}

// Both columns are 85 px wide, at 0 and 95. Balancing shares four 20 px blocks two per column. A
// continuous section starts below the band's lowest block: at 50 after the balanced band, at 70
// after the unbalanced one.
TEST(Flow, Columns) {
    const PageGeometry two = small_page(SectionStart::nextPage, 2);
    PageGeometry balanced = two;
    balanced.balance = true;
    PageGeometry unbalanced = two;
    unbalanced.balance = false;
    const PageGeometry after = starting(SectionStart::continuous);
    struct ColumnCase {
        const char* name;
        std::vector<Block> blocks;
        std::vector<PageGeometry> geometries;
        std::string pages, cols, tops;
    };
    const std::vector<ColumnCase> cases = {
        {"blocks fill a column, then the next, then a new page", {{.h = 50}, {.h = 50}, {.h = 50}}, {two},
         "1:0-1 2:2-2", "010", "10 10 130"},
        {"a column break moves to the next column", {{.h = 20}, {.h = 20, .colbrk = true}}, {two}, "1:0-1", "01",
         "10 10"},
        {"a column break in the last column starts a page", {{.h = 20}, {.h = 20, .colbrk = true}, {.h = 20, .colbrk = true}},
         {two}, "1:0-1 2:2-2", "010", "10 10 130"},
        {"paragraph cuts do not apply inside columns", {{.h = 50}, {.h = 50, .splits = five_lines}}, {two}, "1:0-1",
         "01", "10 10"},
        {"the last band is balanced when its section asks", {{.h = 20}, {.h = 20}, {.h = 20}, {.h = 20}}, {balanced},
         "1:0-3", "0011", "10 30 10 30"},
        {"and left alone when it does not", {{.h = 20}, {.h = 20}, {.h = 20}, {.h = 20}}, {two}, "1:0-3", "0000",
         "10 30 50 70"},
        {"a continuous section ends the band above it balanced",
         {{.h = 20}, {.h = 20}, {.h = 20}, {.h = 20, .section = 1}}, {two, after}, "1:0-3", "0010", "10 30 10 50"},
        {"or at its lowest block when its section does not balance",
         {{.h = 20}, {.h = 20}, {.h = 20}, {.h = 20, .section = 1}}, {unbalanced, after}, "1:0-3", "0000",
         "10 30 50 70"},
        {"a next-column section with as many columns moves on a column",
         {{.h = 20}, {.h = 20, .section = 1}}, {two, small_page(SectionStart::nextColumn, 2)}, "1:0-1", "01", "10 10"},
        {"a next-column section with other columns starts a page",
         {{.h = 20}, {.h = 20, .section = 1}}, {two, small_page(SectionStart::nextColumn, 3)}, "1:0-0 2:1-1", "00",
         "10 130"},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowResult r = flow(input_of(c.blocks), c.geometries);
        EXPECT_EQ(pages_of(r), c.pages);
        EXPECT_EQ(cols_of(r), c.cols);
        EXPECT_EQ(tops_of(r), c.tops);
    }
}

// The push -44 is the new top 10 less 54, the bottom of the block above, so the 4 px gap is not
// part of it.
TEST(Flow, PushesOfBalancedBlocksAreTheSpaceAboveThem) {
    PageGeometry balanced = small_page(SectionStart::nextPage, 2);
    balanced.balance = true;
    FlowResult r = flow(input_of({{.h = 20}, {.h = 20, .gap = 4}, {.h = 20, .gap = 4}}), {balanced});
    // 20 + 4 + 20 in the first column, the third block at the column top.
    EXPECT_EQ(tops_of(r), "10 34 10");
    EXPECT_EQ(pushes_of(r), "2:-44");
}

// In the first row the 200 px block starts at 30 and ends at 230. That is past page 2's limit of
// 210, so pages 2 and 3 open under it, and the next block moves to 370. In the last row the 110 px
// left after the cut at 40 start at 130 and end at 240 with no cut left, so the block overflows on
// page 2.
TEST(Flow, Overflow) {
    run_cases({
        {"a block taller than a page with no cut stays, overflows, and the next block starts a new page",
         {{.h = 20}, {.h = 200}, {.h = 10}}, "1:0-1!1 2:1-1 3:1-1 4:2-2", "2:+140"},
        {"a tall block that can be cut moves to a new page and is cut there",
         {{.h = 70}, {.h = 100, .splits = {40}}}, "1:0-0 2:1-1 3:1-1", "1:+50", "1@40/80"},
        {"a tall block that cannot be cut far enough overflows where its last piece lies",
         {{.h = 150, .splits = {40}}}, "1:0-0 2:0-0!0 3:0-0", "", "0@40/80"},
    });
}

TEST(Flow, Bounds) {
    // A claimed height of a million pages is refused instead of laid out.
    try {
        // At 120 px per page, 1e9 px needs millions of pages, past the page limit, so opening a
        // page throws.
        flow(input_of({{.h = 1e9}}), {small_page()});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "pageflow/limit-exceeded");
    }
    // Paper whose margins leave no text still ends: every block overflows onto pages of its own.
    PageGeometry no_text = small_page();
    // Margins of 60 on a 100 px sheet set the limit at 40 while text starts at 60. A 10 px block
    // therefore ends at 70, past the limit, and one more sheet, with a limit of 160, covers it.
    no_text.top = 60;
    no_text.bottom = 60;
    FlowResult r = flow(input_of({{.h = 10}, {.h = 10}}), {no_text});
    EXPECT_EQ(pages_of(r), "1:0-0!0 2:0-0 3:1-1!1 4:1-1");
}

TEST(Flow, RefusesInputItCannotLayOut) {
    struct Bad {
        const char* name;
        FlowInput in;
        std::vector<PageGeometry> geometries;
    };
    FlowInput nan = input_of({{.h = 10}});
    nan.heights[0] = std::nan("");
    FlowInput section = input_of({{.h = 10, .section = 3}});
    FlowInput unsorted = input_of({{.h = 50, .splits = {30, 20}}});
    FlowInput negative = input_of({{.h = -1}});
    FlowInput longer = input_of({{.h = 10}});
    longer.gaps.push_back(0);
    PageGeometry flat = small_page();
    flat.height = 0;
    const std::vector<Bad> cases = {
        {"a height that is not a number", nan, {small_page()}},
        {"a section with no geometry", section, {small_page()}},
        {"split offsets out of order", unsorted, {small_page()}},
        {"a negative height", negative, {small_page()}},
        {"a list longer than the blocks", longer, {small_page()}},
        {"no geometry at all", input_of({{.h = 10}}), {}},
        {"paper of no height", input_of({{.h = 10}}), {flat}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            flow(c.in, c.geometries);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), "pageflow/bad-input");
            // rfind from position 0 tests that the message starts with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("pageflow: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace oru::pageflow::test
