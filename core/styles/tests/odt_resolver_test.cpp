// The ODT resolver over a small package: parent chains under the family's default style, percent
// font sizes, automatic styles, borders and line spacing, outline numbering of headings, list
// styles and their levels, counters, table breaks, section columns and the spacing setting.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "json/json.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/tests/fixture.h"
#include "styles/odt_lists.h"
#include "styles/styles.h"
#include "styles/tests/helpers.h"

using namespace oru;
using namespace oru::styles::test;

namespace {

// Named styles: a paragraph default font, a Standard/Parent/Big chain with a percent size, and a
// parent cycle LoopA/LoopB. Also a bordered style with a length line height, a heading style with
// an outline level, and one text style. Then an outline style of three levels, the third with an
// empty format, and list style L1 with a bullet level and a numbered level.
const char* kStyles = R"x(
<style:default-style style:family="paragraph"><style:text-properties style:font-name="Liberation Serif"/></style:default-style>
<style:style style:name="Standard" style:family="paragraph"/>
<style:style style:name="Parent" style:family="paragraph" style:parent-style-name="Standard">
  <style:paragraph-properties fo:margin-top="0.5cm" fo:line-height="150%" style:contextual-spacing="true" fo:keep-together="always"/>
  <style:text-properties fo:font-size="12pt"/></style:style>
<style:style style:name="Big" style:family="paragraph" style:parent-style-name="Parent">
  <style:text-properties fo:font-size="150%" fo:font-weight="bold"/></style:style>
<style:style style:name="LoopA" style:family="paragraph" style:parent-style-name="LoopB"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="LoopB" style:family="paragraph" style:parent-style-name="LoopA"><style:text-properties fo:font-size="20pt"/></style:style>
<style:style style:name="Boxed" style:family="paragraph">
  <style:paragraph-properties fo:border="0.5pt solid #ff0000" fo:padding="0.1cm" fo:line-height="0.5in"/></style:style>
<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1">
  <style:text-properties fo:font-size="16pt"/></style:style>
<style:style style:name="Emphasis" style:family="text"><style:text-properties fo:font-style="italic" fo:font-size="11pt"/></style:style>
<text:outline-style style:name="Outline">
  <text:outline-level-style text:level="1" style:num-format="1" style:num-suffix=".">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
      <style:list-level-label-alignment text:label-followed-by="listtab" fo:text-indent="-0.762cm" fo:margin-left="0.762cm"/>
    </style:list-level-properties></text:outline-level-style>
  <text:outline-level-style text:level="2" style:num-format="1" text:display-levels="2"/>
  <text:outline-level-style text:level="3" style:num-format=""/>
</text:outline-style>
<text:list-style style:name="L1">
  <text:list-level-style-bullet text:level="1" text:bullet-char="•">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
      <style:list-level-label-alignment text:label-followed-by="space" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
    </style:list-level-properties></text:list-level-style-bullet>
  <text:list-level-style-number text:level="2" style:num-format="a" style:num-prefix="(" style:num-suffix=")" text:start-value="3" text:display-levels="2">
    <style:list-level-properties text:space-before="0.5cm" text:min-label-width="0.5cm"/></text:list-level-style-number>
</text:list-style>
)x";

// Automatic styles: P1 over Big with a 50% size and a break after, a table style with a break
// before, and two section styles of two columns. Sect1 gives a count and a gap; Sect2 gives each
// column's relative width and indents.
const char* kAutoStyles = R"x(
<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Big">
  <style:paragraph-properties fo:break-after="page"/><style:text-properties fo:font-size="50%" fo:color="#00ff00"/></style:style>
<style:style style:name="T1" style:family="table"><style:table-properties fo:break-before="page" style:width="10cm"/></style:style>
<style:style style:name="Sect1" style:family="section"><style:section-properties text:dont-balance-text-columns="true">
  <style:columns fo:column-count="2" fo:column-gap="1cm"/></style:section-properties></style:style>
<style:style style:name="Sect2" style:family="section"><style:section-properties><style:columns fo:column-count="2">
  <style:column style:rel-width="3000*" fo:start-indent="0cm" fo:end-indent="0.5cm"/>
  <style:column style:rel-width="2000*" fo:start-indent="0.5cm" fo:end-indent="0cm"/></style:columns></style:section-properties></style:style>
)x";

// Thirteen paragraphs in order: five plain ones (0–4), three headings (5–7), the outer and nested
// list items (8, 9), the table cell (10), and one paragraph in each section (11, 12).
const char* kBody = R"x(
<text:p text:style-name="Standard">plain</text:p>
<text:p text:style-name="Big">big</text:p>
<text:p text:style-name="P1">auto</text:p>
<text:p text:style-name="LoopA">loop</text:p>
<text:p text:style-name="Boxed">boxed</text:p>
<text:h text:style-name="Heading_20_1" text:outline-level="1">Head</text:h>
<text:h text:style-name="Heading_20_1" text:outline-level="2">Sub</text:h>
<text:h text:style-name="Heading_20_1" text:outline-level="3">Unnumbered</text:h>
<text:list text:style-name="L1"><text:list-item><text:p>one</text:p>
  <text:list><text:list-item><text:p>two</text:p></text:list-item></text:list></text:list-item></text:list>
