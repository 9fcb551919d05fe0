/*
 * Checks the Markdown writer by building small documents from bodies and comparing either the
 * written text or a summary of the save losses. The helper constructors give every node a fresh id
 * from one counter. doc_of wraps a body in a document that takes only the blank document's styles,
 * plus three list definitions. Most tests are tables of named cases run in a loop, so a failing
 * expectation prints the case's name.
 */
#include <gtest/gtest.h>

#include "mddoc/mddoc.h"
#include "support.h"

namespace {

using namespace mddoc_test;
using oru::mddoc::write;

// A text inline, plain unless marks are given.
InlinePtr t(std::u16string s, Value marks = Value::empty_object()) { return text_node(std::move(s), std::move(marks)); }
Value m(std::initializer_list<Value::Member> members) { return Value::object(members); }
// A link value with only an href, which marks_of shows as l(target).
Value href(const char* h) { return Value::object({{"href", h}}); }

// A document on the blank's frame with this body and these extra lists.
DocPtr doc_of(std::vector<BlockPtr> body, std::vector<std::pair<std::string, Value>> lists = {}) {
    // Only the styles are taken from blank(); its headers and its list L1 are not carried over, so
    // the table-driven cases have no header to be reported.
    auto b = blank();
    DocumentOptions o;
    o.body = std::move(body);
    o.styles = {b->styles.begin(), b->styles.end()};
    // B and B2 are both bullet lists under different ids, which lets a case show two bullet lists
    // at the same level written as separate lists; N is the only numbered one.
    o.lists = {{"B", m({{"levels", 9}, {"kind", "bullet"}})}, {"N", m({{"levels", 9}, {"kind", "number"}})},
               {"B2", m({{"levels", 9}, {"kind", "bullet"}})}};
    for (auto& l : lists) o.lists.push_back(std::move(l));
    return create_document(std::move(o));
}

// Shared by all builders and never reset, so ids stay distinct across every test in the run; no
// expectation here compares the id values.
int next_id = 0;
BlockPtr para(Inlines ins, Value props = Value::empty_object()) {
    return paragraph_node({.id = "p" + std::to_string(++next_id), .props = std::move(props), .inlines = std::move(ins)});
}
BlockPtr styled(const char* style, Inlines ins) {
    return paragraph_node({.id = "p" + std::to_string(++next_id), .style = style, .inlines = std::move(ins)});
}
BlockPtr item(const char* list, int level, Inlines ins) {
    return paragraph_node({.id = "p" + std::to_string(++next_id), .list = ListRef{list, level}, .inlines = std::move(ins)});
}
// A table cell holding one paragraph with these inlines; props such as colSpan or covered go on
// the cell, not on the paragraph.
CellPtr cell(Inlines ins, Value props = Value::empty_object()) {
    std::string id = "c" + std::to_string(++next_id);
    return cell_node({.id = id, .props = std::move(props), .blocks = BlockList({para(std::move(ins))})});
}
// Each row gets its id from the shared counter before the table gets its own.
BlockPtr table(std::vector<std::vector<CellPtr>> rows) {
    std::vector<RowPtr> made;
    for (auto& r : rows) made.push_back(row_node({.id = "r" + std::to_string(++next_id), .cells = std::move(r)}));
    return table_node({.id = "t" + std::to_string(++next_id), .rows = std::move(made)});
}
// Courier New is in the writer's monospace list, so text with only this mark counts as code.
const Value kCode = m({{"font", "Courier New"}});

TEST(MdWrite, WritesEachConstruct) {
    struct Case {
        const char* name;
        std::vector<BlockPtr> body;
        const char* markdown;
    };
    const Value bold = m({{"bold", true}});
    const Value italic = m({{"italic", true}});
    // Some expectations follow from the writer's rules. An outlineLevel of 8 is clamped to heading
    // level 6. A paragraph of only white space such as \v\f writes nothing, while two code-font
    // spaces stay as a line of a fence. A list item of two plain spaces is dropped without
    // splitting its list.
    const Case cases[] = {
        {"paragraphs separated by an empty line", {para({t(u"a")}), para({t(u"b")})}, "a\n\nb\n"},
        {"headings by style and by own level",
         {styled("Heading2", {t(u"Two")}), para({t(u"Own")}, m({{"outlineLevel", 8}}))},
         "## Two\n\n###### Own\n"},
        {"heading line break becomes a space", {styled("Heading1", {t(u"a"), break_node("line"), t(u"b")})}, "# a b\n"},
        {"marks nest link, bold, italic, strike",
         {para({t(u"x "), t(u"y", m({{"bold", true}, {"italic", true}, {"link", href("http://e.org")}})),
                t(u" z", m({{"italic", true}, {"link", href("http://e.org")}}))})},
         "x [***y*** *z*](http://e.org)\n"},
        {"white space at the edges of a mark stays outside", {para({t(u"a"), t(u" b ", bold), t(u"c")})}, "a **b** c\n"},
        {"bold letters inside a word keep their asterisks", {para({t(u"un"), t(u"believ", bold), t(u"able")})},
         "un**believ**able\n"},
        {"strike is two tildes", {para({t(u"gone", m({{"strike", true}}))})}, "~~gone~~\n"},
        {"monospace text is a code span", {para({t(u"use "), t(u"a`b", m({{"font", "Consolas"}}))})}, "use ``a`b``\n"},
        {"text escapes", {para({t(u"a*b_c [d] <e> ~f \\ `g` &amp;")})},
         "a\\*b\\_c \\[d\\] \\<e\\> \\~f \\\\ \\`g\\` \\&amp;\n"},
        {"line-start escapes", {para({t(u"1. a"), break_node("line"), t(u"- b"), break_node("line"), t(u"# c"),
                                      break_node("line"), t(u"==="), break_node("line"), t(u"+ d")})},
         "1\\. a\\\n\\- b\\\n\\# c\\\n===\\\n\\+ d\n"},
        {"hard break, trailing ones dropped", {para({t(u"a"), break_node("line"), t(u"b"), break_node("line")})},
         "a\\\nb\n"},
        {"tab break is a tab", {para({t(u"a"), break_node("tab"), t(u"b")})}, "a\tb\n"},
        {"anchor link", {para({t(u"top", m({{"link", m({{"anchor", "start"}})}}))})}, "[top](#start)\n"},
        {"destination with spaces is pointy", {para({t(u"x", m({{"link", href("a b(c)")}}))})}, "[x](<a b(c)>)\n"},
        {"destination with parentheses", {para({t(u"x", m({{"link", href("a(b)")}}))})}, "[x](a\\(b\\))\n"},
        {"bullet list inside a numbered list",
         {item("N", 0, {t(u"one")}), item("B", 1, {t(u"sub")}), item("N", 0, {t(u"two")})},
         "1. one\n   - sub\n2. two\n"},
        {"another list at the same level starts a new list", {item("B", 0, {t(u"a")}), item("B2", 0, {t(u"b")})},
         "- a\n\n* b\n"},
        {"empty list item disappears", {item("B", 0, {t(u"a")}), item("B", 0, {t(u"  ")}), item("B", 0, {t(u"b")})},
         "- a\n- b\n"},
        {"code paragraphs form one fenced block", {para({t(u"int a;", kCode)}), para({}), para({t(u"```", kCode)}),
                                                   para({t(u"after")})},
         "````\nint a;\n\n```\n````\n\nafter\n"},
        {"table with header row", {table({{cell({t(u"a")}), cell({t(u"b|c")})}, {cell({t(u"1")}), cell({})}})},
         "| a | b\\|c |\n| --- | --- |\n| 1 |  |\n"},
        {"table of one cell is unwrapped", {table({{cell({t(u"only")})}})}, "only\n"},
        {"empty paragraphs write nothing", {para({}), para({t(u"x")}), para({})}, "x\n"},
        {"a paragraph a reader takes for a blank line writes nothing",
         {para({t(u"\v\f ")}), para({t(u"x")}), para({t(u"  ", kCode)})}, "x\n\n```\n  \n```\n"},
        {"front matter look-alike is escaped", {para({t(u"+++")}), para({t(u"x")})}, "\\+++\n\nx\n"},
        {"a dropped mark lets its stretch join the neighbours",
         {para({t(u"c"), t(u"x", m({{"bold", true}, {"italic", true}})), t(u" "), t(u"i", italic)})}, "c*x i*\n"},
        {"byte-order mark at the start is a character reference", {para({t(u"\uFEFFx")})}, "&#xFEFF;x\n"},
        {"code spans side by side are one span",
         {para({t(u"x "), t(u"a", m({{"font", "Consolas"}})), t(u"b", kCode)})}, "x `ab`\n"},
        {"white space after a hard break is dropped", {para({t(u"a"), break_node("line"), t(u"  b")})}, "a\\\nb\n"},
        {"closing hashes of a heading are escaped", {styled("Heading1", {t(u"C #")})}, "# C \\#\n"},
    };
    for (const auto& c : cases) {
        auto r = write(*doc_of(c.body));
        EXPECT_EQ(r.text, c.markdown) << c.name;
    }
}

TEST(MdWrite, ReportsSaveLosses) {
    struct Case {
        const char* name;
        std::vector<BlockPtr> body;
        const char* losses;
    };
    // Expected strings use losses_of's form: keys joined by commas, with a count added when an
    // entry's n is not 1. In the layout case, center alignment, a left indent and keepNext count
    // once each, while align left is no layout, giving paragraphLayout(3).
    const Case cases[] = {
        {"unsupported marks",
         {para({t(u"a", m({{"underline", "single"}})), t(u"b", m({{"color", "#FF0000"}})),
                t(u"c", m({{"highlight", "yellow"}})), t(u"d", m({{"font", "Arial"}})), t(u"e", m({{"size", 14}})),
                t(u"f", m({{"sub", true}})), t(u"g", m({{"charStyle", "Strong"}}))})},
         "underline, color, highlight, font, size, subSup, charStyle"},
        {"monospace font is no loss", {para({t(u"a", m({{"font", "Menlo"}}))}), para({t(u"b ", kCode), t(u"c")})}, ""},
        {"page and column breaks", {para({t(u"a"), break_node("page"), t(u"b"), break_node("column"), t(u"c")})},
         "pageBreak(2)"},
        {"image and island inlines",
         {para({t(u"a"), image_node({.id = "i1", .asset = "img1"}), island_node({.id = "f1", .kind = "field", .label = "PAGE"})})},
         "image, island.field"},
        {"island block", {block_island_node({.id = "x1", .kind = "chart", .label = "c"})}, "island.chart"},
        {"paragraph layout",
         {para({t(u"a")}, m({{"align", "center"}})), para({t(u"b")}, m({{"indent", m({{"left", 720}})}})),
          para({t(u"c")}, m({{"align", "left"}})), para({t(u"d")}, m({{"keepNext", true}}))},
         "paragraphLayout(3)"},
        {"bold opening parenthesis inside a word",
         {para({t(u"f"), t(u"(x", m({{"bold", true}})), t(u")")})}, "emphasis"},
        {"a mark that cannot stand is taken off and its stretch joins the neighbours",
         {para({t(u"c"), t(u"x", m({{"bold", true}, {"italic", true}})), t(u" "), t(u"i", m({{"italic", true}}))})},
         "emphasis"},
        {"merged cell", {table({{cell({t(u"a")}, m({{"colSpan", 2}})), cell({}, m({{"covered", true}}))},
                               {cell({t(u"b")}), cell({t(u"c")})}})},
         "merged"},
    };
    // Each body is written on its own and only the loss summary is compared; the text is ignored
    // here.
    for (const auto& c : cases) EXPECT_EQ(losses_of(write(*doc_of(c.body)).losses), c.losses) << c.name;
}

// A merged first row and a cell holding a nested table. The covered cell is written empty, so the
// header keeps two columns. The nested table's cells x and y are joined after b with single spaces
// into one Markdown cell.
TEST(MdWrite, MergedTableWritesItsCellsAndNestedTablesTheirText) {
    auto inner = table({{cell({t(u"x")}), cell({t(u"y")})}});
    auto outer = table({{cell({t(u"a")}, m({{"colSpan", 2}})), cell({}, m({{"covered", true}}))},
                        {cell_node({.id = "cx", .blocks = BlockList({para({t(u"b")}), inner})}), cell({t(u"c")})}});
    auto r = write(*doc_of({outer}));
    EXPECT_EQ(r.text, "| a |  |\n| --- | --- |\n| b x y | c |\n");
    // The colSpan on the first cell gives merged; the nested table gives nestedTable.
    EXPECT_EQ(losses_of(r.losses), "merged, nestedTable");
}

// Content outside the body: a non-empty header and a section with a page size are reported, while
// a footer holding only an empty paragraph adds no entry to the expected summary.
TEST(MdWrite, ReportsHeadersFootersAndPage) {
    auto b = blank();
    DocumentOptions o;
    o.body = {para({t(u"x")})};
    o.headers = {{"h", {para({t(u"head")})}}};
    o.footers = {{"f", {para({})}}};
    o.sections = std::vector<SectionPtr>{std::make_shared<Section>(
        Section{"s1", std::nullopt, m({{"pageSize", m({{"w", 12240}, {"h", 15840}})}})})};
    // Losses from outside the body are added after the body's, so they come last in the summary.
    auto r = write(*create_document(std::move(o)));
    EXPECT_EQ(losses_of(r.losses), "headers, page");
}

}  // namespace
