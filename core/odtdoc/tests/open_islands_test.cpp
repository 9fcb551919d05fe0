// Islands: notes, comments, tracked changes, frames (pictures, text boxes, drawings, floats),
// fields and unknown inline elements, markers, and their previews.
#include <gtest/gtest.h>

#include "model/json.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/tests/fixture.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;

namespace {

// Returns the n-th (0-based) inline that is an Island or an Image, or null when there are fewer
// matches. Post-decrement counts n down on each match and returns when it was zero beforehand. For
// example, n = 1 passes the first match (1 becomes 0) and returns the second.
const model::Inline* islandIn(const model::Block& p, std::size_t n = 0) {
    for (const auto& in : p.inlines)
        if ((in->type == model::InlineType::Island || in->type == model::InlineType::Image) && n-- == 0) return in.get();
    return nullptr;
}

}  // namespace

TEST(OdtOpenIslands, InlineElementKinds) {
    // Each element sits alone between the texts "a" and "b". The paragraph must therefore hold
    // exactly three inlines (text, island, text), and the report must count one island of the
    // expected kind.
    struct Case {
        const char* element;
        const char* kind;
    } cases[] = {
        {"<text:page-number>3</text:page-number>", "field"},
        {"<text:date>2024-01-01</text:date>", "field"},
        {"<text:author-name>A</text:author-name>", "field"},
        {"<text:sequence text:name=\"Figure\">1</text:sequence>", "field"},
        {"<draw:control draw:control=\"c1\"/>", "control"},
        {"<draw:custom-shape/>", "drawing"},
        {"<dr3d:scene/>", "drawing"},
        {"<text:ruby><text:ruby-base>x</text:ruby-base></text:ruby>", "object"},
        {"<text:meta>m</text:meta>", "object"},
    };
    for (const auto& c : cases) {
        // A fresh package per case keeps report counts from adding up across cases.
        auto r = open(bodyPackage(std::string("<text:p>a") + c.element + "b</text:p>"));
        auto p = blocksOf(*r.doc)[0];
        const auto* island = islandIn(*p);
        ASSERT_TRUE(island) << c.element;
        EXPECT_EQ(island->kind, c.kind) << c.element;
        EXPECT_EQ(r.report.islands.at(c.kind), 1);
        EXPECT_EQ(p->inlines.size(), 3u);
    }
}

TEST(OdtOpenIslands, FieldShowsItsText) {
    auto r = open(bodyPackage("<text:p>Page <text:page-number text:select-page=\"current\">12</text:page-number></text:p>"));
    const auto* island = islandIn(*blocksOf(*r.doc)[0]);
    ASSERT_TRUE(island);
    // The label is the element's qualified name. The preview text is the element's own content
    // "12", not a page number worked out by the code.
    EXPECT_EQ(island->label, "text:page-number");
    EXPECT_EQ(island->preview.get("text").as_string(), "12");
}

TEST(OdtOpenIslands, MarkersMakeNoInline) {
    // Bookmark start and end, reference mark, TOC mark and soft page break: all five become origin
    // markers, and none becomes an inline or a report island.
    auto r = open(bodyPackage(
        "<text:p><text:bookmark-start text:name=\"b\"/>ab<text:bookmark-end text:name=\"b\"/><text:reference-mark text:name=\"r\"/>"
        "<text:toc-mark text:string-value=\"t\"/>c<text:soft-page-break/></text:p>"));
    auto p = blocksOf(*r.doc)[0];
    EXPECT_EQ(textOf(*p), "abc");
    EXPECT_TRUE(r.report.islands.empty());
    // Markers are keyed by the paragraph's source key, and each one records the inline it stands
    // before.
    const auto& markers = r.origin->markers.at(keyOf(p->src));
    ASSERT_EQ(markers.size(), 5u);
    // The bookmark start precedes the run "ab" (inline 0). The bookmark end precedes "c" (inline
    // 1).
    EXPECT_EQ(keyOf(markers[0].before), keyOf(p->inlines[0]->src));
    EXPECT_EQ(keyOf(markers[1].before), keyOf(p->inlines[1]->src));
    EXPECT_FALSE(markers[4].before);  // the soft page break at the end
}

