// Reading and writing the ODT tree: what is lifted into flags, what is generated back, what is
// kept in place, and the errors of reading and writing.
#include <gtest/gtest.h>

#include "odf/errors.h"
#include "odt/odt.h"
#include "odt/tests/fixture.h"
#include "xml/compare.h"
#include "xml/parser.h"
#include "zip/zip.h"

using namespace oru;
using namespace oru::odt;
using test::Fixture;

namespace {

// The adapter options keep elements in place among runs and build the style lookups; the tests
// that call read without them expect elements moved into extras and no lookups.
ReadOptions adapter() { return ReadOptions::forAdapter(); }

// The written package must hold content.xml: the optional part text is dereferenced unchecked.
std::string contentOf(const Bytes& pkg) {
    return *odf::package::getPartText(odf::package::read(pkg), "content.xml");
}

// The written content.xml's office:text, serialized.
std::string bodyOf(const Bytes& pkg) {
    std::string c = contentOf(pkg);
    // From the first "<office:text" to the end of the last "</office:text>", whose 14 characters
    // are added to keep the closing tag. Without an opening tag the whole part is returned;
    // without a closing one, everything from the opening tag.
    auto from = c.find("<office:text");
    auto to = c.rfind("</office:text>");
    if (from == std::string::npos) return c;
    return c.substr(from, to == std::string::npos ? std::string::npos : to + 14 - from);
}

// An OdfError is reported as "code | message"; any other Error gets a "foreign " prefix so that a
// test sees which layer threw; other exception types propagate and fail the test.
std::string codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const odf::OdfError& e) {
        return e.code() + " | " + e.what();
    } catch (const Error& e) {
        return "foreign " + e.code() + " | " + e.what();
    }
    return "no error";
}

}  // namespace

// T1 holds nothing but bold, so it is lifted into the flag; T2 adds a colour, so it stays a named
// style and its span gets no flag.
TEST(OdtSpans, BoldOnlyStyleBecomesAFlagAndComesBackGenerated) {
    Fixture f;
    f.autoStyles =
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\" "
        "fo:color=\"#ff0000\"/></style:style>";
    f.body = "<text:p>a<text:span text:style-name=\"T1\">b</text:span><text:span text:style-name=\"T2\">c</text:span></text:p>";
    OdtDocument d = read(test::package(f), adapter());
    const auto* p = as<Paragraph>(d.body.at(0));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->runs.size(), 3u);
    const auto* bold = as<SpanRun>(p->runs[1]);
    const auto* red = as<SpanRun>(p->runs[2]);
    ASSERT_TRUE(bold && red);
    EXPECT_TRUE(bold->bold);
    EXPECT_FALSE(bold->styleName);
    EXPECT_EQ(bold->value, "b");
    EXPECT_FALSE(red->bold);  // its style also sets a colour: kept, not flagged
    EXPECT_EQ(red->styleName, "T2");
    // T1 is consumed, T2 stays.
    ASSERT_EQ(d.autoStyles.styles.size(), 1u);
    EXPECT_EQ(d.autoStyles.styles[0].name, "T2");

    // Written as read, the untouched paragraph keeps T1, which comes back with it.
    std::string asRead = contentOf(write(d));
    // The unchanged paragraph is written from its source, so it names T1 and T1 is written again,
    // with no generated name.
    EXPECT_NE(asRead.find("<text:span text:style-name=\"T1\">b</text:span>"), std::string::npos) << asRead;
    EXPECT_NE(asRead.find("<style:style style:name=\"T1\" style:family=\"text\">"), std::string::npos) << asRead;
    EXPECT_EQ(asRead.find("oru-t-b"), std::string::npos);
    // Rendered from its fields (as an edited paragraph is), the flag gets a generated style.
    std::string out = contentOf(write(test::detached(d)));
    EXPECT_NE(out.find("<text:span text:style-name=\"oru-t-b\">b</text:span><text:span text:style-name=\"T2\">c</text:span>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<style:style style:name=\"oru-t-b\" style:family=\"text\"><style:text-properties "
                       "fo:font-weight=\"bold\"/></style:style>"),
              std::string::npos);
    EXPECT_EQ(out.find("\"T1\""), std::string::npos);
}

// Both spans share T1, which is bold plus a fixed-pitch face: they read as bold and monospace. The
// fixture already holds a face named "oru-mono" and a style named "oru-t-bm", so the generated
// names get a "-2" suffix.
TEST(OdtSpans, BoldMonospaceSharesOneFaceAndAvoidsTakenNames) {
    Fixture f;
    f.fontFaces = "<style:font-face style:name=\"oru-mono\" svg:font-family=\"Other\"/>"
                  "<style:font-face style:name=\"Courier\" svg:font-family=\"Courier\" style:font-pitch=\"fixed\"/>";
    f.autoStyles =
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\" "
        "style:font-name=\"Courier\"/></style:style>"
        "<style:style style:name=\"oru-t-bm\" style:family=\"paragraph\"/>";
    f.body = "<text:p><text:span text:style-name=\"T1\">x</text:span> <text:span text:style-name=\"T1\">y</text:span></text:p>";
    OdtDocument d = read(test::package(f), adapter());
    const auto* s = as<SpanRun>(as<Paragraph>(d.body[0])->runs[0]);
    EXPECT_TRUE(s->bold && s->monospace && !s->italic && !s->strike);
    // Courier was named only by the consumed style: dropped; the unrelated face stays.
    ASSERT_EQ(d.fontFaces.size(), 1u);
    EXPECT_EQ(d.fontFaces[0].attr("style:name"), "oru-mono");
    // Written as read, the spans keep T1 and T1 keeps Courier.
    std::string asRead = contentOf(write(d));
    // Written as read, T1 and Courier reappear because the paragraph is written from its source.
    EXPECT_NE(asRead.find("<style:font-face style:name=\"Courier\""), std::string::npos) << asRead;
    EXPECT_NE(asRead.find("<style:style style:name=\"T1\""), std::string::npos);
    std::string out = contentOf(write(test::detached(d)));
    EXPECT_NE(out.find("<style:font-face style:name=\"oru-mono-2\" svg:font-family=\"monospace\" "
                       "style:font-family-generic=\"modern\" style:font-pitch=\"fixed\"/>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("style:name=\"oru-t-bm-2\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\" "
                       "style:font-name=\"oru-mono-2\"/>"),
              std::string::npos);
    // One generated style and one face for both spans.
    EXPECT_EQ(out.find("oru-t-bm-3"), std::string::npos);
    EXPECT_EQ(out.find("oru-mono-3"), std::string::npos);
}

