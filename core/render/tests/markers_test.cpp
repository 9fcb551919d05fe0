// List markers: number formats and patterns as tables of cases, the counter walk over a story
// (levels, shared keys, restarts, explicit starts, tables, lists from styles), and border groups.
#include <gtest/gtest.h>

#include "render/marker_format.h"
#include "render_fixture.h"

namespace oru::render::testing {
namespace {

using Markers = std::vector<std::pair<std::string, std::string>>;

TEST(MarkerText, NumberFormats) {
    // Letters repeat rather than count in base 26: 27 is aa, 28 is bb and 53 is AAA. 0 has no
    // letter or roman form and comes out as digits, as does 4000 in roman. Letters stop at 50
    // repeats (26 x 50 = 1300), and 1301 falls back to digits. An unknown format such as ordinal
    // counts as decimal.
    struct Case {
        std::int64_t n;
        const char* format;
        std::string expected;
    } cases[] = {
        {1, "decimal", "1"},          {5, "decimalZero", "05"},   {12, "decimalZero", "12"},
        {1, "lowerLetter", "a"},      {26, "lowerLetter", "z"},   {27, "lowerLetter", "aa"},
        {28, "lowerLetter", "bb"},    {53, "upperLetter", "AAA"}, {3, "upperRoman", "III"},
        {1994, "lowerRoman", "mcmxciv"}, {7, "none", ""},         {7, "ordinal", "7"},
        {0, "lowerLetter", "0"},      {4000, "upperRoman", "4000"},
        {1300, "lowerLetter", std::string(50, 'z')},  // the longest run of letters
        {1301, "lowerLetter", "1301"},                // beyond it, digits
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(c.n, c.format), c.expected) << c.n << " " << c.format;
}

TEST(MarkerText, FallbackCycles) {
    // Without file levels, bullets cycle by level in threes (level 3 is back to •). Numbers cycle
    // through decimal, letters and roman (level 4 is letters, level 5 roman). These letters count
    // like columns (27 is aa, 28 is ab, 702 is zz), unlike format_number. Any other kind,
    // including an empty one, gives a dash.
    struct Case {
        const char* kind;
        std::int64_t level, count;
        std::string expected;
    } cases[] = {
        {"bullet", 0, 1, "•"},  {"bullet", 1, 1, "◦"},  {"bullet", 2, 9, "▪"},  {"bullet", 3, 1, "•"},
        {"number", 0, 3, "3."}, {"number", 1, 27, "aa."}, {"number", 1, 28, "ab."}, {"number", 4, 702, "zz."},
        {"number", 2, 3, "iii."}, {"number", 5, 4, "iv."}, {"other", 0, 1, "–"},   {"", 2, 1, "–"},
    };
    for (const auto& c : cases) EXPECT_EQ(fallback_marker(c.kind, c.level, c.count), c.expected) << c.kind << c.level;
}

TEST(MarkerText, LevelPatterns) {
    // Each %n in a pattern takes the counter of level n - 1 in that level's format, and a '%' not
    // followed by a level number stays as written. A bullet level shows its bullet character, not
    // its text.
    std::vector<ListLevel> levels = {ListLevel{.format = "upperRoman", .text = "%1.", .start = 1},
                                     ListLevel{.format = "lowerLetter", .text = "%1.%2)", .start = 1},
                                     ListLevel{.format = "lowerRoman", .text = "%1.%2.%3 %", .start = 1, .legal = true},
                                     ListLevel{.format = "bullet", .text = "o", .bullet = "■"},
                                     ListLevel{.format = "decimal", .text = "(%5%9)", .start = 0}};
    struct Case {
        std::int64_t level;
        LevelCounters counters;
        std::string expected;
    } cases[] = {
        {0, {{0, 4}}, "IV."},
        {1, {{0, 2}, {1, 3}}, "II.c)"},
        {2, {{0, 2}, {1, 3}, {2, 9}}, "2.3.9 %"},   // a legal level writes every number in decimal
        {3, {{3, 1}}, "■"},
        {4, {{4, 1}}, "(00)"},                        // start 0 shows 0; an unknown level shows 0
        {1, {{1, 1}}, "0.a)"},
    };
    for (const auto& c : cases) EXPECT_EQ(level_marker(levels, c.level, c.counters), c.expected) << c.level;
}

// Nine levels each for N and A (numbers) and for B (bullets); the resolver may or may not give
// them file levels.
DocumentOptions lists_doc(std::vector<model::BlockPtr> body) {
    DocumentOptions o;
    o.body = std::move(body);
    o.lists = {{"N", js(R"({"levels":9,"kind":"number"})")},
               {"B", js(R"({"levels":9,"kind":"bullet"})")},
               {"A", js(R"({"levels":9,"kind":"number"})")}};
    return o;
}

Markers markers(const model::DocPtr& d, const StyleResolver& r = null_resolver()) {
    return list_markers(*d, d->stories.body, r);
}

// A shallower level resets the deeper ones: e makes level 0 show 2, and f starts again at a. The
// plain paragraph between doesn't break the count, and a list with no definition shows a dash.
TEST(MarkerWalk, KindCyclesWithoutResolvedLevels) {
    auto d = doc(lists_doc({p_list("a", "N", 0), p_list("b", "N", 1), p_list("c", "N", 1), p_list("d", "N", 2),
                            p("plain", "x"), p_list("e", "N", 0), p_list("f", "N", 1), p_list("g", "B", 1),
                            p_list("h", "undefined", 0)}));
    EXPECT_EQ(markers(d), (Markers{{"a", "1."}, {"b", "a."}, {"c", "b."}, {"d", "i."}, {"e", "2."}, {"f", "a."},
                                   {"g", "◦"}, {"h", "–"}}));
}

// With a resolved lowerLetter level, the 27th and 28th items repeat letters (aa, bb). The kind's
// fallback cycle counts like columns instead (aa, ab).
TEST(MarkerWalk, TheTwentySeventhLetter) {
    std::vector<model::BlockPtr> body;
    for (int i = 1; i <= 28; ++i) body.push_back(p_list("p" + std::to_string(i), "N", 1));
    auto d = doc(lists_doc(body));
    FakeResolver r;
    r.lists["N"] = {ListLevel{.text = "%1.", .start = 1}, ListLevel{.format = "lowerLetter", .text = "%2.", .start = 1}};
    auto with = markers(d, r);
    auto without = markers(d);
    ASSERT_EQ(with.size(), 28u);
    EXPECT_EQ(with[26].second, "aa.");
    EXPECT_EQ(with[27].second, "bb.");
    EXPECT_EQ(without[26].second, "aa.");
    EXPECT_EQ(without[27].second, "ab.");
}

// A and B share the key k and count together. B's restart of level 0 resets the shared counter
// when B is first met, so b1 shows 1 and a4 goes on to 3. N's empty key counts alone, and its
// explicit start makes s show 5 and n2 continue at 6.
TEST(MarkerWalk, SharedKeysRestartsAndStarts) {
    FakeResolver r;
    const std::vector<ListLevel> decimal = {ListLevel{.text = "%1.", .start = 1}, ListLevel{.text = "%1.%2.", .start = 1}};
    r.lists["A"] = decimal;
    r.lists["B"] = decimal;
    r.lists["N"] = decimal;
    r.counting["A"] = ListCounters{.key = "k"};
    r.counting["B"] = ListCounters{.key = "k", .restart = {0}};
    r.counting["N"] = ListCounters{.key = "", .starts = {{"s", 5}}};
    auto d = doc(lists_doc({p_list("a1", "A", 0), p_list("a2", "A", 1), p_list("a3", "A", 0), p_list("b1", "B", 0),
                            p_list("b2", "B", 0), p_list("a4", "A", 0), p_list("n1", "N", 0), p_list("s", "N", 0),
                            p_list("n2", "N", 0)}));
    EXPECT_EQ(markers(d, r), (Markers{{"a1", "1."}, {"a2", "1.1."}, {"a3", "2."},
                                      // B counts with A but restarts when first met.
                                      {"b1", "1."}, {"b2", "2."}, {"a4", "3."},
                                      {"n1", "1."}, {"s", "5."}, {"n2", "6."}}));
}

// Paragraphs inside a table cell and a paragraph whose list comes only from its style all count
// with the body's N items, in document order.
TEST(MarkerWalk, TablesAndListsFromStyles) {
    FakeResolver r;
    r.paragraphs["styled"] = ParagraphStyle{.list = model::ListRef{"N", 0}};
    auto t = table("t", {row("r", {cell("c", {p_list("in", "N", 0), p("styled", "s")})})});
    auto d = doc(lists_doc({p_list("before", "N", 0), t, p_list("after", "N", 0)}));
    EXPECT_EQ(markers(d, r), (Markers{{"before", "1."}, {"in", "2."}, {"styled", "3."}, {"after", "4."}}));
}

// A level of 1e9 on an undefined list still gives a dash. A start of 2^62 is held so the shown
// number is 2^40, which is written in digits because it is too large for roman. A huge negative
// start shows 0.
TEST(MarkerWalk, HostileLevelsAndStartsStayBounded) {
    FakeResolver r;
    r.lists["N"] = {ListLevel{.format = "upperRoman", .text = "%1", .start = std::int64_t{1} << 62}};
    r.counting["N"] = ListCounters{.starts = {{"b", -(std::int64_t{1} << 62)}}};
    auto d = doc(lists_doc({p_list("deep", "nowhere", 1000000000), p_list("a", "N", 0), p_list("b", "N", 0)}));
    Markers m = markers(d, r);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (std::pair<std::string, std::string>{"deep", "–"}));
    EXPECT_EQ(m[1].second, std::to_string(std::int64_t{1} << 40));  // too large for roman numerals
    EXPECT_EQ(m[2].second, "0");
}

// Consecutive siblings with equal borders form first/mid/last runs. d's different border style,
// the unbordered plain paragraph and the table all break a run, so x and z, each alone, get
// nothing. The two paragraphs in the cell form their own run. The null resolver gives no borders,
// so no groups.
TEST(BorderGroups, RunsOfEqualBordersAmongSiblings) {
    FakeResolver r;
    const auto boxed = ParagraphStyle{.props = js(R"({"borders":{"top":{"style":"solid","width":0.5}}})")};
    const auto other = ParagraphStyle{.props = js(R"({"borders":{"top":{"style":"double","width":0.5}}})")};
    for (const char* id : {"a", "b", "c", "x", "in1", "in2", "z"}) r.paragraphs[id] = boxed;
    r.paragraphs["d"] = other;
    auto t = table("t", {row("r", {cell("cell", {p("in1"), p("in2")})})});
    auto d = doc({p("a"), p("b"), p("c"), p("d"), p("plain"), p("x"), t, p("z")});
    EXPECT_EQ(border_groups(d->stories.body, r),
              (Markers{{"a", "first"}, {"b", "mid"}, {"c", "last"}, {"in1", "first"}, {"in2", "last"}}));
    EXPECT_TRUE(border_groups(d->stories.body, null_resolver()).empty());
}

}  // namespace
}  // namespace oru::render::testing
