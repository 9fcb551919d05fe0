// Islands: the kept description, the order of precedence of the inline forms, text boxes with and
// without their story, note references, page fields in headers, and block islands.
#include <gtest/gtest.h>

#include "render/islands.h"
#include "render_fixture.h"

namespace oru::render::testing {
namespace {

// preview and comment are JSON text parsed by js; the "null" default gives the island neither.
model::InlinePtr isl(std::string id, std::string kind, std::string label, const char* preview = "null",
                     const char* comment = "null") {
    return model::island_node({.id = std::move(id), .kind = std::move(kind), .label = std::move(label),
                               .preview = js(preview), .comment = js(comment)});
}

// Skips the paragraph's own line and strips each later line's two-space indent, keeping its
// newline. Every dumped line must end in '\n'.
std::string only_child(const std::string& dumped) {
    std::string out;
    std::size_t at = dumped.find('\n') + 1;
    while (at < dumped.size()) {
        std::size_t end = dumped.find('\n', at);
        out += dumped.substr(at + 2, end - at - 1);
        at = end + 1;
    }
    return out;
}

TEST(IslandRender, KeptDescription) {
    // The label follows the kind's name after a colon, as with the field DATE and the equation x:.
    // The control's label w:sdt is left out, and the kind "kept" is named Object. The French
    // messages translate both the name and the "kept" wording.
    struct Case {
        const char* kind;
        const char* label;
        const i18n::Messages& m;
        std::string expected;
    } cases[] = {
        {"field", "PAGE \\* MERGEFORMAT", english(), "Field: PAGE \\* MERGEFORMAT — kept, not editable here"},
        {"control", "w:sdt", english(), "Content control — kept, not editable here"},
        {"drawing", "", english(), "Drawing — kept, not editable here"},
        {"equation", "x:", english(), "Equation: x: — kept, not editable here"},
        {"kept", "", english(), "Object — kept, not editable here"},
        {"field", "DATE", french(), "Champ: DATE — conservé, non modifiable ici"},
    };
    for (const auto& c : cases) EXPECT_EQ(kept_description(c.m, c.kind, c.label), c.expected) << c.kind << c.label;
    // A kind holding a space falls back to the class "object", while a plain kind such as chart
    // passes through.
    EXPECT_EQ(kind_class("bad kind"), "object");
    EXPECT_EQ(kind_class("chart"), "chart");
}

TEST(IslandRender, InlineFormsInOrderOfPrecedence) {
    // Only a1 has a picture; the "gone" asset in the chart case has none, which drives its
    // fallback.
    const auto pics = pictures({{"a1", "data:image/png;base64,AA"}});
    // The cases go from the highest-ranked form down. A comment stays a comment button even with
    // hidden set, and hidden beats both a rule and a picture on the same island. A float whose
    // asset is missing shows its text, with orw-island-struck from struck.
    struct Case {
        const char* name;
        model::InlinePtr island;
        std::string expected;
    } cases[] = {
        {"kept text box", isl("b1", "textbox", "", R"({"box":{"width":2880,"inline":false},"text":"Boxed"})"),
         "span.orw-island.orw-box.orw-box-anchored.orw-box-kept [data-unit contenteditable=false role=img] "
         "{width:144pt} \"Boxed\"\n"},
        {"comment by its author", isl("c1", "comment", "0", R"({"hidden":true})", R"({"author":"Ann","text":"Hi"})"),
         "span.orw-island.orw-comment [data-unit contenteditable=false data-island=c1 role=button tabindex=0 "
         "aria-haspopup=dialog aria-label=\"Comment by Ann\" title=\"Comment by Ann\"]\n"},
        {"comment without an author", isl("c2", "comment", ""),
         "span.orw-island.orw-comment [data-unit contenteditable=false data-island=c2 role=button tabindex=0 "
         "aria-haspopup=dialog aria-label=Comment title=Comment]\n"},
        {"tracked insertion", isl("t1", "change", "", R"({"text":"new","change":{"kind":"insert","author":"Bo","date":"2024-03-01T10:20:30Z"}})"),
         "span.orw-island.orw-change.orw-change-ins [data-unit contenteditable=false data-island=t1 role=button "
         "tabindex=0 aria-haspopup=dialog title=\"Inserted by Bo, 2024-03-01 10:20\" "
         "aria-label=\"Inserted by Bo, 2024-03-01 10:20: new\"] \"new\"\n"},
        {"deleted paragraph mark", isl("t2", "change", "", R"({"change":{"kind":"delete","mark":true,"date":"yesterday"}})"),
         "span.orw-island.orw-change.orw-change-del.orw-change-mark [data-unit contenteditable=false data-island=t2 "
         "role=button tabindex=0 aria-haspopup=dialog title=\"Paragraph mark deleted, yesterday\" "
         "aria-label=\"Paragraph mark deleted, yesterday\"]\n"},
        {"change start edge", isl("t3", "change", "", R"({"change":{"kind":"insert","edge":"start"}})"),
         "span.orw-island.orw-change-edge.orw-change-ins [data-unit contenteditable=false data-change-edge=start "
         "data-island=t3 aria-hidden=true data-label=Inserted]\n"},
        {"hidden before rule and picture", isl("h1", "object", "", R"({"hidden":true,"rule":{"height":1},"asset":"a1"})"),
         "span.orw-island.orw-hidden [data-unit contenteditable=false aria-hidden=true]\n"},
        {"rule", isl("r1", "object", "", R"({"rule":{"height":1.5,"color":"#A0A0A0","width":50,"align":"center"}})"),
         "span.orw-island.orw-rule [data-unit contenteditable=false role=img data-align=center] "
         "{height:1.5pt; background-color:#A0A0A0; width:50%}\n"},
        {"picture without a float is a shown chip", isl("d1", "drawing", "", R"({"asset":"a1"})"),
         "span.orw-island.orw-island-drawing.orw-island-shown [data-unit contenteditable=false role=img "
         "aria-label=\"Drawing — kept, not editable here\" title=\"Drawing — kept, not editable here\"]\n"
         "  img.orw-island-picture [src=\"data:image/png;base64,AA\" alt draggable=false]\n"},
        {"float whose picture is missing falls back to its text", isl("d2", "chart", "", R"({"asset":"gone","float":{},"text":"Sales","struck":true})"),
         "span.orw-island.orw-island-chart.orw-island-struck.orw-island-shown [data-unit contenteditable=false role=img "
         "aria-label=\"Chart — kept, not editable here\" title=\"Chart — kept, not editable here\"] \"Sales\"\n"},
        {"field with its label as title", isl("f1", "field", "DATE", R"({"pageBreak":true})"),
         "span.orw-island.orw-island-field [data-unit contenteditable=false role=img "
         "aria-label=\"Field: DATE — kept, not editable here\" data-page-break "
         "title=\"Field: DATE — kept, not editable here\"] \"Field\"\n"},
        {"unknown kind", isl("u1", "weird kind", ""),
         "span.orw-island.orw-island-object [data-unit contenteditable=false role=img "
         "aria-label=\"Object — kept, not editable here\"] \"Object\"\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(only_child(render_dump(doc({p("p1", {c.island})}), {.picture = pics})), c.expected) << c.name;
}

// n1 has a story in o.notes, so it is a button (tabindex, aria-haspopup, data-island, data-note)
// carrying orw-note-ref. n2 has no story, so it stays role=img without those attributes. Both show
// their mark text.
TEST(IslandRender, NoteReferenceOpensItsStory) {
    DocumentOptions o;
    o.body = {p("p1", {isl("n1", "note", "", R"({"note":"footnote","mark":true,"text":"1"})"),
                       isl("n2", "note", "", R"({"note":"endnote","mark":true,"text":"i"})")})};
    o.notes = {{"n1", {p("np1", "A note")}}};
    EXPECT_EQ(only_child(render_dump(doc(o))),
              "span.orw-island.orw-island-note.orw-note-ref.orw-note-mark.orw-island-shown [data-unit "
              "contenteditable=false role=button aria-label=\"Note — kept, not editable here\" tabindex=0 "
              "aria-haspopup=dialog data-island=n1 data-note=footnote title=\"Note — kept, not editable here\"] \"1\"\n"
              "span.orw-island.orw-island-note.orw-note-mark.orw-island-shown [data-unit contenteditable=false role=img "
              "aria-label=\"Note — kept, not editable here\" title=\"Note — kept, not editable here\"] \"i\"\n");
}

// Inside a header, a field's label decides whether it is a page field. " page \* Arabic", with its
// space and lower case, becomes a number field showing its preview text "3". text:page-count
// becomes a count field, and DATE stays an ordinary field.
TEST(IslandRender, PageFieldsOnlyInHeadersAndFooters) {
    DocumentOptions o;
    o.body = {p("p1", {isl("f0", "field", "PAGE")})};
    o.headers = {{"h1", {p("hp", {isl("f1", "field", " page \\* Arabic", R"({"text":"3"})"),
                                  isl("f2", "field", "text:page-count"), isl("f3", "field", "DATE")})}}};
    auto d = doc(o);
    EXPECT_EQ(render_dump(d, {.story = "headers/h1"}),
              "p.orw-p [data-block=hp]\n"
              "  span.orw-island.orw-island-field.orw-page-field.orw-island-shown [data-unit contenteditable=false "
              "role=img aria-label=\"Field:  page \\\\* Arabic — kept, not editable here\" data-page-field=number "
              "title=\"Field:  page \\\\* Arabic — kept, not editable here\"] \"3\"\n"
              "  span.orw-island.orw-island-field.orw-page-field [data-unit contenteditable=false role=img "
              "aria-label=\"Field — kept, not editable here\" data-page-field=count "
              "title=\"Field — kept, not editable here\"] \"Field\"\n"
              "  span.orw-island.orw-island-field [data-unit contenteditable=false role=img "
              "aria-label=\"Field: DATE — kept, not editable here\" title=\"Field: DATE — kept, not editable here\"] "
              "\"Field\"\n");
    // The body's PAGE field gets no data-page-field, because page fields count only in headers and
    // footers.
    EXPECT_EQ(render_dump(d).find("data-page-field"), std::string::npos) << "the body shows no page numbers";
}

// A text box whose id has a story nests an editable div.orw-surface for boxes/<id>, even when its
// preview also carries kept text (b3). An inline box isn't anchored, and a width of 1440 gives
// 72pt. The chain b1 to b4 nests four surfaces deep.
TEST(IslandRender, TextBoxWithItsStoryNestsAnEditableView) {
    DocumentOptions o;
    o.body = {p("p1", {t("a"), isl("b1", "textbox", "", R"({"box":{"width":1440,"inline":true}})")})};
    o.boxes = {{"b1", {p("bp1", "inside"), p("bp2", {isl("b2", "textbox", "")})}},
               // A chain of boxes nests as deep as it goes.
               {"b2", {p("bp3", {isl("b3", "textbox", "", R"({"text":"kept b3"})")})}},
               {"b3", {p("bp4", {isl("b4", "textbox", "")})}},
               {"b4", {p("bp5", "end")}}};
    EXPECT_EQ(render_dump(doc(o)),
              "p.orw-p [data-block=p1]\n"
              "  span.orw-t \"a\"\n"
              "  span.orw-island.orw-box [data-unit contenteditable=false] {width:72pt}\n"
              "    div.orw-surface [contenteditable=true data-story=boxes/b1 role=group aria-label=\"Text box\"]\n"
              "      p.orw-p [data-block=bp1]\n"
              "        span.orw-t \"inside\"\n"
              "      p.orw-p [data-block=bp2]\n"
              "        span.orw-island.orw-box [data-unit contenteditable=false]\n"
              "          div.orw-surface [contenteditable=true data-story=boxes/b2 role=group aria-label=\"Text box\"]\n"
              "            p.orw-p [data-block=bp3]\n"
              "              span.orw-island.orw-box [data-unit contenteditable=false]\n"
              "                div.orw-surface [contenteditable=true data-story=boxes/b3 role=group aria-label=\"Text box\"]\n"
              "                  p.orw-p [data-block=bp4]\n"
              "                    span.orw-island.orw-box [data-unit contenteditable=false]\n"
              "                      div.orw-surface [contenteditable=true data-story=boxes/b4 role=group aria-label=\"Text box\"]\n"
              "                        p.orw-p [data-block=bp5]\n"
              "                          span.orw-t \"end\"\n");
}

// Rendering boxes/b1 opens b2's story, which holds b1 again. That inner b1 is already open above
// it, so it is shown kept with its "loop" text and not nested again, which stops the recursion.
TEST(IslandRender, ABoxHoldingItselfIsShownKept) {
    // Ids are unique, but a box story may hold the island of a box whose story holds this one.
    DocumentOptions o;
    o.body = {p("p0", "body")};
    o.boxes = {{"b1", {p("bp1", {isl("b2", "textbox", "")})}}, {"b2", {p("bp2", {isl("b1", "textbox", "", R"({"text":"loop"})")})}}};
    EXPECT_EQ(render_dump(doc(o), {.story = "boxes/b1"}),
              "p.orw-p [data-block=bp1]\n"
              "  span.orw-island.orw-box [data-unit contenteditable=false]\n"
              "    div.orw-surface [contenteditable=true data-story=boxes/b2 role=group aria-label=\"Text box\"]\n"
              "      p.orw-p [data-block=bp2]\n"
              "        span.orw-island.orw-box.orw-box-kept [data-unit contenteditable=false role=img] \"loop\"\n");
}

// A block island shows its kind's name and label joined by a dash. A control's label also goes
// into its aria-label, while the object's w:customXml label does not. A log preview gives a hidden
// orw-change-log block with no text. A drawing with a picture shows the img instead of its text,
// and a chart with no asset shows its text.
TEST(IslandRender, BlockIslands) {
    DocumentOptions o;
    o.body = {model::block_island_node({.id = "i1", .kind = "object", .label = "w:customXml"}),
              model::block_island_node({.id = "i2", .kind = "control", .label = "Summary"}),
              model::block_island_node({.id = "i3", .kind = "object", .label = "", .preview = js(R"({"log":true})")}),
              model::block_island_node({.id = "i4", .kind = "drawing", .label = "", .preview = js(R"({"asset":"a1","text":"alt"})")}),
              model::block_island_node({.id = "i5", .kind = "chart", .label = "", .preview = js(R"({"text":"Q1"})")})};
    EXPECT_EQ(render_dump(doc(o), {.picture = pictures({{"a1", "blob:a"}})}),
              "div.orw-island-block.orw-island-object [data-block=i1 contenteditable=false role=img "
              "aria-label=\"Object — kept, not editable here\"] \"Object — w:customXml\"\n"
              "div.orw-island-block.orw-island-control [data-block=i2 contenteditable=false role=img "
              "aria-label=\"Content control: Summary — kept, not editable here\"] \"Content control — Summary\"\n"
              "div.orw-island-block.orw-island-object.orw-change-log [data-block=i3 contenteditable=false aria-hidden=true]\n"
              "div.orw-island-block.orw-island-drawing [data-block=i4 contenteditable=false role=img "
              "aria-label=\"Drawing — kept, not editable here\"]\n"
              "  img.orw-island-picture [src=blob:a alt draggable=false]\n"
              "div.orw-island-block.orw-island-chart [data-block=i5 contenteditable=false role=img "
              "aria-label=\"Chart — kept, not editable here\"] \"Q1\"\n");
}

}  // namespace
}  // namespace oru::render::testing
