// Text runs with their marks, breaks and images, and the element record's own forms (JSON, dump).
#include <gtest/gtest.h>

#include "json/json.h"
#include "render/inlines.h"
#include "render_fixture.h"

namespace oru::render::testing {
namespace {

// The dump of one paragraph's children (the lines under the p).
std::string inner(const std::string& dumped) {
    // Skips the first (the p) line and strips two spaces of indent from each later line, keeping
    // its newline. Every line must end in '\n'.
    std::string out;
    std::size_t at = dumped.find('\n') + 1;
    while (at < dumped.size()) {
        std::size_t end = dumped.find('\n', at);
        // end - at - 1 is the line's length less the two spaces, plus one for its newline.
        out += dumped.substr(at + 2, end - at - 1);
        at = end + 1;
    }
    return out;
}

TEST(InlineRender, TextMarks) {
    // underline "none" adds no class. bold and italic false write font-weight:400 and
    // font-style:normal, so they can override a style. The font name loses its quote and
    // backslash. An anchor link gets a leading '#'.
    struct Case {
        const char* marks;
        std::string expected;
    } cases[] = {
        {R"({"bold":true,"italic":true,"strike":true,"underline":"single"})", "span.orw-t.orw-b.orw-i.orw-s.orw-u \"x\"\n"},
        {R"({"sub":true})", "span.orw-t.orw-sub \"x\"\n"},
        {R"({"sup":true})", "span.orw-t.orw-sup \"x\"\n"},
        {R"({"underline":"none"})", "span.orw-t \"x\"\n"},
        {R"({"bold":false,"italic":false})", "span.orw-t {font-weight:400; font-style:normal} \"x\"\n"},
        {R"({"font":"Ti\"m\\es","size":10.5,"color":"#FF0000","highlight":"yellow"})",
         "span.orw-t {font-family:\"Times\"; font-size:10.5pt; color:#FF0000; background-color:yellow} \"x\"\n"},
        {R"({"link":{"href":"https://example.org/a b"}})", "span.orw-t.orw-link [data-href=\"https://example.org/a b\"] \"x\"\n"},
        {R"({"link":{"anchor":"intro"}})", "span.orw-t.orw-link [data-href=#intro] \"x\"\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inner(render_dump(doc({p("p1", {t("x", js(c.marks))})}))), c.expected) << c.marks;
}

// The style gives bold, green and italic. The run's direct italic false wins, so bold and the
// colour come from the style and the italic is turned off.
TEST(InlineRender, CharacterStyleMarksLieUnderDirectOnes) {
    FakeResolver r;
    r.characters["Strong"] = js(R"({"bold":true,"color":"#00FF00","italic":true})");
    auto d = doc({p("p1", {t("x", js(R"({"charStyle":"Strong","italic":false})"))})});
    EXPECT_EQ(inner(render_dump(d, {.resolver = &r})), "span.orw-t.orw-b {font-style:normal; color:#00FF00} \"x\"\n");
    // Without a resolver the style says nothing.
    EXPECT_EQ(inner(render_dump(d)), "span.orw-t {font-style:normal} \"x\"\n");
}

TEST(InlineRender, BreaksAndImagesAreUnits) {
    DocumentOptions o;
    o.body = {p("p1", {br("tab"), br("column"), image("im1", "img1"),
                       model::image_node({.id = "im2", .asset = "img2", .size = js(R"({"width":1440,"height":725})"),
                                          .alt = "A cat"})})};
    auto d = doc(o);
    const std::string english =
        "span.orw-tab [data-unit contenteditable=false] \"\\t\"\n"
        "span.orw-break.orw-break-column [data-unit contenteditable=false role=img aria-label=\"Column break\"]\n"
        "span.orw-image [data-unit contenteditable=false role=img aria-label=Image] \"Image\"\n"
        "span.orw-image [data-unit contenteditable=false role=img aria-label=\"A cat\"]\n"
        "  img [src=blob:2 alt draggable=false] {width:72pt; height:36.3pt}\n";
    EXPECT_EQ(inner(render_dump(d, {.picture = pictures({{"img2", "blob:2"}})})), english);
    // The same document with French messages changes only the labels, checked through the column
    // break's aria-label.
    std::string fr = inner(render_dump(d, {.picture = pictures({{"img2", "blob:2"}}), .messages = &french()}));
    EXPECT_NE(fr.find("aria-label=\"Saut de colonne\""), std::string::npos) << fr;
}

// A class added twice appears once, and an attribute set twice keeps its last value. Empty fields
// (no attrs or style on the span) are left out of the JSON.
TEST(ElementForms, JsonKeepsOrderAndLeavesOutEmptyFields) {
    ElementPtr e = ElementBuilder("p")
                       .cls("orw-p")
                       .cls("orw-p")
                       .attr("data-block", "p1")
                       .attr("role", "x")
                       .attr("role", "heading")
                       .css("--orw-hang", "18pt")
                       .child(ElementBuilder("span").text("a \"q\"\n").build())
                       .build();
    EXPECT_EQ(json::write_json(to_json(*e)),
              R"({"tag":"p","classes":["orw-p"],"attrs":{"data-block":"p1","role":"heading"},)"
              R"("style":{"--orw-hang":"18pt"},"children":[{"tag":"span","text":"a \"q\"\n"}]})");
    // The dump escapes the text's quotes and newline and indents each child by two spaces.
    EXPECT_EQ(dump(*e), "p.orw-p [data-block=p1 role=heading] {--orw-hang:18pt}\n  span \"a \\\"q\\\"\\n\"\n");
    ASSERT_NE(e->attr("role"), nullptr);
    EXPECT_EQ(*e->attr("role"), "heading");
    EXPECT_EQ(e->css("color"), nullptr);
}

}  // namespace
}  // namespace oru::render::testing