TEST(OdtOpenIslands, NotesGetTheirStory) {
    // A footnote with text and an endnote with an empty body, both in the same paragraph.
    auto r = open(bodyPackage(
        "<text:p>a<text:note text:id=\"ftn1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
        "<text:note-body><text:p>The note.</text:p></text:note-body></text:note>"
        "<text:note text:note-class=\"endnote\"><text:note-citation>i</text:note-citation><text:note-body/></text:note></text:p>"));
    auto p = blocksOf(*r.doc)[0];
    const auto* n1 = islandIn(*p, 0);
    const auto* n2 = islandIn(*p, 1);
    ASSERT_TRUE(n1 && n2);
    EXPECT_EQ(n1->kind, "note");
    // The preview carries the note class, a mark flag and the citation text "1".
    EXPECT_EQ(n1->preview, model::parse_json(R"({"note":"footnote","mark":true,"text":"1"})"));
    EXPECT_EQ(n2->preview.get("note").as_string(), "endnote");
    // Each note's body becomes its own story at "notes/" plus the island id.
    auto story = blocksOf(*r.doc, "notes/" + n1->id);
    ASSERT_EQ(story.size(), 1u);
    EXPECT_EQ(textOf(*story[0]), "The note.");
    // An empty note body still gives one empty paragraph.
    EXPECT_EQ(blocksOf(*r.doc, "notes/" + n2->id).size(), 1u);
    // The note's origin entry keeps one group for the note story.
    EXPECT_EQ(r.origin->noteGroups.at(n1->id).groups.groups.size(), 1u);
    EXPECT_EQ(r.report.islands.at("note"), 2);
}

TEST(OdtOpenIslands, CommentsCarryAuthorDateAndText) {
    // The annotation has creator, date and initials, plus two paragraphs of text; the second text
    // run "y" comes before its end marker.
    auto r = open(bodyPackage(
        "<text:p>x<office:annotation office:name=\"c1\"><dc:creator>Ann</dc:creator><dc:date>2024-05-01T10:00:00</dc:date>"
        "<meta:creator-initials>A</meta:creator-initials><text:p>First  line</text:p><text:p>second</text:p></office:annotation>"
        "y<office:annotation-end office:name=\"c1\"/></text:p>"));
    auto p = blocksOf(*r.doc)[0];
    const auto* c = islandIn(*p);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, "comment");
    // Whitespace is collapsed and the two paragraphs are joined with one space: "First  line" and
    // "second" give "First line second". The preview keeps only author and text.
    EXPECT_EQ(c->comment, model::parse_json(R"({"author":"Ann","date":"2024-05-01T10:00:00","text":"First line second","initials":"A"})"));
    EXPECT_EQ(c->preview, model::parse_json(R"({"comment":{"author":"Ann","text":"First line second"}})"));
    // The comment island occupies the single character between x and y in textOf.
    EXPECT_EQ(textOf(*p), "x\xEF\xBF\xBCy");  // the annotation end is a marker
}

