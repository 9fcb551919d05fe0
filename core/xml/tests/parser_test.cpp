/*
 * Tests the XML parser by comparing dumped record trees. parse reads a text into a Document whose
 * root keeps names, attribute order and text as written. It skips declarations, comments, PIs and
 * document type declarations, decodes references, and throws XmlParseError with message, line,
 * column and offset on malformed input. Further tests cover the depth limit, many repeated
 * attributes, records outliving the input, Node lookups, structural equality, and agreement with
 * parse_without_shortcuts.
 */
#include "xml/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/tests/dump.h"
#include "xml/serializer.h"

namespace {

using oru::xml::parse;
using oru::xml::XmlParseError;
using oru::xml::testing::dump;

// Renders the parsed root in dump form, so each case compares a single string, and adjacent text
// records show up as separate quoted items.
std::string parsed(std::string_view text) { return dump(parse(text).root()); }

// tree is the expected dump of the root: name[attr=value ...](children), with text in quotes.
struct TreeCase {
    const char* name;
    std::string in;
    std::string tree;
};

TEST(XmlParse, BuildsRecordsAsWritten) {
    const TreeCase cases[] = {
        {"qualified names and namespace declarations stay as written",
         R"(<w:document xmlns:w="urn:w" xmlns="urn:d"><w:p w:rsidR="00A1"/></w:document>)",
         "w:document[xmlns:w=urn:w xmlns=urn:d](w:p[w:rsidR=00A1])"},
        {"attribute order is the source's", R"(<a z="1" b="2" m="3"/>)", "a[z=1 b=2 m=3]"},
        {"a repeated attribute keeps its first place and last value", R"(<a x="1" y="2" x="3"/>)", "a[x=3 y=2]"},
        {"attribute without = gets the empty value", R"(<a b c="d"/>)", "a[b= c=d]"},
        {"whitespace around =", "<a b = 'x'\n\tc\n=\n\"y\"/>", "a[b=x c=y]"},
        {"> inside quoted values", R"(<a b="x>y" c='>'>t</a>)", "a[b=x>y c=>](\"t\")"},
        {"other quote inside a value", R"(<a b="it's" c='say "hi"'/>)", "a[b=it's c=say \"hi\"]"},
        {"values are entity-decoded", R"(<a b="&lt;&amp;&#65;&quot;"/>)", "a[b=<&A\"]"},
        {"start and end tag with nothing between", "<a></a>", "a"},
        {"end tag name is trimmed", "<a><b></b \n></a>", "a(b)"},
        {"whitespace-only text stays", "<a> <b/>  <c/>\n</a>", "a(\" \",b,\"  \",c,\"\n\")"},
        {"text and CDATA are never merged", "<a>x<![CDATA[<&amp;>]]>y</a>", "a(\"x\",\"<&amp;>\",\"y\")"},
        {"empty CDATA is a text record", "<a><![CDATA[]]></a>", "a(\"\")"},
        {"text outside the root is dropped", "junk &bad; <a>t</a> more <!-- c --> tail", "a(\"t\")"},
        {"declaration, PIs and comments are skipped",
         "<?xml version=\"1.0\"?><!-- c --><a><?pi x?>1<!-- <b> -->2</a><?after?>", "a(\"1\",\"2\")"},
        {"byte-order mark skipped", "\xEF\xBB\xBF<a/>", "a"},
        {"text is entity-decoded", "<a>&lt;x&gt; &amp;amp; &#x1F600; &nbsp;</a>",
         "a(\"<x> &amp; \xF0\x9F\x98\x80 &nbsp;\")"},
        {"nesting and document order", "<r><a><b>1</b>2</a><c/>3</r>", "r(a(b(\"1\"),\"2\"),c,\"3\")"},
        {"self-closing with space", "<a><b /></a>", "a(b)"},
        {"UTF-8 names and text", "<é ü=\"ö\">日本</é>", "é[ü=ö](\"日本\")"},
    };
    // For x="1" y="2" x="3" the dump is a[x=3 y=2]: the later value replaces the earlier one in
    // its original slot. Text next to a CDATA section stays a separate record, and text before or
    // after the root leaves no record at all.
    for (const auto& c : cases) EXPECT_EQ(parsed(c.in), c.tree) << c.name;
}

// A document type declaration is skipped whole: entities it declares, internal or external, are
// never expanded, so nothing outside the text is read and nothing multiplies.
TEST(XmlParse, IgnoresDocumentTypeDeclarations) {
    const TreeCase cases[] = {
        {"billion laughs",
         "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
         "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>",
         "lolz(\"&lol3;\")"},
        {"external entity", "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>", "r(\"&xxe;\")"},
        {"external DTD", "<!DOCTYPE r SYSTEM \"http://example.invalid/x.dtd\"><r a=\"&ent;\"/>", "r[a=&ent;]"},
        {"parameter entities", "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r>&e;</r>", "r(\"&e;\")"},
    };
    // Each expected dump keeps the entity reference as literal text, such as "&lol3;", showing
    // that no declared entity was expanded.
    for (const auto& c : cases) EXPECT_EQ(parsed(c.in), c.tree) << c.name;
}

// line and column are 1-based, and the column counts characters rather than bytes.
struct ErrorCase {
    const char* name;
    std::string in;
    std::string message;
    std::size_t line, column;
};

TEST(XmlParse, RefusesMalformedTextWithMessageAndPlace) {
    const ErrorCase cases[] = {
        {"unclosed element (innermost named)", "<a>\n  <b>\n    <c/>", "XML: unclosed element <b>", 2, 3},
        {"mismatched end tag", "<a>\n<b></a>", "XML: mismatched end tag </a> (expected </b>)", 2, 4},
        {"end tag with nothing open", "<a/></b>", "XML: mismatched end tag </b> (expected </\xE2\x88\x85>)", 1, 5},
        {"multiple roots", "<a/>\n<b/>", "XML: multiple root elements", 2, 1},
        {"no root", "<?xml version='1.0'?> text only", "XML: no root element", 1, 32},
        {"empty text", "", "XML: no root element", 1, 1},
        {"unterminated start tag", "<a>\n<b x=\"1\"", "XML: unterminated start tag", 2, 1},
        {"unterminated quote in tag", "<a x='1>", "XML: unterminated start tag", 1, 1},
        {"unterminated end tag", "<a></a", "XML: unterminated end tag", 1, 4},
        {"unterminated comment", "<a><!-- x -></a>", "XML: unterminated comment", 1, 4},
        {"unterminated processing instruction", "<?xml version='1.0'", "XML: unterminated processing instruction", 1, 1},
        {"unterminated CDATA", "<a><![CDATA[x]]</a>", "XML: unterminated CDATA", 1, 4},
        {"unterminated declaration", "<!DOCTYPE a", "XML: unterminated declaration", 1, 1},
        {"unterminated internal subset", "<!DOCTYPE a [<!ENTITY x 'y'> ] ><a/>", "XML: unterminated declaration", 1, 1},
        {"unquoted attribute", "<a\n  b=1/>", "XML: unquoted attribute \"b\"", 2, 3},
        {"= at the end", "<a b=/>", "XML: unquoted attribute \"b\"", 1, 4},
        {"unterminated attribute", "<a \"b=\">\"/>", "XML: unterminated attribute \"\"b\"", 1, 4},
        {"column counts characters, not bytes", "<é>日本<x", "XML: unterminated start tag", 1, 6},
    };
    for (const auto& c : cases) {
        try {
            parse(c.in);
            ADD_FAILURE() << c.name << ": parsed";
        } catch (const XmlParseError& e) {
            EXPECT_EQ(e.code(), "xml/parse-error") << c.name;
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_EQ(e.column(), c.column) << c.name;
        }
    }
}

// Malformed cases of the conformance kind that this parser accepts by design: the declaration's
// encoding is not read (callers decode the bytes), and references that are not scalar values stay
// as written.
TEST(XmlParse, AcceptsWhatTheTextModelAllows) {
    // The declared encoding is never read, so an unusual name still parses.
    EXPECT_EQ(parsed("<?xml version=\"1.0\" encoding=\"EBCDIC\"?><a>x</a>"), "a(\"x\")");
    // &#0; decodes to a NUL byte, while the surrogate and the value past U+10FFFF stay as written.
    EXPECT_EQ(parsed("<a>&#xD800;&#x110000;&#0;</a>"), std::string("a(\"&#xD800;&#x110000;") + '\0' + "\")");
}

TEST(XmlParse, LimitsNestingDepth) {
    // Builds depth nested d elements around one self-closing leaf, then closes them all.
    auto nested = [](std::size_t depth) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i) s += "<d>";
        s += "<leaf/>";  // self-closing elements do not count
        for (std::size_t i = 0; i < depth; ++i) s += "</d>";
        return s;
    };
    // Exactly 1000 open elements are allowed; the 1001st open element triggers the error.
    EXPECT_NO_THROW(parse(nested(1000)));
    try {
        parse(nested(1001));
        ADD_FAILURE() << "1001 levels parsed";
    } catch (const XmlParseError& e) {
        EXPECT_EQ(e.code(), "xml/parse-error");
        EXPECT_STREQ(e.what(), "XML: elements nested deeper than 1000");
        // Offset 3000 is the byte where the 1001st <d> starts: 1000 earlier tags of three bytes
        // each.
        EXPECT_EQ(e.offset(), 3000u);
    }
    // Far beyond the limit (hostile input): refused at the limit, never a stack overflow.
    EXPECT_THROW(parse(nested(100000)), XmlParseError);
    // Without a limit the parser itself loops, and so do the serializer and text_content.
    auto doc = parse(nested(100000), {.max_depth = 0});
    // Each level writes <d> and </d>, 3 + 4 = 7 bytes, and <leaf/> adds 7 more, giving 100000 * 7
    // + 7.
    EXPECT_EQ(oru::xml::serialize_node(doc.root()).size(), 100000 * 7 + 7);
    EXPECT_EQ(doc.root().text_content(), "");
}

