// The bridge calls behind the page's `xml` module.
#include <gtest/gtest.h>

#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;

// xml.parse drops the declaration and decodes "&lt;" to "<". An element without children is given
// "attrs":{} and "children":[]. xml.serialize encodes the value again, puts the declaration first
// and writes w:r self-closing.
TEST(XmlCalls, ParseAndSerializeThroughTheBridge) {
    auto parsed = dispatch("xml.parse", "<?xml version=\"1.0\"?>\n<w:p a=\"&lt;1\">x<w:r/></w:p>");
    ASSERT_TRUE(parsed.ok) << parsed.bytes;
    EXPECT_EQ(parsed.bytes, R"({"type":"element","name":"w:p","attrs":{"a":"<1"},"children":[)"
                            R"({"type":"text","value":"x"},{"type":"element","name":"w:r","attrs":{},"children":[]}]})");
    auto written = dispatch("xml.serialize", parsed.bytes);
    ASSERT_TRUE(written.ok) << written.bytes;
    EXPECT_EQ(written.bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:p a=\"&lt;1\">x<w:r/></w:p>");
    // serializeNode accepts a text record and writes it without a declaration.
    auto node = dispatch("xml.serializeNode", R"({"type":"text","value":"a&b"})");
    ASSERT_TRUE(node.ok);
    EXPECT_EQ(node.bytes, "a&amp;b");
}

TEST(XmlCalls, ReportCodesAndMessages) {
    // A failed call returns ok as false and a JSON object with only the error's code and message;
    // the error's place is not included in the bytes.
    auto bad = dispatch("xml.parse", "<a><b></a>");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.bytes, R"x({"code":"xml/parse-error","message":"XML: mismatched end tag </a> (expected </b>)"})x");
    // A text record given to xml.serialize is refused with xml/bad-record.
    auto not_root = dispatch("xml.serialize", R"({"type":"text","value":"x"})");
    EXPECT_FALSE(not_root.ok);
    EXPECT_NE(not_root.bytes.find("\"code\":\"xml/bad-record\""), std::string::npos);
}

}  // namespace
