// Sections from master pages, page properties, headers and footers, named styles.
#include <gtest/gtest.h>

#include "model/json.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/tests/fixture.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;

namespace {

// Two master pages: "Standard" (portrait A4) and "Landscape" (its next style "Standard").
Fixture twoMasters() {
    // The second and third arguments become the Standard master's header and footer, as the
    // stories checked in the first test show. The footer's list names HL, which is defined below
    // as a numbered list style in styles.xml.
    Fixture f = withStandardPage({}, "<text:p>Head</text:p>", "<text:list text:style-name=\"HL\"><text:list-item><text:p>Foot</text:p></text:list-item></text:list>");
    // Five style:style entries of the paragraph, text and graphic families, plus one list style.
    // Wide is a paragraph style that names the Landscape master, so any paragraph using it starts
    // a section of that master.
    f.styles =
        "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
        "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\" "
        "style:default-outline-level=\"1\" style:next-style-name=\"Text_20_body\"/>"
        "<style:style style:name=\"Wide\" style:family=\"paragraph\" style:master-page-name=\"Landscape\"/>"
        "<style:style style:name=\"Strong\" style:family=\"text\"/>"
        "<style:style style:name=\"Frame\" style:family=\"graphic\"/>"
        "<text:list-style style:name=\"HL\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/></text:list-style>";
    // pm2 is 29.7cm by 21cm, landscape, with mirrored usage and only a top margin. pm3 is 10cm
    // square with right-only usage and no margins. The tests expect mirrored not to be reported as
    // pageUsage while right is, and pm3 to yield no pageMargin at all.
    f.stylesAuto +=
        "<style:page-layout style:name=\"pm2\" style:page-usage=\"mirrored\"><style:page-layout-properties fo:page-width=\"29.7cm\" "
        "fo:page-height=\"21cm\" style:print-orientation=\"landscape\" fo:margin-top=\"1cm\"/></style:page-layout>"
        "<style:page-layout style:name=\"pm3\" style:page-usage=\"right\"><style:page-layout-properties fo:page-width=\"10cm\" "
        "fo:page-height=\"10cm\"/></style:page-layout>";
    // These are appended to the Standard master the fixture already holds. Landscape's
    // next-style-name makes its section carry a follow entry with Standard's page size.
    f.masterStyles +=
        "<style:master-page style:name=\"Landscape\" style:page-layout-name=\"pm2\" style:next-style-name=\"Standard\"/>"
        "<style:master-page style:name=\"Small\" style:page-layout-name=\"pm3\"/>";
    return f;
}

}  // namespace

// When no paragraph names a master, the whole body is a single section of the default master,
// Standard.
TEST(OdtOpenSections, DefaultMasterGivesTheFirstSection) {
    Fixture f = twoMasters();
    f.body = "<text:p>a</text:p>";
    auto r = open(package(f));
    ASSERT_EQ(r.doc->sections.size(), 1u);
    const auto& s = *r.doc->sections[0];
    EXPECT_EQ(s.id, "s1");
    // The first section begins at the body's start, so it records no start block; later sections
    // record the id of their first block.
    EXPECT_FALSE(s.start);
    // 11906 by 16838 twips is portrait A4, and 1134 twips is 2cm, matching modelTwips("2cm") in
    // the units test. The default header and footer slots hold the master's name, which is also
    // the suffix of the story keys below.
    EXPECT_EQ(s.props, model::parse_json(R"({"pageSize":{"w":11906,"h":16838},"pageMargin":{"top":1134,"right":1134,"bottom":1134,"left":1134},
        "headers":{"default":"Standard"},"footers":{"default":"Standard"}})"))
        << model::write_json(s.props);
    // origin->master is the master page the first section was taken from.
    ASSERT_TRUE(r.origin->master);
    EXPECT_EQ(r.origin->master->name, "Standard");
    // Header and footer stories, converted like the body; the footer's list takes the kind of its
    // list style in styles.xml.
    auto head = blocksOf(*r.doc, "headers/Standard");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(textOf(*head[0]), "Head");
    auto foot = blocksOf(*r.doc, "footers/Standard");
    ASSERT_EQ(foot.size(), 1u);
    ASSERT_TRUE(foot[0]->list);
    // The footer paragraph points at a list record through listId; its kind comes from HL's number
    // level style.
    EXPECT_EQ(r.doc->lists.find(foot[0]->list->listId)->get("kind").as_string(), "number");
    // sideGroups is keyed by the same story path and records the source element kind and the
    // master page of each header or footer story.
    EXPECT_EQ(r.origin->sideGroups.at("headers/Standard").kind, "style:header");
    EXPECT_EQ(r.origin->sideGroups.at("footers/Standard").masterPage, "Standard");
}

