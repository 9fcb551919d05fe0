// Edits saved: each test opens a small package, applies model transactions as the editor would,
// saves, and checks that the edit is written, that untouched content is its source XML, and that
// the saved file opens to the edited document (ids aside).
#include <gtest/gtest.h>

#include "model/table_ops.h"
#include "model/update.h"
#include "odf/package.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "odtdoc/tests/fixture.h"
#include "odtdoc/tests/fixture_edit.h"
#include "xml/compare.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;

namespace {

// The result of one save: the bytes written, the losses reported, the body's top-level elements,
// and the part diff.
struct Saved {
    Bytes bytes;
    std::vector<std::string> losses;
    std::vector<std::string> children;  // office:text's children as XML
    PartsDiff diff;                     // against the package opened
};

// The package the origin was read from (its parts; the archive itself is written anew).
Bytes sourceOf(const Origin& origin) { return odf::package::write(*origin.read->package); }

// Which parts changed and how many canonical units in each: only what the edit needs.
std::string changes(ByteView source, ByteView saved) {
    // diffParts compares each part in canonical units. Its summary reads "part -removed +added"
    // for every changed part, and an unchanged package gives an empty summary. The units are
    // appended so that a failed expectation shows what changed.
    PartsDiff d = diffParts(source, saved);
    std::string all = d.summary;
    for (const auto& u : d.removed) all += "\n  - " + u;
    for (const auto& u : d.added) all += "\n  + " + u;
    return all;
}
std::string summary(const PartsDiff& d) { return d.summary; }

// The fixed now timestamp keeps the output the same from run to run. The diff is taken against
// sourceOf, the source parts rewritten, so only part content counts. With checkReopen, the
// reopened document must describe exactly as the edited one; tests that need another check pass
// false.
Saved saveAndReopen(const model::DocPtr& edited, const Origin& origin, bool checkReopen = true) {
    SaveOptions o;
    o.now = "2026-12-13T20:00:00Z";
    SaveResult r = save(*edited, origin, o);
    Saved s{r.bytes, r.losses, bodyChildren(r.bytes), diffParts(sourceOf(origin), r.bytes)};
    if (checkReopen) {
        auto again = open(r.bytes);
        EXPECT_EQ(describe(*again.doc), describe(*edited));
    }
    return s;
}

// Attribute order is ignored, but whitespace text is compared, so a space moved or lost in a
// rewritten paragraph fails.
void expectSameXml(const std::string& a, const std::string& b) {
    xml::CompareOptions o;
    o.ignoreAttributeOrder = true;
    EXPECT_EQ(xml::compareXml(a, b, o), std::nullopt) << a << "\nvs\n" << b;
}

// counter is shared by every state stateAt builds, so generated ids are t1, t2 and so on, and
// never repeat within the test run.
int counter = 0;
// Builds an editor state for the table operations below: the selection runs from anchor to head,
// and new nodes take ids from the shared counter.
model::EditState stateAt(const model::DocPtr& doc, model::Position anchor, model::Position head) {
    model::EditState s;
    s.doc = doc;
    s.selection = model::Selection{anchor, head};
    s.ids = [] {
        std::string id = "t";  // appended: g++ 12 warns falsely about "t" + string
        id += std::to_string(++counter);
        return id;
    };
    return s;
}

// Three paragraphs: the first has a style and a bookmark, the second an xml:id, the third neither.
// The tests check that these source details survive edits.
const char* kThree = "<text:p text:style-name=\"Standard\">First <text:bookmark text:name=\"bm\"/>one</text:p>"
                     "<text:p xml:id=\"x2\">Second one</text:p><text:p>Third one</text:p>";

}  // namespace

// Offset 2 falls inside "First", so only the first paragraph is rewritten (one unit out, one in).
// The bookmark stays where it was.
TEST(OdtSaveEdit, TypingKeepsTheBookmarkAndTheOtherParagraphs) {
    Bytes src = bodyPackage(kThree);
    auto opened = open(src);
    auto before = bodyChildren(src);
    auto doc = typeAt(opened.doc, bodyId(*opened.doc, 0), 2, "X");
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(s.children.size(), 3u);
    expectSameXml(s.children[0], "<text:p text:style-name=\"Standard\">FiXrst <text:bookmark text:name=\"bm\"/>one</text:p>");
    expectSameXml(s.children[1], before[1]);
    expectSameXml(s.children[2], before[2]);
    EXPECT_TRUE(s.losses.empty());
}

