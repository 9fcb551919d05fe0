// Tables: column widths, row flags and heights, spans with covered cells skipped, exact-height
// clips and nested tables whose paragraphs are asked of the resolver as in a table.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace oru::render::testing {
namespace {

// Widths 2000 and 1333 twips become 100pt and 66.65pt, and the 0.1 step prints the second as
// 66.7pt. The covered cell c01 produces no td at all. The exact 400 height gives the row 20pt and
// wraps each of its cells in a clip of the same max-height. The at-least 300 height gives only a
// 15pt row height, with no clip. The nested 1-by-1 grid has ids prefixed with its own id "n.",
// shows data-borders=all, and has no colgroup. The empty cells p20 and p21 get the filler line
// break.
TEST(TableRender, SpansHeadersClipsAndNesting) {
    auto nested = grid("n", 1, 1);
    auto t1 = table("t1",
                    {row("r0", {cell("c00", {p("p00", "a")}, js(R"({"colSpan":2})")), cell("c01", {p("p01")}, js(R"({"covered":true})"))},
                         js(R"({"header":true,"cantSplit":true})")),
                     row("r1", {cell("c10", {p("p10", "b")}), cell("c11", {nested})},
                         js(R"({"height":{"twips":400,"rule":"exact"}})")),
                     row("r2", {cell("c20", {p("p20")}), cell("c21", {p("p21")})}, js(R"({"height":{"twips":300,"rule":"atLeast"}})"))},
                    js(R"({"borders":"none","widths":[2000,1333]})"));
    EXPECT_EQ(render_dump(doc({t1})),
              "table.orw-table [data-block=t1 data-borders=none] {table-layout:fixed}\n"
              "  colgroup\n"
              "    col {width:100pt}\n"
              "    col {width:66.7pt}\n"
              "  tbody\n"
              "    tr [data-row=r0 data-header data-cant-split]\n"
              "      td [data-cell=c00 colspan=2]\n"
              "        p.orw-p [data-block=p00]\n"
              "          span.orw-t \"a\"\n"
              "    tr [data-row=r1] {height:20pt}\n"
              "      td [data-cell=c10]\n"
              "        div.orw-cell-clip {max-height:20pt}\n"
              "          p.orw-p [data-block=p10]\n"
              "            span.orw-t \"b\"\n"
              "      td [data-cell=c11]\n"
              "        div.orw-cell-clip {max-height:20pt}\n"
              "          table.orw-table [data-block=n data-borders=all]\n"
              "            tbody\n"
              "              tr [data-row=n.r0]\n"
              "                td [data-cell=n.r0c0]\n"
              "                  p.orw-p [data-block=n.p00]\n"
              "                    span.orw-t \"00\"\n"
              "    tr [data-row=r2] {height:15pt}\n"
              "      td [data-cell=c20]\n"
              "        p.orw-p [data-block=p20]\n"
              "          br [data-filler]\n"
              "      td [data-cell=c21]\n"
              "        p.orw-p [data-block=p21]\n"
              "          br [data-filler]\n");
}

// This resolver answers only when Place marks a table, so it separates paragraphs inside cells
// from body paragraphs.
TEST(TableRender, ParagraphsInCellsAreAskedAsInATable) {
    class TableOnly : public FakeResolver {
    public:
        std::optional<ParagraphStyle> paragraph(const model::Block&, Place place) const override {
            if (!place.table) return std::nullopt;
            return ParagraphStyle{.props = js(R"({"spacing":{"after":150}})")};
        }
    } r;
    // The body paragraph "out" must stay unstyled, while the grid's cell paragraph g.p00 gets the
    // spacing after of 150 twips, which is 150 / 15 = 10px.
    std::string out = render_dump(doc({p("out", "x"), grid("g", 1, 1)}), {.resolver = &r});
    EXPECT_NE(out.find("p.orw-p [data-block=out]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("p.orw-p.orw-styled [data-block=g.p00] {margin-top:0px; margin-bottom:10px;"), std::string::npos) << out;
}

}  // namespace
}  // namespace oru::render::testing
