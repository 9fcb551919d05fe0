#include "xml/entities.h"

#include <gtest/gtest.h>

namespace {

using oru::xml::decode_entities;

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
    for (const auto& c : cases) EXPECT_EQ(decode_entities(c.in), c.out) << c.name;
}

TEST(XmlEntities, EncodesTextAndAttributeValues) {
    EXPECT_EQ(oru::xml::encode_text("a<b>&c\"d'e"), "a&lt;b&gt;&amp;c\"d'e");
    EXPECT_EQ(oru::xml::encode_attr("a<b>&c\"d'e"), "a&lt;b&gt;&amp;c&quot;d'e");
    EXPECT_EQ(oru::xml::encode_text(""), "");
    EXPECT_EQ(oru::xml::encode_attr("\xC3\xA9\t\n"), "\xC3\xA9\t\n");
}

TEST(XmlEntities, EncodedTextDecodesBack) {
    const std::string samples[] = {"&amp;", "<&>\"'", "&#65;", "x & y < z", ""};
    for (const auto& s : samples) {
        EXPECT_EQ(decode_entities(oru::xml::encode_text(s)), s);
        EXPECT_EQ(decode_entities(oru::xml::encode_attr(s)), s);
    }
}

}  // namespace
