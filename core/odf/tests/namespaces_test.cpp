// Declaring exactly the namespace prefixes a written part uses, and reading source root tags.
#include <gtest/gtest.h>

#include "odf/errors.h"
#include "odf/namespaces.h"
#include "odf/root_attrs.h"
#include "xml/parser.h"
#include "xml/serializer.h"

using namespace oru;
using namespace oru::odf;

namespace {
std::string declared(std::string_view text, const NamespaceMap& carried = {}) {
    xml::Document src = xml::parse(text);
    xml::Document out;
    return xml::serialize_node(declareNamespaces(out, src.root(), carried));
}
}  // namespace

TEST(OdfNamespaces, DeclaresUsedPrefixesAfterTheLastDeclaration) {
    EXPECT_EQ(declared("<office:r xmlns:office=\"O\" a=\"1\"><loext:x text:y=\"2\"/></office:r>"),
              "<office:r xmlns:office=\"O\" xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" "
              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" a=\"1\"><loext:x text:y=\"2\"/></office:r>");
    // No declarations at all: the new ones go first.
    EXPECT_EQ(declared("<dc:t a=\"1\"/>"), "<dc:t xmlns:dc=\"http://purl.org/dc/elements/1.1/\" a=\"1\"/>");
}

TEST(OdfNamespaces, CarriedUrisWinAndInnerDeclarationsCount) {
    NamespaceMap carried{{"text", "urn:my-text"}, {"calcext", "urn:calcext"}};
    EXPECT_EQ(declared("<r><text:p/><calcext:q/></r>", carried),
              "<r xmlns:calcext=\"urn:calcext\" xmlns:text=\"urn:my-text\"><text:p/><calcext:q/></r>");
    // Declared on the element that uses it: nothing to add; xml: is always declared.
    EXPECT_EQ(declared("<r><foo:p xmlns:foo=\"F\" xml:id=\"a\"/></r>"), "<r><foo:p xmlns:foo=\"F\" xml:id=\"a\"/></r>");
}

TEST(OdfNamespaces, FormulaValuesUseKnownPrefixesOnly) {
    EXPECT_EQ(declared("<r table:formula=\"of:=SUM([.A1])\"/>"),
              "<r xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
              "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" table:formula=\"of:=SUM([.A1])\"/>");
    // An unknown name before the colon in a value is just text.
    EXPECT_EQ(declared("<r text:formula=\"zz:1+1\"/>"),
              "<r xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" text:formula=\"zz:1+1\"/>");
}

TEST(OdfNamespaces, UnknownPrefixIsARenderError) {
    try {
        declared("<r><mystery:x/></r>");
        FAIL();
    } catch (const RenderError& e) {
        EXPECT_EQ(e.code(), "odf/render-error/namespace");
        EXPECT_STREQ(e.what(), "odf: namespace prefix \"mystery\" is used but not declared");
    }
    // Unknown prefix on an attribute, deep down.
    EXPECT_THROW(declared("<r><a><b><c zz:q=\"1\"/></b></a></r>"), RenderError);
}

TEST(OdfRootAttrs, FirstStartTagOnly) {
    std::string big = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <fake:root x=\"1\"> -->"
                      "<!DOCTYPE r [ <!ENTITY e \"<notit>\"> ]>"
                      "<office:document-content xmlns:office=\"O\" office:version=\"1.2\" q=\"a>b\">";
    big += std::string(10000, 'x');  // the rest is never parsed
    big += "<unclosed";
    auto attrs = rootAttrsOf(big);
    ASSERT_EQ(attrs.size(), 3u);
    EXPECT_EQ(attrs[0].name, "xmlns:office");
    EXPECT_EQ(attrs[1].value, "1.2");
    EXPECT_EQ(attrs[2].value, "a>b");
    // A start tag past the first 4096 bytes is found by doubling.
    std::string late = "<!--" + std::string(9000, '-') + "-->" + "<r a=\"1\"/>";
    ASSERT_EQ(rootAttrsOf(late).size(), 1u);
    EXPECT_TRUE(rootAttrsOf("no xml here").empty());
    EXPECT_TRUE(rootAttrsOf("<r a=1>").empty());
    EXPECT_TRUE(rootAttrsOf("<r a=\"1\"").empty());
}

TEST(OdfNamespaces, NamesThatCouldNotBeReadBackAreRefused) {
    xml::Document d;
    xml::Node bad = d.el("r", {{"a\"", ""}});
    xml::Document out;
    try {
        declareNamespaces(out, bad, {});
        FAIL();
    } catch (const RenderError& e) {
        EXPECT_EQ(e.code(), "odf/render-error/name");
    }
    EXPECT_THROW(declareNamespaces(out, d.el("r", {}, {d.el("x y")}), {}), RenderError);
    EXPECT_NO_THROW(declareNamespaces(out, d.el("r", {{"\xC3\xA9t\xC3\xA9", "1"}}), {}));
}
