// The DOCX resolver over a small package: style chains with document defaults, table styles and
// numbering levels; style-linked lists; borders and shading; numbering levels and counters through
// style links; the spacing setting; and loops in the source that must neither hang nor crash.
#include <gtest/gtest.h>

#include "docxdoc/docxdoc.h"
#include "docxdoc/tests/fixture.h"
#include "styles/styles.h"
#include "styles/tests/helpers.h"

using namespace oru;
using namespace oru::styles::test;
using docxdoc::test::numberingPart;
using docxdoc::test::settingsPart;
using docxdoc::test::stylesPart;

namespace {

// Styles part: Normal over document defaults, a heading and a numbered list style based on it, and
// a bordered style. It also has two paragraph styles and two character styles that base on each
// other in cycles, a style at level 42, and a style bound to numbering 4. Finally a table style,
// and two numbering styles whose links form a chain and a loop.
const char* kStyles = R"x(
<w:docDefaults>
  <w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="22"/></w:rPr></w:rPrDefault>
  <w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault>
</w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
  <w:pPr><w:keepNext/><w:spacing w:before="240" w:after="60"/><w:outlineLvl w:val="0"/></w:pPr>
  <w:rPr><w:b/><w:color w:val="2f5496"/><w:sz w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="ListPara"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/>
  <w:pPr><w:numPr><w:numId w:val="1"/></w:numPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Boxed"><w:name w:val="Boxed"/><w:basedOn w:val="Normal"/>
  <w:pPr><w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/><w:bottom w:val="dashSmallGap" w:sz="12"/></w:pBdr>
  <w:shd w:val="clear" w:color="auto" w:fill="d9e2f3"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="A"><w:name w:val="A"/><w:basedOn w:val="B"/><w:rPr><w:i/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="B"><w:name w:val="B"/><w:basedOn w:val="A"/><w:rPr><w:sz w:val="40"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Deep"><w:name w:val="Deep"/><w:pPr><w:numPr><w:ilvl w:val="42"/><w:numId w:val="1"/></w:numPr></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Bound"><w:name w:val="Bound"/><w:pPr><w:numPr><w:numId w:val="4"/></w:numPr></w:pPr></w:style>
<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:basedOn w:val="Emph"/><w:rPr><w:b/></w:rPr></w:style>
<w:style w:type="character" w:styleId="Emph"><w:name w:val="Emph"/><w:basedOn w:val="Strong"/><w:rPr><w:i/><w:u w:val="single"/></w:rPr></w:style>
<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/></w:style>
<w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:basedOn w:val="TableNormal"/>
  <w:pPr><w:spacing w:after="0"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>
<w:style w:type="numbering" w:styleId="LinkedList"><w:name w:val="Linked"/><w:pPr><w:numPr><w:numId w:val="3"/></w:numPr></w:pPr></w:style>
<w:style w:type="numbering" w:styleId="Loop"><w:name w:val="Loop"/><w:pPr><w:numPr><w:numId w:val="5"/></w:numPr></w:pPr></w:style>
)x";

// Abstract 0 defines levels 0, 1 and 8 only; abstracts 1 and 3 hold nothing but a numStyleLink;
// abstract 2 has a styleLink and its own levels. The nums cover a plain list, a start override,
// the link chain, the link loop, a missing abstract (77), an oversized start with an override of a
// level that does not exist (40), and an override that redefines level 0.
const char* kNumbering = R"x(
<w:abstractNum w:abstractNumId="0">
  <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:suff w:val="space"/>
    <w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>
  <w:lvl w:ilvl="1"><w:start w:val="3"/><w:numFmt w:val="lowerRoman"/><w:lvlText w:val="%1.%2"/><w:isLgl/></w:lvl>
  <w:lvl w:ilvl="8"><w:numFmt w:val="bullet"/><w:lvlText w:val="o"/></w:lvl>
</w:abstractNum>
<w:abstractNum w:abstractNumId="1"><w:numStyleLink w:val="LinkedList"/></w:abstractNum>
<w:abstractNum w:abstractNumId="2"><w:styleLink w:val="LinkedList"/>
  <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1)"/><w:pStyle w:val="Other"/></w:lvl>
  <w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="upperLetter"/><w:lvlText w:val="%2)"/><w:pStyle w:val="Bound"/></w:lvl>
</w:abstractNum>
<w:abstractNum w:abstractNumId="3"><w:numStyleLink w:val="Loop"/></w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride></w:num>
<w:num w:numId="3"><w:abstractNumId w:val="2"/></w:num>
<w:num w:numId="4"><w:abstractNumId w:val="1"/></w:num>
<w:num w:numId="5"><w:abstractNumId w:val="3"/></w:num>
<w:num w:numId="6"><w:abstractNumId w:val="77"/></w:num>
<w:num w:numId="7"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1e300"/></w:lvlOverride>
  <w:lvlOverride w:ilvl="40"><w:startOverride w:val="2"/></w:lvlOverride></w:num>