// The span with T1 is lifted to italic, but the link still names T1 and links are not lifted, so
// T1 must stay in the automatic styles.
TEST(OdtSpans, AStyleStillNamedElsewhereIsNotDropped) {
    Fixture f;
    f.autoStyles = "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/></style:style>";
    f.body = "<text:p><text:span text:style-name=\"T1\">a</text:span><text:a xlink:href=\"#x\" text:style-name=\"T1\">b</text:a></text:p>";
    OdtDocument d = read(test::package(f), adapter());
    EXPECT_TRUE(as<SpanRun>(as<Paragraph>(d.body[0])->runs[0])->italic);
    ASSERT_EQ(d.autoStyles.styles.size(), 1u);
    EXPECT_NE(contentOf(write(d)).find("text:style-name=\"T1\">b</text:a>"), std::string::npos);
}

// A list built only from fields: ordered with format "a", it gets the writer's generated style
// "oru-l-na", which defines number levels up to 10.
TEST(OdtLists, GeneratedListStyleIsConsumedAndWrittenBack) {
    // The style the writer itself makes for a numbered list reads back as a flag.
    OdtDocument d;
    auto list = std::make_shared<List>();
    list->ordered = true;
    list->numFormat = "a";
    auto item = std::make_shared<ListItem>();
    item->children.push_back(paragraph("one"));
    list->items.push_back(item);
    d.body.push_back(list);
    Bytes out = write(d);
    std::string c = contentOf(out);
    EXPECT_NE(c.find("<text:list text:style-name=\"oru-l-na\"><text:list-item><text:p>one</text:p>"), std::string::npos) << c;
    EXPECT_NE(c.find("<text:list-level-style-number text:level=\"10\" style:num-format=\"a\" style:num-suffix=\".\">"),
              std::string::npos);
    // Reading the written package recognises the generated style: the list comes back as flags,
    // with no style name and nothing left in the automatic styles' extras.
    OdtDocument back = read(out, adapter());
    const auto* l = as<List>(back.body.at(0));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ordered, true);
    EXPECT_EQ(l->numFormat, "a");
    EXPECT_FALSE(l->styleName);
    EXPECT_TRUE(back.autoStyles.extras.children.empty());
    // Reading and writing again gives the same bytes, so the generated style round-trips exactly.
    EXPECT_EQ(write(back), out);  // and the second write is the same bytes
}

// A bullet style that is not one the writer generates: the list reads as unordered but keeps "L1",
// its xml:id, a header item, a start value of 3 and a nested list among its children.
TEST(OdtLists, OtherListStylesGiveNumberingButStay) {
    Fixture f;
    f.autoStyles = "<text:list-style style:name=\"L1\"><text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"-\"/>"
                   "</text:list-style>";
    f.body = "<text:list text:style-name=\"L1\" xml:id=\"list1\"><text:list-header><text:p>h</text:p></text:list-header>"
             "<text:list-item text:start-value=\"3\"><text:p>a</text:p><text:list><text:list-item><text:p>b</text:p>"
             "</text:list-item></text:list></text:list-item></text:list>";
    OdtDocument d = read(test::package(f), adapter());
    const auto* l = as<List>(d.body.at(0));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ordered, false);
    EXPECT_EQ(l->styleName, "L1");
    EXPECT_EQ(l->id, "list1");
    ASSERT_EQ(l->items.size(), 2u);
    EXPECT_TRUE(l->items[0]->header);
    EXPECT_EQ(l->items[1]->startNumber(), 3);
    ASSERT_EQ(l->items[1]->children.size(), 2u);
    EXPECT_EQ(l->items[1]->children[1]->type, NodeType::list);
    // L1 is not consumed and stays as a kept element of the automatic styles.
    EXPECT_EQ(d.autoStyles.extras.children.size(), 1u);
    // The written body is compared as XML with the source body, so attribute order and
    // serialization details do not matter.
    EXPECT_EQ(xml::compareXml(bodyOf(test::package(f)), bodyOf(write(d))), std::nullopt);
}