TEST(OdtOpenIslands, TrackedChanges) {
    // Three regions: an insertion, a deletion holding a paragraph with a bookmark, and an undated
    // format change. The paragraph that follows refers to them with a start and end for ct1, a
    // point mark for ct2 and a start for ct3.
    auto r = open(bodyPackage(
        "<text:tracked-changes>"
        "<text:changed-region text:id=\"ct1\"><text:insertion><office:change-info><dc:creator>Bo</dc:creator>"
        "<dc:date>2024-01-02T03:04:05</dc:date></office:change-info></text:insertion></text:changed-region>"
        "<text:changed-region text:id=\"ct2\"><text:deletion><office:change-info><dc:creator>Cy</dc:creator>"
        "<dc:date>2024-02-02T00:00:00</dc:date></office:change-info><text:p>gone <text:bookmark text:name=\"k\"/>text</text:p>"
        "</text:deletion></text:changed-region>"
        "<text:changed-region text:id=\"ct3\"><text:format-change><office:change-info><dc:creator>Di</dc:creator></office:change-info>"
        "</text:format-change></text:changed-region>"
        "</text:tracked-changes>"
        "<text:p>a<text:change-start text:change-id=\"ct1\"/>new<text:change-end text:change-id=\"ct1\"/>"
        "<text:change text:change-id=\"ct2\"/><text:change-start text:change-id=\"ct3\"/>b</text:p>"));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(blocks.size(), 2u);
    // The tracked-changes element becomes a top-level island block of its own, ahead of the
    // paragraph.
    EXPECT_EQ(blocks[0]->type, model::BlockType::Island);
    EXPECT_EQ(blocks[0]->kind, "change");
    EXPECT_TRUE(blocks[0]->preview.get("log").as_bool());
    // The origin stores that block's id as the change log, and changes keeps all three regions.
    EXPECT_EQ(r.origin->changeLog, blocks[0]->id);
    EXPECT_EQ(r.origin->changes.size(), 3u);
    const auto& p = *blocks[1];
    // The four islands come in source order: ct1 start, ct1 end, the ct2 deletion, and the ct3
    // start.
    const auto* start = islandIn(p, 0);
    const auto* end = islandIn(p, 1);
    const auto* del = islandIn(p, 2);
    const auto* fmt = islandIn(p, 3);
    ASSERT_TRUE(start && end && del && fmt);
    // The start marker's change preview combines kind, author and date from the region's
    // change-info with the region id and the edge.
    EXPECT_EQ(start->preview.get("change"),
              model::parse_json(R"({"kind":"insert","author":"Bo","date":"2024-01-02T03:04:05","id":"ct1","edge":"start"})"));
    EXPECT_EQ(end->preview.get("change").get("edge").as_string(), "end");
    EXPECT_TRUE(del->preview.get("struck").as_bool());
    // The deleted text is shown struck through; the bookmark adds nothing to "gone text".
    EXPECT_EQ(del->preview.get("text").as_string(), "gone text");
    Value change = del->preview.get("change");
    EXPECT_EQ(change.get("kind").as_string(), "delete");
    EXPECT_EQ(change.get("author").as_string(), "Cy");
    // The deleted paragraph is kept as serialized blocks under change.content.
    const auto& content = change.get("content").get("blocks").as_array();
    ASSERT_EQ(content.size(), 1u);
    // The bookmark inside the deleted text is a hidden island.
    const auto& inl = content[0].get("inlines").as_array();
    // The three inlines are "gone ", the hidden bookmark island, and "text".
    ASSERT_EQ(inl.size(), 3u) << model::write_json(content[0]);
    EXPECT_TRUE(inl[1].get("preview").get("hidden").as_bool());
    // A format change gives its marker no change preview.
    EXPECT_FALSE(fmt->preview.has("change"));
    EXPECT_EQ(r.report.islands.at("change"), 5);  // the log and four markers
}

TEST(OdtOpenIslands, AsCharPictureIsAnImage) {
    Fixture f;
    // One PNG part, used by three as-char frames: a named one with size and description, one
    // reaching the same part through "./", and one naming a part that does not exist and giving no
    // size.
    f.parts.emplace_back("Pictures/a.png", tinyPng());
    f.body =
        "<text:p>x<draw:frame draw:name=\"I1\" text:anchor-type=\"as-char\" svg:width=\"2cm\" svg:height=\"1in\">"
        "<draw:image xlink:href=\"Pictures/a.png\" xlink:type=\"simple\"/><svg:desc>A cat</svg:desc></draw:frame>"
        "<draw:frame text:anchor-type=\"as-char\" svg:width=\"1cm\" svg:height=\"1cm\"><draw:image xlink:href=\"./Pictures/a.png\"/></draw:frame>"
        "<draw:frame text:anchor-type=\"as-char\"><draw:image xlink:href=\"Pictures/missing.png\"/></draw:frame></text:p>";
    auto r = open(package(f));
    auto p = blocksOf(*r.doc)[0];
    const auto* img = islandIn(*p, 0);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->type, model::InlineType::Image);
    // Sizes are in twips: 2cm is 2/2.54 × 1440 ≈ 1133.9, rounded to 1134, and 1in is 1440.
    EXPECT_EQ(img->size, model::parse_json(R"({"width":1134,"height":1440})"));
    EXPECT_EQ(img->alt, "A cat");
    const auto* asset = r.doc->assets.find(img->asset);
    // find yields the slot, and the slot itself must hold an asset too.
    ASSERT_TRUE(asset && *asset);
    EXPECT_EQ((*asset)->type, "image/png");
    EXPECT_EQ(*(*asset)->bytes, tinyPng());
    // The same part is one asset; a missing part keeps its key without an asset.
    EXPECT_EQ(islandIn(*p, 1)->asset, img->asset);
    const auto* missing = islandIn(*p, 2);
    EXPECT_EQ(missing->type, model::InlineType::Image);
    // The third frame gives neither width nor height, so its size is null.
    EXPECT_EQ(missing->size, Value());
    EXPECT_FALSE(r.doc->assets.find(missing->asset));
    EXPECT_EQ(r.doc->assets.size(), 1u);
}

