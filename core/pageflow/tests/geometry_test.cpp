// The geometry of a section from its props: A4 defaults, margins, header room, the three ways of
// giving columns, how the section starts, and the follow geometry.
#include <gtest/gtest.h>

#include "json/json.h"
#include "pageflow/geometry.h"

namespace oru::pageflow {
namespace {

PageGeometry of(const char* json, HeaderFooter measured = {}) {
    return geometry_from_props(json::parse_json(json), measured);
}

TEST(Geometry, DefaultsAreA4WithInchMargins) {
    PageGeometry g = of("{}");
    EXPECT_DOUBLE_EQ(g.width, 11906.0 / 15);
    EXPECT_DOUBLE_EQ(g.height, 16838.0 / 15);
    EXPECT_EQ(g.top, 96);
    EXPECT_EQ(g.right, 96);
    EXPECT_EQ(g.bottom, 96);
    EXPECT_EQ(g.left, 96);
    EXPECT_EQ(g.header, 48);
    EXPECT_EQ(g.footer, 48);
    EXPECT_TRUE(g.columns.empty());
    EXPECT_EQ(g.type, SectionStart::nextPage);
    EXPECT_FALSE(g.sided);
    EXPECT_EQ(g.follow, nullptr);
}

TEST(Geometry, GivenLengthsAndBadOnes) {
    struct Row {
        const char* props;
        double width, height, top, left;
    };
    const Row rows[] = {
        {R"({"pageSize":{"w":12240,"h":15840},"pageMargin":{"top":720,"left":1800}})", 816, 1056, 48, 120},
        {R"({"pageSize":{"w":-5,"h":"tall"},"pageMargin":{"top":-1,"left":null}})", 11906.0 / 15, 16838.0 / 15, 96, 96},
        // A zero paper size takes the default; a zero top margin still leaves the header distance.
        {R"({"pageSize":{"w":0,"h":0},"pageMargin":{"top":0,"left":0}})", 11906.0 / 15, 16838.0 / 15, 48, 0},
        {R"({"pageSize":"A4","pageMargin":[1,2]})", 11906.0 / 15, 16838.0 / 15, 96, 96},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.props);
        PageGeometry g = of(r.props);
        EXPECT_DOUBLE_EQ(g.width, r.width);
        EXPECT_DOUBLE_EQ(g.height, r.height);
        EXPECT_DOUBLE_EQ(g.top, r.top);
        EXPECT_DOUBLE_EQ(g.left, r.left);
    }
}

TEST(Geometry, HeaderAndFooterMakeRoomForThemselves) {
    // A 60 px header at 48 px from the edge needs 108 px; a 20 px footer fits in the 96 px margin.
    PageGeometry g = of("{}", {60, 20});
    EXPECT_EQ(g.top, 108);
    EXPECT_EQ(g.bottom, 96);
    EXPECT_EQ(g.text_height(), 16838.0 / 15 - 108 - 96);
}

TEST(Geometry, Columns) {
    // A page 1000 px wide with 100 px side margins: 800 px of text.
    const std::string page = R"("pageSize":{"w":15000,"h":15000},"pageMargin":{"left":1500,"right":1500},)";
    struct Row {
        std::string props;
        std::vector<Column> columns;
    };
    const Row rows[] = {
        {"{" + page + R"("columns":2})", {{0, 376}, {424, 376}}},
        {"{" + page + R"("columns":2,"columnSpace":1500})", {{0, 350}, {450, 350}}},
        {"{" + page + R"("columns":2,"columnRel":[{"rel":1},{"rel":3,"start":150,"end":300}]})", {{0, 200}, {210, 570}}},
        {"{" + page + R"("columns":2,"columnWidths":[{"w":3000,"space":600},{"w":6000}]})", {{0, 200}, {240, 400}}},
        // Lists of the wrong length or with no positive sum fall back to equal columns.
        {"{" + page + R"("columns":2,"columnRel":[{"rel":0},{"rel":0}]})", {{0, 376}, {424, 376}}},
        {"{" + page + R"("columns":2,"columnWidths":[{"w":3000}]})", {{0, 376}, {424, 376}}},
        {"{" + page + R"("columns":1})", {}},
        {"{" + page + R"("columns":2.5})", {}},
        // Spacing wider than the text leaves columns of no width rather than negative ones.
        {"{" + page + R"("columns":2,"columnSpace":30000})", {{0, 0}, {2000, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.props);
        EXPECT_EQ(of(r.props.c_str()).columns, r.columns);
    }
    // A count no paper can show is capped.
    EXPECT_EQ(of(R"({"columns":1000000000})").columns.size(), 64u);
}

TEST(Geometry, SectionStartsAndSides) {
    struct Row {
        const char* props;
        SectionStart type;
        bool sided;
    };
    const Row rows[] = {
        {R"({"type":"continuous"})", SectionStart::continuous, false},
        {R"({"type":"nextColumn"})", SectionStart::nextColumn, false},
        {R"({"type":"oddPage"})", SectionStart::oddPage, false},
        {R"({"type":"evenPage"})", SectionStart::evenPage, false},
        {R"({"type":"sideways"})", SectionStart::nextPage, false},
        {R"({"pageUsage":"right"})", SectionStart::oddPage, true},
        {R"({"pageUsage":"left"})", SectionStart::evenPage, true},
        {R"({"pageUsage":"mirrored"})", SectionStart::nextPage, false},
        {R"({"type":"continuous","pageUsage":"left"})", SectionStart::continuous, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.props);
        PageGeometry g = of(r.props);
        EXPECT_EQ(g.type, r.type);
        EXPECT_EQ(g.sided, r.sided);
    }
}

TEST(Geometry, FollowPagesHaveTheirOwnSetupAndNoHeaderRoom) {
    PageGeometry g = of(R"({"pageMargin":{"top":720},"follow":{"pageSize":{"w":15000},"pageMargin":{"top":300},
                            "columns":2,"follow":{"pageSize":{"w":3000}}}})",
                        {100, 0});
    EXPECT_EQ(g.top, 148);  // 48 px header distance + 100 px header
    ASSERT_NE(g.follow, nullptr);
    EXPECT_EQ(g.follow->width, 1000);
    EXPECT_EQ(g.follow->top, 48);  // the header distance, without the header drawn on first pages
    EXPECT_EQ(g.follow->columns.size(), 2u);
    EXPECT_EQ(g.follow->follow, nullptr);
}

}  // namespace
}  // namespace oru::pageflow