<w:num w:numId="8"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0">
  <w:lvl w:ilvl="0"><w:start w:val="4"/><w:numFmt w:val="upperRoman"/><w:lvlText w:val="%1:"/><w:pPr><w:ind w:left="100" w:hanging="50"/></w:pPr></w:lvl>
</w:lvlOverride></w:num>
)x";

// One paragraph with the given pPr content and a single run holding text.
std::string para(const std::string& ppr, const std::string& text) {
    return "<w:p><w:pPr>" + ppr + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Thirteen paragraphs in document order: ten at top level (0–9), two in the single table cell (10,
// 11) and a closing one (12); the indices in the tests below rely on this order.
std::string body() {
    return para("", "plain") + para(R"(<w:pStyle w:val="Heading1"/>)", "heading") +
           para(R"(<w:pStyle w:val="ListPara"/>)", "styled list") +
           para(R"(<w:pStyle w:val="ListPara"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="0"/></w:numPr>)", "list off") +
           para(R"(<w:pStyle w:val="A"/>)", "cycle") +
           para(R"(<w:pStyle w:val="Boxed"/><w:pBdr><w:top w:val="double" w:sz="8" w:color="FF0000"/><w:bottom w:val="nil"/></w:pBdr><w:shd w:val="solid" w:color="00ff00" w:fill="FFFFFF"/>)",
                "own borders") +
           para(R"(<w:pStyle w:val="Boxed"/>)", "style borders") +
           para(R"(<w:pStyle w:val="Deep"/>)", "deep level") +
           para(R"(<w:pStyle w:val="Bound"/>)", "bound level") +
           para(R"(<w:numPr><w:ilvl w:val="1"/><w:numId w:val="2"/></w:numPr>)", "own list") +
           R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>
                <w:tr><w:tc>)" + para("", "cell default") + para(R"(<w:pStyle w:val="Heading1"/>)", "cell heading") +
           R"(</w:tc></w:tr></w:tbl>)" + para("", "end");
}

struct Opened {
    model::DocPtr doc;
    std::shared_ptr<const render::StyleResolver> resolver;
    std::vector<Found> paras;
};

// The settings part is added only for a non-empty string, so the default call opens a package
// without one.
Opened open_fixture(const std::string& settings = "") {
    std::vector<docx::test::ExtraPart> parts{stylesPart(kStyles), numberingPart(kNumbering)};
    if (!settings.empty()) parts.push_back(settingsPart(settings));
    auto opened = docxdoc::open(docxdoc::test::docx(body(), parts));
    Opened o{opened.doc, styles::resolver_for(*opened.doc), paragraphs(opened.doc->stories.body)};
    return o;
}

// Passes the table place only for the paragraphs that paragraphs() found inside a cell.
std::optional<render::ParagraphStyle> resolve(const Opened& o, std::size_t i) {
    return o.resolver->paragraph(*o.paras.at(i).block, {.table = o.paras.at(i).in_table});
}

}  // namespace

