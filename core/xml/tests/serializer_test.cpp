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