<table:table table:name="T" table:style-name="T1"><table:table-column/>
  <table:table-row><table:table-cell><text:p>cell</text:p></table:table-cell></table:table-row></table:table>
<text:section text:name="S1" text:style-name="Sect1"><text:p>in section one</text:p></text:section>
<text:section text:name="S2" text:style-name="Sect2"><text:p>in section two</text:p></text:section>
)x";

odtdoc::test::Fixture fixture() {
    odtdoc::test::Fixture f;
    f.styles = kStyles;
    f.autoStyles = kAutoStyles;
    f.body = kBody;
    return f;
}

struct Opened {
    model::DocPtr doc;
    std::shared_ptr<const render::StyleResolver> resolver;
    std::vector<Found> paras;
};

// The default argument builds a fresh fixture each call; a test changes a copy and passes it in.
Opened open_fixture(const odtdoc::test::Fixture& f = fixture()) {
    auto opened = odtdoc::open(odtdoc::test::package(f));
    return {opened.doc, styles::resolver_for(*opened.doc), paragraphs(opened.doc->stories.body)};
}

// Looks only at top-level body blocks and gives nullptr when there is no table.
const model::Block* first_table(const model::Document& doc) {
    for (const auto& b : doc.stories.body)
        if (b->is_table()) return b.get();
    return nullptr;
}

}  // namespace

TEST(OdtResolver, ParagraphAnswersFollowParentsAndAutomaticStyles) {
    const Opened o = open_fixture();
    ASSERT_EQ(o.paras.size(), 13u);
    struct Case {
        std::size_t index;
        std::string path, expected;
    };
    const Case cases[] = {
        // The family's default style under every paragraph; marks start from size 12.
        {0, "marks", R"({"size":12,"font":"Liberation Serif"})"},
        // 150% of the parent's 12pt is 18pt; the parent's layout comes along.
        {1, "marks.size", "18"},
        {1, "marks.bold", "true"},
        {1, "props.spacing", R"({"before":283,"line":360,"lineRule":"auto"})"},
        {1, "props.contextual", "true"},
        {1, "props.keepLines", "true"},
        // The automatic style's percent size is relative to its named style's; its break after counts.
        {2, "marks.size", "9"},
        {2, "marks.color", R"("#00FF00")"},
        {2, "props.pageBreakAfter", "true"},
        {2, "list", "null"},
        // A parent cycle stops at the repeat.
        {3, "marks.italic", "true"},
        {3, "marks.size", "20"},
        // Borders with their padding; a length line height is exact.
        {4, "props.borders.top", R"({"style":"solid","width":0.5,"color":"#FF0000","space":2.83})"},
        {4, "props.borders.left", R"({"style":"solid","width":0.5,"color":"#FF0000","space":2.83})"},
        {4, "props.spacing", R"({"line":720,"lineRule":"exact"})"},
        // Headings numbered by the outline style get the outline list and its level's indent.
        {5, "list", R"({"listId":"outline","level":0})"},
        {5, "props.indent", R"({"left":432,"hanging":432})"},
        {5, "marks.size", "16"},
        {6, "list", R"({"listId":"outline","level":1})"},
        {7, "list", "null"},  // an outline level whose format is none
        // List paragraphs keep their own list and take the list level's indent.
        {8, "list", "null"},
        {8, "props.indent", R"({"left":720,"hanging":360})"},
        {9, "props.indent", R"({"left":566,"hanging":283})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("paragraph " + std::to_string(c.index) + " " + c.path);
        // Only paragraph 10, the table cell, is resolved with the table place.
        auto answer = o.resolver->paragraph(*o.paras.at(c.index).block, {.table = o.paras.at(c.index).in_table});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(at(as_value(answer), c.path), c.expected);
    }
}

TEST(OdtResolver, ListAndOutlineLevels) {
    const Opened o = open_fixture();
    // L1 is found through the style member of the list data, not through the id "any".
    auto l1 = o.resolver->levels("any", json::Value::object({{"style", "L1"}}));
    ASSERT_TRUE(l1.has_value());
    ASSERT_EQ(l1->size(), 2u);
    EXPECT_EQ((*l1)[0].format, "bullet");
    EXPECT_EQ((*l1)[0].text, "•");
    EXPECT_EQ((*l1)[0].bullet, "•");
    EXPECT_EQ((*l1)[0].start, 1);
    EXPECT_EQ((*l1)[0].suffix, "space");
    EXPECT_EQ((*l1)[1].format, "lowerLetter");
    // Prefix "(", display-levels 2 and suffix ")" give the text (%1.%2), and format a maps to
    // lowerLetter.
    EXPECT_EQ((*l1)[1].text, "(%1.%2)");
    EXPECT_EQ((*l1)[1].start, 3);
    // Level 2 has no label alignment and its suffix comes back as tab.
    EXPECT_EQ((*l1)[1].suffix, "tab");

    // The outline list is asked for by the id outline with no data. Level 1's suffix gives %1.,
    // level 2's display-levels 2 gives %1.%2, and level 3's empty format gives none.
    auto outline = o.resolver->levels("outline", {});
    ASSERT_TRUE(outline.has_value());
    ASSERT_EQ(outline->size(), 3u);
    EXPECT_EQ((*outline)[0].text, "%1.");
    EXPECT_EQ((*outline)[1].text, "%1.%2");
    EXPECT_EQ((*outline)[2].format, "none");
    EXPECT_EQ((*outline)[2].text, "");

    // A style name that is missing, or data with no style at all, gives no levels.
    EXPECT_FALSE(o.resolver->levels("x", json::Value::object({{"style", "Missing"}})).has_value());
    EXPECT_FALSE(o.resolver->levels("x", {}).has_value());
}

// Each known ODF format string maps to its name, an empty one to none, and a format outside the
// known set falls back to decimal.
TEST(OdtResolver, NumberFormats) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "none"}, {"1", "decimal"}, {"a", "lowerLetter"}, {"A", "upperLetter"}, {"i", "lowerRoman"},
        {"I", "upperRoman"}, {"01, 02, 03, ...", "decimalZero"}, {"א, ב, ג, ...", "decimal"}};
    for (const auto& [value, format] : cases) EXPECT_EQ(styles::odt_detail::number_format(value), format) << value;
}

// The outline list keys by its own id. A list that continues another shares that list's key and
// restarts nothing. A list with starts keeps its own key and passes the starts through. Data
// holding only levels gives no counters.
TEST(OdtResolver, CountersOfContinuedAndStartedLists) {
    const Opened o = open_fixture();
    auto outline = o.resolver->counters("outline", {});
    ASSERT_TRUE(outline.has_value());
    EXPECT_EQ(outline->key, "outline");

    auto continued = o.resolver->counters("list2", json::Value::object({{"continues", "list1"}}));
    ASSERT_TRUE(continued.has_value());
    EXPECT_EQ(continued->key, "list1");
    EXPECT_TRUE(continued->restart.empty());

    auto started = o.resolver->counters("list3", json::Value::object({{"starts", json::Value::object({{"o7", 4}})}}));
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->key, "list3");
    EXPECT_EQ(started->starts, (std::map<std::string, std::int64_t>{{"o7", 4}}));

    EXPECT_FALSE(o.resolver->counters("list4", json::Value::object({{"levels", 10}})).has_value());
}

