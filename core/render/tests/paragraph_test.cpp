// Paragraphs rendered to the text dump: headings, layout from the effective props, resolved marks,
// list attributes and the filler line break.
#include <gtest/gtest.h>

#include "render/paragraph.h"
#include "render_fixture.h"

namespace oru::render::testing {
namespace {

// One table row: the name is streamed into the failure message, the block is rendered as the only
// block of a fresh document, and the expected text is the whole dump of that document.
struct Case {
    const char* name;
    model::BlockPtr block;
    std::string expected;
};

TEST(ParagraphRender, DirectFormattingWithoutAResolver) {
    const Case cases[] = {
        {"empty paragraph holds only the filler", p("p1"), "p.orw-p [data-block=p1]\n  br [data-filler]\n"},
        {"text run", p("p1", "hello"), "p.orw-p [data-block=p1]\n  span.orw-t \"hello\"\n"},
        {"a trailing line break gets a filler after it", p("p1", {t("a"), br()}),
         "p.orw-p [data-block=p1]\n  span.orw-t \"a\"\n  br.orw-br [data-unit]\n  br [data-filler]\n"},
        {"a trailing page break needs no filler", p("p1", {t("a"), br("page")}),
         "p.orw-p [data-block=p1]\n  span.orw-t \"a\"\n"
         "  span.orw-break.orw-break-page [data-unit contenteditable=false role=img aria-label=\"Page break\"]\n"},
        {"outline level 8 is a level 6 heading with aria-level 8", para("p1", js(R"({"outlineLevel":8})"), {t("T")}),
         "p.orw-p.orw-h.orw-h6 [data-block=p1 role=heading aria-level=8]\n  span.orw-t \"T\"\n"},
        {"alignment, indents and first line",
         para("p1", js(R"({"align":"center","indent":{"left":720,"right":30,"firstLine":360}})"), {t("x")}),
         "p.orw-p [data-block=p1 data-align=center] {padding-inline-start:36pt; padding-inline-end:1.5pt; "
         "text-indent:18pt}\n  span.orw-t \"x\"\n"},
        {"hanging indent is a negative text indent", para("p1", js(R"({"indent":{"hanging":283}})"), {t("x")}),
         "p.orw-p [data-block=p1] {text-indent:-14.15pt}\n  span.orw-t \"x\"\n"},
        {"spacing in pixels and an auto line with the font's factor",
         para("p1", js(R"({"spacing":{"before":240,"line":360,"lineRule":"auto"}})"),
              {t("x", marks(R"({"font":"Calibri"})"))}),
         "p.orw-p [data-block=p1] {margin-top:16px; line-height:1.83}\n"
         "  span.orw-t {font-family:\"Calibri\"} \"x\"\n"},
        {"exact line height in points", para("p1", js(R"({"spacing":{"line":300,"lineRule":"exact"}})"), {t("x")}),
         "p.orw-p [data-block=p1] {line-height:15pt}\n  span.orw-t \"x\"\n"},
        {"at-least line with the default font's single line",
         para("p1", js(R"({"spacing":{"line":280,"lineRule":"atLeast"}})"), {t("x")}),
         "p.orw-p.orw-line-least [data-block=p1] {--orw-line-least:14pt; --orw-line-single:1.150em}\n"
         "  span.orw-t \"x\"\n"},
        {"language", model::paragraph_node({.id = "p1", .inlines = {t("x")}, .lang = "fr-FR"}),
         "p.orw-p [data-block=p1 lang=fr-FR]\n  span.orw-t \"x\"\n"},
        {"own list without resolved levels", p_list("p1", "L1", 2, "item"),
         "p.orw-p.orw-li [data-block=p1 data-level=2]\n  span.orw-t \"item\"\n"},
    };
    // Each case gets its own document, so one case's block cannot affect another's dump.
    for (const auto& c : cases) {
        auto d = doc({c.block});
        EXPECT_EQ(render_dump(d), c.expected) << c.name;
    }
}

// Paragraph a has empty props and takes the style's outline 2, giving h2 with aria-level 2.
// Paragraph b's own outlineLevel 1 replaces the style's level, giving h1.
TEST(ParagraphRender, StyleOutlineMakesAHeadingUnlessTheParagraphSaysOtherwise) {
    DocumentOptions o;
    o.styles = {{"H2", js(R"({"name":"heading 2","kind":"paragraph","outline":2})")}};
    o.body = {para("a", js("{}"), {t("x")}, "H2"), para("b", js(R"({"outlineLevel":1})"), {t("y")}, "H2")};
    EXPECT_EQ(render_dump(doc(o)),
              "p.orw-p.orw-h.orw-h2 [data-block=a role=heading aria-level=2]\n  span.orw-t \"x\"\n"
              "p.orw-p.orw-h.orw-h1 [data-block=b role=heading aria-level=1]\n  span.orw-t \"y\"\n");
}

// The numbers trace as follows: own left 720 gives 36pt, and the resolved hanging 360 gives -18pt.
// Own before 120 / 15 = 8px, and resolved after 200 / 15 = 13.3, which prints as 13px. A line of
// 276 with no lineRule is 276 / 240 = 1.15 times Cambria's 1.172 = 1.348, printed as 1.35. Bold
// prints as weight 700, and font-style:normal appears although the marks set no italic.
TEST(ParagraphRender, ResolvedPropsUnderOwnAndResolvedMarks) {
    FakeResolver r;
    r.paragraphs["p1"] = ParagraphStyle{
        .props = js(R"({"align":"both","indent":{"left":360,"hanging":360},"spacing":{"after":200,"line":276},
                          "shading":"#FFFF00"})"),
        .marks = js(R"({"font":"Cambria","size":10.5,"bold":true,"underline":"single","strike":true,"color":"#112233"})")};
    // Own props: the indent's left wins, the resolved hanging stays; the spacing is merged too.
    auto d = doc({para("p1", js(R"({"indent":{"left":720},"spacing":{"before":120}})"), {t("x")})});
    EXPECT_EQ(render_dump(d, {.resolver = &r}),
              "p.orw-p.orw-styled [data-block=p1 data-align=both] {padding-inline-start:36pt; text-indent:-18pt; "
              "margin-top:8px; margin-bottom:13px; line-height:1.35; background-color:#FFFF00; "
              "font-family:\"Cambria\"; font-size:10.5pt; font-weight:700; font-style:normal; color:#112233; "
              "text-decoration-line:underline line-through}\n"
              "  span.orw-t \"x\"\n");
    // The second record wins key by key and nested records merge member by member. So right
    // becomes 5 while left 1 stays, and keys found in only one record are kept.
    EXPECT_EQ(effective_props(js(R"({"indent":{"left":1,"right":2},"align":"left"})"),
                              js(R"({"indent":{"right":5},"align":"right","keepNext":true})")),
              js(R"({"indent":{"left":1,"right":5},"align":"right","keepNext":true})"));
}

// Even an empty resolved style emits zero margins, weight 400 and a normal style, so styled
// paragraphs always carry explicit values for these.
TEST(ParagraphRender, AStyledParagraphAlwaysShowsBothMargins) {
    FakeResolver r;
    r.paragraphs["p1"] = ParagraphStyle{};
    EXPECT_EQ(render_dump(doc({p("p1", "x")}), {.resolver = &r}),
              "p.orw-p.orw-styled [data-block=p1] {margin-top:0px; margin-bottom:0px; font-weight:400; "
              "font-style:normal}\n  span.orw-t \"x\"\n");
}

TEST(ParagraphRender, BordersGoToCustomProperties) {
    FakeResolver r;
    r.paragraphs["p1"] = ParagraphStyle{.props = js(R"({"borders":{
        "top":{"style":"double","width":1.5,"color":"#FF0000","space":1},
        "left":{"style":"solid","width":0.5,"color":"auto","space":4},
        "between":{"width":0.333},
        "right":{"style":"none"}}})")};
    // find is used instead of an exact match because the dump continues past font-weight. The
    // expected text still fixes the order of the border properties.
    std::string out = render_dump(doc({p("p1", "x")}), {.resolver = &r});
    // Top 1.5pt double with space 1 prints as 1pt. Left colour auto becomes currentColor. Between
    // gives only a width, 0.333, which prints as 0.33pt with solid, currentColor and a 0pt space
    // filled in.
    EXPECT_NE(out.find("p.orw-p.orw-bdr.orw-styled [data-block=p1] {margin-top:0px; margin-bottom:0px; "
                       "--orw-bdr-top:1.5pt double #FF0000; --orw-bdr-top-space:1pt; "
                       "--orw-bdr-left:0.5pt solid currentColor; "
                       "--orw-bdr-between:0.33pt solid currentColor; --orw-bdr-between-space:0pt; font-weight:400"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("--orw-bdr-right"), std::string::npos) << "a side drawn as none has no property";
    EXPECT_EQ(out.find("--orw-bdr-left-space"), std::string::npos) << "left and right sides have no space property";
}

// p1 takes its indent from its resolved props: 36pt, -18pt and --orw-hang 18pt. p2 has no indent
// props, and only its --orw-hang of 400 / 20 = 20pt appears, from level_indent. Level 1's space
// suffix shows as data-suffix. Unlike the own list in the first test, whose levels were not
// resolved, both paragraphs here get orw-li-file.
TEST(ParagraphRender, ListFromTheStyleWithResolvedLevels) {
    FakeResolver r;
    r.paragraphs["p1"] = ParagraphStyle{.props = js(R"({"indent":{"left":720,"hanging":360}})"),
                                        .list = model::ListRef{"7", 0}};
    r.paragraphs["p2"] = ParagraphStyle{.list = model::ListRef{"7", 1}};
    r.lists["7"] = {ListLevel{.text = "%1."}, ListLevel{.text = "%2)", .suffix = "space"}};
    r.indents["p2"] = js(R"({"left":1440,"hanging":400})");
    std::string out = render_dump(doc({p("p1", "a"), p("p2", "b")}), {.resolver = &r});
    EXPECT_EQ(out,
              "p.orw-p.orw-styled.orw-li.orw-li-file [data-block=p1 data-level=0] {padding-inline-start:36pt; "
              "text-indent:-18pt; margin-top:0px; margin-bottom:0px; font-weight:400; font-style:normal; "
              "--orw-hang:18pt}\n  span.orw-t \"a\"\n"
              "p.orw-p.orw-styled.orw-li.orw-li-file [data-block=p2 data-level=1 data-suffix=space] {margin-top:0px; "
              "margin-bottom:0px; font-weight:400; font-style:normal; --orw-hang:20pt}\n  span.orw-t \"b\"\n");
}

// A line of 240 is a factor of 1 times the font's height. The resolved Liberation Mono gives
// 1.1328, printed as 1.13, while the run's Carlito would give 1.22. The expected 1.13 therefore
// shows that the resolved font is used.
TEST(ParagraphRender, FontFactorComesFromTheResolvedFontFirst) {
    FakeResolver r;
    r.paragraphs["p1"] = ParagraphStyle{.props = js(R"({"spacing":{"line":240}})"), .marks = js(R"({"font":"Liberation Mono"})")};
    std::string out = render_dump(doc({p("p1", {t("x", marks(R"({"font":"Carlito"})"))})}), {.resolver = &r});
    EXPECT_NE(out.find("line-height:1.13;"), std::string::npos) << out;
}

}  // namespace
}  // namespace oru::render::testing