// Every cell names C1 or C2, whose contents are the same bordered style, and Tb only sets margin
// alignment: the reader turns the table into a grid flag and drops its style name.
TEST(OdtTables, GridHeaderRowsAndColumns) {
    const char* bordered = "<style:style style:name=\"C%d\" style:family=\"table-cell\"><style:table-cell-properties "
                           "fo:border=\"0.5pt solid #000000\" fo:padding=\"0.1cm\"/></style:style>";
    // Each formatted style is well under 300 characters, so snprintf does not truncate.
    char b1[300], b2[300];
    std::snprintf(b1, sizeof b1, bordered, 1);
    std::snprintf(b2, sizeof b2, bordered, 2);
    Fixture f;
    f.autoStyles = std::string(b1) + b2 +
                   "<style:style style:name=\"Tb\" style:family=\"table\"><style:table-properties table:align=\"margins\"/></style:style>";
    f.body = "<table:table table:name=\"T\" table:style-name=\"Tb\">"
             "<table:table-header-rows><table:table-row><table:table-cell table:style-name=\"C1\" table:number-columns-spanned=\"2\">"
             "<text:p>h</text:p></table:table-cell><table:covered-table-cell/></table:table-row></table:table-header-rows>"
             "<table:table-row><table:table-cell table:style-name=\"C2\"/><table:table-cell table:style-name=\"C1\" "
             "office:value-type=\"float\" office:value=\"3\"/></table:table-row>"
             "<text:soft-page-break/>"
             "<table:table-row><table:table-cell table:style-name=\"C1\" table:number-columns-repeated=\"2\"/></table:table-row>"
             "</table:table>";
    OdtDocument d = read(test::package(f), adapter());
    const auto* t = as<Table>(d.body.at(0));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->grid);
    EXPECT_FALSE(t->styleName);
    EXPECT_EQ(t->headerRows, 1u);
    ASSERT_EQ(t->rows.size(), 3u);
    // The soft page break stands before rows[2], the third row, after the header row and one body
    // row.
    EXPECT_EQ(t->softPageBreaks, std::vector<std::size_t>{2});
    EXPECT_EQ(t->rows[0]->cells[0]->colSpan, 2);
    EXPECT_TRUE(t->rows[0]->cells[1]->covered);
    EXPECT_EQ(t->rows[1]->cells[1]->value, "3");
    // A repeated cell is kept as a count of 2, not expanded into two cells.
    EXPECT_EQ(t->rows[2]->cells[0]->repeated, 2);
    // C1, C2 and Tb are all consumed by the grid flag.
    EXPECT_TRUE(d.autoStyles.styles.empty());  // all consumed
    // Written as read, the table names its own styles again, and they come back.
    std::string asRead = contentOf(write(d));
    // Written as read, the table comes from its source and names Tb, C1 and C2 again, so all three
    // are written back.
    for (const char* style : {"\"Tb\"", "\"C1\"", "\"C2\""})
        EXPECT_NE(asRead.find(std::string("<style:style style:name=") + style), std::string::npos) << style << asRead;

    std::string body = bodyOf(write(test::detached(d)));
    // Rendered from its fields, the table gets generated styles for the grid and margins and a
    // table-column repeated 2 times, the width of the spanned header cell.
    EXPECT_NE(body.find("<table:table table:name=\"T\" table:style-name=\"oru-tb-m\"><table:table-column "
                        "table:number-columns-repeated=\"2\"/><table:table-header-rows><table:table-row>"
                        "<table:table-cell table:style-name=\"oru-c-b\" table:number-columns-spanned=\"2\">"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("</table:table-row><text:soft-page-break/><table:table-row>"), std::string::npos);
    EXPECT_NE(body.find("<table:covered-table-cell/>"), std::string::npos);
}

// The second cell has no style, so the table is no grid and C1 stays named by its cell. With
// maxRepeat at 1000, a repeat of 70000 is a limit error, while the adapter options read it.
TEST(OdtTables, OneUnstyledCellMeansNoGridAndRepeatLimit) {
    Fixture f;
    f.autoStyles = "<style:style style:name=\"C1\" style:family=\"table-cell\"><style:table-cell-properties "
                   "fo:border=\"0.5pt solid #000000\"/></style:style>";
    f.body = "<table:table><table:table-column/><table:table-row><table:table-cell table:style-name=\"C1\"/>"
             "<table:table-cell table:number-columns-repeated=\"70000\"/></table:table-row><table:table-row/></table:table>";
    OdtDocument d = read(test::package(f), adapter());
    const auto* t = as<Table>(d.body.at(0));
    EXPECT_FALSE(t->grid);
    EXPECT_EQ(t->rows[0]->cells[0]->styleName, "C1");
    EXPECT_EQ(d.autoStyles.styles.size(), 1u);
    // A row without cells writes one empty cell.
    EXPECT_NE(bodyOf(write(test::detached(d))).find("<table:table-row><table:table-cell/></table:table-row>"), std::string::npos);
    // Only the repeat limit differs from the adapter options, so the error below comes from that
    // limit.
    ReadOptions limited = adapter();
    limited.maxRepeat = 1000;
    EXPECT_EQ(codeOf([&] { read(test::package(f), limited); }),
              "odf/parse-error/limit | cell: number-columns-repeated 70000 exceeds max 1000");
}

