// The page view's render with the resolver of a DOCX and an ODT fixture: paragraphs show as
// styled, with the resolved font and size.
#include <gtest/gtest.h>

#include "docxdoc/docxdoc.h"
#include "docxdoc/tests/fixture.h"
#include "i18n/messages.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/tests/fixture.h"
#include "render/element.h"
#include "render/render.h"
#include "styles/styles.h"

using namespace oru;

namespace {

// Renders the body story through the document's resolver and returns the text dump. The resolver
// from resolver_for is held in a local, so the context's reference to it stays valid during
// render_blocks. The messages are a function-level static shared by both tests.
std::string render_body(const model::Document& doc) {
    static const i18n::Messages messages;
    auto resolver = styles::resolver_for(doc);
    render::RenderContext ctx{.doc = doc, .messages = messages, .resolver = *resolver};
    return render::dump(render::render_blocks(ctx, doc.stories.body));
}

}  // namespace

// Run sizes are in half-points. Title sets 56, shown as 28pt with weight 700 from w:b. The second
// paragraph has no pStyle and takes the default Normal, whose size 24 comes from the document
// defaults, giving 12pt. Both take the Cambria font from the defaults.
TEST(StylesRender, DocxParagraphShowsResolvedFontAndSize) {
    const char* styles = R"(
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Cambria"/><w:sz w:val="24"/></w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/><w:rPr><w:b/><w:sz w:val="56"/></w:rPr></w:style>)";
    auto opened = docxdoc::open(docxdoc::test::docx(
        R"(<w:p><w:pPr><w:pStyle w:val="Title"/></w:pPr><w:r><w:t>Big</w:t></w:r></w:p><w:p><w:r><w:t>Body</w:t></w:r></w:p>)",
        {docxdoc::test::stylesPart(styles)}));
    const std::string out = render_body(*opened.doc);
    EXPECT_EQ(out,
              "p.orw-p.orw-styled [data-block=w1] {margin-top:0px; margin-bottom:0px; font-family:\"Cambria\"; "
              "font-size:28pt; font-weight:700; font-style:normal}\n"
              "  span.orw-t \"Big\"\n"
              "p.orw-p.orw-styled [data-block=w2] {margin-top:0px; margin-bottom:0px; font-family:\"Cambria\"; "
              "font-size:12pt; font-weight:400; font-style:normal}\n"
              "  span.orw-t \"Body\"\n");
}

TEST(StylesRender, OdtParagraphShowsResolvedFontAndSize) {
    odtdoc::test::Fixture f;
    f.styles = R"(
<style:default-style style:family="paragraph"><style:text-properties fo:font-size="12pt" fo:font-family="'DejaVu Sans'"/></style:default-style>
<style:style style:name="Big" style:family="paragraph"><style:text-properties fo:font-size="200%"/></style:style>)";
    // Big gives its size as a percentage of the default style's 12pt, so 200% shows as 24pt; the
    // quotes around the font name are dropped in the output.
    f.body = R"(<text:p text:style-name="Big">Big</text:p>)";
    auto opened = odtdoc::open(odtdoc::test::package(f));
    const std::string out = render_body(*opened.doc);
    EXPECT_EQ(out,
              "p.orw-p.orw-styled [data-block=o1] {margin-top:0px; margin-bottom:0px; font-family:\"DejaVu Sans\"; "
              "font-size:24pt; font-weight:400; font-style:normal}\n"
              "  span.orw-t \"Big\"\n");
}
