/*
 * Tests the JSON form of records. to_json writes an element as type, name, attrs and children, and
 * a text record as type and value. from_json builds records into a given Document and must accept
 * what to_json wrote. Any input that is not exactly one well-formed record is refused with the
 * code xml/bad-record.
 */
#include "xml/json.h"

#include <gtest/gtest.h>

#include "xml/tests/dump.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace {

TEST(XmlJson, WritesRecords) {
    auto doc = oru::xml::parse("<w:p a=\"1\" b=\"x&quot;\">t\n<w:r/></w:p>");
    EXPECT_EQ(oru::xml::to_json(doc.root()),
              R"({"type":"element","name":"w:p","attrs":{"a":"1","b":"x\""},"children":[)"
              R"({"type":"text","value":"t\n"},{"type":"element","name":"w:r","attrs":{},"children":[]}]})");
}

TEST(XmlJson, ReadsWhatItWrites) {
    // The source mixes a control-character reference, an empty attribute, a character above the
    // BMP and a CDATA section, so the round trip covers escaping and non-ASCII text.
    auto doc = oru::xml::parse("<r z=\"&#1;\" a=\"\"><x>\xF0\x9F\x98\x80</x><![CDATA[c]]>d</r>");
    oru::xml::Document built;
    auto back = oru::xml::from_json(built, oru::xml::to_json(doc.root()));
    EXPECT_EQ(back, doc.root());
}

TEST(XmlJson, ReadsPageRecords) {
    oru::xml::Document doc;
    // Keys may come in any order, and attrs and children may be left out. Number, boolean and null
    // attribute values become text, with 1e21 written as 1e+21. The repeated key n keeps its first
    // place and its last value, -3.
    auto n = oru::xml::from_json(doc, R"( { "children": [ {"type":"text","value":"\u00e9\ud83d\ude00"} ],
        "attrs": {"n": 12, "f": 1.5, "e": 1e21, "t": true, "z": null, "s": "\"", "n": -3},
        "name": "e", "type": "element" } )");
    EXPECT_EQ(oru::xml::serialize_node(n),
              "<e n=\"-3\" f=\"1.5\" e=\"1e+21\" t=\"true\" z=\"null\" s=\"&quot;\">\xC3\xA9\xF0\x9F\x98\x80</e>");
    auto minimal = oru::xml::from_json(doc, R"({"type":"element","name":"m"})");
    EXPECT_EQ(oru::xml::serialize_node(minimal), "<m/>");
}

TEST(XmlJson, RefusesWhatIsNoRecord) {
    const char* bad[] = {
        "",
        "[]",
        R"({"type":"element"})",
        R"({"type":"comment","value":"x"})",
        R"({"type":"text"})",
        R"({"type":"element","name":"a","attrs":{"x":{}}})",
        R"({"type":"element","name":"a","children":[1]})",
        R"({"type":"element","name":"a"} x)",
        R"({"type":"element","name":"a","attrs":{"x":"1"})",
        R"({"type":"text","value":"\x"})",
        R"({"type":"element","name":"a","extra":1})",
    };
    oru::xml::Document doc;
    // Each input must throw oru::Error with the bad-record code; an input that returns normally is
    // reported as accepted.
    for (const char* j : bad) {
        try {
            oru::xml::from_json(doc, j);
            ADD_FAILURE() << "accepted " << j;
        } catch (const oru::Error& e) {
            EXPECT_EQ(e.code(), "xml/bad-record") << j;
        }
    }
    std::string deep;
    // Two thousand element records are opened and never closed; from_json must throw oru::Error
    // rather than recurse without bound. Only the type is checked here, not the code.
    for (int i = 0; i < 2000; ++i) deep += R"({"type":"element","name":"d","children":[)";
    EXPECT_THROW(oru::xml::from_json(doc, deep), oru::Error);
}

}  // namespace
