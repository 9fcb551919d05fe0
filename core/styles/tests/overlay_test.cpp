// Styles defined in the editor lay over the source's: a redefinition of a source style, and a new
// style based on a source style (and on another definition), with the list level's indent on top.
#include <gtest/gtest.h>

#include "docxdoc/docxdoc.h"
#include "docxdoc/tests/fixture.h"
#include "json/json.h"
#include "model/node.h"
#include "styles/styles.h"
#include "styles/tests/helpers.h"

using namespace oru;
using namespace oru::styles::test;

namespace {

const char* kStyles = R"x(
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>
  <w:pPr><w:spacing w:before="100" w:after="200"/></w:pPr><w:rPr><w:sz w:val="24"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:basedOn w:val="Normal"/>
  <w:pPr><w:ind w:left="400"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>)x";

model::Value js(std::string_view text) { return json::parse_json(text); }

}  // namespace

TEST(DefinedOverlay, DefinitionsLayOverTheirBase) {
    auto opened = docxdoc::open(docxdoc::test::docx("<w:p/>", {docxdoc::test::stylesPart(kStyles)}));
    model::DocumentOptions o;
    o.format = "docx";
    o.source = opened.doc->source;
    o.styles = {
        {"Normal", js(R"({"name":"Normal","kind":"paragraph","defined":{"base":"Normal","props":{},"marks":{"bold":true}}})")},
        {"Quote", js(R"({"name":"Quote","kind":"paragraph"})")},
        {"Fancy", js(R"({"name":"Fancy","kind":"paragraph","defined":{"base":"Quote","props":{"spacing":{"after":0},"align":"center"},"marks":{"color":"#112233"}}})")},
        {"Fancier", js(R"({"name":"Fancier","kind":"paragraph","defined":{"base":"Fancy","props":{"indent":{"right":50}},"marks":{}}})")},
    };
    o.body = {model::paragraph_node({.id = "p1", .style = std::string("Normal")}),
              model::paragraph_node({.id = "p2", .style = std::string("Quote")}),
              model::paragraph_node({.id = "p3", .style = std::string("Fancy")}),
              model::paragraph_node({.id = "p4", .style = std::string("Fancier")})};
    auto doc = model::create_document(std::move(o));
    auto resolver = styles::resolver_for(*doc);
    auto answer = [&](std::size_t i) { return as_value(resolver->paragraph(*doc->stories.body[i], {})); };

    struct Case {
        std::size_t index;
        std::string path, expected;
    };
    const Case cases[] = {
        // A redefinition of the source style itself: bold even though the source style is not.
        {0, "marks.bold", "true"},
        {0, "marks.size", "12"},
        {0, "props.spacing", R"({"before":100,"after":200})"},
        // A style without a definition stays the source's.
        {1, "marks.bold", "-"},
        {1, "marks.italic", "true"},
        // Based on a source style: its answer, then the definition, spacing field by field.
        {2, "props.spacing", R"({"before":100,"after":0})"},
        {2, "props.indent", R"({"left":400})"},
        {2, "props.align", R"("center")"},
        {2, "marks.italic", "true"},
        {2, "marks.color", R"("#112233")"},
        // Based on another definition.
        {3, "props.indent", R"({"left":400,"right":50})"},
        {3, "props.align", R"("center")"},
        {3, "marks.color", R"("#112233")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("paragraph " + std::to_string(c.index) + " " + c.path);
        EXPECT_EQ(at(answer(c.index), c.path), c.expected);
    }
    // The overlay is kept for the same styles map; the source resolver answers the rest.
    EXPECT_EQ(styles::resolver_for(*doc).get(), resolver.get());
    EXPECT_NE(styles::resolver_for(*opened.doc).get(), resolver.get());
}

TEST(DefinedOverlay, ADefinitionLoopEndsAtTheDepthLimit) {
    auto opened = docxdoc::open(docxdoc::test::docx("<w:p/>", {docxdoc::test::stylesPart(kStyles)}));
    model::DocumentOptions o;
    o.format = "docx";
    o.source = opened.doc->source;
    o.styles = {
        {"X", js(R"({"name":"X","kind":"paragraph","defined":{"base":"Y","props":{},"marks":{"italic":true}}})")},
        {"Y", js(R"({"name":"Y","kind":"paragraph","defined":{"base":"X","props":{},"marks":{"bold":true}}})")},
    };
    o.body = {model::paragraph_node({.id = "p1", .style = std::string("X")})};
    auto doc = model::create_document(std::move(o));
    auto answer = as_value(styles::resolver_for(*doc)->paragraph(*doc->stories.body[0], {}));
    EXPECT_EQ(at(answer, "marks.italic"), "true");
    EXPECT_EQ(at(answer, "marks.bold"), "true");
}