// Hostile sizes: many attributes with one name, long values; the work stays proportionate.
TEST(XmlParse, HandlesManyAttributes) {
    // 100000 attributes all named x, then 1000 distinct names y0 to y999. The repeated x collapses
    // to one attribute in first place holding the last value 99999, so 1001 attributes remain.
    std::string s = "<a";
    for (int i = 0; i < 100000; ++i) s += " x=\"" + std::to_string(i) + "\"";
    for (int i = 0; i < 1000; ++i) s += " y" + std::to_string(i) + "=\"v\"";
    s += "/>";
    auto doc = parse(s);
    ASSERT_EQ(doc.root().attrs().size(), 1001u);
    EXPECT_EQ(doc.root().attrs()[0].name, "x");
    EXPECT_EQ(doc.root().attrs()[0].value, "99999");
    EXPECT_EQ(doc.root().attrs()[1].name, "y0");
    EXPECT_EQ(doc.root().attrs()[1000].name, "y999");
}

// The source text is overwritten after parsing, yet the dump still shows the original names and
// values, so records do not depend on the input buffer.
TEST(XmlParse, RecordsOutliveTheInputText) {
    oru::xml::Document doc;
    {
        std::string text = "<a b=\"&amp;1\">x<c/></a>";
        doc = parse(text);
        text.assign(text.size(), '#');
    }
    EXPECT_EQ(dump(doc.root()), "a[b=&1](\"x\",c)");
}

