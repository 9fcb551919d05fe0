// Opening what the editor keeps but does not edit: fields, tracked changes, controls, equations,
// drawings, text boxes, notes, comments, markers; their previews, floats and the origin records.
#include <gtest/gtest.h>

#include "base/utf.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture.h"

namespace oru::docxdoc {
namespace {

using model::Value;
using namespace test;

// Wraps a body fragment and any extra parts into a package and opens it. An Error from open
// propagates and fails the test.
OpenResult openBody(const std::string& body, const std::vector<ExtraPart>& extra = {}) {
    return open(docx(body, extra));
}

// Collects inline islands depth-first in document order: a block's own inlines come first, then
// those in its table cells, recursing into nested tables. Block-level islands are not collected.
std::vector<model::InlinePtr> islandsOf(const model::BlockList& blocks) {
    std::vector<model::InlinePtr> out;
    for (const auto& b : blocks) {
        for (const auto& in : b->inlines)
            if (in->type == model::InlineType::Island) out.push_back(in);
        for (const auto& r : b->rows)
            for (const auto& c : r->cells) {
                auto inner = islandsOf(c->blocks);
                out.insert(out.end(), inner.begin(), inner.end());
            }
    }
    return out;
}

// A value that is not a string becomes a fixed marker text, so the comparison fails with a
// readable value.
std::string str(const Value& v) { return v.is_string() ? v.as_string() : std::string("<not a string>"); }

// A complex PAGE field in five runs: begin, instruction, separate, the cached result "7", and end.
const std::string kPageField =
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

// The text before, the field and the "." give three inlines. The field is a single island whose
// label is the trimmed instruction and whose preview is the cached result. Its span is null
// because it begins and ends in one paragraph.
TEST(OpenFields, PageFieldIsOneIsland) {
    auto r = openBody("<w:p><w:r><w:t>Page </w:t></w:r>" + kPageField + "<w:r><w:t>.</w:t></w:r></w:p>");
    const auto& p = *r.doc->stories.body[0];
    ASSERT_EQ(p.inlines.size(), 3u);
    const auto& f = *p.inlines[1];
    EXPECT_EQ(f.kind, "field");
    EXPECT_EQ(f.label, "PAGE");
    EXPECT_TRUE(f.span.is_null());
    EXPECT_EQ(str(f.preview.get("text")), "7");
    const NodeSource* src = src_nodes(f);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->nodes.size(), 5u);  // begin, instruction, separate, result text, end
    EXPECT_EQ(src->runs.size(), 5u);
    EXPECT_EQ(r.report.islands.at("field"), 1);
    // Each run of the field leads to the field island.
    for (const auto* run : src->runs) EXPECT_EQ(r.origin->runs.at(run).inlines.front().get(), &f);
}

// A TOC field that begins in the first paragraph and ends in the third gives one island per
// paragraph. "before" marks a piece that continues from the previous paragraph, and "after" one
// that continues into the next. So the pieces read A, BA and B.
TEST(OpenFields, ResultOverThreeParagraphsGetsSpans) {
    auto r = openBody(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC \\o</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>two</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>three</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>after</w:t></w:r></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 3u);
    const char* spans[] = {"A", "BA", "B"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(isl[i]->label, "TOC \\o");
        std::string s = std::string(isl[i]->span.get("before").as_bool() ? "B" : "") +
                        (isl[i]->span.get("after").as_bool() ? "A" : "");
        EXPECT_EQ(s, spans[i]) << i;
    }
    EXPECT_EQ(r.report.islands.at("field"), 3);
    // Text after the end character stays ordinary text in the third paragraph.
    EXPECT_EQ(paragraphText(*r.doc->stories.body[2]), "after");
}

TEST(OpenFields, StrayCharsSimpleFieldsAndNestedFields) {
    // An end with no begin becomes an island with an empty label. The simple field's instruction
    // loses its outer spaces but keeps the double space inside. The nested PAGE field's
    // instruction is left out of the outer label, so "IF " and " = 1 a b" join into "IF  = 1 a b".
    auto r = openBody(
        "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
        "<w:fldSimple w:instr=\" NUMPAGES  \\* MERGEFORMAT \"><w:r><w:t>3</w:t></w:r></w:fldSimple>"
        "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>IF </w:instrText><w:fldChar w:fldCharType=\"begin\"/>"
        "<w:instrText>PAGE</w:instrText><w:fldChar w:fldCharType=\"end\"/><w:instrText> = 1 a b</w:instrText>"
        "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 3u);
    EXPECT_EQ(isl[0]->label, "");
    EXPECT_EQ(isl[1]->label, "NUMPAGES  \\* MERGEFORMAT");
    EXPECT_EQ(str(isl[1]->preview.get("text")), "3");
    EXPECT_EQ(isl[2]->label, "IF  = 1 a b");  // nested instructions are not the outer one's
}

TEST(OpenFields, LabelIsCutTo120Characters) {
    // An instruction of 300 characters gives a label of exactly 120.
    std::string longInstr(300, 'x');
    auto r = openBody("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>" + longInstr +
                      "</w:instrText><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 1u);
    EXPECT_EQ(isl[0]->label.size(), 120u);
}

TEST(OpenChanges, InsertionsDeletionsAndTheirContent) {
    // Four tracked changes, each one island: an insertion, a deletion, a moveTo, and an insertion
    // that holds only a field begin.
    auto r = openBody(
        "<w:p><w:ins w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-02T00:00:00Z\"><w:r><w:rPr><w:b/></w:rPr><w:t>new</w:t></w:r></w:ins>"
        "<w:del w:id=\"2\" w:author=\"Bob\"><w:r><w:delText>old</w:delText></w:r></w:del>"
        "<w:moveTo w:id=\"3\"><w:r><w:t>moved</w:t></w:r></w:moveTo>"
        "<w:ins w:id=\"4\"><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r></w:ins></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 4u);
    for (const auto& i : isl) EXPECT_EQ(i->kind, "change");
    Value c0 = isl[0]->preview.get("change");
    EXPECT_EQ(str(c0.get("kind")), "insert");
    EXPECT_EQ(str(c0.get("author")), "Ann");
    EXPECT_EQ(str(c0.get("date")), "2024-01-02T00:00:00Z");
    EXPECT_EQ(c0.get("id").as_int(), 1);
    // The preview keeps the changed content as blocks with marks, so the bold of the inserted run
    // survives.
    Value para = c0.get("content").get("blocks").as_array().at(0);
    EXPECT_EQ(str(para.get("type")), "paragraph");
    Value first = para.get("inlines").as_array().at(0);
    EXPECT_EQ(str(first.get("text")), "new");
    EXPECT_TRUE(first.get("marks").get("bold").as_bool());
    Value c1 = isl[1]->preview.get("change");
    EXPECT_EQ(str(c1.get("kind")), "delete");
    // A change without a date reads as an empty date string.
    EXPECT_EQ(str(c1.get("date")), "");
    EXPECT_EQ(str(c1.get("content").get("blocks").as_array().at(0).get("inlines").as_array().at(0).get("text")), "old");
    Value c2 = isl[2]->preview.get("change");
    // A moveTo reads as an insert with the move flag set.
    EXPECT_TRUE(c2.get("move").as_bool());
    EXPECT_EQ(str(c2.get("kind")), "insert");
    Value c3 = isl[3]->preview.get("change");
    // An insertion holding only a lone field begin is locked and has no content.
    EXPECT_TRUE(c3.get("locked").as_bool());
    EXPECT_FALSE(c3.has("content"));
    // Inner conversions count nothing: four change islands, no text or field islands.
    EXPECT_EQ(r.report.islands.size(), 1u);
    EXPECT_EQ(r.report.islands.at("change"), 4);
}

TEST(OpenChanges, InsertedParagraphMark) {
    // A w:ins in the paragraph mark's run properties marks an inserted paragraph mark. It becomes
    // a trailing change island after the text, labelled with the element name and flagged as a
    // mark in both the preview and the source.
    auto r = openBody("<w:p><w:pPr><w:rPr><w:ins w:id=\"9\" w:author=\"Ann\" w:date=\"d\"/></w:rPr></w:pPr>"
                      "<w:r><w:t>text</w:t></w:r></w:p>");
    const auto& p = *r.doc->stories.body[0];
    ASSERT_EQ(p.inlines.size(), 2u);
    const auto& m = *p.inlines[1];
    EXPECT_EQ(m.kind, "change");
    EXPECT_EQ(m.label, "w:ins");
    Value c = m.preview.get("change");
    EXPECT_TRUE(c.get("mark").as_bool());
    EXPECT_EQ(str(c.get("kind")), "insert");
    EXPECT_EQ(str(c.get("author")), "Ann");
    EXPECT_TRUE(src_nodes(m)->paragraphMark);
}

TEST(OpenIslands, ControlsEquationsSmartTagsAndRawContent) {
    // The two block-level controls take their label from the alias, or from the tag when there is
    // no alias. oMathPara makes the whole paragraph an equation block. Inline oMath, smartTag and
    // customXml become inline islands, and the customXml preview keeps its text.
    auto r = openBody(
        "<w:sdt><w:sdtPr><w:alias w:val=\"Title\"/><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>T</w:t>"
        "</w:r></w:p></w:sdtContent></w:sdt>"
        "<w:sdt><w:sdtPr><w:tag w:val=\"tagged\"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
        "<w:p><m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></m:oMathPara></w:p>"
        "<w:p><m:oMath><m:r><m:t>y</m:t></m:r></m:oMath><w:smartTag w:uri=\"u\" w:element=\"e\"><w:r><w:t>st</w:t></w:r>"
        "</w:smartTag><w:customXml w:element=\"c\"><w:r><w:t>cx</w:t></w:r></w:customXml></w:p>");
    const auto& body = r.doc->stories.body;
    ASSERT_EQ(body.size(), 4u);
    EXPECT_EQ(body[0]->kind, "control");
    EXPECT_EQ(body[0]->label, "Title");
    EXPECT_EQ(str(body[0]->preview.get("text")), "T");
    EXPECT_EQ(body[1]->label, "tagged");
    EXPECT_EQ(body[2]->kind, "equation");
    const auto& in = body[3]->inlines;
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0]->kind, "equation");
    EXPECT_EQ(in[1]->kind, "object");
    EXPECT_EQ(in[1]->label, "w:smartTag");
    EXPECT_EQ(in[2]->kind, "object");
    EXPECT_EQ(in[2]->label, "w:customXml");
    EXPECT_EQ(str(in[2]->preview.get("text")), "cx");
}

TEST(OpenIslands, RunChildIslands) {
    // Eight run children give seven islands. The two hyphens are characters with empty labels, and
    // ptab is a labelled character. object, ruby and the unknown foo are objects, pict is a
    // drawing, and proofErr gives nothing.
    auto r = openBody(
        "<w:p><w:r><w:softHyphen/><w:noBreakHyphen/><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/>"
        "<w:object/><w:ruby/><w:pict/><w:foo/><w:proofErr/></w:r></w:p>");
    std::vector<std::string> got;
    for (const auto& i : islandsOf(r.doc->stories.body)) got.push_back(i->kind + ":" + i->label);
    std::vector<std::string> want = {"character:",       "character:",   "character:w:ptab", "object:w:object",
                                     "object:w:ruby",    "drawing:w:pict", "object:w:foo"};
    EXPECT_EQ(got, want);
}

TEST(OpenIslands, CommentsWithTheirPreview) {
    // The comment preview joins paragraphs with a space and collapses runs of spaces and the tab
    // into one. So "Look  ", tab, "here" and the hyperlink text read "Look here and there".
    auto comments = commentsPart(
        "<w:comment w:id=\"0\" w:author=\"Ann\"><w:p><w:r><w:t>Look  </w:t></w:r><w:r><w:tab/><w:t>here</w:t></w:r></w:p>"
        "<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>and there</w:t></w:r></w:hyperlink></w:p></w:comment>");
    // The second reference names id 5, which the comments part does not hold. It still becomes a
    // comment island, with empty text.
    auto r = openBody(
        "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>"
        "<w:r><w:commentReference w:id=\"0\"/></w:r><w:r><w:commentReference w:id=\"5\"/></w:r></w:p>",
        {comments});
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 2u);
    EXPECT_EQ(isl[0]->kind, "comment");
    EXPECT_EQ(isl[0]->label, "0");
    EXPECT_EQ(str(isl[0]->preview.get("comment").get("author")), "Ann");
    EXPECT_EQ(str(isl[0]->preview.get("comment").get("text")), "Look here and there");
    EXPECT_EQ(str(isl[1]->preview.get("comment").get("text")), "");
    // The comment range markers are in the origin, not in the model.
    const auto* para = src_paragraph(*r.doc->stories.body[0]);
    // Markers are keyed by source paragraph. Each records its node and the following child that
    // made something, here the run with "a".
    const auto& marks = r.origin->markers.at(para);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(std::get<docx::Marker>(marks[0].node->v).kind, "commentRangeStart");
    ASSERT_NE(marks[0].before, nullptr);
    EXPECT_TRUE(std::holds_alternative<docx::Run>(marks[0].before->v));
    EXPECT_EQ(std::get<docx::Marker>(marks[1].node->v).kind, "commentRangeEnd");
}

TEST(OpenMarkers, BookmarksAroundParagraphsAreLeadsAndTrail) {
    // The bookmarkStart before the first paragraph is that paragraph's lead. The bookmarkEnd
    // between the paragraphs leads the second one. The permStart after the last paragraph is the
    // trail.
    auto r = openBody(
        "<w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:p><w:r><w:t>x</w:t></w:r></w:p><w:bookmarkEnd w:id=\"1\"/>"
        "<w:p><w:r><w:t>y</w:t></w:r></w:p><w:permStart w:id=\"3\"/>");
    const auto& body = r.doc->stories.body;
    ASSERT_EQ(body.size(), 2u);
    auto between = r.origin->between.at(body[0]->id);
    EXPECT_EQ(between, r.origin->between.at(body[1]->id));  // one record per list
    ASSERT_EQ(between->leads.at(body[0]->id).size(), 1u);
    EXPECT_EQ(std::get<docx::Marker>(between->leads.at(body[0]->id)[0]->v).kind, "bookmarkStart");
    ASSERT_EQ(between->leads.at(body[1]->id).size(), 1u);
    ASSERT_EQ(between->trail.size(), 1u);
    // at maps a block id to its index in the list, so the second paragraph is 1.
    EXPECT_EQ(between->at.at(body[1]->id), 1u);
}

TEST(OpenMarkers, ParagraphMarkersPointAtTheNextNodeThatMadeSomething) {
    // A bookmarkStart, a run holding only lastRenderedPageBreak, a text run, a hyperlink that ends
    // with a bookmarkEnd, and an empty customXml.
    auto r = openBody(
        "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:r><w:lastRenderedPageBreak/></w:r><w:r><w:t>x</w:t></w:r>"
        "<w:hyperlink w:anchor=\"a\"><w:r><w:t>l</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:hyperlink>"
        "<w:customXml w:element=\"e\"/></w:p>");
    const auto* para = src_paragraph(*r.doc->stories.body[0]);
    const auto& marks = r.origin->markers.at(para);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].before, &para->children[2]);  // the empty run is skipped
    EXPECT_EQ(marks[0].hyperlink, nullptr);
    EXPECT_EQ(std::get<docx::Marker>(marks[1].node->v).kind, "bookmarkEnd");
    // Nothing follows the bookmarkEnd inside the hyperlink, so before is null and the enclosing
    // hyperlink is recorded instead.
    EXPECT_EQ(marks[1].before, nullptr);
    EXPECT_NE(marks[1].hyperlink, nullptr);
    EXPECT_TRUE(std::holds_alternative<docx::UnknownInline>(marks[2].node->v));  // empty raw element: kept
    // The empty customXml is kept as a marker, so the paragraph yields no island at all.
    EXPECT_EQ(r.report.islands.size(), 0u);
}