// Wide, P1 and P2 each name a known master and start a section. P3 names a master that does not
// exist and starts nothing. So five paragraphs make three sections.
TEST(OdtOpenSections, BlocksNamingAMasterPageStartSections) {
    Fixture f = twoMasters();
    f.autoStyles =
        "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:master-page-name=\"Small\"/>"
        "<style:style style:name=\"P2\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:master-page-name=\"Standard\"/>"
        "<style:style style:name=\"P3\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:master-page-name=\"Nowhere\"/>";
    // The body blocks, indexed 0 to 4, are: wide (Landscape), more, small (Small), x (unknown
    // master) and back (Standard).
    f.body = "<text:p text:style-name=\"Wide\">wide</text:p><text:p>more</text:p><text:p text:style-name=\"P1\">small</text:p>"
             "<text:p text:style-name=\"P3\">x</text:p><text:p text:style-name=\"P2\">back</text:p>";
    auto r = open(package(f));
    auto blocks = blocksOf(*r.doc);
    // The first paragraph's master replaces the default for section one instead of opening a
    // second section, so the result is three sections, not four.
    ASSERT_EQ(r.doc->sections.size(), 3u);
    const auto& s1 = r.doc->sections[0]->props;
    EXPECT_EQ(s1.get("master").as_string(), "Landscape");
    // pm2's 29.7cm by 21cm becomes 16838 by 11906 twips, and orient is added from
    // print-orientation.
    EXPECT_EQ(s1.get("pageSize"), model::parse_json(R"({"w":16838,"h":11906,"orient":"landscape"})"));
    // follow holds the page size of the master named by Landscape's next-style-name.
    EXPECT_EQ(s1.get("follow").get("pageSize"), model::parse_json(R"({"w":11906,"h":16838})"));
    EXPECT_FALSE(s1.has("pageUsage"));
    // The first section's master is not the default: no header stories of the default master.
    EXPECT_FALSE(s1.has("headers"));
    EXPECT_TRUE(blocksOf(*r.doc, "headers/Standard").empty());
    const auto& s2 = *r.doc->sections[1];
    // s2 starts at block 2 (small). The next start is block 4, because block 3's P3 named no known
    // master.
    EXPECT_EQ(s2.start, blocks[2]->id);
    EXPECT_EQ(s2.props.get("master").as_string(), "Small");
    EXPECT_EQ(s2.props.get("pageUsage").as_string(), "right");
    // pm3 has no margin attributes, so the key is absent rather than set to zeros.
    EXPECT_FALSE(s2.props.has("pageMargin"));
    const auto& s3 = *r.doc->sections[2];
    // Section ids count up from s1.
    EXPECT_EQ(s3.id, "s3");
    EXPECT_EQ(s3.start, blocks[4]->id);
    EXPECT_EQ(s3.props.get("master").as_string(), "Standard");
}

