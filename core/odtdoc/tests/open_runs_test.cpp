// Paragraphs and runs: text and white space, marks from spans and links, breaks, paragraph
// properties from automatic styles, headings, languages.
#include <gtest/gtest.h>

#include "base/utf.h"
#include "model/model_json.h"
#include "model/json.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/tests/fixture.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
using model::Value;

namespace {

// Gives the first top-level body block.
model::BlockPtr firstBlock(const OpenResult& r) { return blocksOf(*r.doc).front(); }

// Returns the n-th (0-based) Text inline, skipping breaks and islands. If there is none, it
// records a non-fatal failure and returns a static empty inline, so the caller's comparison still
// runs.
const model::Inline& nthText(const model::Block& p, std::size_t n) {
    for (const auto& in : p.inlines)
        if (in->type == model::InlineType::Text && n-- == 0) return *in;
    static model::Inline none;
    ADD_FAILURE() << "no text inline";
    return none;
}

}  // namespace

TEST(OdtOpenRuns, TextAndWhiteSpace) {
    // Traced: runs of spaces, tabs and newlines collapse to one space, leading space is dropped
    // and one trailing space is kept ("  a \n\t b  " gives "a b "). text:s with c="3" gives three
    // spaces, and without c gives one. A space ending one run collapses with a space starting the
    // next span. UTF-8 text passes through unchanged.
    struct Case {
        const char* body;
        const char* text;
    } cases[] = {
        {"<text:p>Hello world</text:p>", "Hello world"},
        {"<text:p>  a \n\t b  </text:p>", "a b "},
        {"<text:p>a<text:s text:c=\"3\"/>b</text:p>", "a   b"},
        {"<text:p>a<text:s/>b</text:p>", "a b"},
        {"<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
        {"<text:p>a <text:span> b</text:span></text:p>", "a b"},
        {"<text:p/>", ""},
        {"<text:p>caf\xC3\xA9 \xF0\x9F\x98\x80</text:p>", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        auto r = open(bodyPackage(c.body));
        EXPECT_EQ(textOf(*firstBlock(r)), c.text) << c.body;
    }
}

TEST(OdtOpenRuns, BreaksAreBreakInlines) {
    auto r = open(bodyPackage("<text:p>a<text:tab/>b<text:line-break/>c</text:p>"));
    const auto& in = firstBlock(r)->inlines;
    // The five inlines are a, tab, b, line, c; both breaks become Break inlines.
    ASSERT_EQ(in.size(), 5u);
    EXPECT_EQ(in[1]->type, model::InlineType::Break);
    EXPECT_EQ(in[1]->kind, "tab");
    EXPECT_EQ(in[3]->kind, "line");
}

TEST(OdtOpenRuns, SpanMarksFromAutomaticStyles) {
    Fixture f;
    // Four automatic text styles, plus a span that names "Strong", which is not defined here.
    f.autoStyles =
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"T2\" style:family=\"text\" style:parent-style-name=\"Emphasis\">"
        "<style:text-properties fo:font-style=\"oblique\" style:text-underline-style=\"wave\" fo:font-size=\"10.5pt\" "
        "fo:color=\"#ff0000\" fo:background-color=\"#00ff00\" style:text-position=\"super 58%\" "
        "fo:font-family=\"'DejaVu Sans', serif\"/></style:style>"
        "<style:style style:name=\"T3\" style:family=\"text\"><style:text-properties fo:font-weight=\"400\" "
        "style:text-line-through-style=\"solid\" style:text-position=\"-33% 58%\" style:font-name=\"Liberation Mono\"/></style:style>"
        "<style:style style:name=\"T4\" style:family=\"text\"><style:text-properties fo:font-weight=\"600\" "
        "style:text-underline-style=\"none\" fo:color=\"red\"/></style:style>";
    f.body =
        "<text:p><text:span text:style-name=\"T1\">b</text:span><text:span text:style-name=\"T2\">x</text:span>"
        "<text:span text:style-name=\"T3\">y</text:span><text:span text:style-name=\"T4\">z</text:span>"
        "<text:span text:style-name=\"Strong\">n</text:span></text:p>";
    auto r = open(package(f));
    auto p = firstBlock(r);
    // Traced: T1 bold gives bold. T2's parent becomes charStyle, oblique gives italic, and the
    // wave underline gives "single". 10.5pt gives 10.5, hex colours are uppercased, "super 58%"
    // gives sup, and the first family in the list is kept without its quotes. T3: weight 400 gives
    // bold false, plus strike, and the negative position gives sub. T4: weight 600 gives bold
    // true, while underline none and the named colour "red" leave no marks.
    struct Case {
        std::size_t n;
        const char* marks;
    } cases[] = {
        {0, R"({"bold":true})"},
        {1, R"({"charStyle":"Emphasis","italic":true,"underline":"single","size":10.5,"color":"#FF0000","highlight":"#00FF00","sup":true,"font":"DejaVu Sans"})"},
        {2, R"({"bold":false,"strike":true,"sub":true,"font":"Liberation Mono"})"},
        {3, R"({"bold":true})"},
        {4, R"({"charStyle":"Strong"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nthText(*p, c.n).marks, model::parse_json(c.marks)) << c.n << ": " << model::write_json(nthText(*p, c.n).marks);
    }
}

TEST(OdtOpenRuns, NestedSpansAndLinksAccumulate) {
    Fixture f;
    f.autoStyles =
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\" fo:font-size=\"14pt\"/></style:style>"
        "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties fo:font-size=\"8pt\"/></style:style>";
    // A span nested in a span, an internal link, and an external link wrapping a span.
    f.body =
        "<text:p><text:span text:style-name=\"T1\">a<text:span text:style-name=\"T2\">b</text:span></text:span>"
        "<text:a xlink:type=\"simple\" xlink:href=\"#intro\">c</text:a>"
        "<text:a xlink:type=\"simple\" xlink:href=\"https://example.org/\"><text:span text:style-name=\"T2\">d</text:span></text:a></text:p>";
    auto r = open(package(f));
    auto p = firstBlock(r);
    EXPECT_EQ(nthText(*p, 0).marks, model::parse_json(R"({"italic":true,"size":14})"));
    // The inner T2 replaces the size 14 with 8 but keeps T1's italic.
    EXPECT_EQ(nthText(*p, 1).marks, model::parse_json(R"({"italic":true,"size":8})"));
    // "#intro" becomes an anchor without the hash. In the external link, the span inside adds its
    // size to the link mark.
    EXPECT_EQ(nthText(*p, 2).marks, model::parse_json(R"({"link":{"anchor":"intro"}})"));
    EXPECT_EQ(nthText(*p, 3).marks, model::parse_json(R"({"link":{"href":"https://example.org/"},"size":8})"));
}

TEST(OdtOpenRuns, ParagraphStyleAndProperties) {
    Fixture f;
    // P1 names Text_20_body as its parent; P2 has no parent.
    f.autoStyles =
        "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Text_20_body\">"
        "<style:paragraph-properties fo:text-align=\"justify\" fo:keep-with-next=\"always\" fo:break-before=\"page\" "
        "fo:margin-left=\"1in\" fo:margin-right=\"0.5cm\" fo:text-indent=\"-10pt\" fo:margin-top=\"12pt\" "
        "fo:margin-bottom=\"2mm\"/></style:style>"
        "<style:style style:name=\"P2\" style:family=\"paragraph\">"
        "<style:paragraph-properties fo:text-align=\"end\" fo:text-indent=\"1pc\"/></style:style>";
    f.body = "<text:p text:style-name=\"P1\">a</text:p><text:p text:style-name=\"P2\">b</text:p>"
             "<text:p text:style-name=\"Quotations\">c</text:p><text:h text:outline-level=\"2\">d</text:h>"
             "<text:h text:outline-level=\"12\">e</text:h>";
    auto r = open(package(f));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0]->style, "Text_20_body");
    // Traced in twips: 1in gives 1440, 0.5cm ≈ 283.5 gives 283, text-indent -10pt gives hanging
    // 200, 12pt gives 240 before, and 2mm ≈ 113.4 gives 113 after. justify gives "both". The block
    // style is the parent of the automatic style.
    EXPECT_EQ(blocks[0]->props, model::parse_json(R"({"align":"both","keepNext":true,"pageBreakBefore":true,
        "indent":{"left":1440,"right":283,"hanging":200},"spacing":{"before":240,"after":113}})"))
        << model::write_json(blocks[0]->props);
    // P2 has no parent, so there is no style. end gives "right", and 1pc = 12pt gives firstLine
    // 240.
    EXPECT_FALSE(blocks[1]->style);
    EXPECT_EQ(blocks[1]->props, model::parse_json(R"({"align":"right","indent":{"firstLine":240}})"));
    // A name that is not an automatic style is kept as the style, with empty props.
    EXPECT_EQ(blocks[2]->style, "Quotations");
    EXPECT_EQ(blocks[2]->props, Value::empty_object());
    EXPECT_EQ(blocks[3]->props, model::parse_json(R"({"outlineLevel":2})"));
    // Outline level 12 is capped to 9.
    EXPECT_EQ(blocks[4]->props, model::parse_json(R"({"outlineLevel":9})"));
}

TEST(OdtOpenRuns, ParagraphLanguageWhenAllRunsShareOneOtherThanTheDocument) {
    Fixture f;
    f.withStyles = true;
    // The default paragraph style makes en-US the document language.
    f.styles = "<style:default-style style:family=\"paragraph\"><style:text-properties fo:language=\"en\" fo:country=\"US\"/></style:default-style>";
    f.autoStyles =
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:language=\"fr\" fo:country=\"FR\"/></style:style>"
        "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties fo:language=\"de\" fo:country=\"DE\"/></style:style>"
        "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties fo:language=\"fr\" fo:country=\"FR\"/></style:style>";
    // Four paragraphs: both runs French; French and German; French then unstyled text, which has
    // the document language; paragraph style P1 French with a French run.
    f.body =
        "<text:p><text:span text:style-name=\"T1\">un</text:span><text:span text:style-name=\"T1\">deux</text:span></text:p>"
        "<text:p><text:span text:style-name=\"T1\">un</text:span><text:span text:style-name=\"T2\">zwei</text:span></text:p>"
        "<text:p><text:span text:style-name=\"T1\">un</text:span>plain</text:p>"
        "<text:p text:style-name=\"P1\">tout <text:span text:style-name=\"T1\">fran\xC3\xA7" "ais</text:span></text:p>";
    auto r = open(package(f));
    EXPECT_EQ(r.doc->lang, "en-US");
    auto b = blocksOf(*r.doc);
    // A paragraph gets a lang only when all its runs share one language other than the document's.
    // Here that is paragraphs 0 and 3; the mixed paragraphs 1 and 2 get none.
    EXPECT_EQ(b[0]->lang, "fr-FR");
    EXPECT_FALSE(b[1]->lang);
    EXPECT_FALSE(b[2]->lang);
    EXPECT_EQ(b[3]->lang, "fr-FR");
}

TEST(OdtOpenRuns, DocumentLanguage) {
    struct Case {
        const char* styles;
        const char* meta;
        std::optional<std::string> lang;
    } cases[] = {
        {"<style:default-style style:family=\"paragraph\"><style:text-properties fo:language=\"de\" fo:country=\"CH\"/></style:default-style>", "", "de-CH"},
        {"<style:default-style style:family=\"paragraph\"><style:text-properties fo:language=\"es\" fo:country=\"419\"/></style:default-style>", "", "es-419"},
        {"<style:default-style style:family=\"paragraph\"><style:text-properties fo:language=\"zxx\" fo:country=\"none\"/></style:default-style>",
         "<dc:language>pt-BR</dc:language>", "pt-BR"},
        {"", "<dc:language>und</dc:language>", std::nullopt},
        {"", "<dc:language>english</dc:language>", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.withStyles = true;
        f.styles = c.styles;
        f.meta = c.meta;
        f.body = "<text:p>x</text:p>";
        auto r = open(package(f));
        EXPECT_EQ(r.doc->lang, c.lang) << c.styles << c.meta;
    }
}

TEST(OdtOpenRuns, TextSrcIsTheInnermostRunAndOriginKnowsItsChain) {
    // "b" sits in a span inside a link, and a bookmark separates it from "c".
    auto r = open(bodyPackage(
        "<text:p>a<text:a xlink:href=\"#m\"><text:span>b<text:bookmark text:name=\"k\"/>c</text:span></text:a></text:p>"));
    auto p = firstBlock(r);
    ASSERT_EQ(p->inlines.size(), 3u);
    const auto* b = p->inlines[1].get();
    // origin runs are keyed by the source key of the innermost run, here the span.
    ASSERT_TRUE(r.origin->runs.count(keyOf(b->src)));
    const RunInfo& info = r.origin->runs.at(keyOf(b->src));
    EXPECT_EQ(info.chain.size(), 2u);  // the link, then the span
    EXPECT_EQ(info.chain[0]->type, odt::RunType::link);
    // top is the outermost element of the chain, the link.
    EXPECT_EQ(info.top.get(), info.chain[0].get());
    // The run behind b's src holds only b; "c" is another inline with its own src.
    ASSERT_EQ(info.inlines.size(), 1u);
    EXPECT_EQ(info.inlines[0].get(), b);
    EXPECT_EQ(keyOf(info.paragraph), keyOf(p->src));
    // The bookmark made no inline; it stands before the run of "c".
    const auto& markers = r.origin->markers.at(keyOf(p->src));
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(keyOf(markers[0].before), keyOf(p->inlines[2]->src));
    // The marker records the same link and span chain that surrounds the bookmark.
    EXPECT_EQ(markers[0].chain.size(), 2u);
}