// "Second one" split at 6 leaves "Second" with xml:id x2. The new paragraph gets no xml:id, so the
// id does not appear twice. The result is one paragraph out and two in.
TEST(OdtSaveEdit, SplitWritesASecondParagraphWithoutTheSourceIds) {
    auto opened = open(bodyPackage(kThree));
    std::string id = bodyId(*opened.doc, 1);
    auto doc = applySteps(opened.doc, {model::split_step(id, 6, "new1")});
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +2") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(s.children.size(), 4u);
    expectSameXml(s.children[1], "<text:p xml:id=\"x2\">Second</text:p>");
    // A leading space is written as text:s.
    expectSameXml(s.children[2], "<text:p><text:s/>one</text:p>");
}

// The joined paragraph keeps the first one's xml:id, and the third paragraph's element disappears.
TEST(OdtSaveEdit, JoinWritesOneParagraph) {
    auto opened = open(bodyPackage(kThree));
    auto doc = applySteps(opened.doc, {model::join_step(bodyId(*opened.doc, 1), bodyId(*opened.doc, 2))});
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -2 +1") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(s.children.size(), 2u);
    expectSameXml(s.children[1], "<text:p xml:id=\"x2\">Second oneThird one</text:p>");
}

// In "make this bold and this", the ranges 5 to 9 and 19 to 23 are the two words "this". Because
// ORT1 already exists, the new bold text style is numbered 2. The +2 is the rewritten paragraph
// plus the new style.
TEST(OdtSaveEdit, BoldMakesOneNewTextStyle) {
    Fixture f;
    f.body = "<text:p>make this bold and this</text:p>";
    f.autoStyles = "<style:style style:name=\"ORT1\" style:family=\"text\"><style:text-properties fo:color=\"#00ff00\"/></style:style>";
    auto opened = open(package(f));
    std::string id = bodyId(*opened.doc, 0);
    auto doc = applySteps(opened.doc, {model::mark_step(id, 5, 9, Value::object({{"bold", true}}), {}),
                                       model::mark_step(id, 19, 23, Value::object({{"bold", true}}), {})});
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +2") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(s.children.size(), 1u);
    // ORT1 is taken: the next free number; both words share it.
    expectSameXml(s.children[0], "<text:p>make <text:span text:style-name=\"ORT2\">this</text:span> bold and "
                                 "<text:span text:style-name=\"ORT2\">this</text:span></text:p>");
    std::string content = contentOf(s.bytes);
    EXPECT_NE(content.find("<style:style style:name=\"ORT2\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"),
              std::string::npos)
        << content;
}

// Only align changes, from center to right. A new automatic paragraph style is made from P1's
// properties with the new value: right is written as fo:text-align="end", and line-height is
// copied. The +2 is the paragraph plus that style.
TEST(OdtSaveEdit, ChangedParagraphLayoutMakesAParagraphStyle) {
    Fixture f;
    f.autoStyles = "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
                   "<style:paragraph-properties fo:text-align=\"center\" fo:line-height=\"150%\"/></style:style>";
    f.body = "<text:p text:style-name=\"P1\">centred</text:p>";
    auto opened = open(package(f));
    std::string id = bodyId(*opened.doc, 0);
    Value props = opened.doc->stories.body[0]->props.with("align", "right");
    auto doc = applySteps(opened.doc, {model::set_block_step(id, Value::object({{"props", props}}))});
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +2") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(s.children.size(), 1u);
    expectSameXml(s.children[0], "<text:p text:style-name=\"ORP1\">centred</text:p>");
    std::string content = contentOf(s.bytes);
    // The other property of the source style is carried over.
    EXPECT_NE(content.find("fo:line-height=\"150%\""), std::string::npos);
    EXPECT_NE(content.find("fo:text-align=\"end\""), std::string::npos);
}

// Offset 5 of "Third one" lies between "Third" and the space. The page break becomes a
// text:line-break there, with one loss reported.
TEST(OdtSaveEdit, PageBreakIsWrittenAsALineBreakAndReported) {
    auto opened = open(bodyPackage(kThree));
    std::string id = bodyId(*opened.doc, 2);
    auto doc = applySteps(opened.doc, {model::replace_step(id, 5, 5, {model::break_node("page")})});
    SaveResult r = save(*doc, *opened.origin, {});
    EXPECT_EQ(diffParts(sourceOf(*opened.origin), r.bytes).summary, "content.xml -1 +1") << changes(sourceOf(*opened.origin), r.bytes);
    ASSERT_EQ(r.losses.size(), 1u);
    EXPECT_EQ(r.losses[0], "a page break written as a line break");
    auto children = bodyChildren(r.bytes);
    expectSameXml(children[2], "<text:p>Third<text:line-break/> one</text:p>");
}