TEST(OpenChanges, MarkersInsideChanges) {
    // The first insertion holds a bookmark and a run. The second holds a hyperlink that itself
    // contains a bookmark.
    auto r = openBody(
        "<w:p><w:ins w:id=\"1\"><w:bookmarkStart w:id=\"2\" w:name=\"b\"/><w:r><w:t>a</w:t></w:r></w:ins>"
        "<w:ins w:id=\"3\"><w:hyperlink w:anchor=\"b\"><w:bookmarkStart w:id=\"4\" w:name=\"c\"/><w:r><w:t>z</w:t></w:r>"
        "</w:hyperlink></w:ins></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 2u);
    // Inside a change's content, a bare bookmark becomes a hidden object inline ahead of the text.
    Value in0 = isl[0]->preview.get("change").get("content").get("blocks").as_array().at(0).get("inlines");
    ASSERT_EQ(in0.size(), 2u);
    EXPECT_EQ(str(in0.as_array()[0].get("kind")), "object");
    EXPECT_TRUE(in0.as_array()[0].get("preview").get("hidden").as_bool());
    EXPECT_EQ(str(in0.as_array()[1].get("text")), "a");
    Value in1 = isl[1]->preview.get("change").get("content").get("blocks").as_array().at(0).get("inlines");
    ASSERT_EQ(in1.size(), 1u);  // a marker inside a container: the whole content is one object
    EXPECT_EQ(str(in1.as_array()[0].get("kind")), "object");
}

TEST(OpenPictures, InlinePicturesAndAssets) {
    // The first two pictures have the same PNG bytes and share asset m1. The TIFF bytes get the
    // key m2 but no asset, so the document holds a single asset. 635000 × 317500 EMU, at 635 EMU
    // per twip, gives a size of 1000 × 500.
    auto r = openBody("<w:p><w:r>" + inlinePicture("rIdP", 635000, 317500, "a cat") + "</w:r><w:r>" +
                          inlinePicture("rIdQ") + "</w:r><w:r>" + inlinePicture("rIdT") + "</w:r></w:p>",
                      {imagePart("rIdP", "a.png", png()), imagePart("rIdQ", "b.png", png()),
                       imagePart("rIdT", "c.tif", Bytes{'I', 'I', 0x2A, 0, 1, 2})});
    const auto& in = r.doc->stories.body[0]->inlines;
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0]->type, model::InlineType::Image);
    EXPECT_EQ(in[0]->asset, "m1");
    EXPECT_EQ(in[1]->asset, "m1");  // the same bytes: one asset
    EXPECT_EQ(in[2]->asset, "m2");  // no accepted type: the key without an asset
    EXPECT_EQ(in[0]->size.get("width").as_number(), 1000);
    EXPECT_EQ(in[0]->size.get("height").as_number(), 500);
    EXPECT_EQ(in[0]->alt, "a cat");
    EXPECT_EQ(r.doc->assets.size(), 1u);
    EXPECT_EQ((*r.doc->assets.find("m1"))->type, "image/png");
    const NodeSource* src = src_nodes(*in[0]);
    ASSERT_EQ(src->nodes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<docx::Drawing>(*std::get<const docx::RunChild*>(src->nodes[0])));
}

