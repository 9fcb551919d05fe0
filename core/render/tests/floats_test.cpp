// Floating pictures: wrap, side and offsets against the paragraph's indents, the column and the
// page margins.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace oru::render::testing {
namespace {

// A paragraph indented 36pt left and 18pt right holding a 144 x 72 pt float (after a text run
// when `leads` is false), in a 468pt column.
std::string float_line(const std::string& placement, bool leads = true) {
    // 2880 x 1440 twentieths is the 144 x 72 pt picture, and 9360 is the 468pt column. The record
    // already ends in a comma, so placement must hold at least one field.
    std::string fl = R"({"width":2880,"height":1440,"column":9360,"dist":{"top":100,"bottom":200,"left":60,"right":80},)" +
                     placement + "}";
    model::Inlines inlines;
    // With leads false a text run comes before the float, so the picture no longer leads its
    // paragraph; the cases use this to show when paragraph-relative offsets still apply.
    if (!leads) inlines.push_back(t("x"));
    inlines.push_back(model::island_node(
        {.id = "d1", .kind = "drawing", .label = "", .preview = js(R"({"asset":"a1","float":)" + fl + "}")}));
    // 720 and 360 twentieths are the 36pt left and 18pt right indents that column-relative offsets
    // are measured against.
    auto d = doc({para("p1", js(R"({"indent":{"left":720,"right":360}})"), std::move(inlines))});
    // The picture map resolves a1, so the island is shown as a float and not as a kept chip.
    std::string out = render_dump(d, {.picture = pictures({{"a1", "blob:f"}})});
    std::size_t at = out.find("span.orw-island");
    std::size_t end = out.find('\n', at);
    // From the island's selector to the end of its dumped line; the test relies on the float being
    // the only span.orw-island in the dump.
    std::string line = out.substr(at, end - at);
    // Keep the classes and the style; the attributes are the same for every float.
    std::size_t attrs = line.find(" [");
    std::size_t style = line.find("] {");
    return line.substr(0, attrs) + line.substr(style + 1);
}

TEST(FloatRender, PlacementTable) {
    // Worked numbers for the first case: a 720 column offset less the 720 left indent gives 0pt; a
    // 400 paragraph offset gives margin-top 20pt; dist bottom 200 gives 10pt and dist right 80
    // gives 4pt. In the right-hand case, 9360 - 360 - 6000 - 2880 = 120 twentieths, so
    // margin-right is 6pt.
    struct Case {
        const char* name;
        std::string placement;
        bool leads;
        // The page cases add the page margin to the indent: (1440 + 360) / 20 gives right:-90pt,
        // and (1800 + 720) / 20 gives margin-left -126pt.
        std::string expected;
    } cases[] = {
        {"square left of the column's centre keeps its offset from the indent",
         R"("wrap":"square","side":"both","x":{"from":"column","offset":720},"y":{"from":"paragraph","offset":400})", true,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-square.orw-float-left {width:144pt; "
         "margin-top:20pt; margin-bottom:10pt; margin-right:4pt; margin-left:min(0pt, 100% - 144pt)}"},
        {"square right of the centre goes right; a page-relative vertical offset is dropped",
         R"("wrap":"square","side":"both","x":{"from":"column","offset":6000},"y":{"from":"page","offset":999})", true,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-square.orw-float-right {width:144pt; "
         "margin-top:0pt; margin-bottom:10pt; margin-left:3pt; margin-right:6pt}"},
        {"text on the right keeps the picture left",
         R"("wrap":"square","side":"right","x":{"from":"column","offset":6000},"y":{"from":"paragraph","offset":0})", true,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-square.orw-float-left {width:144pt; "
         "margin-top:0pt; margin-bottom:10pt; margin-right:4pt; margin-left:min(264pt, 100% - 144pt)}"},
        {"top and bottom, centred, line offset below zero adds nothing",
         R"("wrap":"topAndBottom","x":{"from":"column","align":"center"},"y":{"from":"line","offset":-200})", false,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-topAndBottom {width:144pt; "
         "margin-top:5pt; margin-bottom:10pt; margin-left:auto; margin-right:auto}"},
        {"no wrap on the right of the page, behind the text",
         R"("wrap":"none","behind":true,"margins":{"left":1800,"right":1440},"x":{"from":"page","align":"right"},"y":{"from":"paragraph","offset":300})",
         false,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-none.orw-float-behind {width:144pt; "
         "position:absolute; top:15pt; right:-90pt}"},
        {"centred square with text on the left floats right, pushed to the middle",
         R"("wrap":"square","side":"left","x":{"from":"column","align":"center"},"y":{"from":"paragraph","offset":0})", true,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-square.orw-float-right {width:144pt; "
         "margin-top:0pt; margin-bottom:10pt; margin-left:3pt; margin-right:calc(50% - 72pt)}"},
        {"unknown wrap is square; a centred picture floated left is pushed to the middle",
         R"("wrap":"tight","x":{"from":"column","align":"center"},"y":{"from":"paragraph","offset":0})", true,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-square.orw-float-left {width:144pt; "
         "margin-top:0pt; margin-bottom:10pt; margin-right:4pt; margin-left:calc(50% - 72pt)}"},
        {"page-aligned left in top and bottom, not leading: no paragraph offset",
         R"("wrap":"topAndBottom","margins":{"left":1800,"right":1440},"x":{"from":"page","align":"left"},"y":{"from":"paragraph","offset":100})",
         false,
         "span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-topAndBottom {width:144pt; "
         "margin-top:5pt; margin-bottom:10pt; margin-left:min(-126pt, 100% - 144pt)}"},
    };
    // The case name is printed on failure, so a broken case shows which placement it was.
    for (const auto& c : cases) EXPECT_EQ(float_line(c.placement, c.leads), c.expected) << c.name;
}

// A float with no dist record gets 0pt on every margin. A non-inline text box puts orw-p-boxes on
// the paragraph, and the shown float puts orw-p-floats there.
TEST(FloatRender, TheParagraphAndThePicture) {
    auto d = doc({p("p1", {model::island_node({.id = "d1", .kind = "drawing", .label = "",
                                               .preview = js(R"({"asset":"a1","float":{"width":2880,"height":1440}})")}),
                           model::island_node({.id = "b1", .kind = "textbox", .label = "",
                                               .preview = js(R"({"box":{"inline":false}})")})})});
    // aspect-ratio keeps the record's own twentieths (2880 / 1440), while the width is given in
    // points.
    EXPECT_EQ(render_dump(d, {.picture = pictures({{"a1", "blob:f"}})}),
              "p.orw-p.orw-p-floats.orw-p-boxes [data-block=p1]\n"
              "  span.orw-island.orw-island-drawing.orw-island-shown.orw-float.orw-float-square.orw-float-left "
              "[data-unit contenteditable=false role=img aria-label=\"Drawing — kept, not editable here\" "
              "title=\"Drawing — kept, not editable here\"] {width:144pt; margin-top:0pt; margin-bottom:0pt; "
              "margin-right:0pt; margin-left:min(0pt, 100% - 144pt)}\n"
              "    img.orw-float-picture [src=blob:f alt draggable=false] {width:144pt; aspect-ratio:2880 / 1440}\n"
              "  span.orw-island.orw-box.orw-box-anchored.orw-box-kept [data-unit contenteditable=false role=img] "
              "\"Text box\"\n");
    // Without its picture the same island is a kept chip and the paragraph has no floats.
    EXPECT_EQ(render_dump(d).find("orw-p-floats"), std::string::npos);
}

}  // namespace
}  // namespace oru::render::testing