// A 2 by 2 table followed by a paragraph. Each of the three edits below starts from the opened
// document, not from the previous edit.
TEST(OdtSaveEdit, TableRowsAddedRemovedAndCellsMerged) {
    Fixture f;
    f.body = "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"2\"/>"
             "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a</text:p></table:table-cell>"
             "<table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>"
             "<table:table-row><table:table-cell><text:p>c</text:p></table:table-cell>"
             "<table:table-cell><text:p>d</text:p></table:table-cell></table:table-row></table:table><text:p>after</text:p>";
    auto opened = open(package(f));
    auto table = opened.doc->stories.body[0];
    std::string a = table->rows[0]->cells[0]->blocks[0]->id;
    std::string b = table->rows[0]->cells[1]->blocks[0]->id;
    std::string d = table->rows[1]->cells[1]->blocks[0]->id;

    // A row below the first.
    auto added = model::insert_row_at(stateAt(opened.doc, {a, 0}, {a, 0}), "below");
    ASSERT_TRUE(std::holds_alternative<model::Transaction>(added));
    auto doc1 = model::apply_transaction(opened.doc, std::get<model::Transaction>(added)).doc;
    Saved s1 = saveAndReopen(doc1, *opened.origin);
    EXPECT_EQ(summary(s1.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s1.bytes);
    EXPECT_EQ(s1.children[0].find("table:number-rows-repeated"), std::string::npos);
    std::size_t rows = 0;
    for (std::size_t at = 0; (at = s1.children[0].find("<table:table-row", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, 3u);
    EXPECT_NE(s1.children[0].find("office:value-type=\"string\""), std::string::npos);  // the source cell kept
    expectSameXml(s1.children[1], "<text:p>after</text:p>");

    // The last row removed.
    auto removed = model::delete_row_at_cursor(stateAt(opened.doc, {d, 0}, {d, 0}));
    ASSERT_TRUE(std::holds_alternative<model::Transaction>(removed));
    auto doc2 = model::apply_transaction(opened.doc, std::get<model::Transaction>(removed)).doc;
    Saved s2 = saveAndReopen(doc2, *opened.origin);
    EXPECT_EQ(summary(s2.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s2.bytes);
    EXPECT_EQ(s2.children[0].find(">c<"), std::string::npos);

    // The first row's two cells merged.
    auto merged = model::merge_selected_cells(stateAt(opened.doc, {a, 0}, {b, 1}));
    ASSERT_TRUE(std::holds_alternative<model::Transaction>(merged));
    auto doc3 = model::apply_transaction(opened.doc, std::get<model::Transaction>(merged)).doc;
    Saved s3 = saveAndReopen(doc3, *opened.origin);
    EXPECT_EQ(summary(s3.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s3.bytes);
    EXPECT_NE(s3.children[0].find("table:number-columns-spanned=\"2\""), std::string::npos) << s3.children[0];
    EXPECT_NE(s3.children[0].find("<table:covered-table-cell"), std::string::npos);
}

TEST(OdtSaveEdit, NewPictureBecomesAFrameAndAPart) {
    auto opened = open(bodyPackage(kThree));
    // The asset is defined in the same transaction as the image that uses it, under the key img1,
    // which becomes the part name Pictures/img1.png.
    auto asset = std::make_shared<model::Asset>();
    asset->bytes = std::make_shared<Bytes>(tinyPng());
    asset->type = "image/png";
    std::string id = bodyId(*opened.doc, 2);
    model::ImageArgs img;
    img.id = "img-inline-1";
    img.asset = "img1";
    img.size = Value::object({{"width", 1440}, {"height", 720}});
    img.alt = "a dot";
    auto doc = applySteps(opened.doc, {model::define_asset_step("img1", asset),
                                       model::replace_step(id, 0, 0, {model::image_node(img)})});
    // The full reopen check is off; the picture is checked field by field below instead.
    Saved s = saveAndReopen(doc, *opened.origin, false);
    // Three parts change: the manifest gains an entry, the picture part is new, and the third
    // paragraph is rewritten.
    EXPECT_EQ(summary(s.diff), "META-INF/manifest.xml -0 +1; Pictures/img1.png -0 +1; content.xml -1 +1")
        << changes(sourceOf(*opened.origin), s.bytes);
    // A size of 1440 by 720 twips is written as 2.54cm by 1.27cm. The frame is named Image1 and
    // anchored as a character, and the alt text goes to svg:desc.
    EXPECT_NE(s.children[2].find("<draw:frame draw:name=\"Image1\" text:anchor-type=\"as-char\" svg:width=\"2.54cm\" "
                                 "svg:height=\"1.27cm\"><draw:image xlink:href=\"Pictures/img1.png\""),
              std::string::npos)
        << s.children[2];
    EXPECT_NE(s.children[2].find("<svg:desc>a dot</svg:desc>"), std::string::npos);
    EXPECT_FALSE(partOf(s.bytes, "Pictures/img1.png").empty());
    // It opens with the picture, its size and its text.
    auto again = open(s.bytes);
    const auto& in = again.doc->stories.body[2]->inlines;
    ASSERT_FALSE(in.empty());
    ASSERT_EQ(in[0]->type, model::InlineType::Image);
    EXPECT_EQ(in[0]->alt, "a dot");
    EXPECT_EQ(in[0]->size.get("width").as_number(), 1440);
    const model::AssetPtr* a = again.doc->assets.find(in[0]->asset);
    ASSERT_TRUE(a && *a);
    // The reopened asset must hold the same bytes that were defined.
    EXPECT_TRUE(*(*a)->bytes == tinyPng());
}

// The image names an asset the document does not define.
TEST(OdtSaveEdit, ImageWithoutItsPictureIsDroppedAndReported) {
    auto opened = open(bodyPackage(kThree));
    model::ImageArgs img;
    img.id = "img-inline-1";
    img.asset = "missing";
    auto doc = applySteps(opened.doc, {model::replace_step(bodyId(*opened.doc, 0), 0, 0, {model::image_node(img)})});
    SaveResult r = save(*doc, *opened.origin, {});
    // Without the image the paragraph says what it said: the file is written as it was.
    EXPECT_EQ(diffParts(sourceOf(*opened.origin), r.bytes).summary, "") << changes(sourceOf(*opened.origin), r.bytes);
    ASSERT_EQ(r.losses.size(), 1u);
    EXPECT_EQ(r.losses[0], "an image whose picture the document does not hold");
    EXPECT_EQ(bodyChildren(r.bytes)[0].find("draw:frame"), std::string::npos);
}

// Setting the section's page size and margins rewrites only the page layout in styles.xml.
TEST(OdtSaveEdit, PageMarginsAndSizeGoToThePageLayout) {
    Fixture f = withStandardPage(Fixture{});
    f.body = "<text:p>page</text:p>";
    auto opened = open(package(f));
    const auto& section = *opened.doc->sections[0];
    Value margin = section.props.get("pageMargin");
    // The left margin takes the value the top margin already has (2cm): written as it spells it.
    Value newMargin = margin.with("left", margin.get("top")).with("right", 1440);
    Value size = Value::object({{"w", 16838}, {"h", 11906}, {"orient", "landscape"}});
    auto doc = applySteps(opened.doc, {model::set_section_step(section.id, Value::object({{"props", section.props.with("pageMargin", newMargin).with("pageSize", size)}}))});
    Saved s = saveAndReopen(doc, *opened.origin, false);
    std::string styles = partOf(s.bytes, "styles.xml");
    // content.xml is untouched; only the one page layout unit in styles.xml changes.
    EXPECT_EQ(summary(s.diff), "styles.xml -1 +1") << changes(sourceOf(*opened.origin), s.bytes);
    EXPECT_NE(styles.find("fo:margin-right=\"2.54cm\""), std::string::npos) << styles;
    // 29.7cm and 21cm are spelt as the old height and width already were.
    EXPECT_NE(styles.find("fo:page-width=\"29.7cm\" fo:page-height=\"21cm\""), std::string::npos) << styles;
    EXPECT_NE(styles.find("style:print-orientation=\"landscape\""), std::string::npos);
    auto again = open(s.bytes);
    // The right margin reads back as exactly 1440. The width reads back as about 16838, since
    // 29.7cm is 16837.8 twips, hence the tolerance of 1.
    EXPECT_EQ(again.doc->sections[0]->props.get("pageMargin").get("right").as_number(), 1440);
    EXPECT_NEAR(again.doc->sections[0]->props.get("pageSize").get("w").as_number(), 16838, 1);
}

// Splitting "two" at its end, offset 3, with the source item's list makes a new item in the same
// list. After "three" is typed into it, the list element is rewritten whole but keeps its style
// LS.
TEST(OdtSaveEdit, NewListItemGoesIntoTheSourceList) {
    Fixture f;
    f.body = "<text:list xml:id=\"L1\" text:style-name=\"LS\"><text:list-item><text:p>one</text:p></text:list-item>"
             "<text:list-item><text:p>two</text:p></text:list-item></text:list><text:p>after</text:p>";
    f.autoStyles = "<text:list-style style:name=\"LS\"><text:list-level-style-number text:level=\"1\" style:num-format=\"i\"/></text:list-style>";
    auto opened = open(package(f));
    std::string two = bodyId(*opened.doc, 1);
    auto doc = applySteps(opened.doc, {model::split_step(two, 3, "new1",
                                                         model::SplitAttrs{std::nullopt, Value::empty_object(),
                                                                           opened.doc->stories.body[1]->list})});
    doc = typeAt(doc, "new1", 0, "three");
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(s.children.size(), 2u);
    EXPECT_NE(s.children[0].find("text:style-name=\"LS\""), std::string::npos) << s.children[0];
    EXPECT_NE(s.children[0].find("<text:list-item><text:p>three</text:p></text:list-item>"), std::string::npos) << s.children[0];
    expectSameXml(s.children[1], "<text:p>after</text:p>");
}

// Typing "!" at the end of the second item rewrites the list. The list's xml:id, the first item's
// xml:id and the second item's start-value are all kept.
TEST(OdtSaveEdit, TypingInAListItemKeepsTheListNode) {
    Fixture f;
    f.body = "<text:list xml:id=\"L1\"><text:list-item xml:id=\"i1\"><text:p>one</text:p></text:list-item>"
             "<text:list-item text:start-value=\"5\"><text:p>two</text:p></text:list-item></text:list>";
    auto opened = open(package(f));
    auto doc = typeAt(opened.doc, bodyId(*opened.doc, 1), 3, "!");
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(s.children.size(), 1u);
    expectSameXml(s.children[0], "<text:list xml:id=\"L1\"><text:list-item xml:id=\"i1\"><text:p>one</text:p></text:list-item>"
                                 "<text:list-item text:start-value=\"5\"><text:p>two!</text:p></text:list-item></text:list>");
}

namespace {

// The annotation c1 opens after "Alpha " in the first paragraph and is ended by annotation-end in
// the second. The third paragraph has no comment.
const char* kCommented =
    "<text:p>Alpha <office:annotation office:name=\"c1\"><dc:creator>Ann</dc:creator><dc:date>2026-01-01T00:00:00</dc:date>"
    "<text:p>old note</text:p></office:annotation>beta</text:p>"
    "<text:p>gamma<office:annotation-end office:name=\"c1\"/> delta</text:p><text:p>plain words</text:p>";

// The comment island of a paragraph and its offset.
std::pair<model::InlinePtr, std::int64_t> commentIn(const model::Block& p) {
    // The offset is the sum of inline_length over the inlines before the first comment island. If
    // there is none, it returns a null pointer and 0.
    std::int64_t at = 0;
    for (const auto& in : p.inlines) {
        if (in->type == model::InlineType::Island && in->kind == "comment") return {in, at};
        at += static_cast<std::int64_t>(model::inline_length(*in));
    }
    return {nullptr, 0};
}

}  // namespace

// The comment island is replaced by one with new text containing a double space, a newline and a
// tab. It is written into the source annotation, keeping its name, creator and date. Each line
// becomes a paragraph, the second space becomes text:s and the tab becomes text:tab; the end mark
// is left as it was.
TEST(OdtSaveEdit, EditedCommentGetsNewParagraphs) {
    auto opened = open(bodyPackage(kCommented));
    const auto& p = *opened.doc->stories.body[0];
    auto [c, at] = commentIn(p);
    ASSERT_TRUE(c);
    model::IslandArgs a{"c-new", "comment", c->label, c->src, c->preview,
                        c->comment.with("text", std::string("new  text\nsecond\tline")), c->span};
    auto doc = applySteps(opened.doc, {model::replace_step(p.id, at, at + 1, {model::island_node(a)})});
    Saved s = saveAndReopen(doc, *opened.origin, false);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s.bytes);
    expectSameXml(s.children[0], "<text:p>Alpha <office:annotation office:name=\"c1\"><dc:creator>Ann</dc:creator>"
                                 "<dc:date>2026-01-01T00:00:00</dc:date><text:p>new <text:s/>text</text:p>"
                                 "<text:p>second<text:tab/>line</text:p></office:annotation>beta</text:p>");
    expectSameXml(s.children[1], "<text:p>gamma<office:annotation-end office:name=\"c1\"/> delta</text:p>");
}

// Deleting the island also drops the annotation-end in the next paragraph, so two paragraphs are
// rewritten.
TEST(OdtSaveEdit, RemovedCommentTakesItsEndMarkWithIt) {
    auto opened = open(bodyPackage(kCommented));
    const auto& p = *opened.doc->stories.body[0];
    auto [c, at] = commentIn(p);
    ASSERT_TRUE(c);
    auto doc = applySteps(opened.doc, {model::replace_step(p.id, at, at + 1, {})});
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -2 +2") << changes(sourceOf(*opened.origin), s.bytes);
    expectSameXml(s.children[0], "<text:p>Alpha beta</text:p>");
    expectSameXml(s.children[1], "<text:p>gamma delta</text:p>");
}

// The new comment island is placed at offset 0 of "plain words", and its range end is passed in
// SaveOptions.ranges under the island's id.
TEST(OdtSaveEdit, NewCommentOverARangeIsNamedAndEnded) {
    auto opened = open(bodyPackage(kCommented));
    std::string id = bodyId(*opened.doc, 2);
    model::IslandArgs a;
    a.id = "c2";
    a.kind = "comment";
    a.label = "Comment";
    a.comment = Value::object({{"author", "Bea"}, {"date", "2026-12-13T20:00:00Z"}, {"text", "look"}});
    auto doc = applySteps(opened.doc, {model::replace_step(id, 0, 0, {model::island_node(a)})});
    SaveOptions o;
    // The island takes offset 0, so "plain" covers 1 to 6.
    o.ranges["c2"] = model::Position{id, 6};  // after the island and "plain"
    SaveResult r = save(*doc, *opened.origin, o);
    EXPECT_EQ(diffParts(sourceOf(*opened.origin), r.bytes).summary, "content.xml -1 +1") << changes(sourceOf(*opened.origin), r.bytes);
    auto children = bodyChildren(r.bytes);
    // A new comment gets a generated name, and the end mark is written after "plain".
    expectSameXml(children[2], "<text:p><office:annotation office:name=\"__Annotation__orw1\"><dc:creator>Bea</dc:creator>"
                               "<dc:date>2026-12-13T20:00:00Z</dc:date><text:p>look</text:p></office:annotation>plain"
                               "<office:annotation-end office:name=\"__Annotation__orw1\"/> words</text:p>");
    auto again = open(r.bytes);
    auto [c, at] = commentIn(*again.doc->stories.body[2]);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->comment.get("author").as_string(), "Bea");
    EXPECT_EQ(c->comment.get("text").as_string(), "look");
}

namespace {

// The tracked-changes log holds an insertion ct1, marked in a paragraph by change-start and
// change-end, and a deletion ct2, marked by a single text:change. The log is read as the body's
// first block.
const char* kTracked =
    "<text:tracked-changes>"
    "<text:changed-region text:id=\"ct1\"><text:insertion><office:change-info><dc:creator>Ann</dc:creator>"
    "<dc:date>2026-01-01T00:00:00</dc:date></office:change-info></text:insertion></text:changed-region>"
    "<text:changed-region text:id=\"ct2\"><text:deletion><office:change-info><dc:creator>Ann</dc:creator>"
    "<dc:date>2026-01-01T00:00:00</dc:date></office:change-info><text:p>gone</text:p></text:deletion></text:changed-region>"
    "</text:tracked-changes>"
    "<text:p>keep <text:change-start text:change-id=\"ct1\"/>added<text:change-end text:change-id=\"ct1\"/> text</text:p>"
    "<text:p>was <text:change text:change-id=\"ct2\"/>here</text:p>";

// The offset of the first change island of a paragraph.
std::int64_t changeAt(const model::Block& p) {
    // The offset of the first change island, counted the same way as in commentIn; -1 when the
    // paragraph has none.
    std::int64_t at = 0;
    for (const auto& in : p.inlines) {
        if (in->type == model::InlineType::Island && in->kind == "change") return at;
        at += static_cast<std::int64_t>(model::inline_length(*in));
    }
    return -1;
}

}  // namespace

// Deleting the first change island of "keep ... text" removes ct1's start mark.
TEST(OdtSaveEdit, InsertionThatLostAnEdgeBecomesPlainText) {
    auto opened = open(bodyPackage(kTracked));
    // The body: the change log island, then the two paragraphs.
    ASSERT_EQ(opened.doc->stories.body.size(), 3u);
    const auto& p = *opened.doc->stories.body[1];
    std::int64_t at = changeAt(p);
    ASSERT_GE(at, 0);
    auto doc = applySteps(opened.doc, {model::replace_step(p.id, at, at + 1, {})});
    SaveResult r = save(*doc, *opened.origin, {});
    // Both the log and the paragraph are rewritten: ct1 leaves the log, its text stays plain, and
    // a loss is reported.
    EXPECT_EQ(diffParts(sourceOf(*opened.origin), r.bytes).summary, "content.xml -2 +2") << changes(sourceOf(*opened.origin), r.bytes);
    ASSERT_EQ(r.losses.size(), 1u);
    EXPECT_EQ(r.losses[0], "a tracked insertion whose start or end was deleted, kept as plain text");
    auto children = bodyChildren(r.bytes);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].find("ct1"), std::string::npos) << children[0];
    EXPECT_NE(children[0].find("ct2"), std::string::npos);
    expectSameXml(children[1], "<text:p>keep added text</text:p>");
}

// Deleting ct2's only mark drops its region from the log with no loss, while ct1 stays.
TEST(OdtSaveEdit, RegionWithoutMarksLeavesTheLog) {
    auto opened = open(bodyPackage(kTracked));
    const auto& p = *opened.doc->stories.body[2];
    std::int64_t at = changeAt(p);
    ASSERT_GE(at, 0);
    auto doc = applySteps(opened.doc, {model::replace_step(p.id, at, at + 1, {})});
    SaveResult r = save(*doc, *opened.origin, {});
    EXPECT_EQ(diffParts(sourceOf(*opened.origin), r.bytes).summary, "content.xml -2 +2") << changes(sourceOf(*opened.origin), r.bytes);
    EXPECT_TRUE(r.losses.empty());
    auto children = bodyChildren(r.bytes);
    EXPECT_EQ(children[0].find("ct2"), std::string::npos) << children[0];
    EXPECT_NE(children[0].find("ct1"), std::string::npos);
    expectSameXml(children[2], "<text:p>was here</text:p>");
}

// The footnote body and the text box are separate stories, each in the paragraph that holds them.
// Edits to those stories are written back inside that paragraph's elements.
TEST(OdtSaveEdit, EditedNoteAndTextBoxAreWrittenIntoTheirElements) {
    Fixture f;
    f.body = "<text:p>See<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
             "<text:note-body><text:p>note</text:p></text:note-body></text:note> and "
             "<draw:frame draw:name=\"box\" text:anchor-type=\"as-char\" svg:width=\"3cm\"><draw:text-box><text:p>boxed</text:p>"
             "</draw:text-box></draw:frame></text:p><text:p>other</text:p>";
    auto opened = open(package(f));
    ASSERT_EQ(opened.doc->stories.notes.size(), 1u);
    ASSERT_EQ(opened.doc->stories.boxes.size(), 1u);
    const auto& note = opened.doc->stories.notes.entries()[0].second;
    const auto& box = opened.doc->stories.boxes.entries()[0].second;
    // Offset 4 is the end of "note" and offset 5 the end of "boxed".
    auto doc = typeAt(opened.doc, note[0]->id, 4, " text");
    doc = typeAt(doc, box[0]->id, 5, " text");
    // The text box island's preview is the editor's to refresh: the stories are compared instead.
    Saved s = saveAndReopen(doc, *opened.origin, false);
    auto again = open(s.bytes);
    ASSERT_EQ(again.doc->stories.notes.size(), 1u);
    EXPECT_EQ(summary(s.diff), "content.xml -1 +1") << changes(sourceOf(*opened.origin), s.bytes);
    ASSERT_EQ(again.doc->stories.boxes.size(), 1u);
    EXPECT_EQ(textOf(*again.doc->stories.notes.entries()[0].second[0]), "note text");
    EXPECT_EQ(textOf(*again.doc->stories.boxes.entries()[0].second[0]), "boxed text");
    ASSERT_EQ(s.children.size(), 2u);
    EXPECT_NE(s.children[0].find("<text:note-body><text:p>note text</text:p></text:note-body>"), std::string::npos) << s.children[0];
    EXPECT_NE(s.children[0].find("<draw:text-box><text:p>boxed text</text:p></draw:text-box>"), std::string::npos) << s.children[0];
    expectSameXml(s.children[1], "<text:p>other</text:p>");
}

// A 2 by 2 table is inserted at offset 9, the end of "Third one". Nothing is removed and three
// top-level units are added. The table's style and the default cell border appear in content.xml.
TEST(OdtSaveEdit, NewTableGetsColumnAndCellStyles) {
    auto opened = open(bodyPackage(kThree));
    std::string id = bodyId(*opened.doc, 2);
    auto made = model::insert_table(stateAt(opened.doc, {id, 9}, {id, 9}), 2, 2);
    ASSERT_TRUE(std::holds_alternative<model::Transaction>(made));
    auto doc = model::apply_transaction(opened.doc, std::get<model::Transaction>(made)).doc;
    Saved s = saveAndReopen(doc, *opened.origin);
    EXPECT_EQ(summary(s.diff), "content.xml -0 +3") << changes(sourceOf(*opened.origin), s.bytes);
    std::string all;
    for (const auto& c : s.children) all += c;
    EXPECT_NE(all.find("<table:table"), std::string::npos) << all;
    EXPECT_NE(all.find("table:style-name=\"ORK1\""), std::string::npos) << all;
    std::string content = contentOf(s.bytes);
    EXPECT_NE(content.find("fo:border=\"0.5pt solid #000000\""), std::string::npos);
}

// withStyles makes the package carry styles.xml, where Quote is defined.
TEST(OdtSaveEdit, DefinedParagraphStylesAreWrittenToStyles) {
    Fixture f;
    f.withStyles = true;
    f.styles = "<style:style style:name=\"Quote\" style:family=\"paragraph\" style:class=\"text\">"
               "<style:paragraph-properties fo:margin-left=\"1cm\"/></style:style>";
    f.body = "<text:p text:style-name=\"Quote\">quoted</text:p><text:p>plain</text:p>";
    auto opened = open(package(f));
    Value quote = opened.doc->styles.find("Quote") ? *opened.doc->styles.find("Quote") : Value();
    ASSERT_TRUE(quote.is_object());
    // Quote updated on itself; a new style "My Style" defined and given to the second paragraph.
    Value updated = quote.with("defined", Value::object({{"base", "Quote"}, {"props", Value::object({{"align", "center"}})}}));
    Value mine = Value::object({{"name", "My Style"},
                                {"kind", "paragraph"},
                                {"defined", Value::object({{"base", "Quote"}, {"marks", Value::object({{"bold", true}})}})}});
    std::string second = bodyId(*opened.doc, 1);
    // The new style is keyed "my style", but it is written under a style:name built from its name
    // "My Style", with that name as display-name and Quote as parent. The paragraph's style
    // reference is written with the same style:name.
    auto doc = applySteps(opened.doc, {model::define_style_step("Quote", updated), model::define_style_step("my style", mine),
                                       model::set_block_step(second, Value::object({{"style", "my style"}}))});
    SaveResult r = save(*doc, *opened.origin, {});
    // styles.xml has one unit out, Quote, and two in, Quote and the new style; content.xml changes
    // only the second paragraph.
    EXPECT_EQ(diffParts(sourceOf(*opened.origin), r.bytes).summary, "content.xml -1 +1; styles.xml -1 +2") << changes(sourceOf(*opened.origin), r.bytes);
    std::string styles = partOf(r.bytes, "styles.xml");
    EXPECT_NE(styles.find("<style:paragraph-properties fo:margin-left=\"1cm\" fo:text-align=\"center\"/>"), std::string::npos) << styles;
    EXPECT_NE(styles.find("style:name=\"My_20_Style\" style:display-name=\"My Style\" style:family=\"paragraph\" "
                          "style:parent-style-name=\"Quote\""),
              std::string::npos)
        << styles;
    EXPECT_NE(styles.find("fo:font-weight=\"bold\""), std::string::npos);
    auto children = bodyChildren(r.bytes);
    expectSameXml(children[1], "<text:p text:style-name=\"My_20_Style\">plain</text:p>");
    auto again = open(r.bytes);
    EXPECT_EQ(again.doc->stories.body[1]->style, std::optional<std::string>("My_20_Style"));
}

// Characters XML 1.0 forbids, read from references, cannot be written back: a part written anew
// leaves them out and the save reports it; a part written as read keeps the source's own text.
TEST(OdtSaveEdit, ForbiddenCharactersAreLeftOutAndReported) {
    // The first paragraph holds two control characters given as character references.
    Bytes src = bodyPackage("<text:p>a&#1;b&#x1B;c</text:p><text:p>other</text:p>");
    auto opened = open(src);
    SaveResult same = save(*opened.doc, *opened.origin, {});
    EXPECT_TRUE(same.losses.empty());
    EXPECT_EQ(diffParts(src, same.bytes).summary, "");

    // The edit touches only the second paragraph, yet the first also loses its characters, because
    // content.xml is then written anew.
    auto doc = typeAt(opened.doc, bodyId(*opened.doc, 1), 5, "!");
    SaveResult r = save(*doc, *opened.origin, {});
    ASSERT_EQ(r.losses.size(), 1u);
    EXPECT_EQ(r.losses[0], "control characters that the file cannot hold, left out");
    std::string content = contentOf(r.bytes);
    EXPECT_EQ(content.find('\x01'), std::string::npos);
    EXPECT_EQ(content.find('\x1B'), std::string::npos);
    EXPECT_EQ(content.find("&#1;"), std::string::npos);
    auto children = bodyChildren(r.bytes);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], "<text:p>abc</text:p>");
    EXPECT_EQ(children[1], "<text:p>other!</text:p>");
    // The file opens again, without them.
    auto again = open(r.bytes);
    // The reopened text keeps only the allowed characters, abc.
    EXPECT_EQ(textOf(*again.doc->stories.body[0]), "abc");
}