// A paragraph holding most kinds of inline content, between headings and body-level elements,
// checked as runs, as text, as written from source and as rendered from fields.
TEST(OdtBody, HeadingsFramesNotesAndKeptElementsInPlace) {
    Fixture f;
    f.body =
        "<text:h>Title</text:h><text:h text:outline-level=\"3\">Sub</text:h>"
        "<text:p text:style-name=\"Standard\">a<text:bookmark text:name=\"b1\"/>  <text:s text:c=\"3\"/>"
        "<text:tab/><text:line-break/><text:a xlink:type=\"simple\" xlink:href=\"http://x\" office:target-frame-name=\"_top\">"
        "link<text:a xlink:href=\"#inner\">in</text:a></text:a>"
        "<draw:frame draw:name=\"Image1\" text:anchor-type=\"as-char\" svg:width=\"1cm\" svg:height=\"2cm\">"
        "<svg:title>t</svg:title><draw:image xlink:href=\"Pictures/a.png\" xlink:type=\"simple\" loext:mime-type=\"image/png\"/>"
        "</draw:frame>"
        "<text:note text:id=\"ftn1\" text:note-class=\"endnote\"><text:note-citation text:label=\"*\">1</text:note-citation>"
        "<text:note-body><text:p>note</text:p></text:note-body></text:note>"
        "<text:change-start text:change-id=\"ct1\"/>b<text:change-end text:change-id=\"ct1\"/>"
        "<text:span>plain</text:span></text:p>"
        "<text:soft-page-break/><text:tracked-changes><text:changed-region xml:id=\"ct1\" text:id=\"ct1\"><text:insertion>"
        "<office:change-info><dc:creator>A</dc:creator></office:change-info></text:insertion></text:changed-region></text:tracked-changes>"
        "<text:section text:name=\"S\"><text:p>in section</text:p></text:section>";
    Bytes src = test::package(f);
    OdtDocument d = read(src, adapter());
    // Six body nodes: two headings, the paragraph, the soft page break, the tracked changes (an
    // unknown node) and the section.
    ASSERT_EQ(d.body.size(), 6u);
    EXPECT_EQ(as<Paragraph>(d.body[0])->outlineLevel, 1);
    EXPECT_EQ(as<Paragraph>(d.body[1])->outlineLevel, 3);
    const auto* p = as<Paragraph>(d.body[2]);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->extras.children.empty());  // everything stays in place
    std::vector<RunType> types;
    for (const auto& r : p->runs) types.push_back(r->type);
    // "a", bookmark, two literal spaces, text:s, tab, line break, link, frame, note, change-start,
    // "b", change-end and span: with the adapter options each keeps its place among the runs.
    EXPECT_EQ(types, (std::vector<RunType>{RunType::text, RunType::element, RunType::text, RunType::space, RunType::tab,
                                           RunType::line_break, RunType::link, RunType::frame, RunType::note,
                                           RunType::element, RunType::text, RunType::element, RunType::span}));
    // The count comes from text:c, so this space run stands for 3 spaces.
    EXPECT_EQ(as<SpaceRun>(p->runs[3])->count, 3);
    const auto* link = as<LinkRun>(p->runs[6]);
    EXPECT_EQ(link->href, "http://x");
    ASSERT_EQ(link->runs.size(), 2u);
    // The inner link is kept as an element run of the outer link rather than read as a nested
    // link.
    EXPECT_EQ(link->runs[1]->type, RunType::element);  // a link inside a link is not a link
    const auto* frame = as<FrameRun>(p->runs[7]);
    ASSERT_TRUE(frame->child);
    EXPECT_EQ(frame->child->kind, FrameChild::Kind::image);
    EXPECT_EQ(frame->child->mimeAttr, "loext:mime-type");
    // svg:title comes first in the frame, so the image is child 1.
    EXPECT_EQ(frame->childIndex, 1u);
    const auto* note = as<NoteRun>(p->runs[8]);
    EXPECT_EQ(note->noteClass, "endnote");
    EXPECT_EQ(note->citation, "1");
    EXPECT_EQ(note->label, "*");
    EXPECT_EQ(note->body->nodes.size(), 1u);
    EXPECT_EQ(d.body[3]->type, NodeType::soft_page_break);
    EXPECT_EQ(d.body[4]->type, NodeType::unknown);
    EXPECT_EQ(d.body[5]->type, NodeType::section);

    // The paragraph gives "a", the two literal spaces, 3 from text:s and a tab: "a     \t"; the
    // line break gives "\n"; then "link", "in", "b" and "plain". The frame and the note add
    // nothing, nor do the page break and tracked changes; the section adds "in section".
    EXPECT_EQ(toText(d), "Title\nSub\na     \t\nlinkinbplain\nin section");

    // Written as read: the very body.
    WriteOptions wo;
    wo.keepVersion = true;
    std::string asRead = bodyOf(write(d, wo));
    // Written as read with the version kept, the body is the source body character for character.
    EXPECT_EQ(asRead, "<office:text>" + f.body + "</office:text>");
    // Rendered from the fields: the same body, except the outline level written for the first
    // heading and the image's default link attributes; with version 1.3 kept, draw:mime-type
    // replaces loext's.
    std::string body = bodyOf(write(test::detached(d), wo));
    EXPECT_NE(body.find("<text:h text:outline-level=\"1\">Title</text:h>"), std::string::npos) << body;
    EXPECT_NE(body.find("<draw:image xlink:href=\"Pictures/a.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
                        "xlink:actuate=\"onLoad\" draw:mime-type=\"image/png\"/>"),
              std::string::npos);
    EXPECT_NE(body.find("<svg:title>t</svg:title><draw:image"), std::string::npos);
    EXPECT_NE(body.find("a<text:bookmark text:name=\"b1\"/>  <text:s text:c=\"3\"/><text:tab/><text:line-break/>"),
              std::string::npos);
    EXPECT_NE(body.find("<text:change-start text:change-id=\"ct1\"/>b<text:change-end text:change-id=\"ct1\"/>"),
              std::string::npos);
    EXPECT_NE(body.find("<text:tracked-changes><text:changed-region"), std::string::npos);
    // An older version keeps loext:mime-type.
    Fixture old = f;
    // With version 1.2, the rendered image keeps loext:mime-type instead of draw:mime-type.
    old.version = "1.2";
    EXPECT_NE(bodyOf(write(test::detached(read(test::package(old), adapter())), wo)).find("loext:mime-type=\"image/png\""),
              std::string::npos);
}