TEST(OdtOpenIslands, TextBoxesGetTheirStory) {
    // A paragraph-anchored box 5cm wide holding two paragraphs, and an empty as-char box with no
    // width.
    auto r = open(bodyPackage(
        "<text:p><draw:frame text:anchor-type=\"paragraph\" svg:width=\"5cm\"><draw:text-box><text:p>Inside</text:p>"
        "<text:p>box</text:p></draw:text-box></draw:frame>"
        "<draw:frame text:anchor-type=\"as-char\"><draw:text-box/></draw:frame></text:p>"));
    auto p = blocksOf(*r.doc)[0];
    const auto* box = islandIn(*p, 0);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->kind, "textbox");
    // 5cm is 5/2.54 × 1440 ≈ 2834.6, rounded to 2835 twips. The paragraph anchor makes it not
    // inline. The preview text joins the box paragraphs with a newline.
    EXPECT_EQ(box->preview, model::parse_json(R"({"box":{"width":2835,"inline":false},"text":"Inside\nbox"})"));
    // The box content is its own story at "boxes/" plus the island id.
    auto story = blocksOf(*r.doc, "boxes/" + box->id);
    ASSERT_EQ(story.size(), 2u);
    EXPECT_EQ(textOf(*story[1]), "box");
    const auto* empty = islandIn(*p, 1);
    // With no svg:width, the width is null; the as-char anchor makes the box inline.
    EXPECT_EQ(empty->preview.get("box"), model::parse_json(R"({"width":null,"inline":true})"));
    // An empty text box still gives one paragraph in its story.
    EXPECT_EQ(blocksOf(*r.doc, "boxes/" + empty->id).size(), 1u);
    EXPECT_TRUE(r.origin->boxGroups.count(box->id));
}

TEST(OdtOpenIslands, FloatingPictureGetsItsPlacement) {
    Fixture f = withStandardPage({});
    f.parts.emplace_back("Pictures/a.png", tinyPng());
    // The default graphic style sets wrap none and a 0.1in left margin. Graphics overrides the
    // wrap with dynamic and centres horizontally against the paragraph.
    f.styles =
        "<style:default-style style:family=\"graphic\"><style:graphic-properties style:wrap=\"none\" fo:margin-left=\"0.1in\"/></style:default-style>"
        "<style:style style:name=\"Graphics\" style:family=\"graphic\"><style:graphic-properties style:wrap=\"dynamic\" "
        "style:horizontal-pos=\"center\" style:horizontal-rel=\"paragraph\"/></style:style>";
    // fr1 inherits Graphics and adds vertical placement from the top of the paragraph, with a 5pt
    // top margin. fr2 has no parent and runs through in the background.
    f.autoStyles =
        "<style:style style:name=\"fr1\" style:family=\"graphic\" style:parent-style-name=\"Graphics\">"
        "<style:graphic-properties style:vertical-pos=\"from-top\" style:vertical-rel=\"paragraph\" fo:margin-top=\"5pt\"/></style:style>"
        "<style:style style:name=\"fr2\" style:family=\"graphic\"><style:graphic-properties style:wrap=\"run-through\" "
        "style:run-through=\"background\" style:horizontal-pos=\"from-left\" style:horizontal-rel=\"page\" "
        "style:vertical-pos=\"middle\" style:vertical-rel=\"page-content\"/></style:style>";
    f.body =
        "<text:p><draw:frame draw:style-name=\"fr1\" text:anchor-type=\"paragraph\" svg:y=\"1cm\" svg:width=\"4cm\" svg:height=\"3cm\">"
        "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>"
        "<draw:frame draw:style-name=\"fr2\" text:anchor-type=\"char\" svg:x=\"2in\" svg:width=\"1in\" svg:height=\"1in\">"
        "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>"
        "<draw:frame draw:style-name=\"fr1\" text:anchor-type=\"paragraph\" svg:width=\"0cm\" svg:height=\"3cm\">"
        "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame></text:p>";
    auto r = open(package(f));
    auto p = blocksOf(*r.doc)[0];
    const auto* a = islandIn(*p, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, "drawing");
    ASSERT_TRUE(a->preview.has("asset"));
    // Frame a traced: 4cm gives 2268 and 3cm gives 1701. svg:y 1cm gives offset 567. The dynamic
    // wrap from Graphics becomes square on the largest side, and centring against the paragraph
    // becomes centring against the column. 5pt gives a top distance of 100 and 0.1in gives a left
    // distance of 144.
    EXPECT_EQ(a->preview.get("float"), model::parse_json(R"({"width":2268,"height":1701,"wrap":"square","side":"largest","behind":false,
        "x":{"from":"column","align":"center"},"y":{"from":"paragraph","offset":567},
        "dist":{"top":100,"bottom":0,"left":144,"right":0},"column":9638})"))
        << model::write_json(a->preview.get("float"));
    const auto* b = islandIn(*p, 1);
    // Frame b traced: run-through in the background becomes wrap none behind the text. from-left
    // against the page at 2in gives offset 2880. middle of page-content becomes centred against
    // the margin. Left 144 still comes from the default style. Only this float carries margins.
    EXPECT_EQ(b->preview.get("float"), model::parse_json(R"({"width":1440,"height":1440,"wrap":"none","side":"both","behind":true,
        "x":{"from":"page","offset":2880},"y":{"from":"margin","align":"center"},
        "dist":{"top":0,"bottom":0,"left":144,"right":0},"column":9638,"margins":{"left":1134,"right":1134}})"))
        << model::write_json(b->preview.get("float"));
    // No positive width: a picture without a float.
    const auto* c = islandIn(*p, 2);
    EXPECT_TRUE(c->preview.has("asset"));
    EXPECT_FALSE(c->preview.has("float"));
}