TEST(XmlNode, LooksUpChildrenAttributesAndText) {
    auto doc = parse("<w:p w:a=\"1\"><w:r><w:t>Hello</w:t></w:r>x<w:r><w:t xml:space=\"preserve\"> world</w:t>"
                     "<w:tab/></w:r></w:p>");
    const auto& p = doc.root();
    // attr returns an empty optional for a missing name, and attr_or falls back to its default.
    // Names match as written, so "a" does not find "w:a".
    EXPECT_EQ(p.attr("w:a"), "1");
    EXPECT_FALSE(p.attr("a").has_value());
    EXPECT_EQ(p.attr_or("w:b", "none"), "none");
    ASSERT_NE(p.find_child("w:r"), nullptr);
    // find_child points at the first matching direct child; runs[1] is children()[2] because the
    // text "x" sits between the two runs.
    EXPECT_EQ(p.find_child("w:r"), &p.children()[0]);
    EXPECT_EQ(p.find_child("w:t"), nullptr);  // children only, not descendants
    auto runs = p.find_all("w:r");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1], &p.children()[2]);
    EXPECT_TRUE(runs[1]->find_all("w:x").empty());
    // text_content joins all descendant text in document order, including the leading space of "
    // world"; w:tab contributes nothing.
    EXPECT_EQ(p.text_content(), "Hellox world");
    // The free text_content accepts the null that find_child returns for a missing child and
    // yields an empty string.
    EXPECT_EQ(oru::xml::text_content(p.find_child("none")), "");
    EXPECT_EQ(oru::xml::text_content(runs[1]->find_child("w:tab")), "");
    EXPECT_EQ(p.children()[1].text_content(), "x");
}

