// Opening paragraphs, runs, breaks, hyperlinks, tables, sections, styles and lists.
#include <gtest/gtest.h>

#include "base/utf.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture.h"
#include "model/query.h"

namespace oru::docxdoc {
namespace {

using model::Value;
using namespace test;

// Wraps a body fragment into a full package with the fixture's `docx`, adds any extra parts, and
// opens it with the default file name and options.
OpenResult openBody(const std::string& body, const std::vector<ExtraPart>& extra = {}) {
    return open(docx(body, extra));
}

// Dereferences body element 0 without a check; the tests rely on `open` always giving at least one
// block, which even an empty body does.
const model::Block& firstBlock(const OpenResult& r) { return *r.doc->stories.body[0]; }

std::string json(const Value& v);

// Compact JSON-like text used only for comparisons: object keys are unquoted, strings are not
// escaped, and object members come in the order the object yields them.
std::string json(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return v.as_bool() ? "true" : "false";
    case Value::Kind::Number: {
        double d = v.as_number();
        // Whole numbers lose their decimal point, so 720.0 prints as "720" and matches the
        // expected strings below.
        if (d == static_cast<long long>(d)) return std::to_string(static_cast<long long>(d));
        // `std::to_string` gives six decimals, so 10.5 becomes "10.500000"; popping trailing zeros
        // leaves "10.5".
        std::string s = std::to_string(d);
        while (!s.empty() && s.back() == '0') s.pop_back();
        return s;
    }
    case Value::Kind::String: return "\"" + v.as_string() + "\"";
    case Value::Kind::Array: {
        std::string s = "[";
        // `s.size() > 1` means something already follows the opening bracket, so a comma goes only
        // between elements: [1,2] and never [,1,2].
        for (const auto& x : v.as_array()) s += (s.size() > 1 ? "," : "") + json(x);
        return s + "]";
    }
    case Value::Kind::Object: {
        std::string s = "{";
        for (const auto& [k, x] : v.as_object()) s += (s.size() > 1 ? "," : "") + k + ":" + json(x);
        return s + "}";
    }
    }
    // Returned only when the kind matches none of the cases above.
    return "?";
}

// With no body content the reader still makes one empty paragraph and one section, and ids start
// at 1 with the default prefix "w".
TEST(OpenParagraphs, EmptyBodyGivesOneEmptyParagraph) {
    auto r = openBody("");
    ASSERT_EQ(r.doc->stories.body.size(), 1u);
    EXPECT_TRUE(firstBlock(r).is_paragraph());
    EXPECT_TRUE(firstBlock(r).inlines.empty());
    EXPECT_EQ(r.doc->format, "docx");
    EXPECT_EQ(firstBlock(r).id, "w1");
    EXPECT_EQ(r.doc->sections.size(), 1u);
}

TEST(OpenParagraphs, IdsUseTheGivenPrefix) {
    // The first member of `OpenOptions` sets the id prefix, so the first block becomes "q1"
    // instead of "w1".
    auto r = open(docx("<w:p><w:r><w:t>a</w:t></w:r></w:p>"), "x.docx", OpenOptions{"q"});
    EXPECT_EQ(firstBlock(r).id, "q1");
}

// One row of the table below: an `rPr` XML fragment and the marks expected, written in the `json`
// form.
struct MarkCase {
    const char* rPr;
    const char* marks;
};

// The cases show that "none" underline, "auto" colour and "none" highlight give no mark, that `sz`
// counts half points (21 gives 10.5), and that colours are upper-cased with a leading '#'.
TEST(OpenParagraphs, RunPropertiesBecomeTheTwelveMarks) {
    const MarkCase cases[] = {
        {"", "{}"},
        {"<w:b/>", "{bold:true}"},
        {"<w:b w:val=\"0\"/>", "{bold:false}"},
        {"<w:i/><w:strike/>", "{italic:true,strike:true}"},
        {"<w:u w:val=\"double\"/>", "{underline:\"double\"}"},
        {"<w:u w:val=\"none\"/>", "{}"},
        {"<w:vertAlign w:val=\"superscript\"/>", "{sup:true}"},
        {"<w:vertAlign w:val=\"subscript\"/>", "{sub:true}"},
        {"<w:rFonts w:ascii=\"Arial\"/>", "{font:\"Arial\"}"},
        {"<w:sz w:val=\"21\"/>", "{size:10.5}"},
        {"<w:color w:val=\"ff0000\"/>", "{color:\"#FF0000\"}"},
        {"<w:color w:val=\"auto\"/>", "{}"},
        {"<w:highlight w:val=\"yellow\"/>", "{highlight:\"yellow\"}"},
        {"<w:highlight w:val=\"none\"/>", "{}"},
        {"<w:rStyle w:val=\"Emph\"/>", "{charStyle:\"Emph\"}"},
    };
    for (const auto& c : cases) {
        auto r = openBody(std::string("<w:p><w:r><w:rPr>") + c.rPr + "</w:rPr><w:t>x</w:t></w:r></w:p>");
        const auto& p = firstBlock(r);
        ASSERT_EQ(p.inlines.size(), 1u) << c.rPr;
        // Member order in the marks object depends on the reader, so equal strings cannot be
        // required.
        std::string got = json(p.inlines[0]->marks);
        // Key order follows the reader: compare as sets of members.
        Value expect = p.inlines[0]->marks;
        // Equal length plus every member found as a substring of the expected text stands in for
        // set equality of the members.
        EXPECT_EQ(got.size(), std::string(c.marks).size()) << c.rPr << " -> " << got;
        for (const auto& [k, v] : expect.as_object())
            EXPECT_NE(std::string(c.marks).find(k + ":" + json(v)), std::string::npos) << c.rPr << " -> " << got;
    }
}

TEST(OpenParagraphs, BreaksAndUnknownRunChildren) {
    // One run holding text, every break kind, and children the model has no type for, so their
    // mapping can be checked in order.
    auto r = openBody(
        "<w:p><w:r><w:t>a</w:t><w:tab/><w:br/><w:br w:type=\"page\"/><w:br w:type=\"column\"/>"
        "<w:br w:type=\"textWrapping\"/><w:lastRenderedPageBreak/><w:cr/><w:sym w:font=\"Symbol\" w:char=\"F0E0\"/>"
        "<w:t>b</w:t></w:r></w:p>");
    const auto& in = firstBlock(r).inlines;
    std::vector<std::string> got;
    for (const auto& i : in)
        got.push_back(i->type == model::InlineType::Break    ? "break:" + i->kind
                      : i->type == model::InlineType::Island ? "island:" + i->kind
                                                             : "text:" + utf16_to_utf8(i->text));
    // Plain, text-wrapping and `cr` breaks all become line breaks, `lastRenderedPageBreak` yields
    // nothing, and `sym` becomes a "character" island.
    std::vector<std::string> want = {"text:a",       "break:tab",  "break:line",       "break:page",
                                     "break:column", "break:line", "break:line",       "island:character",
                                     "text:b"};
    EXPECT_EQ(got, want);
    // The report counts islands by kind; `at` throws if the kind was never counted.
    EXPECT_EQ(r.report.islands.at("character"), 1);
    // The origin ties the run to everything it made, in order.
    const auto* run = src_run(*in[0]);
    ASSERT_NE(run, nullptr);
    // The origin maps each source run to the inlines it produced; all nine inlines here trace back
    // to the single run.
    const auto& ro = r.origin->runs.at(run);
    EXPECT_EQ(ro.inlines.size(), in.size());
    EXPECT_EQ(ro.hyperlink, nullptr);
    // The block's source paragraph is the very object held in the read document's first body
    // element.
    EXPECT_EQ(src_paragraph(firstBlock(r)), &std::get<docx::Paragraph>(r.origin->read->document.body[0].v));
}

TEST(OpenParagraphs, HyperlinksGiveTheLinkMark) {
    // Built by hand and not through `docx` because the body needs the relationships namespace for
    // `r:id`.
    auto doc = docx::test::makePackage(
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"" + std::string(docx::test::kW) + "\" xmlns:r=\"" +
        docx::test::kRelNs +
        "\"><w:body><w:p><w:hyperlink w:anchor=\"top\"><w:r><w:t>in</w:t></w:r></w:hyperlink>"
        "<w:hyperlink r:id=\"rIdL\"><w:r><w:t>out</w:t></w:r></w:hyperlink>"
        "<w:hyperlink r:id=\"rIdMissing\"><w:r><w:t>none</w:t></w:r></w:hyperlink></w:p></w:body></w:document>");
    // Only rIdL gets a relationship, so the link with rIdMissing cannot be resolved.
    doc = opc::setRels(std::move(doc), "/word/document.xml",
                       {{"rIdL", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                         "https://example.org/", "External"}});
    auto r = open(opc::write(doc));
    const auto& in = firstBlock(r).inlines;
    ASSERT_EQ(in.size(), 3u);
    // An internal `anchor` link gives `{anchor}`, a resolved relationship gives `{href}`, and the
    // unresolved one gives no link mark at all.
    EXPECT_EQ(json(in[0]->marks), "{link:{anchor:\"top\"}}");
    EXPECT_EQ(json(in[1]->marks), "{link:{href:\"https://example.org/\"}}");
    EXPECT_EQ(json(in[2]->marks), "{}");
    // A run inside a hyperlink keeps a pointer to that hyperlink in its origin entry.
    EXPECT_NE(r.origin->runs.at(src_run(*in[0])).hyperlink, nullptr);
}

TEST(OpenParagraphs, LayoutPropertiesStyleAndList) {
    // The first paragraph sets every layout property the model reads; the second has only numId 0
    // and a spacing attribute the model does not keep.
    auto r = openBody(
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:keepLines w:val=\"0\"/><w:pageBreakBefore/>"
        "<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"5\"/></w:numPr>"
        "<w:spacing w:before=\"120\" w:after=\"0\" w:line=\"360\" w:lineRule=\"auto\" w:beforeAutospacing=\"1\"/>"
        "<w:ind w:left=\"720\" w:hanging=\"360\"/><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>h</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr>"
        "<w:spacing w:beforeAutospacing=\"1\"/></w:pPr></w:p>");
    const auto& p = firstBlock(r);
    EXPECT_EQ(p.style.value_or(""), "Heading1");
    ASSERT_TRUE(p.list.has_value());
    EXPECT_EQ(p.list->listId, "5");
    EXPECT_EQ(p.list->level, 2);
    EXPECT_EQ(json(p.props.get("align")), "\"center\"");
    EXPECT_EQ(json(p.props.get("indent")), "{left:720,hanging:360}");
    // `beforeAutospacing` is left out of `spacing`, while `after="0"` is kept as a real value.
    EXPECT_EQ(json(p.props.get("spacing")), "{before:120,after:0,line:360,lineRule:\"auto\"}");
    EXPECT_TRUE(p.props.get("keepNext").as_bool());
    // An explicit `w:val="0"` gives a stored false, which is not the same as the property being
    // absent.
    EXPECT_TRUE(p.props.get("keepLines").is_bool());
    EXPECT_FALSE(p.props.get("keepLines").as_bool());
    EXPECT_TRUE(p.props.get("pageBreakBefore").as_bool());
    const auto& q = *r.doc->stories.body[1];
    EXPECT_FALSE(q.list.has_value());       // numId 0: no list
    EXPECT_FALSE(q.props.has("spacing"));  // only attributes the model does not hold
}

TEST(OpenParagraphs, LanguageOfDocumentAndParagraphs) {
    // The document language comes from the run defaults in the styles part.
    auto styles = stylesPart(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault></w:docDefaults>");
    // A paragraph gets a language only when all its runs name the same one and it differs from the
    // document's: paragraph 0 is all fr-FR, paragraph 1 has a run with none, paragraph 2 repeats
    // en-US.
    auto r = openBody(
        "<w:p><w:r><w:rPr><w:lang w:val=\"fr-FR\"/></w:rPr><w:t>oui</w:t></w:r>"
        "<w:r><w:rPr><w:lang w:val=\"fr-FR\"/></w:rPr><w:t> non</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:lang w:val=\"fr-FR\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:lang w:val=\"en-US\"/></w:rPr><w:t>same</w:t></w:r></w:p>",
        {styles});
    EXPECT_EQ(r.doc->lang.value_or(""), "en-US");
    EXPECT_EQ(r.doc->stories.body[0]->lang.value_or(""), "fr-FR");
    EXPECT_FALSE(r.doc->stories.body[1]->lang.has_value());  // one run without a language
    EXPECT_FALSE(r.doc->stories.body[2]->lang.has_value());  // the document's own
}

TEST(OpenParagraphs, LanguageTagRule) {
    struct Case {
        const char* val;
        const char* lang;
    };
    // Tags are checked for shape: "en_US" keeps only "en"; "zxx", "und" in any case, "none",
    // one-letter or word-like primaries, bad or too long subtags all give no language.
    const Case cases[] = {{"de", "de"},         {"zh-Hant-TW", "zh-Hant-TW"}, {"en_US", "en"}, {"zxx", ""},
                          {"UND", ""},          {"none", ""},                 {"e", ""},       {"english", ""},
                          {"en-a", ""},         {"x-toolongsubtag", ""}};
    for (const auto& c : cases) {
        auto styles = stylesPart(std::string("<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"") + c.val +
                                 "\"/></w:rPr></w:rPrDefault></w:docDefaults>");
        auto r = openBody("<w:p/>", {styles});
        EXPECT_EQ(r.doc->lang.value_or(""), c.lang) << c.val;
    }
    // The default paragraph style when the defaults say nothing.
    auto r = openBody("<w:p/>", {stylesPart("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                                            "<w:rPr><w:lang w:val=\"it-IT\"/></w:rPr></w:style>")});
    EXPECT_EQ(r.doc->lang.value_or(""), "it-IT");
}

// ---- tables ----

std::string cell(const std::string& tcPr, const std::string& text) {
    // Omits `tcPr` when it is empty, and always writes one paragraph with one run, even for empty
    // text.
    return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") + "<w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:tc>";
}

TEST(OpenTables, SpansHeadersAndProps) {
    // Three grid columns; row 0 is one cell spanning all three, and the first column of rows 1 and
    // 2 is a vertical merge.
    auto r = openBody(
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/>"
        "<w:bottom w:val=\"single\"/><w:right w:val=\"single\"/><w:insideH w:val=\"single\"/><w:insideV w:val=\"single\"/>"
        "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/>"
        "</w:tblGrid>"
        "<w:tr><w:trPr><w:tblHeader/><w:cantSplit/><w:trHeight w:val=\"400\" w:hRule=\"exact\"/></w:trPr>" +
        cell("<w:gridSpan w:val=\"3\"/>", "wide") +
        "</w:tr>"
        "<w:tr>" +
        cell("<w:vMerge w:val=\"restart\"/>", "tall") + cell("", "b") + cell("", "c") +
        "</w:tr>"
        "<w:tr>" +
        cell("<w:vMerge/>", "") + cell("", "e") + cell("", "f") + "</w:tr></w:tbl>");
    const auto& t = firstBlock(r);
    ASSERT_TRUE(t.is_table());
    // Widths come from `gridCol`, and six "single" edges collapse into the word "all".
    EXPECT_EQ(json(t.props), "{style:\"Grid\",widths:[1000,2000,3000],borders:\"all\"}");
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(json(t.rows[0]->props), "{header:true,cantSplit:true,height:{twips:400,rule:\"exact\"}}");
    EXPECT_EQ(json(t.rows[1]->props), "{}");
    ASSERT_EQ(t.rows[0]->cells.size(), 3u);
    // A span of three keeps one real cell with `colSpan` and adds two covered cells so each row
    // has one cell per grid column.
    EXPECT_EQ(json(t.rows[0]->cells[0]->props), "{colSpan:3}");
    EXPECT_EQ(json(t.rows[0]->cells[1]->props), "{covered:true}");
    EXPECT_EQ(json(t.rows[0]->cells[2]->props), "{covered:true}");
    // A `restart` followed by one bare `vMerge` gives `rowSpan` 2 on the first cell and a covered
    // cell below it.
    EXPECT_EQ(json(t.rows[1]->cells[0]->props), "{rowSpan:2}");
    EXPECT_EQ(json(t.rows[2]->cells[0]->props), "{covered:true}");
    EXPECT_EQ(paragraphText(*t.rows[1]->cells[0]->blocks[0]), "tall");
    EXPECT_NE(src_cell(*t.rows[1]->cells[0]), nullptr);
    // Cells added to fill a span have no source cell in the origin.
    EXPECT_EQ(src_cell(*t.rows[0]->cells[1]), nullptr);  // made for the span
    EXPECT_NE(src_row(*t.rows[0]), nullptr);
    EXPECT_NE(src_table(t), nullptr);
    // Every block, row and cell is in the origin.
    EXPECT_EQ(r.origin->nodes.count(t.id), 1u);
    EXPECT_EQ(r.origin->nodes.count(t.rows[2]->id), 1u);
    EXPECT_EQ(r.origin->nodes.count(t.rows[2]->cells[2]->id), 1u);
}

// A header mark counts only in an unbroken run of rows from the top; row 1's mark is dropped
// because row 0 has none.
TEST(OpenTables, HeaderRowsOnlyFromTheFirstRow) {
    auto r = openBody("<w:tbl><w:tr>" + cell("", "a") + "</w:tr><w:tr><w:trPr><w:tblHeader/></w:trPr>" + cell("", "b") +
                      "</w:tr></w:tbl>");
    const auto& t = firstBlock(r);
    EXPECT_FALSE(t.rows[0]->props.has("header"));
    EXPECT_FALSE(t.rows[1]->props.has("header"));
}

TEST(OpenTables, EmptyCellAndBordersNone) {
    // "nil" and "none" both count as no border, so all six edges give "none"; the cell has no
    // paragraph of its own.
    auto r = openBody(
        "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"nil\"/><w:left w:val=\"none\"/><w:bottom w:val=\"nil\"/>"
        "<w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/></w:tblBorders></w:tblPr>"
        "<w:tr><w:tc><w:tcPr/></w:tc></w:tr></w:tbl>");
    const auto& t = firstBlock(r);
    ASSERT_TRUE(t.is_table());
    EXPECT_EQ(json(t.props.get("borders")), "\"none\"");
    // An empty cell gets one paragraph so that no cell is left without blocks.
    ASSERT_EQ(t.rows[0]->cells[0]->blocks.size(), 1u);
    EXPECT_TRUE(t.rows[0]->cells[0]->blocks[0]->is_paragraph());
}

TEST(OpenTables, TablesWithoutRowsOrCellsAreKept) {
    // One table has no rows and the other has one row with no cells; each becomes an "object"
    // island and stays in the body instead of being dropped.
    auto r = openBody("<w:tbl><w:tblPr><w:tblStyle w:val=\"x\"/></w:tblPr></w:tbl><w:tbl><w:tr/></w:tbl>");
    ASSERT_EQ(r.doc->stories.body.size(), 2u);
    EXPECT_EQ(r.doc->stories.body[0]->kind, "object");
    EXPECT_EQ(r.doc->stories.body[1]->kind, "object");
    EXPECT_EQ(r.report.islands.at("object"), 2);
}

TEST(OpenTables, HugeGridSpanIsBounded) {
    // A span of 100000000 columns would make that many covered cells, so the row is capped at 64.
    auto r = openBody("<w:tbl><w:tr>" + cell("<w:gridSpan w:val=\"100000000\"/>", "x") + "</w:tr></w:tbl>");
    const auto& t = firstBlock(r);
    EXPECT_LE(t.rows[0]->cells.size(), 64u);
    // The recorded span is cut back to the actual cell count, so it never points past the row.
    EXPECT_EQ(t.rows[0]->cells[0]->props.get("colSpan").as_int(), static_cast<long long>(t.rows[0]->cells.size()));
}

TEST(OpenTables, DeeplyNestedTablesOpen) {
    std::string open, close;
    // 150 levels of nested tables with one paragraph at the bottom, to check that deep input opens
    // fully.
    for (int i = 0; i < 150; ++i) {
        open += "<w:tbl><w:tr><w:tc>";
        close = "</w:tc></w:tr></w:tbl>" + close;
    }
    auto r = openBody(open + "<w:p><w:r><w:t>deep</w:t></w:r></w:p>" + close);
    const model::Block* b = r.doc->stories.body[0].get();
    int depth = 0;
    while (b->is_table()) {
        // A cell holding only a table gets an empty paragraph before it.
        const auto& blocks = b->rows[0]->cells[0]->blocks;
        // Takes the last block because an empty paragraph may come before the nested table.
        b = blocks[blocks.size() - 1].get();
        ++depth;
    }
    EXPECT_EQ(depth, 150);
    EXPECT_EQ(paragraphText(*b), "deep");
}

// ---- sections, styles, lists ----

TEST(OpenSections, ParagraphSectionsAndTheFinalOne) {
    // `evenAndOddHeaders` in settings shows up in each section's props as `evenAndOdd`.
    auto settings = settingsPart("<w:evenAndOddHeaders/>");
    // The first paragraph ends section 1 with its own `sectPr`; the body's trailing `sectPr`
    // describes section 2, which starts at the second paragraph.
    auto r = openBody(
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:type w:val=\"continuous\"/>"
        "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>two</w:t></w:r></w:p>"
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:headerReference w:type=\"odd\" r:id=\"rIdX\"/>"
        "<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"
        "<w:pgMar w:top=\"1440\" w:right=\"1000\" w:bottom=\"1440\" w:left=\"1200\" w:header=\"720\" w:footer=\"720\" "
        "w:gutter=\"0\"/><w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"3000\" w:space=\"500\"/><w:col w:w=\"5000\"/>"
        "</w:cols><w:titlePg/></w:sectPr>",
        {settings, headerPart("rIdH", "<w:p><w:r><w:t>head</w:t></w:r></w:p>")});
    const auto& s = r.doc->sections;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->id, "s1");
    // The first section has no start id; a later section starts at the id of its first block.
    EXPECT_FALSE(s[0]->start.has_value());
    EXPECT_EQ(json(s[0]->props), "{pageSize:{w:12240,h:15840},columns:2,columnSpace:720,type:\"continuous\",evenAndOdd:true}");
    EXPECT_EQ(s[1]->id, "s2");
    EXPECT_EQ(s[1]->start.value_or(""), r.doc->stories.body[1]->id);
    EXPECT_EQ(json(s[1]->props.get("pageSize")), "{w:15840,h:12240,orient:\"landscape\"}");
    EXPECT_EQ(json(s[1]->props.get("pageMargin")),
              "{top:1440,right:1000,bottom:1440,left:1200,header:720,footer:720,gutter:0}");
    // Only the "default" reference with rIdH shows; the "odd" one with rIdX is not in the map.
    EXPECT_EQ(json(s[1]->props.get("headers")), "{default:\"rIdH\"}");
    EXPECT_EQ(json(s[1]->props.get("columnWidths")), "[{w:3000,space:500},{w:5000}]");
    EXPECT_TRUE(s[1]->props.get("titlePg").as_bool());
    ASSERT_EQ(r.origin->sections.size(), 2u);
    EXPECT_NE(r.origin->sections[0].raw, nullptr);
    // Each section's origin keeps both the raw and the typed source.
    EXPECT_NE(r.origin->sections[1].typed, nullptr);
    // The header story, keyed by its relationship id.
    const auto* h = r.doc->stories.headers.find("rIdH");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(paragraphText(*(*h)[0]), "head");
}

TEST(OpenSections, LastBlockEndingASectionMakesNoFinalSection) {
    // When the last body block already ends a section, the trailing `sectPr` makes no extra
    // section, so its page size is not used.
    auto r = openBody("<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:sectPr><w:pgSz w:w=\"1\" w:h=\"2\"/></w:sectPr>");
    ASSERT_EQ(r.doc->sections.size(), 1u);
    EXPECT_FALSE(r.doc->sections[0]->props.has("pageSize"));
}

TEST(OpenStyles, EntriesAndLists) {
    // Five styles are defined but only four are kept, since the table style "Grid" is not counted.
    auto styles = stylesPart(
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:next w:val=\"Normal\"/>"
        "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:next w:val=\"Heading1\"/></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"Grid\"/>");
    auto numbering = numberingPart(
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"none\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"3\"/></w:num>");
    auto r = openBody("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"11\"/><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:p>"
                      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>",
                      {styles, numbering});
    const auto& st = r.doc->styles;
    EXPECT_EQ(st.size(), 4u);
    // `outlineLvl` 0 becomes outline 1; a `next` naming the default style "Normal" comes out as
    // null.
    EXPECT_EQ(json(*st.find("Heading1")), "{name:\"heading 1\",kind:\"paragraph\",outline:1,next:null}");
    // Without a `name`, the style id is used as the name, and a `next` naming another style is
    // kept.
    EXPECT_EQ(json(*st.find("Quote")), "{name:\"Quote\",kind:\"paragraph\",next:\"Heading1\"}");
    EXPECT_EQ(json(*st.find("Strong")), "{name:\"Strong\",kind:\"character\"}");
    // A list always reports nine levels, whatever level its paragraphs use.
    EXPECT_EQ(json(*r.doc->lists.find("1")), "{levels:9,kind:\"bullet\"}");  // used up to level 2: still 9
    // Level 11 is past the nine a definition has: read as the last one, so no levels are added.
    EXPECT_EQ(json(*r.doc->lists.find("2")), "{levels:9,kind:\"number\"}");
    // Level 11 is clamped to 8, the last of the nine.
    EXPECT_EQ(r.doc->stories.body[0]->list->level, 8);
    // `numFmt` "none" is neither bullet nor number, so it gives kind "other".
    EXPECT_EQ(json(*r.doc->lists.find("3")), "{levels:9,kind:\"other\"}");
}

}  // namespace
}  // namespace oru::docxdoc