// T1 breaks before its table and not after. Paragraph 0 lies in no section, so its columns are
// null. Sect1's 1cm gap is 567, split as 283.5 on each inner side of two equal columns, and
// dont-balance turns balance off. Sect2 keeps rel widths 3000 and 2000 and its 0.5cm indents as
// 283, with balance left on. Each key is the section's name.
TEST(OdtResolver, TableBreaksAndSectionColumns) {
    const Opened o = open_fixture();
    const model::Block* table = first_table(*o.doc);
    ASSERT_NE(table, nullptr);
    auto breaks = o.resolver->table(*table);
    ASSERT_TRUE(breaks.has_value());
    EXPECT_TRUE(breaks->pageBreakBefore);
    EXPECT_FALSE(breaks->pageBreakAfter);

    EXPECT_TRUE(o.resolver->columns(*o.paras[0].block).is_null());
    EXPECT_EQ(json::write_json(o.resolver->columns(*o.paras[11].block)),
              R"({"key":"S1","columns":2,"columnRel":[{"rel":1,"start":0,"end":283.5},{"rel":1,"start":283.5,"end":0}],"balance":false})");
    EXPECT_EQ(json::write_json(o.resolver->columns(*o.paras[12].block)),
              R"({"key":"S2","columns":2,"columnRel":[{"rel":3000,"start":0,"end":283},{"rel":2000,"start":283,"end":0}],"balance":true})");
}

TEST(OdtResolver, CharacterStyles) {
    const Opened o = open_fixture();
    // Only the text style's own properties come back: italic and 11pt as size 11.
    EXPECT_EQ(json::write_json(o.resolver->character("Emphasis")), R"({"italic":true,"size":11})");
    EXPECT_TRUE(o.resolver->character("Missing").is_null());
}

TEST(OdtResolver, SpacingAddsUnlessTheSettingsSayNot) {
    EXPECT_TRUE(open_fixture().resolver->spacing_adds());
    auto f = fixture();
    const std::string settings =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" office:version="1.3"><office:settings>)"
        R"(<config:config-item-set config:name="ooo:configuration-settings"><config:config-item config:name="AddParaTableSpacing" )"
        R"(config:type="boolean">false</config:config-item></config:config-item-set></office:settings></office:document-settings>)";
    // Adding an ooo configuration item AddParaTableSpacing set to false turns adding off; without
    // a settings part it stays on.
    f.parts.emplace_back("settings.xml", Bytes(settings.begin(), settings.end()));
    EXPECT_FALSE(open_fixture(f).resolver->spacing_adds());
}