// Without the adapter options, the bookmark and frame directly under the paragraph move into its
// extras, while the bookmark inside the span stays in place.
TEST(OdtBody, WithoutRunOptionsElementsMoveToTheEnd) {
    Fixture f;
    f.body = "<text:p>a<text:bookmark text:name=\"b\"/>b<draw:frame><draw:image xlink:href=\"x\"/></draw:frame>"
             "<text:span>c<text:bookmark text:name=\"in\"/></text:span></text:p>";
    OdtDocument d = read(test::package(f));
    const auto* p = as<Paragraph>(d.body[0]);
    ASSERT_EQ(p->extras.children.size(), 2u);
    EXPECT_EQ(p->extras.children[0].name(), "text:bookmark");
    EXPECT_EQ(p->extras.children[1].name(), "draw:frame");
    // Inside spans elements always stay in place.
    const auto* span = as<SpanRun>(p->runs[2]);
    ASSERT_TRUE(span && span->runs);
    EXPECT_EQ((*span->runs)[1]->type, RunType::element);
    // Rendered from its fields the paragraph has them at its end; written as read, in place.
    EXPECT_NE(bodyOf(write(test::detached(d))).find("<text:p>ab<text:span>c<text:bookmark text:name=\"in\"/></text:span><text:bookmark "
                                                    "text:name=\"b\"/><draw:frame>"),
              std::string::npos);
    // Written as read, the paragraph comes from its source, so the elements are back in their
    // places.
    EXPECT_EQ(bodyOf(write(d)), "<office:text>" + f.body + "</office:text>");
}

// The text box's paragraphs are read into content; the writer uses the raw children, newline
// included, until the frame's content is replaced.
TEST(OdtBody, TextBoxContentIsRenderedOnlyWhenChanged) {
    Fixture f;
    f.body = "<text:p><draw:frame text:anchor-type=\"paragraph\"><draw:text-box fo:min-height=\"1cm\">\n"
             "<text:p>inside</text:p></draw:text-box></draw:frame></text:p>";
    OdtDocument d = read(test::package(f), adapter());
    auto frame = as<FrameRun>(as<Paragraph>(d.body[0])->runs[0]);
    ASSERT_TRUE(frame && frame->child && frame->child->content);
    EXPECT_EQ(frame->child->content->nodes.size(), 1u);
    EXPECT_EQ(toText(d), "inside");
    // Unchanged: written from the raw children (the line break stays).
    EXPECT_NE(bodyOf(write(d)).find("<draw:text-box fo:min-height=\"1cm\">\n<text:p>inside</text:p>"), std::string::npos);
    // Changed: written from the content.
    auto changed = std::make_shared<FrameRun>(*frame);
    auto body = std::make_shared<Body>();
    body->nodes.push_back(paragraph("new"));
    changed->child->content = body;
    auto para = std::make_shared<Paragraph>(*as<Paragraph>(d.body[0]));
    para->runs[0] = changed;
    d.body[0] = para;
    EXPECT_NE(bodyOf(write(d)).find("<draw:text-box fo:min-height=\"1cm\"><text:p>new</text:p></draw:text-box>"),
              std::string::npos);
}

// Option, package and root errors of reading, each with its exact code and message.
TEST(OdtRead, OptionAndPackageErrors) {
    Fixture f;
    f.body = "<text:p/>";
    ReadOptions bad;
    // textBoxes alone is a contract error: it needs framesInRuns.
    bad.textBoxes = true;
    EXPECT_EQ(codeOf([&] { read(test::package(f), bad); }),
              "odf/contract-error/odt | odt: read opts.textBoxes needs opts.framesInRuns");
    Fixture sheet = f;
    sheet.mimetype = std::string(odf::CT::ODS);
    EXPECT_EQ(codeOf([&] { read(test::package(sheet)); }),
              "odf/parse-error/odt | odt: unexpected mimetype \"application/vnd.oasis.opendocument.spreadsheet\"");
    Fixture none = f;
    none.withContent = false;
    EXPECT_EQ(codeOf([&] { read(test::package(none)); }), "odf/parse-error/odt | odt: missing content.xml");

    // A package with no part but content.xml, to test the content root and body checks.
    auto withContent = [](std::string content) {
        odf::Package p = odf::package::empty(odf::CT::ODT);
        odf::package::setPart(p, "content.xml", to_bytes(content), odf::CT::XML);
        return odf::package::write(p);
    };
    EXPECT_EQ(codeOf([&] { read(withContent("<office:document-styles/>")); }),
              "odf/parse-error/odt | odt: unexpected content root <office:document-styles>");
    EXPECT_EQ(codeOf([&] { read(withContent("<office:document-content/>")); }),
              "odf/parse-error/odt | odt: missing <office:body> in content.xml");
    // Deep nesting stops at the XML depth limit with the reader's code.
    std::string deep = "<office:document-content><office:body><office:text><text:p>";
    // 1200 nested spans go past the XML depth limit; 900 pass in a later test.
    for (int i = 0; i < 1200; ++i) deep += "<text:span>";
    deep += "</text:p></office:text></office:body></office:document-content>";
    std::string got = codeOf([&] { read(withContent(deep)); });
    // Only the first 42 characters are compared: the code, and the start of a message that names
    // content.xml and the XML reader's error.
    EXPECT_EQ(got.substr(0, 42), "odf/parse-error/odt | odt: content.xml: XM") << got;
    // An office:body without office:text is an empty body.
    OdtDocument empty = read(withContent("<office:document-content><office:body/></office:document-content>"));
    EXPECT_TRUE(empty.body.empty());
}

