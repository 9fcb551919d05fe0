/*
 * Tests compareXml, which parses two XML texts and returns nothing when they match, or else a
 * message that names the first difference by its path. A table of cases pairs two texts with the
 * expected message and, when needed, CompareOptions. The cases cover what the comparison ignores,
 * how paths number siblings and texts, and the two options. Further tests check that long texts
 * are cut around the difference and that very deep trees compare without a depth failure.
 */
#include "xml/compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using oru::xml::CompareOptions;
using oru::xml::compareXml;

// One table row; options defaults to a plain CompareOptions, so most rows use the default
// comparison.
struct Case {
    const char* name;
    std::string a, b;
    std::optional<std::string> difference;  // nothing: equal
    CompareOptions options = {};
};

TEST(XmlCompare, ReportsTheFirstDifferenceWithItsPath) {
    CompareOptions blanks;
    blanks.ignoreWhitespaceText = true;
    CompareOptions anyOrder;
    anyOrder.ignoreAttributeOrder = true;
    // A path numbers an element only among siblings with the same name. In w:p, w:tbl, w:p, w:p
    // the last w:p is [3], because the w:tbl is not counted, and a single child such as /a/b gets
    // no index. Texts are numbered among texts, as in /a/text()[2].
    const Case cases[] = {
        {"identical", "<a x='1'><b>t</b></a>", "<a x=\"1\"><b>t</b></a>", std::nullopt},
        {"declaration, comments and PIs do not matter", "<?xml version='1.0'?><a><!--c--><b/></a>", "<a><b></b><?p?></a>",
         std::nullopt},
        {"CDATA beside text reads as one text", "<a>x<![CDATA[<y>]]>z</a>", "<a>x&lt;y&gt;z</a>", std::nullopt},
        {"attribute value, with the element's position among same-named siblings",
         "<w:document><w:body><w:p/><w:tbl/><w:p/><w:p w:rsidR='x'/></w:body></w:document>",
         "<w:document><w:body><w:p/><w:tbl/><w:p/><w:p w:rsidR='y'/></w:body></w:document>",
         "/w:document/w:body/w:p[3]/@w:rsidR: 'x' vs 'y'"},
        {"attribute missing on the second side", "<a><b k='v'/></a>", "<a><b/></a>", "/a/b/@k: 'v' vs (missing)"},
        {"attribute missing on the first side", "<a/>", "<a k='v'/>", "/a/@k: (missing) vs 'v'"},
        {"attribute order", "<a x='1' y='2'/>", "<a y='2' x='1'/>", "/a: attribute 1 is @x vs @y"},
        {"attribute order ignored when asked", "<a x='1' y='2'/>", "<a y='2' x='1'/>", std::nullopt, anyOrder},
        {"root name", "<a/>", "<b/>", "/: <a> vs <b>"},
        {"child element name", "<a><b/><c/></a>", "<a><b/><d/></a>", "/a: child 2 is <c> vs <d>"},
        {"element against text", "<a><b/></a>", "<a>t</a>", "/a: child 1 is <b> vs text 't'"},
        {"text", "<a><b>one</b><b>two</b></a>", "<a><b>one</b><b>twO</b></a>", "/a/b[2]/text(): 'two' vs 'twO'"},
        {"texts counted among texts", "<a>x<b/>y</a>", "<a>x<b/>z</a>", "/a/text()[2]: 'y' vs 'z'"},
        {"missing child", "<a><b/><c/></a>", "<a><b/></a>", "/a: 2 vs 1 children; the first unmatched is <c>"},
        {"whitespace text counts by default", "<a> <b/></a>", "<a><b/></a>",
         "/a: child 1 is text ' ' vs <b>"},
        {"whitespace text ignored when asked", "<a>\r\n  <b/>\n</a>", "<a><b/></a>", std::nullopt, blanks},
        {"text with only some whitespace still counts", "<a> x <b/></a>", "<a><b/></a>",
         "/a: child 1 is text ' x ' vs <b>", blanks},
        {"the first difference in document order wins", "<a><b><c k='1'/></b><d>x</d></a>",
         "<a><b><c k='2'/></b><d>y</d></a>", "/a/b/c/@k: '1' vs '2'"},
        {"side that does not parse", "<a>", "<a/>",
         "first text does not parse: XML: unclosed element <a> (line 1, column 1)"},
    };
    // For a side that does not parse, only the message prefix is compared; the rest of the
    // expected text is not checked.
    for (const auto& c : cases) {
        auto got = compareXml(c.a, c.b, c.options);
        if (c.difference && c.difference->rfind("first text does not parse", 0) == 0) {
            ASSERT_TRUE(got) << c.name;
            EXPECT_EQ(got->rfind("first text does not parse: ", 0), 0u) << c.name << ": " << *got;
            continue;
        }
        EXPECT_EQ(got, c.difference) << c.name;
    }
}

TEST(XmlCompare, CutsLongTextsAroundTheDifference) {
    // The difference is at character 300 of 500, so the message must keep the middle of the text.
    // It shows the 'B', marks the cut with "...'" and stays under 200 characters.
    std::string a(500, 'a'), b = a;
    b[300] = 'B';
    auto got = compareXml("<t>" + a + "</t>", "<t>" + b + "</t>");
    ASSERT_TRUE(got);
    EXPECT_NE(got->find("...'"), std::string::npos) << *got;
    EXPECT_NE(got->find('B'), std::string::npos) << *got;
    EXPECT_LT(got->size(), 200u) << *got;
}

TEST(XmlCompare, HandlesDeepTrees) {
    // Deeper than any recursive walk should go; the parse itself runs without a depth limit.
    constexpr int kDepth = 50000;
    // Both texts nest 50000 <e> elements and differ only in the innermost text, x against y, so
    // the reported path ends in /text().
    std::string a, b;
    for (int i = 0; i < kDepth; ++i) a += "<e>";
    b = a + "y";
    a += "x";
    for (int i = 0; i < kDepth; ++i) {
        a += "</e>";
        b += "</e>";
    }
    // max_depth 0 lifts the parser's nesting limit; the default of 1000 would fail these texts
    // before any comparison.
    oru::xml::ParseOptions unlimited;
    unlimited.max_depth = 0;
    EXPECT_EQ(compareXml(a, a, {}, unlimited), std::nullopt);
    auto got = compareXml(a, b, {}, unlimited);
    ASSERT_TRUE(got);
    EXPECT_NE(got->find("/text(): 'x' vs 'y'"), std::string::npos);
}

}  // namespace