TEST(OdtOpenIslands, OtherFramesAreDrawings) {
    // One object whose replacement part is not a picture, and one whose replacement is a real PNG.
    Fixture f;
    f.parts.emplace_back("ObjectReplacements/Object 1", to_bytes("not a picture"));
    f.parts.emplace_back("Pictures/r.png", tinyPng());
    f.body =
        "<text:p><draw:frame text:anchor-type=\"as-char\"><draw:object xlink:href=\"./Object 1\"/>"
        "<draw:image xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame>"
        "<draw:frame text:anchor-type=\"as-char\"><draw:object xlink:href=\"./Object 2\"/>"
        "<draw:image xlink:href=\"Pictures/r.png\"/></draw:frame></text:p>";
    auto r = open(package(f));
    auto p = blocksOf(*r.doc)[0];
    const auto* a = islandIn(*p, 0);
    const auto* b = islandIn(*p, 1);
    ASSERT_TRUE(a && b);
    // Both frames are drawings, but only the one with a PNG replacement carries an asset.
    EXPECT_EQ(a->kind, "drawing");
    EXPECT_FALSE(a->preview.has("asset"));
    EXPECT_EQ(b->kind, "drawing");
    EXPECT_TRUE(b->preview.has("asset"));
    EXPECT_EQ(r.report.islands.at("drawing"), 2);
}

TEST(OdtOpenIslands, ADeletionThatHoldsItsOwnChangeMarkEnds) {
    // The deleted text holds a change mark that points back to region c, the very region being
    // previewed.
    auto r = open(bodyPackage(
        "<text:tracked-changes><text:changed-region text:id=\"c\"><text:deletion><office:change-info><dc:creator>X</dc:creator>"
        "</office:change-info><text:p>a<text:change text:change-id=\"c\"/></text:p></text:deletion></text:changed-region></text:tracked-changes>"
        "<text:p><text:change text:change-id=\"c\"/></text:p>"));
    // Block 0 is the change log island, so the paragraph is block 1.
    const auto* del = islandIn(*blocksOf(*r.doc)[1]);
    ASSERT_TRUE(del);
    const auto& content = del->preview.get("change").get("content").get("blocks").as_array();
    ASSERT_EQ(content.size(), 1u);
    const auto& inner = content[0].get("inlines").as_array();
    // The two inlines are "a" and the nested change mark.
    ASSERT_EQ(inner.size(), 2u);
    // The nested mark's preview has no content, so expanding the deletion stops instead of
    // repeating itself.
    EXPECT_FALSE(inner[1].get("preview").get("change").has("content"));
}