// The writer declares each known prefix that the tree uses; an element with an unknown prefix
// makes writing fail with a namespace render error.
TEST(OdtWrite, UnknownPrefixFailsAndKnownOnesAreDeclared) {
    OdtDocument d = empty();
    xml::Document extra;
    auto para = std::make_shared<Paragraph>();
    auto el = std::make_shared<ElementRun>();
    el->element = extra.el("loext:thing", {{"loext:a", "1"}});
    para->runs.push_back(el);
    d.body = {para};
    std::string c = contentOf(write(d));
    EXPECT_NE(c.find("xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\""), std::string::npos);
    auto bad = std::make_shared<ElementRun>();
    bad->element = extra.el("mystery:thing");
    para->runs.push_back(bad);
    EXPECT_EQ(codeOf([&] { write(d); }),
              "odf/render-error/namespace | odf: namespace prefix \"mystery\" is used but not declared");
}

TEST(OdtWrite, PicturesAreCheckedAndSniffed) {
    OdtDocument d = empty();
    // The media types are sniffed from the bytes: the PNG file by its leading bytes, the
    // extensionless file by its XML and svg content.
    d.pictures["Pictures/a.png"] = Bytes{0x89, 0x50, 0x4E, 0x47, 1, 2};
    d.pictures["Pictures/b"] = to_bytes("<?xml?><svg/>");
    odf::Package p = odf::package::read(write(d));
    EXPECT_EQ(p.manifest.find("Pictures/a.png")->mediaType, "image/png");
    EXPECT_EQ(p.manifest.find("Pictures/b")->mediaType, "image/svg+xml");
    // Each path is rejected: reserved part names, empty, absolute, a directory, and paths with a
    // ".." segment.
    for (const char* bad : {"content.xml", "mimetype", "META-INF/manifest.xml", "", "/abs", "dir/", "a/../b", ".."}) {
        OdtDocument e = empty();
        e.pictures[bad] = Bytes{1};
        EXPECT_EQ(codeOf([&] { write(e); }).substr(0, 44), "odf/contract-error/odt | odt: picture path \"") << bad;
    }
}

// The source says 1.1 and P1 has empty paragraph properties, for the version and cleanup options.
TEST(OdtWrite, VersionsAndCleanup) {
    Fixture f;
    f.version = "1.1";
    f.autoStyles = "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties/>"
                   "<style:text-properties fo:color=\"#000000\"/></style:style>";
    f.body = "<text:p text:style-name=\"P1\">x</text:p>";
    OdtDocument d = read(test::package(f));
    // Default: everything says 1.4.
    odf::Package plain = odf::package::read(write(d));
    // By default every part and the manifest are written as version 1.4.
    EXPECT_NE(odf::package::getPartText(plain, "content.xml")->find("office:version=\"1.4\""), std::string::npos);
    EXPECT_EQ(plain.manifest.version, "1.4");
    // Kept: content 1.1, and no manifest version below 1.2.
    WriteOptions keep;
    keep.keepVersion = true;
    odf::Package kept = odf::package::read(write(d, keep));
    EXPECT_NE(odf::package::getPartText(kept, "content.xml")->find("office:version=\"1.1\""), std::string::npos);
    EXPECT_NE(odf::package::getPartText(kept, "styles.xml")->find("office:version=\"1.1\""), std::string::npos);
    // With the version kept, content.xml and styles.xml say 1.1 and the manifest gets no version
    // attribute, since that attribute is not written for versions below 1.2.
    EXPECT_EQ(odf::package::getPartText(kept, "META-INF/manifest.xml")->find("manifest:version"), std::string::npos);

    WriteOptions clean;
    clean.cleanup = {"emptyProperties"};
    // The emptyProperties cleanup removes the empty paragraph-properties and keeps the
    // text-properties that hold a colour.
    std::string c = contentOf(write(d, clean));
    EXPECT_EQ(c.find("style:paragraph-properties"), std::string::npos);
    EXPECT_NE(c.find("<style:text-properties fo:color=\"#000000\"/>"), std::string::npos);
    WriteOptions wrong;
    // A repeated name is rejected: cleanup names must be distinct.
    wrong.cleanup = {"emptyProperties", "emptyProperties"};
    EXPECT_EQ(codeOf([&] { write(d, wrong); }),
              "odf/contract-error/odt | odt: write opts.cleanup must be an array of distinct names among: emptyProperties");
}

TEST(OdtFacade, EmptyFromTextAndMeta) {
    OdtDocument e = empty();
    // An empty document has one body node whose text is "".
    ASSERT_EQ(e.body.size(), 1u);
    EXPECT_EQ(toText(e), "");
    OdtDocument t = fromText({"one", "two  three"});
    Bytes b = write(t);
    OdtDocument back = read(b);
    // The double space survives a write and a read.
    EXPECT_EQ(toText(back), "one\ntwo  three");
    auto m = odf::meta::parse(*odf::package::getPartText(*back.package, "meta.xml"));
    EXPECT_EQ(m.generator, "@orucloud/odf");
    // The mimetype entry is first and stored.
    zip::Unzipped u = zip::unzipSync(b);
    EXPECT_EQ(u.entries().front().first, "mimetype");
    // Byte 8 of the first zip local file header is the low byte of its compression method; 0 means
    // the mimetype entry is stored, not compressed.
    EXPECT_EQ(b[8], 0);
}

