// Equations in the tree: inline "m:oMath" and display "m:oMathPara" are read into equation records
// and written back from those records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "docx/reader.h"
#include "docx/text.h"
#include "docx/writer.h"
#include "fixture.h"
#include "omml/omml.h"
#include "xml/compare.h"
#include "xml/serializer.h"

namespace oru::docx {
namespace {

namespace fs = std::filesystem;
using test::documentXml;
using test::makeDocx;
using test::partText;

// These are extra namespace declarations for kBody: the m prefix from the omml library, and the
// w14 prefix of its paragraph ids, which mc:Ignorable lists as ignorable.
const std::string kDecls = std::string(" xmlns:m=\"") + std::string(omml::M_NS) +
                           "\" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"" +
                           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w14\"";

// An inline fraction a/b after some text, a display sum with its properties in a paragraph with
// ids, and a bare display equation.
const std::string kBody =
    "<w:p><w:r><w:t xml:space=\"preserve\">so </w:t></w:r><m:oMath><m:f><m:fPr><m:type m:val=\"lin\"/></m:fPr>"
    "<m:num><m:r><m:t xml:space=\"preserve\">a</m:t></m:r></m:num><m:den><m:r><m:t xml:space=\"preserve\">b</m:t>"
    "</m:r></m:den></m:f></m:oMath></w:p>"
    "<w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\"><m:oMathPara><m:oMathParaPr><m:jc m:val=\"center\"/>"
    "</m:oMathParaPr><m:oMath><m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/></m:naryPr><m:sub><m:r>"
    "<m:t xml:space=\"preserve\">i</m:t></m:r></m:sub><m:sup/><m:e><m:r><m:t xml:space=\"preserve\">x</m:t></m:r>"
    "</m:e></m:nary></m:oMath></m:oMathPara></w:p>"
    "<m:oMathPara><m:oMath><m:r><m:t xml:space=\"preserve\">y</m:t></m:r></m:oMath></m:oMathPara>";

// Joins the linear text of each element of an argument, so a numerator holding the single run "a"
// gives "a". An empty argument gives an empty string.
std::string runText(const omml::Argument& arg) {
    std::string out;
    for (const auto& m : arg) out += omml::linearText(*m);
    return out;
}

// Reads kBody with the adapter options and checks the records of its three body blocks. It then
// writes the tree back and requires the document part to match the input apart from attribute
// order.
TEST(DocxMath, EquationsAreReadIntoRecordsAndWrittenBack) {
    Bytes in = makeDocx(documentXml(kBody, kDecls));
    ReadResult r = read(in, adapterReadOptions());
    ASSERT_EQ(r.document.body.size(), 3u);

    // Inline: the paragraph holds its run, then the equation record.
    const auto& p = std::get<Paragraph>(r.document.body[0].v);
    ASSERT_EQ(p.children.size(), 2u);
    // The inline equation is the paragraph's second child, after the run holding "so ".
    const auto& inl = std::get<OMath>(p.children[1].v);
    ASSERT_TRUE(inl.math);
    EXPECT_EQ(inl.math->type, omml::MathType::oMath);
    ASSERT_EQ(inl.math->children.size(), 1u);
    const omml::Math& f = *inl.math->children[0];
    EXPECT_EQ(f.type, omml::MathType::frac);
    EXPECT_EQ(runText(f.numerator), "a");
    EXPECT_EQ(runText(f.denominator), "b");
    // The fraction's m:type property is held as one entry of _prExtras, from which the write-back
    // below must reproduce it.
    ASSERT_TRUE(f._prExtras);
    EXPECT_EQ(f._prExtras->size(), 1u);  // "m:type" kept

    // Display in a paragraph: the paragraph's ids stay with the equation.
    const auto& disp = std::get<OMathPara>(r.document.body[1].v);
    EXPECT_TRUE(disp.inParagraph);
    EXPECT_EQ(disp.paraId, std::optional<std::string>("1A2B3C4D"));
    EXPECT_EQ(disp.textId, std::optional<std::string>("77777777"));
    ASSERT_TRUE(disp.math);
    EXPECT_EQ(disp.math->type, omml::MathType::oMathPara);
    EXPECT_EQ(disp.math->_extras.size(), 1u);  // "m:oMathParaPr"
    ASSERT_EQ(disp.math->children.size(), 1u);
    // The oMathPara's single child is its m:oMath, and the first child of that is the n-ary
    // element. at() throws rather than reading past an empty list.
    const omml::Math& sum = *disp.math->children[0]->children.at(0);
    EXPECT_EQ(sum.type, omml::MathType::nary);
    // op holds the m:chr value as exactly the bytes written in kBody.
    EXPECT_EQ(sum.op, std::optional<std::string>("\xE2\x88\x91"));
    EXPECT_EQ(runText(sum.sub), "i");
    EXPECT_EQ(runText(sum.body), "x");

    // A bare display equation is not wrapped in a paragraph.
    const auto& bare = std::get<OMathPara>(r.document.body[2].v);
    // The third block is the m:oMathPara that kBody places directly in w:body, with no w:p around
    // it.
    EXPECT_FALSE(bare.inParagraph);
    ASSERT_TRUE(bare.math);
    EXPECT_EQ(omml::linearText(*bare.math), "y");

    // Equations are not part of the plain text.
    EXPECT_EQ(toText(r.document), "so ");

    // optionsFromRead passes what the read recorded on to the writer. The comparison then ignores
    // only attribute order, so everything else the comparer checks must match.
    Bytes out = write(r.document, optionsFromRead(r));
    xml::CompareOptions co;
    co.ignoreAttributeOrder = true;
    // std::nullopt means the two document parts agree. Otherwise the assertion prints the
    // difference it was given.
    EXPECT_EQ(xml::compareXml(partText(opc::read(in), "/word/document.xml"), partText(opc::read(out), "/word/document.xml"), co),
              std::nullopt);
}

// Builds a tree by hand from omml constructors, with no source XML. It writes the tree, checks the
// raw XML, and reads it back to confirm that the records survive.
TEST(DocxMath, NewEquationsAreWrittenFromTheirRecords) {
    DocumentTree d;
    Paragraph p;
    // omml::sup with base x and superscript 2 reads back as MathType::sSup.
    p.children.push_back(Inline{OMath{omml::oMath({omml::sup(omml::r("x"), omml::r("2"))})}});
    d.body.push_back(Block{p});
    OMathPara disp;
    disp.inParagraph = true;
    // The paraId set on the record must reach the enclosing w:p, as the text search below
    // requires.
    disp.paraId = "00000010";
    disp.math = omml::oMathPara({omml::frac(omml::r("1"), omml::r("n"))});
    d.body.push_back(Block{disp});

    Bytes out = write(d);
    std::string xml = partText(opc::read(out), "/word/document.xml");
    // The written part must declare the m prefix even though the hand-built tree came from no
    // source declarations.
    EXPECT_NE(xml.find("xmlns:m=\""), std::string::npos);
    // This is an exact substring, so paraId must be the w:p's only attribute, and m:oMathPara,
    // m:oMath and m:f must follow with nothing between them. On failure the whole XML is printed.
    EXPECT_NE(xml.find("<w:p w14:paraId=\"00000010\"><m:oMathPara><m:oMath><m:f>"), std::string::npos) << xml;

    ReadResult back = read(out, adapterReadOptions());
    ASSERT_EQ(back.document.body.size(), 2u);
    // Read back, the inline equation is the paragraph's first child, because the hand-built
    // paragraph has no run before it.
    const auto& inl = std::get<OMath>(std::get<Paragraph>(back.document.body[0].v).children.at(0).v);
    const omml::Math& s = *inl.math->children.at(0);
    EXPECT_EQ(s.type, omml::MathType::sSup);
    EXPECT_EQ(runText(s.base), "x");
    EXPECT_EQ(runText(s.sup), "2");
    const auto& disp2 = std::get<OMathPara>(back.document.body[1].v);
    EXPECT_EQ(disp2.paraId, std::optional<std::string>("00000010"));
    const omml::Math& f = *disp2.math->children.at(0)->children.at(0);
    EXPECT_EQ(runText(f.numerator), "1");
    EXPECT_EQ(runText(f.denominator), "n");
}

// An equation record whose math pointer is empty, inline or display, must make write throw
// OoxmlError with code math/unknown-node-type.
TEST(DocxMath, AMissingRecordIsAnError) {
    for (bool display : {false, true}) {
        DocumentTree d;
        if (display) {
            d.body.push_back(Block{OMathPara{}});
        } else {
            Paragraph p;
            p.children.push_back(Inline{OMath{}});
            d.body.push_back(Block{p});
        }
        // If write throws nothing, code stays "no error" and the expectation fails.
        std::string code = "no error";
        try {
            write(d);
        } catch (const opc::OoxmlError& e) {
            code = e.code();
        }
        EXPECT_EQ(code, "math/unknown-node-type") << (display ? "display" : "inline");
    }
}

// The equations of the corpus document, collected in document order. A display equation in a
// paragraph that also has properties is not a display block: it stays a raw element of the
// paragraph, and is counted in `rawDisplay`.
void collect(const Blocks& blocks, std::vector<omml::MathPtr>& out, int& rawDisplay) {
    // Walks paragraphs, display blocks and table cells. Other kinds of block are skipped.
    for (const auto& b : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&b.v)) {
            for (const auto& i : p->children) {
                if (const auto* m = std::get_if<OMath>(&i.v)) out.push_back(m->math);
                // An m:oMathPara kept as an unknown inline is counted but not collected, so it is
                // compared only by count.
                if (const auto* u = std::get_if<UnknownInline>(&i.v); u && u->node.name() == "m:oMathPara") ++rawDisplay;
            }
        } else if (const auto* m = std::get_if<OMathPara>(&b.v)) {
            // A display equation outside a paragraph adds its record directly.
            out.push_back(m->math);
        } else if (const auto* t = std::get_if<Table>(&b.v)) {
            // Rows and cells are walked recursively, so equations in nested tables are found too.
            // Row or cell entries that are not Row or Cell records are skipped.
            for (const auto& row : t->rows)
                if (const auto* rw = std::get_if<Row>(&row.v))
                    for (const auto& c : rw->cells)
                        if (const auto* cell = std::get_if<Cell>(&c.v)) collect(cell->children, out, rawDisplay);
        }
    }
}