TEST(OpenPictures, FloatingPicture) {
    // The page is 12000 wide with margins of 1500 left and 1000 right, so the text column is 12000
    // − 1500 − 1000 = 9500. The horizontal offset of 635000 EMU becomes 1000, measured from the
    // page when relativeFrom is leftMargin.
    auto r = openBody(
        "<w:p><w:r>" +
            anchoredPicture("rIdP", "simplePos=\"0\" behindDoc=\"0\" relativeHeight=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"",
                            "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"leftMargin\"><wp:posOffset>635000"
                            "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:align>top</wp:align>"
                            "</wp:positionV><wp:wrapSquare wrapText=\"largest\"/>") +
            "</w:r></w:p><w:sectPr><w:pgSz w:w=\"12000\" w:h=\"16000\"/><w:pgMar w:top=\"1\" w:right=\"1000\" "
            "w:bottom=\"1\" w:left=\"1500\"/></w:sectPr>",
        {imagePart("rIdP", "a.gif", gif())});
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 1u);
    EXPECT_EQ(isl[0]->kind, "drawing");
    EXPECT_EQ(isl[0]->label, "Float 1");
    EXPECT_EQ(str(isl[0]->preview.get("asset")), "m1");
    Value f = isl[0]->preview.get("float");
    ASSERT_TRUE(f.is_object());
    EXPECT_EQ(f.get("width").as_number(), 2000);
    EXPECT_EQ(f.get("height").as_number(), 1000);
    EXPECT_EQ(str(f.get("wrap")), "square");
    EXPECT_EQ(str(f.get("side")), "largest");
    EXPECT_FALSE(f.get("behind").as_bool());
    EXPECT_EQ(str(f.get("x").get("from")), "page");
    EXPECT_EQ(f.get("x").get("offset").as_number(), 1000);
    EXPECT_EQ(str(f.get("y").get("from")), "paragraph");
    EXPECT_EQ(str(f.get("y").get("align")), "top");
    EXPECT_EQ(f.get("dist").get("top").as_number(), 20);
    EXPECT_EQ(f.get("column").as_number(), 9500);
    EXPECT_EQ(f.get("margins").get("left").as_number(), 1500);
}

