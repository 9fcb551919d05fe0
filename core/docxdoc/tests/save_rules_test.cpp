// The save's rules: edits it cannot write are refused with their message, what it writes in a
// simpler form is reported with the exact loss phrase, and the document properties are edited in
// their text.
#include <gtest/gtest.h>

#include "../../docx/tests/fixture.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "docxdoc/properties.h"
#include "fixture_edit.h"
#include "model/query.h"

namespace oru::docxdoc {
namespace {

using namespace edit_test;
using model::Value;

// Runs f and fails the test if it returns normally. If it throws an Error, both the code and the
// whole message are checked, and the message is rebuilt as the code, ": ", the given phrase and "
// cannot be saved to DOCX yet", so callers pass only the middle phrase. Exceptions of any other
// type are not caught here and end the test.
void expect_refused(const std::function<void()>& f, const std::string& what) {
    try {
        f();
        ADD_FAILURE() << "not refused: " << what;
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "format/edit-unsupported");
        EXPECT_EQ(std::string(e.what()), "format/edit-unsupported: " + what + " cannot be saved to DOCX yet");
    }
}

// Builds a package whose body ends in a section with a default header reference to r:id rIdH. The
// extra part entry carries that same id, so the reference resolves on opening and the model gets
// one header story.
Bytes with_header() {
    std::string body = "<w:p><w:r><w:t>Body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                       "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    std::string header = std::string("<w:hdr xmlns:w=\"") + docx::test::kW + "\"><w:p><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>";
    return docx::test::makeDocx(docx::test::documentXml(body),
                                {{"/word/header1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml",
                                  docx::test::textBytes(header), "header", "rIdH"}});
}

// Two edits are applied to the same opened document: one changing the column count, one changing
// the page size. apply returns a new document and leaves opened.doc as it was, so each edit starts
// from the source.
TEST(DocxSaveRules, SectionChangesOtherThanSizeMarginsAndReferencesAreRefused) {
    OpenResult opened = open(richDocx());
    const model::Section& s = *opened.doc->sections.back();
    auto columns = apply(opened.doc, {model::set_section_step(s.id, Value::object({{"props", s.props.with("columns", 2)}}))});
    expect_refused([&] { save(*columns, *opened.origin); },
                   "a section change other than its page size, its margins or a header or footer added");
    // The page size is allowed.
    Value size = Value::object({{"w", 16838}, {"h", 11906}, {"orient", "landscape"}});
    // Width and height are the A4 portrait values swapped, plus orient. The saved w:pgSz is
    // expected with its attributes in exactly the order w, h, orient.
    auto landscape = apply(opened.doc, {model::set_section_step(s.id, Value::object({{"props", s.props.with("pageSize", size)}}))});
    std::string xml = partOf(save(*landscape, *opened.origin).bytes, "/word/document.xml");
    EXPECT_NE(xml.find("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"), std::string::npos) << xml;
}

// Deleting the only header story is refused. A new first-page header is accepted only when the
// section change is limited to its headers map, and it gets a fresh relationship id.
TEST(DocxSaveRules, RemovingAHeaderIsRefusedAndANewOneGetsItsOwnId) {
    OpenResult opened = open(with_header());
    ASSERT_EQ(opened.doc->stories.headers.size(), 1u);
    std::string key = opened.doc->stories.headers.begin()->first;
    // A define_story_step with no blocks removes the story under that key, here the single header
    // found on opening.
    auto removed = apply(opened.doc, {model::define_story_step("headers/" + key, std::nullopt)});
    expect_refused([&] { save(*removed, *opened.origin); }, "removing one of the headers");

    // A first-page header added: one new reference with an id "rIdOrw" and a number.
    auto para = model::paragraph_node({.id = "n1", .inlines = {model::text_node(u"First page head")}});
    // The new story "hdrNew" is bound to the "first" slot of the section's headers map, beside the
    // existing default entry.
    const model::Section& s = *opened.doc->sections.back();
    Value headers = s.props.get("headers").with("first", "hdrNew");
    auto added = apply(opened.doc, {model::define_story_step("headers/hdrNew", std::vector<model::BlockPtr>{para}),
                                    model::set_section_step(s.id, Value::object({{"props", s.props.with("headers", headers).with("titlePg", true)}}))});
    // titlePg is not among what can change.
    expect_refused([&] { save(*added, *opened.origin); },
                   "a section change other than its page size, its margins or a header or footer added");
    // The same story and headers change without titlePg is saved. The reference id rIdOrw1 must
    // appear both in the body's w:headerReference and in the document part's relationships.
    added = apply(opened.doc, {model::define_story_step("headers/hdrNew", std::vector<model::BlockPtr>{para}),
                               model::set_section_step(s.id, Value::object({{"props", s.props.with("headers", headers)}}))});
    Bytes out = save(*added, *opened.origin).bytes;
    std::string xml = partOf(out, "/word/document.xml");
    EXPECT_NE(xml.find("<w:headerReference w:type=\"first\" r:id=\"rIdOrw1\"/>"), std::string::npos) << xml;
    std::string rels = relsText(out, "/word/document.xml");
    EXPECT_NE(rels.find("Id=\"rIdOrw1\""), std::string::npos);
    OpenResult again = open(out);
    bool found = false;
    // The key given to the new header on reopening is not known here, so every header story is
    // checked, each by its first block only.
    for (const auto& [k, blocks] : again.doc->stories.headers) found = found || textOf(*blocks[0]) == "First page head";
    EXPECT_TRUE(found);
}

// A picture whose asset is missing or has no fallback is still saved. Each case yields exactly one
// loss phrase, and the save does not refuse.
TEST(DocxSaveRules, PicturesThatCannotBeWrittenAsTheyAreGiveLossPhrases) {
    OpenResult opened = open(richDocx());
    auto p = findParagraph(*opened.doc, "Closing words");
    // The asset name "nowhere" is never defined in the document, so the picture has no bytes to
    // write.
    auto missing = model::image_node({.id = "n8", .asset = "nowhere", .size = Value::object({{"width", 100}, {"height", 100}})});
    auto edited = apply(opened.doc, {model::replace_step(p->id, 0, 0, {missing})});
    SaveResult saved = save(*edited, *opened.origin);
    EXPECT_EQ(saved.losses, std::vector<std::string>{"an image whose picture the document does not hold"});

    // An SVG asset defined in the same apply as the picture that uses it. The saved relationships
    // must point at a .svg target even though a loss is reported.
    auto svg = std::make_shared<model::Asset>();
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    svg->bytes = std::make_shared<const Bytes>(text.begin(), text.end());
    svg->type = "image/svg+xml";
    auto pic = model::image_node({.id = "n9", .asset = "mSvg", .size = Value::object({{"width", 100}, {"height", 100}})});
    auto withSvg = apply(opened.doc, {model::define_asset_step("mSvg", svg), model::replace_step(p->id, 0, 0, {pic})});
    SaveResult out = save(*withSvg, *opened.origin);
    EXPECT_EQ(out.losses, std::vector<std::string>{"an SVG image without its PNG fallback, for Word before 2016"});
    EXPECT_NE(relsText(out.bytes, "/word/document.xml").find(".svg"), std::string::npos);
}

// Saving must not change the document or the origin. With a fixed time, a second save of the
// unedited document gives the same bytes as the first, even after an edited copy was saved in
// between.
TEST(DocxSaveRules, SaveLeavesDocumentAndOriginAsTheyWere) {
    OpenResult opened = open(richDocx());
    std::string before = comparable(*opened.doc);
    SaveOptions options;
    options.now = "2026-12-13T20:00:00Z";
    Bytes first = save(*opened.doc, *opened.origin, options).bytes;
    auto p = findParagraph(*opened.doc, "Closing words");
    save(*apply(opened.doc, {typeText(*opened.doc, p->id, 0, "Very ")}), *opened.origin);
    EXPECT_EQ(comparable(*opened.doc), before);
    EXPECT_EQ(save(*opened.doc, *opened.origin, options).bytes, first);
}

// The time goes into dcterms:modified, the user name into cp:lastModifiedBy with "&" escaped as
// &amp;, and the author into dc:creator; the existing title is kept. For this fixture the revision
// is expected to read 5.
TEST(DocxSaveProperties, CorePropertiesAreEditedInTheirText) {
    SaveOptions options;
    options.now = "2026-12-13T20:00:00Z";
    options.userName = "Bob & Co";
    options.author = "Zoë";
    OpenResult opened = open(richDocx());
    Bytes out = save(*opened.doc, *opened.origin, options).bytes;
    std::string core = partOf(out, "/docProps/core.xml");
    EXPECT_NE(core.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2026-12-13T20:00:00Z</dcterms:modified>"), std::string::npos) << core;
    EXPECT_NE(core.find("<cp:revision>5</cp:revision>"), std::string::npos);
    EXPECT_NE(core.find("<cp:lastModifiedBy>Bob &amp; Co</cp:lastModifiedBy>"), std::string::npos);
    EXPECT_NE(core.find("<dc:creator>Zoë</dc:creator>"), std::string::npos);
    EXPECT_NE(core.find("<dc:title>Fixture</dc:title>"), std::string::npos);
}

// Each case gives the core part text, the edit and the expected text. The first edit field is
// empty in the first three cases, and no further element appears in their expected output. An
// expected nullopt means editCoreProperties declines to edit the part.
TEST(DocxSaveProperties, CoreEditsCases) {
    struct Case {
        std::string in;
        CoreEdit edit;
        std::optional<std::string> out;
    };
    // Inside this test, `open` names the start tag string and hides the package opening function.
    const std::string open = "<cp:coreProperties xmlns:cp=\"c\">", close = "</cp:coreProperties>";
    std::vector<Case> cases{
        // A missing element is inserted before the closing tag; dc:creator brings its namespace.
        {open + close, {"", std::nullopt, std::string("A")}, open + "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">A</dc:creator>" + close},
        // An empty element is expanded.
        {open + "<cp:lastModifiedBy/>" + close, {"", std::string("B"), std::nullopt}, open + "<cp:lastModifiedBy>B</cp:lastModifiedBy>" + close},
        // A revision that is not a whole number stays.
        {open + "<cp:revision>2a</cp:revision>" + close, {"", std::nullopt, std::nullopt}, open + "<cp:revision>2a</cp:revision>" + close},
        // Another encoding: not edited.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + open + close, {"x", std::nullopt, std::nullopt}, std::nullopt},
        // Not UTF-8: not edited.
        {open + "\xff" + close, {"x", std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(editCoreProperties(c.in, c.edit), c.out) << c.in;
}

// Words total 2+3+2+2+4+2 = 15, which the app part must also show. The characters count drops
// spaces: "Title text" is 10 with and 9 without. The four table cells A1, B1, A2 and B2 give 8 in
// both counts, so no space is counted between cells.
TEST(DocxSaveProperties, StatisticsCountTheBodyAndTextBoxes) {
    OpenResult opened = open(richDocx());
    Statistics s = statistics(*opened.doc);
    // Title text / Hello brave world / Second paragraph / Item one / A1 B1 A2 B2 / Closing words
    EXPECT_EQ(s.words, 2 + 3 + 2 + 2 + 4 + 2);
    EXPECT_EQ(s.paragraphs, 9);
    EXPECT_EQ(s.charactersWithSpaces, 10 + 17 + 16 + 8 + 8 + 13);
    EXPECT_EQ(s.characters, 9 + 15 + 15 + 7 + 8 + 12);
    std::string app = partOf(save(*opened.doc, *opened.origin).bytes, "/docProps/app.xml");
    EXPECT_NE(app.find("<Application>ORU Writer</Application>"), std::string::npos);
    EXPECT_NE(app.find("<Words>15</Words>"), std::string::npos) << app;
    EXPECT_NE(app.find("<Company>Acme &amp; Co</Company>"), std::string::npos);
}

}  // namespace
}  // namespace oru::docxdoc

namespace oru::docxdoc {
namespace {

using namespace edit_test;

// The opened body has a field running from the first paragraph into the second, followed by
// "After". The document is rebuilt without the second paragraph, so the field's end character is
// gone.
TEST(DocxSaveRules, FieldLeftOpenByAnEditIsClosedWithALoss) {
    std::string body =
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>entry one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>entry two</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        "<w:p><w:r><w:t>After</w:t></w:r></w:p>";
    OpenResult opened = open(docx::test::makeDocx(docx::test::documentXml(body)));
    // The paragraph with the field's end gone (the editor's steps keep such fields whole, so the
    // document is built directly, as a session restoring a journal could).
    const model::Document& d = *opened.doc;
    // Sections, styles, lists, language and source are copied from the opened document, so the
    // body is the only difference the save sees.
    model::DocumentOptions o;
    o.body = {d.stories.body[0], d.stories.body[2]};
    o.sections = d.sections;
    o.styles = d.styles.entries();
    o.lists = d.lists.entries();
    o.lang = d.lang;
    o.source = d.source;
    model::DocPtr edited = model::create_document(o);
    SaveResult saved = save(*edited, *opened.origin);
    EXPECT_EQ(saved.losses, std::vector<std::string>{"a field left without its end closed"});
    std::string xml = partOf(saved.bytes, "/word/document.xml");
    std::size_t ends = 0;
    // Counts each occurrence, resuming the search one character past the last match.
    for (auto at = xml.find("w:fldCharType=\"end\""); at != std::string::npos; at = xml.find("w:fldCharType=\"end\"", at + 1)) ++ends;
    EXPECT_EQ(ends, 1u);
    // The added end must come after the text of the last remaining paragraph. This shows the field
    // is closed at the end of the body, not at the end of the paragraph where it began.
    EXPECT_GT(xml.find("w:fldCharType=\"end\""), xml.find(">After</w:t>"));
}

}  // namespace
}  // namespace oru::docxdoc

namespace oru::docxdoc {
namespace {

using namespace edit_test;

// The first section is held in the pPr of the paragraph "End of one", with A4 portrait size,
// margins and columns, and begins with a table. The second section ends the body with a landscape
// size, giving the model two sections.
std::string two_sections() {
    return docx::test::documentXml(
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
        "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/><w:cols w:space=\"708\"/></w:sectPr></w:pPr>"
        "<w:r><w:t>End of one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Two</w:t></w:r></w:p>"
        "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr>");
}

// Changing one margin of the first section rewrites the w:pgMar inside that paragraph's
// properties. The other attributes keep their order, the following w:cols stays, and the run "End
// of one" follows unchanged; reopening gives the edited model.
TEST(DocxSaveRules, MarginsOfAnInnerSectionRewriteItsParagraphSection) {
    OpenResult opened = open(docx::test::makeDocx(two_sections()));
    ASSERT_EQ(opened.doc->sections.size(), 2u);
    const model::Section& s = *opened.doc->sections.front();
    auto edited = apply(opened.doc, {model::set_section_step(
                                        s.id, model::Value::object({{"props", s.props.with("pageMargin", s.props.get("pageMargin").with("bottom", 999))}}))});
    Bytes out = save(*edited, *opened.origin).bytes;
    std::string xml = partOf(out, "/word/document.xml");
    EXPECT_NE(xml.find("<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"999\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" "
                       "w:gutter=\"0\"/><w:cols w:space=\"708\"/></w:sectPr></w:pPr><w:r><w:t>End of one</w:t>"),
              std::string::npos)
        << xml;
    OpenResult again = open(out);
    EXPECT_EQ(comparable(*again.doc), comparable(*edited));
}

// Dropping body[1] leaves the first section ending right after the table, where no paragraph can
// hold its break. The writer adds an empty paragraph holding the w:sectPr after </w:tbl> and
// reports that as the only loss.
TEST(DocxSaveRules, SectionEndingAtATableGetsAHolderParagraph) {
    OpenResult opened = open(docx::test::makeDocx(two_sections()));
    const model::Document& d = *opened.doc;
    // The paragraph that ended the first section is gone: the section now ends at the table.
    model::DocumentOptions o;
    o.body = {d.stories.body[0], d.stories.body[2]};
    o.sections = d.sections;
    o.styles = d.styles.entries();
    o.lists = d.lists.entries();
    o.source = d.source;
    SaveResult saved = save(*model::create_document(o), *opened.origin);
    EXPECT_EQ(saved.losses, std::vector<std::string>{"an empty paragraph added to hold a section break"});
    std::string xml = partOf(saved.bytes, "/word/document.xml");
    EXPECT_NE(xml.find("</w:tbl><w:p><w:pPr><w:sectPr>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("End of one"), std::string::npos);
}

}  // namespace
}  // namespace oru::docxdoc