// Renders an equation record to XML text in a scratch document. This comparison is stricter than
// comparing linear text.
std::string serialized(const omml::Math& m) {
    xml::Document doc;
    return xml::serialize_node(omml::renderMathElement(doc, m));
}

// Reads a corpus document full of equations and checks that both kinds and some text were found.
// It then writes and rereads the document and requires each equation, in order, to keep its linear
// text and its rendered XML.
TEST(DocxMath, CorpusEquationsRoundTrip) {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    fs::path file = dir ? fs::path(dir) / "docx" / "omml-equations.docx" : fs::path();
    // Without the variable or the file, the test prints a note and returns, so it counts as passed
    // rather than skipped.
    if (!dir || !fs::exists(file)) {
        std::printf("note: omml-equations.docx of ORU_CORPUS_DIR is absent; skipped\n");
        return;
    }
    std::ifstream f(file, std::ios::binary);
    Bytes in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ReadResult r = read(in, adapterReadOptions());
    std::vector<omml::MathPtr> before;
    int rawDisplay = 0;
    collect(r.document.body, before, rawDisplay);
    ASSERT_FALSE(before.empty());
    int inline_ = 0, display = 0, typed = 0;
    // An equation counts as display when its record's root is oMathPara, and as inline otherwise.
    for (const auto& m : before) {
        ASSERT_TRUE(m);
        (m->type == omml::MathType::oMathPara ? display : inline_)++;
        // typed counts the equations whose linear text is non-empty, so a corpus read with
        // all-empty records fails.
        if (!omml::linearText(*m).empty()) ++typed;
    }
    EXPECT_GT(inline_, 0);
    // All display equations may be held as raw elements, so both display counts are summed.
    EXPECT_GT(display + rawDisplay, 0);
    EXPECT_GT(typed, 0);

    // The document is written with the options recorded by the read, then read again with the same
    // adapter options.
    ReadResult back = read(write(r.document, optionsFromRead(r)), adapterReadOptions());
    std::vector<omml::MathPtr> after;
    int rawAfter = 0;
    collect(back.document.body, after, rawAfter);
    // Writing must neither turn raw display equations into records nor turn records into raw
    // elements.
    EXPECT_EQ(rawAfter, rawDisplay);
    // The counts must be equal before the loop, because it pairs equations by position.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(omml::linearText(*after[i]), omml::linearText(*before[i])) << "equation " << i;
        // The rendered XML must match too, which catches property differences that linear text
        // does not show.
        EXPECT_EQ(serialized(*after[i]), serialized(*before[i])) << "equation " << i;
    }
    std::printf("omml-equations.docx: %d inline and %d display equations typed, %d display kept raw\n", inline_, display,
                rawDisplay);
}

}  // namespace
}  // namespace oru::docx
