#include "xml/serializer.h"

#include <gtest/gtest.h>

#include "xml/tests/dump.h"
#include "xml/parser.h"

namespace {

using oru::xml::parse;
using oru::xml::serialize;
using oru::xml::serialize_node;

TEST(XmlSerialize, WritesTheDeclarationThenTheTree) {
    oru::xml::Document doc;
    auto root = doc.el("w:document", {{"xmlns:w", "urn:w"}, {"w:v", "say \"hi\""}},
                       {doc.el("w:p", {}, {doc.text("a < b & c > d 'e'")}), doc.el("w:p")});
    EXPECT_EQ(serialize(root),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<w:document xmlns:w=\"urn:w\" w:v=\"say &quot;hi&quot;\"><w:p>a &lt; b &amp; c &gt; d 'e'</w:p>"
              "<w:p/></w:document>");
}

struct Case {
    const char* name;
    std::string in, out;
};

TEST(XmlSerialize, RoundTripsParsedText) {
    const Case cases[] = {
        {"empty element becomes self-closing", "<a></a>", "<a/>"},
        {"whitespace text written back unchanged", "<a>  <b/> \n </a>", "<a>  <b/> \n </a>"},
        {"CDATA is escaped again", "<a><![CDATA[&amp;<x>]]></a>", "<a>&amp;amp;&lt;x&gt;</a>"},
        {"single quotes become double, apostrophe kept", "<a b='it&apos;s'/>", "<a b=\"it's\"/>"},
        {"> always escaped", "<a b=\">\">></a>", "<a b=\"&gt;\">&gt;</a>"},
        {"unknown references re-escaped", "<a>&nbsp;</a>", "<a>&amp;nbsp;</a>"},
        {"comments, PIs, DOCTYPE dropped", "<!DOCTYPE a><a><!--c--><?p?>x</a>", "<a>x</a>"},
        {"attribute whitespace normalised", "<a  x = \"1\"\n y='2' />", "<a x=\"1\" y=\"2\"/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(serialize_node(parse(c.in).root()), c.out) << c.name;
}

TEST(XmlSerialize, ParseOfSerializeGivesTheSameRecords) {
    const std::string texts[] = {
        "<r a=\"&lt;&amp;&quot;&#9;\"><x>&#x1F600; t</x><y/><![CDATA[ ]]><z/>  z</r>",
        "<w:p xmlns:w=\"u\"><w:r><w:t xml:space=\"preserve\"> a </w:t></w:r></w:p>",
    };
    for (const auto& t : texts) {
        auto first = parse(t);
        auto again = parse(serialize(first.root()));
        EXPECT_EQ(first.root(), again.root()) << t;
    }
}

// Every attribute value and text reads back as it was written: the white space a reader would
// normalise (tab, line feed, carriage return in values; carriage return in text) goes out as
// references, as the source wrote it.
TEST(XmlSerialize, ValuesReadBackAsWritten) {
    const std::string values[] = {
        "line\nfeed",  "tab\there",          "cr\rhere",      "crlf\r\nend", "\n\t\r leading and trailing \r\t\n",
        "a < b & c",   "say \"hi\" it's", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "> &amp; &#10;",
    };
    for (const auto& v : values) {
        oru::xml::Document doc;
        auto root = doc.el("r", {{"o:gfxdata", v}, {"b", v}}, {doc.text(v), doc.el("x", {{"c", v}}), doc.text(v)});
        std::string once = serialize(root);
        auto back = parse(once);
        EXPECT_EQ(back.root().attr_or("o:gfxdata", ""), v);
        EXPECT_EQ(back.root().attr_or("b", ""), v);
        ASSERT_EQ(back.root().children().size(), 3u) << once;
        EXPECT_EQ(back.root().children()[0].value(), v);
        EXPECT_EQ(back.root().children()[1].attr_or("c", ""), v);
        EXPECT_EQ(back.root().children()[2].value(), v);
        // And again: the second round writes the very same text.
        EXPECT_EQ(serialize(back.root()), once);
    }
    // A value parsed from references keeps them on the way out.
    auto vml = parse("<v:shape o:gfxdata=\"UEsD&#xA;BBQ&#xD;&#xA;x&#9;y\"/>");
    EXPECT_EQ(serialize_node(vml.root()), "<v:shape o:gfxdata=\"UEsD&#10;BBQ&#13;&#10;x&#9;y\"/>");
}

// Characters XML 1.0 forbids (sources may carry them as references) are left out and counted,
// so that what is written always parses.
TEST(XmlSerialize, LeavesOutForbiddenCharacters) {
    auto src = parse("<p a=\"x&#1;y\">one&#x1B;two&#0;three<q>&#xFFFF;</q></p>");
    EXPECT_EQ(src.root().attr_or("a", ""), std::string("x\x01y"));
    std::size_t left = 0;
    std::string out = serialize(src.root(), &left);
    EXPECT_EQ(left, 4u);
    EXPECT_EQ(out, std::string(oru::xml::kDeclaration) + "<p a=\"xy\">onetwothree<q></q></p>");
    auto back = parse(out);
    EXPECT_EQ(back.root().text_content(), "onetwothree");
    std::size_t none = 0;
    serialize_node(parse("<p a=\"&#9;\">&#13;</p>").root(), &none);
    EXPECT_EQ(none, 0u);
}

TEST(XmlSerialize, WritesTextRecordsAlone) {
    oru::xml::Document doc;
    EXPECT_EQ(serialize_node(doc.text("1 < 2")), "1 &lt; 2");
    EXPECT_EQ(serialize_node(doc.el("e", {{"n", "3"}})), "<e n=\"3\"/>");
}

// Builders copy strings, so records outlive the caller's buffers; children are copied shallowly
// and may come from another document that stays alive.
TEST(XmlDocument, BuildsRecordsFromOtherTrees) {
    auto source = parse("<a><kept x=\"1\">t</kept></a>");
    oru::xml::Document doc;
    oru::xml::Node built;
    {
        std::string name = "new", value = "v";
        built = doc.el(name, {{"k", value}}, {source.root().children()[0], doc.text(value)});
        name.assign("zzz");
        value.assign("zzz");
    }
    doc.set_root(built);
    EXPECT_EQ(serialize_node(doc.root()), "<new k=\"v\"><kept x=\"1\">t</kept>v</new>");
}

}  // namespace