TEST(DocxResolver, ParagraphAnswersFollowChainsTableStylesAndNumbering) {
    const Opened o = open_fixture();
    // Guards every index in the cases below against a change in body().
    ASSERT_EQ(o.paras.size(), 13u);
    struct Case {
        std::size_t index;
        std::string path, expected;
    };
    // Mark sizes are half the sz values (22 gives 11, 32 gives 16, 40 gives 20). Border widths are
    // eighths of a point (4 gives 0.5, 8 gives 1, 12 gives 1.5). Colours come back upper-cased
    // with a leading #.
    const Case cases[] = {
        // Document defaults under the default style; marks start from size 10 and take the defaults.
        {0, "props.spacing", R"({"after":160,"line":259,"lineRule":"auto"})"},
        {0, "marks", R"({"size":11,"font":"Calibri"})"},
        {0, "list", "null"},
        // A basedOn chain: the heading over Normal over the defaults, spacing field by field.
        {1, "props.spacing", R"({"before":240,"after":60,"line":259,"lineRule":"auto"})"},
        {1, "props.keepNext", "true"},
        {1, "marks.bold", "true"},
        {1, "marks.size", "16"},
        {1, "marks.color", R"("#2F5496")"},
        // A style linked to numbering gives its list, the level's indent lays over the style's.
        {2, "list", R"({"listId":"1","level":0})"},
        {2, "props.indent", R"({"left":720,"hanging":360})"},
        {2, "props.contextual", "true"},
        // The paragraph's own list id 0 turns the style's list off.
        {3, "list", "null"},
        {3, "props.indent", R"({"left":720})"},
        // A basedOn cycle stops at the repeat: both styles of the loop apply.
        {4, "marks.italic", "true"},
        {4, "marks.size", "20"},
        // Own borders over the style's; "nil" drops a side; a solid shading takes its colour.
        {5, "props.borders.top", R"({"style":"double","width":1,"color":"#FF0000"})"},
        {5, "props.borders.bottom", "-"},
        {5, "props.shading", R"("#00FF00")"},
        {6, "props.borders.top", R"({"style":"solid","width":0.5,"space":1})"},
        {6, "props.borders.bottom", R"({"style":"dashed","width":1.5})"},
        {6, "props.shading", R"("#D9E2F3")"},
        // A level past the last one is clamped; a style bound by a level's pStyle takes that level.
        {7, "list", R"({"listId":"1","level":8})"},
        {8, "list", R"({"listId":"4","level":1})"},
        // A paragraph with its own list gets no list from the style, but the level's properties.
        {9, "list", "null"},
        // In a table: the default style yields to the table style, any other style wins over it.
        {10, "props.spacing.after", "0"},
        {10, "marks.italic", "true"},
        {11, "props.spacing.after", "60"},
        {11, "marks.italic", "true"},
        {12, "props.spacing.after", "160"},
    };
    // Every case needs an answer; a field that is absent reads as "-" through at(), which is what
    // the dropped "nil" bottom border expects.
    for (const auto& c : cases) {
        SCOPED_TRACE("paragraph " + std::to_string(c.index) + " " + c.path);
        auto answer = resolve(o, c.index);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(at(as_value(answer), c.path), c.expected);
    }
}

// Strong is based on Emph, which is based on Strong: the chain stops at the repeat and carries
// both styles' properties. An unknown id gives null.
TEST(DocxResolver, CharacterStylesResolveTheirChainAndStopAtACycle) {
    const Opened o = open_fixture();
    EXPECT_EQ(json::write_json(o.resolver->character("Strong")), R"({"bold":true,"italic":true,"underline":"single"})");
    EXPECT_TRUE(o.resolver->character("Missing").is_null());
}

TEST(DocxResolver, LevelsFollowStyleLinksAndOverrides) {
    const Opened o = open_fixture();
    auto plain = o.resolver->levels("1", {});
    ASSERT_TRUE(plain.has_value());
    // Nine levels come back although abstract 0 defines only 0, 1 and 8; the levels it leaves out
    // are filled with decimal and empty text.
    ASSERT_EQ(plain->size(), 9u);
    EXPECT_EQ((*plain)[0].format, "decimal");
    EXPECT_EQ((*plain)[0].text, "%1.");
    EXPECT_EQ((*plain)[0].start, 1);
    EXPECT_EQ((*plain)[0].suffix, "space");
    EXPECT_FALSE((*plain)[0].legal);
    EXPECT_EQ((*plain)[1].format, "lowerRoman");
    EXPECT_EQ((*plain)[1].start, 3);
    EXPECT_TRUE((*plain)[1].legal);
    // Level 1 sets no suff, and its suffix comes back as tab.
    EXPECT_EQ((*plain)[1].suffix, "tab");
    EXPECT_EQ((*plain)[2].format, "decimal");  // a level the numbering leaves out
    EXPECT_EQ((*plain)[2].text, "");
    EXPECT_EQ((*plain)[8].format, "bullet");

    // Num 2 overrides only level 0's start, from 1 to 5.
    auto overridden = o.resolver->levels("2", {});
    ASSERT_TRUE(overridden.has_value());
    EXPECT_EQ((*overridden)[0].start, 5);

    // numId 4 -> abstract 1 -> numStyleLink LinkedList -> numId 3 -> abstract 2.
    auto linked = o.resolver->levels("4", {});
    ASSERT_TRUE(linked.has_value());
    EXPECT_EQ((*linked)[0].format, "lowerLetter");
    EXPECT_EQ((*linked)[0].text, "%1)");

    // A level override that redefines its level replaces the abstract numbering's.
    auto redefined = o.resolver->levels("8", {});
    ASSERT_TRUE(redefined.has_value());
    EXPECT_EQ((*redefined)[0].format, "upperRoman");
    EXPECT_EQ((*redefined)[0].text, "%1:");
    EXPECT_EQ((*redefined)[0].start, 4);
    // Level 1 still comes from abstract 0, so the redefinition touches only the level it
    // overrides.
    EXPECT_EQ((*redefined)[1].format, "lowerRoman");
    // A list reference to num 8 at level 0 gets the redefined level's indent (100/50), not
    // abstract 0's 720/360.
    auto in_list = model::paragraph_node({.id = "z", .list = model::ListRef{"8", 0}});
    EXPECT_EQ(json::write_json(o.resolver->level_indent(*in_list)), R"({"left":100,"hanging":50})");

    EXPECT_FALSE(o.resolver->levels("6", {}).has_value());   // an abstract numbering that is missing
    EXPECT_FALSE(o.resolver->levels("99", {}).has_value());  // a list that is missing
}

// Lists sharing an abstract numbering share a counter key named after it. Num 1 and num 2 both
// give a0, and num 3 and num 4 both give a2, num 4 reaching abstract 2 through its style link.
// Only num 2's start override restarts a level, level 0.
TEST(DocxResolver, CountersShareTheAbstractNumberingAndRestartOverriddenLevels) {
    const Opened o = open_fixture();
    struct Case {
        std::string list, key;
        std::vector<std::int64_t> restart;
    };
    const Case cases[] = {{"1", "a0", {}}, {"2", "a0", {0}}, {"3", "a2", {}}, {"4", "a2", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("list " + c.list);
        auto counters = o.resolver->counters(c.list, {});
        ASSERT_TRUE(counters.has_value());
        EXPECT_EQ(counters->key, c.key);
        EXPECT_EQ(counters->restart, c.restart);
    }
    // A list id with no num gives no counters at all.
    EXPECT_FALSE(o.resolver->counters("99", {}).has_value());
}

TEST(DocxResolver, LevelIndentIsTheListLevelsIndent) {
    const Opened o = open_fixture();
    // Paragraph 2 has no numPr of its own and gets level 0's indent through ListPara's numbering;
    // paragraph 0 has no list, so null.
    EXPECT_EQ(json::write_json(o.resolver->level_indent(*o.paras[2].block)), R"({"left":720,"hanging":360})");
    EXPECT_TRUE(o.resolver->level_indent(*o.paras[0].block).is_null());
    EXPECT_TRUE(o.resolver->level_indent(*o.paras[3].block).is_null());  // own list id 0
}

TEST(DocxResolver, HostileLinksAndLevelsAnswerWithoutHanging) {
    const Opened o = open_fixture();
    // numId 5 -> abstract 3 -> numStyleLink Loop -> numId 5 again: the loop ends at the repeat.
    auto looped = o.resolver->levels("5", {});
    ASSERT_TRUE(looped.has_value());
    // No abstract in the loop defines levels, so level 0 comes back with the default decimal
    // format.
    EXPECT_EQ((*looped)[0].format, "decimal");
    EXPECT_TRUE(o.resolver->counters("5", {}).has_value());
    // A start past any number shown is held at a bound; an override of a level that does not
    // exist restarts nothing.
    auto huge = o.resolver->levels("7", {});
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ((*huge)[0].start, 1000000000);
    EXPECT_EQ(o.resolver->counters("7", {})->restart, (std::vector<std::int64_t>{0}));
    // A paragraph record that is not from this source is resolved by its style alone.
    auto foreign = model::paragraph_node({.id = "x", .style = std::string("Heading1")});
    auto answer = o.resolver->paragraph(*foreign, {});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(at(as_value(answer), "marks.bold"), "true");
    auto unknown = model::paragraph_node({.id = "y", .style = std::string("NoSuchStyle")});
    // An unknown style falls back to the document defaults, so spacing after is the default 160.
    EXPECT_EQ(at(as_value(o.resolver->paragraph(*unknown, {})), "props.spacing.after"), "160");
}

TEST(DocxResolver, SpacingAddsUpUnderOlderCompatibilityModes) {
    struct Case {
        std::string settings;
        bool adds;
    };
    const Case cases[] = {
        {"", true},
        {R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)", false},
        {R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="14"/></w:compat>)", true},
        {R"(<w:compat><w:doNotUseHTMLParagraphAutoSpacing/><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // The empty case still passes a zoom-only settings part, so a settings part exists without
        // any compat setting. Mode 15 turns adding off; mode 14, or
        // doNotUseHTMLParagraphAutoSpacing with mode 15, keeps it on.
        EXPECT_EQ(open_fixture(c.settings.empty() ? "<w:zoom w:percent=\"100\"/>" : c.settings).resolver->spacing_adds(), c.adds);
    }
}

// Two calls for one document give the same resolver. A document opened from another package, even
// with the same body, gets its own. A document with format md gets the shared null resolver.
TEST(DocxResolver, ResolverIsCachedPerSource) {
    auto opened = docxdoc::open(docxdoc::test::docx(body(), {stylesPart(kStyles), numberingPart(kNumbering)}));
    auto first = styles::resolver_for(*opened.doc);
    auto again = styles::resolver_for(*opened.doc);
    EXPECT_EQ(first.get(), again.get());
    auto other = docxdoc::open(docxdoc::test::docx(body(), {stylesPart(kStyles)}));
    EXPECT_NE(styles::resolver_for(*other.doc).get(), first.get());
    model::Document plain;
    plain.format = "md";
    EXPECT_EQ(styles::resolver_for(plain).get(), &render::null_resolver());
}
