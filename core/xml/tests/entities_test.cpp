/*
 * Checks the entity layer in both directions. decode_entities turns numeric references to scalar
 * values and the five predefined names into UTF-8, and leaves every other ampersand sequence as
 * written. encode_text and encode_attr escape for element text and for attribute values. The
 * append_encoded_* functions and count_forbidden drop and count characters that XML 1.0 forbids.
 * The last test checks that decoding undoes either encoding.
 */
#include "xml/entities.h"

#include <gtest/gtest.h>

namespace {

using oru::xml::decode_entities;

// name labels the case in a failure message; in is the input and out the expected decoded result.
struct Case {
    const char* name;
    std::string in, out;
};

TEST(XmlEntities, DecodesScalarValuesAndPredefinedNames) {
    const Case cases[] = {
        {"decimal", "&#65;", "A"},
        {"hex", "&#x41;&#x00e9;", "A\xC3\xA9"},
        {"hex above the BMP is one character", "&#x1F600;", "\xF0\x9F\x98\x80"},
        {"decimal above the BMP", "&#128512;", "\xF0\x9F\x98\x80"},
        {"largest scalar", "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"zero is a scalar value", "a&#0;b", std::string("a\0b", 3)},
        {"five names", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"surrogate stays", "&#xD800;&#55296;", "&#xD800;&#55296;"},
        {"past U+10FFFF stays", "&#x110000;&#99999999999999999999;", "&#x110000;&#99999999999999999999;"},
        {"unknown name stays", "&nbsp;&copy;", "&nbsp;&copy;"},
        {"names are case-sensitive", "&AMP;&Lt;", "&AMP;&Lt;"},
        {"upper-case X is no hex reference", "&#X41;", "&#X41;"},
        {"no semicolon", "&amp &#65 &lt", "&amp &#65 &lt"},
        {"empty references", "&; &#; &#x;", "&; &#; &#x;"},
        {"lone ampersands", "a & b &", "a & b &"},
        {"reference after a failed one", "&&amp;&#&#65;", "&&&#A"},
        {"not decoded twice", "&amp;lt;", "&lt;"},
        {"no references", "plain text", "plain text"},
    };
    // Each input is scanned once, left to right. In "&&amp;&#&#65;" the first & and the bare &#
    // are kept as text, then &amp; and &#65; decode, giving "&&&#A". "&amp;lt;" yields "&lt;"
    // because decoded output is never scanned again.
    for (const auto& c : cases) EXPECT_EQ(decode_entities(c.in), c.out) << c.name;
}

TEST(XmlEntities, EncodesTextAndAttributeValues) {
    // Text encoding leaves both quote characters alone, while attribute encoding turns " into
    // &quot;; neither escapes the apostrophe.
    EXPECT_EQ(oru::xml::encode_text("a<b>&c\"d'e"), "a&lt;b&gt;&amp;c\"d'e");
    EXPECT_EQ(oru::xml::encode_attr("a<b>&c\"d'e"), "a&lt;b&gt;&amp;c&quot;d'e");
    EXPECT_EQ(oru::xml::encode_text(""), "");
    // A reader turns a literal tab, line feed or carriage return in a value into a space, and a
    // carriage return in text into a line feed: each is written as a reference instead.
    EXPECT_EQ(oru::xml::encode_attr("\xC3\xA9\t\n\r"), "\xC3\xA9&#9;&#10;&#13;");
    EXPECT_EQ(oru::xml::encode_text("a\tb\nc\r\nd"), "a\tb\nc&#13;\nd");
}

// left is the number of characters both encoders drop, and the count count_forbidden must report.
// The expected text and attr results differ only where attribute encoding writes tab and line feed
// as references.
TEST(XmlEntities, LeavesOutWhatXmlForbidsAndCountsIt) {
    struct Case {
        const char* name;
        std::string in, text, attr;
        std::size_t left;
    };
    const Case cases[] = {
        {"NUL, SOH and ESC", std::string("a\0b\x01" "c\x1B" "d", 7), "abcd", "abcd", 3},
        {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz", "xyz", 2},
        {"U+FFFD and other EF lead bytes stay", "\xEF\xBF\xBD\xEF\xBC\x81", "\xEF\xBF\xBD\xEF\xBC\x81",
         "\xEF\xBF\xBD\xEF\xBC\x81", 0},
        {"a truncated EF sequence stays", "a\xEF\xBF", "a\xEF\xBF", "a\xEF\xBF", 0},
        {"allowed controls", "\t\n", "\t\n", "&#9;&#10;", 0},
    };
    // Each encoder appends to its own fresh string, so each expected output is exactly what one
    // call wrote.
    for (const auto& c : cases) {
        std::string text, attr;
        EXPECT_EQ(oru::xml::append_encoded_text(text, c.in), c.left) << c.name;
        EXPECT_EQ(oru::xml::append_encoded_attr(attr, c.in), c.left) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(attr, c.attr) << c.name;
        EXPECT_EQ(oru::xml::count_forbidden(c.in), c.left) << c.name;
    }
}

// None of the samples contain a forbidden character, so decoding an encoded sample must give it
// back byte for byte, including the tab, CR and LF that go out as references.
TEST(XmlEntities, EncodedTextDecodesBack) {
    const std::string samples[] = {"&amp;", "<&>\"'", "&#65;", "x & y < z", "", "\t\r\n \xC3\xA9"};
    for (const auto& s : samples) {
        EXPECT_EQ(decode_entities(oru::xml::encode_text(s)), s);
        EXPECT_EQ(decode_entities(oru::xml::encode_attr(s)), s);
    }
}

}  // namespace