TEST(OpenPictures, ChartsAndPicturesOfNoAcceptedType) {
    // A floating picture whose part is TIFF is still a drawing island, but since it gives no asset
    // its preview is null.
    auto r = openBody("<w:p><w:r>" +
                          anchoredPicture("rIdT", "simplePos=\"0\" behindDoc=\"1\"", "<wp:wrapNone/>") + "</w:r></w:p>",
                      {imagePart("rIdT", "c.tif", Bytes{'I', 'I', 0x2A, 0, 1, 2})});
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 1u);
    EXPECT_EQ(isl[0]->kind, "drawing");
    EXPECT_TRUE(isl[0]->preview.is_null());  // the picture gives no asset: no preview at all
}

TEST(OpenTextBoxes, BoxStoryFromAlternateContent) {
    // The same text box sits in both the wps Choice and the VML Fallback, yet it opens as one
    // textbox island and no object. Its story is keyed by the island id. The width is 1270000 /
    // 635 = 2000. The origin keeps both contents, and parses one typed block for each raw one.
    std::string txbx = "<w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent>";
    auto r = openBody(
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:inline><wp:extent cx=\"1270000\" "
        "cy=\"635000\"/><wp:docPr id=\"3\" name=\"Box\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:txbx>" +
        txbx +
        "</wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice>"
        "<mc:Fallback><w:pict><v:rect style=\"width:100pt;height:50pt\"><v:textbox>" +
        txbx + "</v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 1u);
    EXPECT_EQ(isl[0]->kind, "textbox");
    EXPECT_EQ(r.report.islands.at("textbox"), 1);
    EXPECT_EQ(r.report.islands.count("object"), 0u);
    const auto* story = r.doc->stories.boxes.find(isl[0]->id);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(paragraphText(*(*story)[0]), "boxed");
    Value box = isl[0]->preview.get("box");
    EXPECT_EQ(box.get("width").as_number(), 2000);
    EXPECT_TRUE(box.get("inline").as_bool());
    const auto& bo = r.origin->boxes.at(isl[0]->id);
    EXPECT_EQ(bo.contents.size(), 2u);
    ASSERT_NE(bo.typed, nullptr);
    EXPECT_EQ(bo.typed->size(), bo.raws.size());
    // The box story's paragraph points into the typed blocks.
    EXPECT_EQ(src_paragraph(*(*story)[0]), &std::get<docx::Paragraph>((*bo.typed)[0].v));
}

TEST(OpenTextBoxes, VmlBoxWidthAndPosition) {
    // A VML style width of 1in gives 1440. position:absolute makes the box not inline.
    auto r = openBody(
        "<w:p><w:r><w:pict><v:shape style=\"position:absolute;width:1in;height:20pt\"><v:textbox><w:txbxContent><w:p/>"
        "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 1u);
    EXPECT_EQ(isl[0]->kind, "textbox");
    Value box = isl[0]->preview.get("box");
    EXPECT_EQ(box.get("width").as_number(), 1440);
    EXPECT_FALSE(box.get("inline").as_bool());
}

TEST(OpenDrawings, HorizontalRuleAndPageBreakPreviews) {
    // A VML rule with o:hr: height 2pt reads as 2, and the percentage attribute 500 reads as a
    // width of 50. A customXml whose run holds a page break becomes an object whose preview flags
    // pageBreak and keeps the text "brk".
    auto r = openBody(
        "<w:p><w:r><w:pict><v:rect style=\"width:0;height:2pt\" o:hr=\"t\" o:hrpct=\"500\" o:hralign=\"left\" "
        "fillcolor=\"#ff0000\"/></w:pict></w:r>"
        "<w:customXml w:element=\"x\"><w:r><w:t>brk</w:t><w:br w:type=\"page\"/></w:r></w:customXml></w:p>");
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 2u);
    Value rule = isl[0]->preview.get("rule");
    EXPECT_EQ(rule.get("height").as_number(), 2);
    EXPECT_EQ(str(rule.get("color")), "#ff0000");
    EXPECT_EQ(rule.get("width").as_number(), 50);
    EXPECT_EQ(str(rule.get("align")), "left");
    EXPECT_TRUE(isl[1]->preview.get("pageBreak").as_bool());
    EXPECT_EQ(str(isl[1]->preview.get("text")), "brk");
}

// A footnote reference run styled as the reference character.
std::string footnoteRef(int id) {
    return "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"" + std::to_string(id) +
           "\"/></w:r>";
}

// A separator note with id -1, then n numbered notes, each opening with its footnoteRef mark
// followed by "note i".
std::string notes(int n) {
    std::string out = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>";
    for (int i = 1; i <= n; ++i)
        out += "<w:footnote w:id=\"" + std::to_string(i) + "\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>note " +
               std::to_string(i) + "</w:t></w:r></w:p></w:footnote>";
    return out;
}

TEST(OpenNotes, StoriesAndMarks) {
    // One paragraph with 27 references, opened again for each numbering format, with numbering
    // starting at 1. The expected mark is that of reference number index: letters go past z to
    // "aa" at 27.
    std::string body = "<w:p>";
    for (int i = 1; i <= 27; ++i) body += footnoteRef(i);
    body += "</w:p>";
    struct Case {
        const char* fmt;
        int index;
        const char* mark;
    };
    const Case cases[] = {{"lowerLetter", 3, "c"}, {"lowerLetter", 27, "aa"}, {"chicago", 5, "**"},
                          {"upperRoman", 4, "IV"}, {"decimal", 12, "12"}};
    for (const auto& c : cases) {
        auto settings = settingsPart(std::string("<w:footnotePr><w:numFmt w:val=\"") + c.fmt +
                                     "\"/><w:numStart w:val=\"1\"/></w:footnotePr>");
        auto r = openBody(body, {settings, footnotesPart(notes(27))});
        auto isl = islandsOf(r.doc->stories.body);
        ASSERT_EQ(isl.size(), 27u);
        const auto& note = *isl[c.index - 1];
        EXPECT_EQ(note.kind, "note");
        EXPECT_EQ(str(note.preview.get("text")), c.mark) << c.fmt;
        EXPECT_EQ(str(note.preview.get("note")), "footnote");
        EXPECT_TRUE(note.preview.get("mark").as_bool());
        // The note's story, keyed by the island id, with the mark inside it.
        const auto* story = r.doc->stories.notes.find(note.id);
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(paragraphText(*(*story)[0]), "note " + std::to_string(c.index));
        // The footnoteRef inside the note's story is its first inline, a note island that shows
        // the same mark.
        const auto& inner = *(*story)[0]->inlines[0];
        EXPECT_EQ(inner.kind, "note");
        EXPECT_EQ(str(inner.preview.get("text")), c.mark);
        EXPECT_EQ(r.origin->notes.at(note.id).part, "footnotes");
        EXPECT_EQ(r.origin->notes.at(note.id).id, c.index);
    }
}

TEST(OpenNotes, EmptyNoteCustomMarkAndMissingNote) {
    // Note 1 has no paragraph, note 2 uses a custom mark, note 3 is ordinary, and note 9 does not
    // exist.
    auto r = openBody("<w:p>" + footnoteRef(1) +
                          "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/><w:t>*</w:t></w:r>" +
                          footnoteRef(3) + footnoteRef(9) + "</w:p>",
                      {footnotesPart("<w:footnote w:id=\"1\"/><w:footnote w:id=\"2\"><w:p/></w:footnote>"
                                     "<w:footnote w:id=\"3\"><w:p/></w:footnote>")});
    auto isl = islandsOf(r.doc->stories.body);
    ASSERT_EQ(isl.size(), 4u);
    EXPECT_EQ(str(isl[0]->preview.get("text")), "1");
    EXPECT_FALSE(isl[1]->preview.has("text"));  // a custom mark is not counted
    EXPECT_EQ(str(isl[1]->preview.get("note")), "footnote");
    // The custom mark takes no number, so the third reference shows "2".
    EXPECT_EQ(str(isl[2]->preview.get("text")), "2");
    const auto* empty = r.doc->stories.notes.find(isl[0]->id);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->size(), 1u);
    EXPECT_TRUE((*empty)[0]->inlines.empty());
    EXPECT_EQ(r.doc->stories.notes.find(isl[3]->id), nullptr);  // no such note
}

TEST(OpenStories, EmptyHeaderAndFooterGetAParagraph) {
    // Both parts are empty, yet each story gets one paragraph. Origin stories are keyed by kind
    // and relationship id, as in "footers/rIdF".
    auto r = openBody("<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                      "<w:footerReference w:type=\"first\" r:id=\"rIdF\"/></w:sectPr>",
                      {headerPart("rIdH", ""), headerPart("rIdF", "", true)});
    ASSERT_NE(r.doc->stories.headers.find("rIdH"), nullptr);
    EXPECT_EQ(r.doc->stories.headers.find("rIdH")->size(), 1u);
    ASSERT_NE(r.doc->stories.footers.find("rIdF"), nullptr);
    EXPECT_EQ(r.origin->stories.count("footers/rIdF"), 1u);
    EXPECT_EQ(r.origin->storySources.count("headers/rIdH"), 1u);
}

}  // namespace
}  // namespace oru::docxdoc