// The body starts on the default master, switches to Landscape at b and returns to Standard at c.
// The section that returns carries Standard's header and footer again.
TEST(OdtOpenSections, LaterSectionOfTheFirstMasterSharesItsHeaders) {
    Fixture f = twoMasters();
    f.autoStyles = "<style:style style:name=\"P2\" style:family=\"paragraph\" style:master-page-name=\"Standard\"/>";
    f.body = "<text:p>a</text:p><text:p text:style-name=\"Wide\">b</text:p><text:p text:style-name=\"P2\">c</text:p>";
    auto r = open(package(f));
    ASSERT_EQ(r.doc->sections.size(), 3u);
    // A first section on the default master gets no master key, unlike the previous test where the
    // first paragraph named Landscape.
    EXPECT_FALSE(r.doc->sections[0]->props.has("master"));
    // Landscape's master page has no header, so its section lists no headers.
    EXPECT_FALSE(r.doc->sections[1]->props.has("headers"));
    EXPECT_EQ(r.doc->sections[2]->props.get("headers"), model::parse_json(R"({"default":"Standard"})"));
    EXPECT_EQ(r.doc->sections[2]->props.get("footers"), model::parse_json(R"({"default":"Standard"})"));
}

// bodyPackage gives a package with no styles, so the document has one section with empty props and
// no origin master.
TEST(OdtOpenSections, WithoutStylesThereIsOnePlainSection) {
    auto r = open(bodyPackage("<text:p>a</text:p>"));
    ASSERT_EQ(r.doc->sections.size(), 1u);
    EXPECT_EQ(r.doc->sections[0]->props, Value::empty_object());
    EXPECT_FALSE(r.origin->master);
    EXPECT_EQ(r.doc->format, "odt");
}

// Only paragraph-family and text-family styles become doc->styles: Standard, Heading_20_1, Wide
// and Strong. The graphic style Frame and the list style HL are not among the four.
TEST(OdtOpenSections, NamedParagraphAndTextStyles) {
    Fixture f = twoMasters();
    f.body = "<text:p>a</text:p>";
    auto r = open(package(f));
    ASSERT_EQ(r.doc->styles.size(), 4u);
    EXPECT_EQ(*r.doc->styles.find("Standard"), model::parse_json(R"({"name":"Standard","kind":"paragraph"})"));
    // The key stays the style:name, while name takes display-name when one is present.
    // default-outline-level becomes outline and next-style-name becomes next.
    EXPECT_EQ(*r.doc->styles.find("Heading_20_1"),
              model::parse_json(R"({"name":"Heading 1","kind":"paragraph","outline":1,"next":"Text_20_body"})"));
    // The text family is reported as kind character.
    EXPECT_EQ(*r.doc->styles.find("Strong"), model::parse_json(R"({"name":"Strong","kind":"character"})"));
    EXPECT_FALSE(r.doc->styles.find("Frame"));
    // Styles left out of doc->styles are still recorded in origin->named under their family.
    EXPECT_TRUE(r.origin->named.at("graphic").count("Frame"));
}

TEST(OdtOpenSections, IdsComeFromOneCounterWithThePrefix) {
    Fixture f = twoMasters();
    f.body = "<text:p>a</text:p><table:table><table:table-row><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row></table:table>";
    auto r = open(package(f), "x.odt", {.idPrefix = "q"});
    std::set<std::string> ids;
    // Every id must start with the prefix q passed in open's options, and the set keeps only
    // distinct ids across body, table and header and footer nodes.
    for (const auto& [id, rec] : r.origin->nodes) {
        EXPECT_EQ(id[0], 'q') << id;
        ids.insert(id);
    }
    EXPECT_GE(ids.size(), 6u);  // paragraph, table, row, cell, cell paragraph, header, footer
}

// The Standard master here has an empty style:header and a header-left with text, but no footer.
TEST(OdtOpenSections, AnEmptyHeaderHoldsOneEmptyParagraph) {
    Fixture f = withStandardPage({});
    f.masterStyles = "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"><style:header/>"
                     "<style:header-left><text:p>left</text:p></style:header-left></style:master-page>";
    f.body = "<text:p>a</text:p>";
    auto r = open(package(f));
    auto head = blocksOf(*r.doc, "headers/Standard");
    ASSERT_EQ(head.size(), 1u);
    // An empty header element still gives a story holding one paragraph, with no inlines in it.
    EXPECT_TRUE(head[0]->inlines.empty());
    // Only the default header becomes a story.
    EXPECT_EQ(r.doc->stories.headers.size(), 1u);
    EXPECT_TRUE(r.doc->stories.footers.empty());
    EXPECT_FALSE(r.doc->sections[0]->props.has("footers"));
}