// styles.xml holds a header with a span naming MT1 and a hidden footer-left: both become
// header/footer entries, and MT1 from styles.xml's automatic styles is lifted into a bold flag.
TEST(OdtHeaders, HeaderContentIsParsedAndWrittenBackOnlyWhenChanged) {
    Fixture f;
    f.body = "<text:p>body</text:p>";
    f.styles = std::string("<office:document-styles ") + test::kContentNs +
               " office:version=\"1.3\"><office:automatic-styles><style:style style:name=\"MT1\" style:family=\"text\">"
               "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
               "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">"
               "<style:header><text:p>Head <text:span text:style-name=\"MT1\">bold</text:span></text:p></style:header>"
               "<style:footer-left style:display=\"false\"/></style:master-page></office:master-styles></office:document-styles>";
    OdtDocument d = read(test::package(f), adapter());
    ASSERT_EQ(d.headerFooters.size(), 2u);
    EXPECT_EQ(d.headerFooters[0].masterPage, "Standard");
    EXPECT_EQ(d.headerFooters[0].kind, "style:header");
    const auto* p = as<Paragraph>(d.headerFooters[0].content->nodes.at(0));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(as<SpanRun>(p->runs.at(1))->bold);
    // Unchanged: styles.xml's master page is the source's.
    std::string same = *odf::package::getPartText(odf::package::read(write(d)), "styles.xml");
    EXPECT_NE(same.find("<style:header><text:p>Head <text:span text:style-name=\"MT1\">bold</text:span></text:p></style:header>"),
              std::string::npos)
        << same;
    // Changed: rendered, with a generated style added to styles.xml's automatic styles.
    auto changed = std::make_shared<Body>();
    auto para = std::make_shared<Paragraph>();
    auto span = std::make_shared<SpanRun>();
    span->italic = true;
    span->value = "new";
    para->runs.push_back(span);
    changed->nodes.push_back(para);
    // Replacing the content marks the header as changed: it is rendered and its italic span gets
    // "oru-t-i" in styles.xml's automatic styles, while the footer-left is written as before.
    d.headerFooters[0].content = changed;
    std::string out = *odf::package::getPartText(odf::package::read(write(d)), "styles.xml");
    EXPECT_NE(out.find("<style:header><text:p><text:span text:style-name=\"oru-t-i\">new</text:span></text:p></style:header>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<style:style style:name=\"oru-t-i\" style:family=\"text\">"), std::string::npos);
    EXPECT_NE(out.find("<style:footer-left style:display=\"false\"/>"), std::string::npos);
}

// L1 exists both in content.xml's automatic styles and as a named style in styles.xml; the lookup
// takes the automatic one. The outline style and the section style are resolved too.
TEST(OdtLookups, ListAndSectionStyles) {
    Fixture f;
    f.autoStyles =
        "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" style:num-format=\"A\" "
        "style:num-suffix=\")\" text:start-value=\"4\"><style:list-level-properties "
        "text:list-level-position-and-space-mode=\"label-alignment\"><style:list-level-label-alignment "
        "text:label-followed-by=\"listtab\" fo:margin-left=\"1cm\"/></style:list-level-properties></text:list-level-style-number>"
        "<text:list-level-style-bullet text:level=\"2\" text:bullet-char=\"o\"><style:text-properties fo:font-family=\"X\"/>"
        "</text:list-level-style-bullet></text:list-style>"
        "<style:style style:name=\"Sect1\" style:family=\"section\"><style:section-properties "
        "text:dont-balance-text-columns=\"true\" fo:background-color=\"#ffffff\"><style:columns fo:column-count=\"2\" "
        "fo:column-gap=\"0.5cm\"><style:column-sep style:width=\"0.02cm\" style:color=\"#000000\"/>"
        "<style:column style:rel-width=\"1\"/><style:column style:rel-width=\"2\"/></style:columns>"
        "</style:section-properties></style:style>";
    f.styles = std::string("<office:document-styles ") + test::kContentNs +
               "><office:styles><text:list-style style:name=\"L1\"/><text:outline-style style:name=\"Outline\">"
               "<text:outline-level-style text:level=\"1\" style:num-format=\"1\"/></text:outline-style></office:styles>"
               "</office:document-styles>";
    f.body = "<text:section text:name=\"S\" text:style-name=\"Sect1\"><text:p/></text:section>";
    OdtDocument d = read(test::package(f), adapter());
    ASSERT_TRUE(d.listStyles && d.sectionStyles);
    const ListStyleInfo& l = d.listStyles->at("L1");
    EXPECT_EQ(l.source, "auto");  // content.xml wins over the named one
    ASSERT_EQ(l.levels.size(), 2u);
    EXPECT_EQ(l.levels[0].kind, "number");
    EXPECT_EQ(l.levels[0].numFormat, "A");
    EXPECT_EQ(l.levels[0].suffix, ")");
    EXPECT_EQ(l.levels[0].startValue, "4");
    EXPECT_EQ(l.levels[0].position.mode, "label-alignment");
    EXPECT_EQ(l.levels[0].position.marginLeft, "1cm");
    EXPECT_EQ(l.levels[1].kind, "bullet");
    EXPECT_EQ(l.levels[1].bulletChar, "o");
    EXPECT_EQ(l.levels[1].textProperties.size(), 1u);
    EXPECT_EQ(d.listStyles->at("Outline").source, "outline");
    const SectionStyleInfo& s = d.sectionStyles->at("Sect1");
    // The section sets dont-balance-text-columns to true, so balance is false.
    EXPECT_FALSE(s.balance);
    EXPECT_EQ(s.backgroundColor, "#ffffff");
    ASSERT_TRUE(s.columns);
    EXPECT_EQ(s.columns->count, "2");
    ASSERT_EQ(s.columns->columns.size(), 2u);
    EXPECT_EQ(s.columns->columns[1].relWidth, "2");
    ASSERT_TRUE(s.columns->separator);
    EXPECT_EQ(s.columns->separator->width, "0.02cm");
    // Without the options there are no lookups.
    OdtDocument plain = read(test::package(f));
    EXPECT_FALSE(plain.listStyles);
    EXPECT_FALSE(plain.sectionStyles);
}