TEST(XmlNode, ComparesStructurally) {
    // b has a single-quoted attribute and a comment, yet equals a, since comments leave no record.
    // c differs in its text, and d has an extra text record.
    auto a = parse("<a x=\"1\"><b>t</b></a>");
    auto b = parse("<a x='1'><b>t</b><!-- c --></a>");
    auto c = parse("<a x=\"1\"><b>u</b></a>");
    auto d = parse("<a x=\"1\"><b>t</b>u</a>");
    EXPECT_EQ(a.root(), b.root());
    EXPECT_NE(a.root(), c.root());
    EXPECT_NE(a.root(), d.root());
}

}  // namespace

namespace {

// Common tags are read in one pass, odd ones by the general reading; both must agree.
TEST(XmlParse, ShortcutsAgreeWithTheGeneralReading) {
    // Several inputs are malformed, so the two readings must also agree on error message and byte
    // offset, not only on trees.
    const std::string texts[] = {
        "<a b=\"1\" c='2'><d/><e f=\"&amp;\"/>t</a>",
        "<a/b c=\"1\"/>", "<a b/>", "<a b c=\"1\">x</a>", "<a \"b=\">\"/>", "<a b=\"x\"/c>y</a>",
        "<a b =\"1\"/>", "<a b= '1' />", "<a\tb=\"1\"\n/>", "<a b='>'>x</a >", "<a x=\"1\"></ a>", "<a></a\t>",
        "<a b=\"&lt;\" b=\"&gt;\"/>", "<a b=\"1\"c=\"2\"/>", "<a =\"1\"/>", "<a b=\"1\" / >", "<a'b'>x</a'b'>",
        "<a><b></a>", "<a x='1", "<a x=1>", "<a/><b/>", "<a></b>",
    };
    // Each outcome becomes one string, either the dump or "error: " plus the message and offset,
    // so a success and a failure compare the same way.
    for (const auto& t : texts) {
        std::string fast, general;
        try {
            fast = dump(parse(t).root());
        } catch (const XmlParseError& e) {
            fast = std::string("error: ") + e.what() + " at " + std::to_string(e.offset());
        }
        try {
            general = dump(oru::xml::detail::parse_without_shortcuts(t).root());
        } catch (const XmlParseError& e) {
            general = std::string("error: ") + e.what() + " at " + std::to_string(e.offset());
        }
        EXPECT_EQ(fast, general) << t;
    }
}

}  // namespace