TEST(OdtRead, DeepButAllowedNestingAndHugeRepeats) {
    // 900 nested spans: under the XML depth limit, read and written back whole.
    Fixture f;
    // 900 nested spans around one "x": below the XML depth limit, they are read and rendered
    // whole.
    for (int i = 0; i < 900; ++i) f.body += "<text:span>";
    f.body = "<text:p>" + f.body + "x";
    for (int i = 0; i < 900; ++i) f.body += "</text:span>";
    // Two cells with repeat and span counts of 9000000000000000000 each; rendering writes
    // 1099511627776, which is 2^40, as the column count instead of a sum of such counts, which
    // would not fit in 64 bits.
    f.body += "</text:p><table:table><table:table-row><table:table-cell table:number-columns-repeated=\"9000000000000000000\"/>"
              "<table:table-cell table:number-columns-repeated=\"9000000000000000000\" table:number-columns-spanned=\"9000000000000000000\"/>"
              "</table:table-row></table:table>";
    OdtDocument d = read(test::package(f), adapter());
    EXPECT_EQ(toText(d), "x");
    std::string body = bodyOf(write(test::detached(d)));
    EXPECT_NE(body.find("x</text:span>"), std::string::npos);
    EXPECT_NE(body.find("<table:table-column table:number-columns-repeated=\"1099511627776\"/>"), std::string::npos);
}

// Strong is a plain bold named style; Child inherits weight 800 and a colour from Heavy and adds
// oblique; Loop names itself as its parent.
TEST(OdtSpans, SemanticStylesFollowTheNamedParentChain) {
    Fixture f;
    f.styles = std::string("<office:document-styles ") + test::kContentNs +
               "><office:styles>"
               "<style:style style:name=\"Strong\" style:display-name=\"Strong\" style:family=\"text\"><style:text-properties "
               "fo:font-weight=\"bold\"/></style:style>"
               "<style:style style:name=\"Heavy\" style:family=\"text\"><style:text-properties fo:font-weight=\"800\" "
               "fo:color=\"#112233\"/></style:style>"
               "<style:style style:name=\"Child\" style:family=\"text\" style:parent-style-name=\"Heavy\"><style:text-properties "
               "fo:font-style=\"oblique\"/></style:style>"
               "<style:style style:name=\"Loop\" style:family=\"text\" style:parent-style-name=\"Loop\"/>"
               "</office:styles></office:document-styles>";
    f.body = "<text:p><text:span text:style-name=\"Strong\">a</text:span><text:span text:style-name=\"Child\">b</text:span>"
             "<text:span text:style-name=\"Loop\">c</text:span></text:p>";
    auto spans = [&](const OdtDocument& d) {
        std::vector<const SpanRun*> out;
        for (const auto& r : as<Paragraph>(d.body[0])->runs) out.push_back(as<SpanRun>(r));
        return out;
    };
    OdtDocument plain = read(test::package(f), adapter());
    auto p = spans(plain);
    // A named style that holds only bold resolves to the flag even without semanticStyles, but its
    // name is kept.
    EXPECT_TRUE(p[0]->bold);          // a plain named style resolves without the option
    EXPECT_EQ(p[0]->styleName, "Strong");  // named styles keep their name
    EXPECT_FALSE(p[1]->bold || p[1]->italic);
    ReadOptions semantic = adapter();
    semantic.semanticStyles = true;
    OdtDocument d = read(test::package(f), semantic);
    auto s = spans(d);
    // With semanticStyles, the chain Child then Heavy gives bold from weight 800 and italic from
    // oblique, and the span keeps the name Child.
    EXPECT_TRUE(s[1]->bold && s[1]->italic);
    EXPECT_EQ(s[1]->styleName, "Child");
    // Loop's parent is itself, so the walk stops there and no flag is set.
    EXPECT_FALSE(s[2]->bold);  // a parent loop ends the chain
    EXPECT_NE(bodyOf(write(d)).find("<text:span text:style-name=\"Child\">b</text:span>"), std::string::npos);
}

TEST(OdtFacade, ParagraphTextKeepsItsWhiteSpace) {
    // Leading spaces become text:s with c=2, the second of two inner spaces becomes a bare text:s,
    // the tab a text:tab and the newline a text:line-break.
    std::string body = bodyOf(write(fromText({"  two  spaces\tand tab", "a\nb"})));
    EXPECT_NE(body.find("<text:p><text:s text:c=\"2\"/>two <text:s/>spaces<text:tab/>and tab</text:p>"
                        "<text:p>a<text:line-break/>b</text:p>"),
              std::string::npos)
        << body;
    // toText turns those elements back into the same spaces and tab.
    EXPECT_EQ(toText(fromText({"  two  spaces\tand tab"})), "  two  spaces\tand tab");
}
