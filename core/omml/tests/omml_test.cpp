// Reading and writing equations: the records the reader makes, what the writer puts back, the
// builders, the preview text and the one writing error.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <string_view>

#include "base/error.h"
#include "omml/omml.h"
#include "opc/errors.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace {

using namespace oru;
using omml::MathType;

// XML text -> record -> XML text.
std::string roundTrip(std::string_view source) {
    // Parses the source, turns the root element into a record and writes that record into a fresh
    // output document; serialize_node writes only the returned element, so every expectation below
    // is bare markup with no XML declaration.
    auto doc = xml::parse(source);
    auto rec = omml::parseMathElement(doc.root());
    xml::Document out;
    return xml::serialize_node(omml::renderMathElement(out, *rec));
}

// Writes a built record the same way roundTrip writes a parsed one, so the builder tests compare
// against the same markup form.
std::string render(const omml::MathPtr& rec) {
    xml::Document out;
    return xml::serialize_node(omml::renderMathElement(out, *rec));
}

// One writer expectation: `what` labels the case in failure messages, `source` is the input markup
// and `written` is the exact text the writer must give back.
struct WriteCase {
    const char* what;
    const char* source;
    const char* written;
};

// What the writer puts back for each structure, including the places where it normalises.
const WriteCase kWriteCases[] = {
    {"fraction with an empty fPr keeps it", "<m:f><m:fPr/><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den/></m:f>",
     "<m:f><m:fPr/><m:num><m:r><m:t xml:space=\"preserve\">a</m:t></m:r></m:num><m:den/></m:f>"},
    {"fraction without fPr gets none", "<m:f><m:num/><m:den/></m:f>", "<m:f><m:num/><m:den/></m:f>"},
    {"two m:t become one", "<m:r><m:t>ab</m:t><m:t xml:space=\"preserve\"> c</m:t></m:r>",
     "<m:r><m:t xml:space=\"preserve\">ab c</m:t></m:r>"},
    {"n-ary with m:chr keeps it before the kept properties",
     "<m:nary><m:naryPr><m:chr m:val=\"∑\"/><m:limLoc m:val=\"undOvr\"/></m:naryPr><m:sub/><m:sup/><m:e><m:r><m:t>i</m:t></m:r></m:e></m:nary>",
     "<m:nary><m:naryPr><m:chr m:val=\"∑\"/><m:limLoc m:val=\"undOvr\"/></m:naryPr><m:sub/><m:sup/><m:e><m:r><m:t xml:space=\"preserve\">i</m:t></m:r></m:e></m:nary>"},
    {"n-ary without m:chr is written without it",
     "<m:nary><m:naryPr><m:limLoc m:val=\"subSup\"/></m:naryPr><m:sub/><m:sup/><m:e/></m:nary>",
     "<m:nary><m:naryPr><m:limLoc m:val=\"subSup\"/></m:naryPr><m:sub/><m:sup/><m:e/></m:nary>"},
    {"delimiter with three m:e and only m:begChr",
     "<m:d><m:dPr><m:begChr m:val=\"[\"/></m:dPr><m:e><m:r><m:t>1</m:t></m:r></m:e><m:e><m:r><m:t>2</m:t></m:r></m:e><m:e/></m:d>",
     "<m:d><m:dPr><m:begChr m:val=\"[\"/></m:dPr><m:e><m:r><m:t xml:space=\"preserve\">1</m:t></m:r></m:e><m:e><m:r><m:t xml:space=\"preserve\">2</m:t></m:r></m:e><m:e/></m:d>"},
    {"delimiter characters in schema order, then the kept properties",
     "<m:d><m:dPr><m:endChr m:val=\"}\"/><m:grow/><m:sepChr m:val=\";\"/><m:begChr m:val=\"{\"/></m:dPr><m:e/></m:d>",
     "<m:d><m:dPr><m:begChr m:val=\"{\"/><m:sepChr m:val=\";\"/><m:endChr m:val=\"}\"/><m:grow/></m:dPr><m:e/></m:d>"},
    {"equation array survives raw inside its oMath",
     "<m:oMath><m:eqArr><m:eqArrPr><m:baseJc m:val=\"top\"/></m:eqArrPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:eqArr><m:r><m:t>=</m:t></m:r></m:oMath>",
     "<m:oMath><m:eqArr><m:eqArrPr><m:baseJc m:val=\"top\"/></m:eqArrPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:eqArr><m:r><m:t xml:space=\"preserve\">=</m:t></m:r></m:oMath>"},
    {"display equation writes m:oMathParaPr before the equations",
     "<m:oMathPara><m:oMath/><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath><m:r><m:t>y</m:t></m:r></m:oMath></m:oMathPara>",
     "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath/><m:oMath><m:r><m:t xml:space=\"preserve\">y</m:t></m:r></m:oMath></m:oMathPara>"},
    {"run properties: lit, nor and scr first, then sty, then the rest; w:rPr after them",
     "<m:r><m:rPr><m:sty m:val=\"p\"/><m:brk/><m:nor/></m:rPr><w:rPr><w:b/></w:rPr><m:t>x</m:t></m:r>",
     "<m:r><m:rPr><m:nor/><m:sty m:val=\"p\"/><m:brk/></m:rPr><w:rPr><w:b/></w:rPr><m:t xml:space=\"preserve\">x</m:t></m:r>"},
    {"an empty m:rPr stays", "<m:r><m:rPr/><m:t>x</m:t></m:r>",
     "<m:r><m:rPr/><m:t xml:space=\"preserve\">x</m:t></m:r>"},
    {"a run without m:t gets an empty one", "<m:r><w:rPr/></m:r>", "<m:r><w:rPr/><m:t xml:space=\"preserve\"/></m:r>"},
    {"missing arguments are written empty, in schema order",
     "<m:sSubSup><m:sup><m:r><m:t>2</m:t></m:r></m:sup><m:e><m:r><m:t>x</m:t></m:r></m:e></m:sSubSup>",
     "<m:sSubSup><m:e><m:r><m:t xml:space=\"preserve\">x</m:t></m:r></m:e><m:sub/><m:sup><m:r><m:t xml:space=\"preserve\">2</m:t></m:r></m:sup></m:sSubSup>"},
    {"superscript and subscript",
     "<m:oMath><m:sSup><m:sSupPr><m:ctrlPr/></m:sSupPr><m:e/><m:sup/></m:sSup><m:sSub><m:e/><m:sub/></m:sSub></m:oMath>",
     "<m:oMath><m:sSup><m:sSupPr><m:ctrlPr/></m:sSupPr><m:e/><m:sup/></m:sSup><m:sSub><m:e/><m:sub/></m:sSub></m:oMath>"},
    {"radical writes its degree first", "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:e/><m:deg/></m:rad>",
     "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e/></m:rad>"},
    {"function", "<m:func><m:funcPr/><m:fName><m:r><m:t>sin</m:t></m:r></m:fName><m:e/></m:func>",
     "<m:func><m:funcPr/><m:fName><m:r><m:t xml:space=\"preserve\">sin</m:t></m:r></m:fName><m:e/></m:func>"},
    {"matrix rows and cells",
     "<m:m><m:mPr><m:mcs/></m:mPr><m:mr><m:e/><m:e><m:r><m:t>b</m:t></m:r></m:e></m:mr><m:mr><m:e/></m:mr></m:m>",
     "<m:m><m:mPr><m:mcs/></m:mPr><m:mr><m:e/><m:e><m:r><m:t xml:space=\"preserve\">b</m:t></m:r></m:e></m:mr><m:mr><m:e/></m:mr></m:m>"},
    {"accent with its character", "<m:acc><m:accPr><m:ctrlPr/><m:chr m:val=\"̃\"/></m:accPr><m:e/></m:acc>",
     "<m:acc><m:accPr><m:chr m:val=\"̃\"/><m:ctrlPr/></m:accPr><m:e/></m:acc>"},
    {"bar with its position", "<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr><m:e/></m:bar>",
     "<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr><m:e/></m:bar>"},
    {"box", "<m:box><m:boxPr><m:diff m:val=\"1\"/></m:boxPr><m:e/></m:box>",
     "<m:box><m:boxPr><m:diff m:val=\"1\"/></m:boxPr><m:e/></m:box>"},
    {"a typed property without m:val gives no value and is not written",
     "<m:acc><m:accPr><m:chr/></m:accPr><m:e/></m:acc>", "<m:acc><m:accPr/><m:e/></m:acc>"},
    {"text directly inside containers is not kept",
     "<m:oMath> <m:f> <m:num>x<m:r><m:t> a </m:t></m:r></m:num><m:den/></m:f> </m:oMath>",
     "<m:oMath><m:f><m:num><m:r><m:t xml:space=\"preserve\"> a </m:t></m:r></m:num><m:den/></m:f></m:oMath>"},
    {"an unknown element is kept whole", "<m:groupChr a=\"1\"> <m:e>t</m:e></m:groupChr>",
     "<m:groupChr a=\"1\"> <m:e>t</m:e></m:groupChr>"},
};

// Each case is checked in both directions, source to written and then written as a fixed point. An
// m:t inside a raw record, as in the m:eqArr case, keeps its text without xml:space, while each
// typed run in these cases gets it.
TEST(OmmlWrite, EachStructureAsThePartWritesIt) {
    for (const auto& c : kWriteCases) {
        // Streaming c.what after the check names the failing case, since every iteration reports
        // from the same source line.
        EXPECT_EQ(roundTrip(c.source), c.written) << c.what;
        // What the writer gives reads back to the same thing.
        EXPECT_EQ(roundTrip(c.written), c.written) << c.what;
    }
}

// Reads one m:oMath and checks three things: properties land in typed fields, unkept properties
// land in the extras, and unknown structures stay raw.
TEST(OmmlRead, RecordsHoldTheTypedFields) {
    auto doc = xml::parse(
        "<m:oMath><m:f><m:fPr/><m:num/><m:den/></m:f><m:f><m:num/><m:den/></m:f>"
        "<m:r><m:rPr><m:sty m:val=\"b\"/><m:scr m:val=\"script\"/></m:rPr><m:t>a</m:t><m:t>b</m:t></m:r>"
        "<m:nary><m:naryPr><m:chr m:val=\"∫\"/></m:naryPr><m:sub/><m:sup/><m:e/></m:nary><m:nary><m:e/></m:nary>"
        "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:begChr m:val=\"(\"/></m:dPr><m:e/><m:e/><m:e/></m:d>"
        "<m:eqArr/></m:oMath>");
    auto rec = omml::parseOMath(doc.root());
    ASSERT_EQ(rec->type, MathType::oMath);
    // The seven children, in source order, are two fractions, one run, two n-ary operators, one
    // delimiter and the raw m:eqArr.
    ASSERT_EQ(rec->children.size(), 7u);
    const auto& kids = rec->children;

    EXPECT_EQ(kids[0]->type, MathType::frac);
    // _prExtras separates an m:fPr that was present (an empty list) from one that was absent (no
    // value); this is the difference behind the first two write cases, where only the source with
    // m:fPr gets it back.
    ASSERT_TRUE(kids[0]->_prExtras.has_value());
    EXPECT_TRUE(kids[0]->_prExtras->empty());
    EXPECT_FALSE(kids[1]->_prExtras.has_value());

    EXPECT_EQ(kids[2]->type, MathType::mathRun);
    // The two m:t elements are joined into one text; this is the same merge that makes the writer
    // emit a single m:t.
    EXPECT_EQ(kids[2]->text, "ab");
    ASSERT_TRUE(kids[2]->rPr.has_value());
    // m:sty becomes a typed field, while m:scr has none and is kept as an element in the run
    // properties' own _extras.
    EXPECT_EQ(kids[2]->rPr->sty, "b");
    ASSERT_EQ(kids[2]->rPr->_extras.size(), 1u);
    EXPECT_EQ(kids[2]->rPr->_extras[0].name(), "m:scr");

    // m:chr fills op and is consumed, which leaves naryPr with an empty but present extras list.
    // The second n-ary had no naryPr at all, so both of its fields stay unset.
    EXPECT_EQ(kids[3]->op, "∫");
    ASSERT_TRUE(kids[3]->_prExtras.has_value());
    EXPECT_TRUE(kids[3]->_prExtras->empty());
    EXPECT_FALSE(kids[4]->op.has_value());
    EXPECT_FALSE(kids[4]->_prExtras.has_value());

    EXPECT_EQ(kids[5]->type, MathType::d);
    // Each m:e becomes one argument, including the empty third, so three elements give three args.
    EXPECT_EQ(kids[5]->args.size(), 3u);
    EXPECT_EQ(kids[5]->open, "[");  // the first of a repeated property wins
    // close and sep stay unset because their elements were not given; the record fills in no
    // defaults.
    EXPECT_FALSE(kids[5]->close.has_value());
    EXPECT_FALSE(kids[5]->sep.has_value());

    // m:eqArr has no typed form, so it becomes mathUnknown and keeps its original node, which is
    // what the writer gives back unchanged.
    EXPECT_EQ(kids[6]->type, MathType::mathUnknown);
    EXPECT_EQ(kids[6]->node.name(), "m:eqArr");
    EXPECT_EQ(omml::typeName(kids[6]->type), "mathUnknown");
}

// In a display equation only m:oMath children become typed records; every other child, whether a
// properties element or not, goes to _extras in source order.
TEST(OmmlRead, DisplayEquationKeepsEquationsTypedAndTheRestRaw) {
    auto doc = xml::parse(
        "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"center\"/></m:oMathParaPr><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"
        "<w:bookmarkStart w:id=\"0\"/><m:oMath/></m:oMathPara>");
    auto rec = omml::parseOMathPara(doc.root());
    ASSERT_EQ(rec->type, MathType::oMathPara);
    ASSERT_EQ(rec->children.size(), 2u);
    EXPECT_EQ(rec->children[0]->type, MathType::oMath);
    EXPECT_EQ(rec->children[1]->type, MathType::oMath);
    // The bookmark that sat between the two equations follows m:oMathParaPr in _extras, keeping
    // their relative order.
    ASSERT_EQ(rec->_extras.size(), 2u);
    EXPECT_EQ(rec->_extras[0].name(), "m:oMathParaPr");
    EXPECT_EQ(rec->_extras[1].name(), "w:bookmarkStart");
    // The preview joins run text only, so the empty second equation and the kept extras add
    // nothing, giving "x".
    EXPECT_EQ(omml::linearText(*rec), "x");
}

TEST(OmmlWrite, RawRecordsAreWrittenAsRead) {
    // A kept element comes back as the same subtree, attributes and text included.
    auto doc = xml::parse("<m:oMath><m:sPre><m:e><m:r><m:t>&lt;&amp;</m:t></m:r></m:e></m:sPre></m:oMath>");
    auto rec = omml::parseOMath(doc.root());
    xml::Document out;
    auto el = omml::renderOMath(out, *rec);
    // m:sPre has no typed form, so the equation holds exactly one raw child.
    ASSERT_EQ(el.children().size(), 1u);
    // The written child is compared with the parsed one, so the escaped &lt;&amp; text must come
    // back as the same characters.
    EXPECT_EQ(el.children()[0], doc.root().children()[0]);
}

// Builds records in code and checks the exact markup the writer gives for each builder, including
// what each default leaves out.
TEST(OmmlBuild, BuildersMakeRecordsTheWriterWrites) {
    using namespace omml;
    // The second argument of r sets the run's m:sty, written below as <m:sty m:val="p"/>. A brace
    // list as the numerator makes one argument that holds two runs.
    auto eq = oMathPara({frac({r("a"), r("b")}, r("c")), oMath({sup(r("x"), r("2", "p"))})});
    ASSERT_EQ(eq->children.size(), 2u);
    EXPECT_EQ(eq->children[0]->type, MathType::oMath);  // the fraction was wrapped
    EXPECT_EQ(render(eq),
              "<m:oMathPara><m:oMath><m:f><m:num><m:r><m:t xml:space=\"preserve\">a</m:t></m:r><m:r><m:t "
              "xml:space=\"preserve\">b</m:t></m:r></m:num><m:den><m:r><m:t xml:space=\"preserve\">c</m:t></m:r></"
              "m:den></m:f></m:oMath><m:oMath><m:sSup><m:e><m:r><m:t xml:space=\"preserve\">x</m:t></m:r></"
              "m:e><m:sup><m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t xml:space=\"preserve\">2</m:t></m:r></m:sup></"
              "m:sSup></m:oMath></m:oMathPara>");

    // nary takes the operator, then the lower limit, the upper limit and the body; they are
    // written as naryPr, m:sub, m:sup and m:e in that order.
    EXPECT_EQ(render(nary(std::string("∑"), r("i"), r("n"), r("i"))),
              "<m:nary><m:naryPr><m:chr m:val=\"∑\"/></m:naryPr><m:sub><m:r><m:t xml:space=\"preserve\">i</m:t></m:r></"
              "m:sub><m:sup><m:r><m:t xml:space=\"preserve\">n</m:t></m:r></m:sup><m:e><m:r><m:t "
              "xml:space=\"preserve\">i</m:t></m:r></m:e></m:nary>");
    // With no operator there is no naryPr at all, and the empty arguments are still written as
    // empty elements.
    EXPECT_EQ(render(nary(std::nullopt, {}, {}, {})), "<m:nary><m:sub/><m:sup/><m:e/></m:nary>");
    // Delimiter characters are given as open, close and separator. An unset one writes no element,
    // so only begChr and endChr appear.
    EXPECT_EQ(render(delim(r("x"), {"(", ")", std::nullopt})),
              "<m:d><m:dPr><m:begChr m:val=\"(\"/><m:endChr m:val=\")\"/></m:dPr><m:e><m:r><m:t "
              "xml:space=\"preserve\">x</m:t></m:r></m:e></m:d>");
    // When no characters are given, no m:dPr is written.
    EXPECT_EQ(render(delim(r("x"))), "<m:d><m:e><m:r><m:t xml:space=\"preserve\">x</m:t></m:r></m:e></m:d>");
    // A radical built without a degree still writes an empty m:deg, placed before m:e.
    EXPECT_EQ(render(rad(r("x"))), "<m:rad><m:deg/><m:e><m:r><m:t xml:space=\"preserve\">x</m:t></m:r></m:e></m:rad>");
    EXPECT_EQ(render(subSup(r("x"), r("i"), r("2"))),
              "<m:sSubSup><m:e><m:r><m:t xml:space=\"preserve\">x</m:t></m:r></m:e><m:sub><m:r><m:t "
              "xml:space=\"preserve\">i</m:t></m:r></m:sub><m:sup><m:r><m:t xml:space=\"preserve\">2</m:t></m:r></"
              "m:sup></m:sSubSup>");
    EXPECT_EQ(render(sub(r("a"), r("1"))),
              "<m:sSub><m:e><m:r><m:t xml:space=\"preserve\">a</m:t></m:r></m:e><m:sub><m:r><m:t "
              "xml:space=\"preserve\">1</m:t></m:r></m:sub></m:sSub>");
    EXPECT_EQ(render(func(r("sin"), r("x"))),
              "<m:func><m:fName><m:r><m:t xml:space=\"preserve\">sin</m:t></m:r></m:fName><m:e><m:r><m:t "
              "xml:space=\"preserve\">x</m:t></m:r></m:e></m:func>");
    // The outer list holds rows and the inner lists hold cells. {{r("1"), {}}, {}} gives a first
    // row with one filled and one empty cell, and a second row with no cells, written as <m:mr/>.
    EXPECT_EQ(render(matrix({{r("1"), {}}, {}})),
              "<m:m><m:mr><m:e><m:r><m:t xml:space=\"preserve\">1</m:t></m:r></m:e><m:e/></m:mr><m:mr/></m:m>");
}

TEST(OmmlBuild, BuiltRecordsReadBackToTheSameFields) {
    using namespace omml;
    // rad takes the base and then the degree, so r("3") is the degree. The delimiter gets an
    // opening bracket, no closing character and "|" as its separator.
    auto built = oMath({rad(r("x"), r("3")), delim({r("a"), r("b")}, {"[", std::nullopt, "|"})});
    auto doc = xml::parse(render(built));
    auto back = parseOMath(doc.root());
    ASSERT_EQ(back->children.size(), 2u);
    // The preview puts the degree before the base, so base x with degree 3 reads "3x".
    EXPECT_EQ(linearText(*back->children[0]), "3x");
    const auto& d = *back->children[1];
    EXPECT_EQ(d.open, "[");
    EXPECT_EQ(d.sep, "|");
    EXPECT_FALSE(d.close.has_value());
    // The brace list given to delim is one argument of two runs, not two arguments, so args has
    // one entry of size two.
    ASSERT_EQ(d.args.size(), 1u);
    EXPECT_EQ(d.args[0].size(), 2u);
}

TEST(OmmlPreview, LinearTextFollowsTheRunsInOrder) {
    auto doc = xml::parse(
        "<m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f>"
        "<m:r><m:t>+</m:t></m:r><m:rad><m:e><m:r><m:t>x</m:t></m:r></m:e><m:deg><m:r><m:t>3</m:t></m:r></m:deg></m:rad>"
        "<m:eqArr><m:e><m:r><m:t>y</m:t><w:t>ignored</w:t></m:r></m:e></m:eqArr>"
        "<m:m><m:mr><m:e><m:r><m:t>1</m:t></m:r></m:e><m:e><m:r><m:t>2</m:t></m:r></m:e></m:mr></m:m></m:oMath>");
    // Trace of the preview: a/b gives "ab", then "+", then the radical gives "3x", degree first
    // though it follows m:e in the source. The raw m:eqArr gives "y" from its m:t alone, dropping
    // the w:t, and the matrix cells give "1" and "2", for "ab+3xy12".
    EXPECT_EQ(omml::linearText(*omml::parseOMath(doc.root())), "ab+3xy12");
}

// Writing a record whose type has no known form must raise ParseError with a fixed code, a message
// naming the type, and the type as context text.
TEST(OmmlWrite, UnknownTypeFails) {
    auto expectUnknown = [](const omml::Math& rec, const std::string& type) {
        xml::Document out;
        try {
            // Reaching the next line means nothing was thrown; an exception of any other type
            // escapes the catch and fails the test as well.
            omml::renderMathElement(out, rec);
            ADD_FAILURE() << "no error for type " << type;
        } catch (const opc::ParseError& e) {
            EXPECT_EQ(e.code(), "math/unknown-node-type");
            EXPECT_EQ(std::string(e.what()), "ooxmlMath: unknown type " + type);
            EXPECT_STREQ(e.name(), "ParseError");
            // The type is stored as text, so even the numeric case is compared as the string
            // "200".
            const opc::ContextValue* v = e.contextValue("type");
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->text(), type);
        }
    };
    omml::Math bad;
    // Casting 200 gives a MathType that typeName cannot name; the error message prints its number
    // instead.
    bad.type = static_cast<MathType>(200);
    expectUnknown(bad, "200");
    // typeName gives an empty string for a value without a name rather than raising.
    EXPECT_EQ(omml::typeName(bad.type), "");

    // A missing record inside an argument, deep in the tree.
    omml::Math withHole = *omml::frac(omml::r("a"), {});
    withHole.denominator.push_back(nullptr);
    // The null sits one level down inside an m:oMath, so the writer meets it while recursing; it
    // reports the type as "null".
    expectUnknown(*omml::oMath({std::make_shared<const omml::Math>(withHole)}), "null");
}

}  // namespace

namespace {

// Runs f on a thread with a small stack, as the WebAssembly build has (1 MiB, shared with the
// caller's frames): reading, writing, previews and releasing records recurse once per level.
// Unoptimised and sanitised builds have far larger frames; the budget is for the optimised build.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr std::size_t kFrameScale = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, which the __SANITIZE_ADDRESS__ check above
// does not cover, so this case gets the same eightfold allowance.
constexpr std::size_t kFrameScale = 8;
#else
// Optimised builds without the sanitiser get exactly the stack size requested.
constexpr std::size_t kFrameScale = 1;
#endif
#else
// Optimised builds on compilers without __has_feature also use the unscaled budget.
constexpr std::size_t kFrameScale = 1;
#endif

// Starts one thread whose stack is `bytes` times kFrameScale, runs f there and waits for it, so a
// stack overflow in f shows up as a crash instead of passing on the default stack.
template <class F>
void onSmallStack(std::size_t bytes, F f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A request of 256 KiB gives 256 KiB in optimised builds and 2 MiB in sanitised or unoptimised
    // ones.
    pthread_attr_setstacksize(&attr, bytes * kFrameScale);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create needs; f
    // reaches it through the void pointer.
    auto run = [](void* arg) -> void* {
        (*static_cast<F*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
    // The thread holds the address of f, which lives in this frame; joining before returning keeps
    // f alive for the whole run.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(OmmlDepth, TreesAsDeepAsTheParserAllowsFitASmallStack) {
    // Each case: the source and what the writer gives back.
    std::string fractions, fractionsWritten, nested, nestedWritten;
    // Each of the 499 levels adds m:f and m:num, so together with the run and its m:t the tree is
    // 1000 elements deep.
    for (int i = 0; i < 499; ++i) fractions += "<m:f><m:num>";
    fractionsWritten = fractions;
    fractions += "<m:r><m:t>x</m:t></m:r>";
    fractionsWritten += "<m:r><m:t xml:space=\"preserve\">x</m:t></m:r>";
    for (int i = 0; i < 499; ++i) {
        fractions += "</m:num></m:f>";
        // The source has no m:den; the writer adds an empty one to each fraction as it closes.
        fractionsWritten += "</m:num><m:den/></m:f>";
    }
    // The 999 equations plus the innermost run also give 1000 levels.
    for (int i = 0; i < 999; ++i) nested += "<m:oMath>";
    // The run has no m:t, so the writer gives it an empty preserved one, and the preview is empty.
    nestedWritten = nested + "<m:r><m:t xml:space=\"preserve\"/></m:r>";
    nested += "<m:r/>";
    for (int i = 0; i < 999; ++i) {
        nested += "</m:oMath>";
        nestedWritten += "</m:oMath>";
    }

    // Case holds references to the four strings above, which outlive the loop that uses them.
    struct Case {
        const std::string& source;
        const std::string& written;
        const char* preview;
    };
    for (const Case& c : {Case{fractions, fractionsWritten, "x"}, Case{nested, nestedWritten, ""}}) {
        // Parsing runs on the test thread. Only reading into records, writing, the preview and
        // releasing the records run on the small stack.
        auto doc = xml::parse(c.source);
        std::string written, preview;
        onSmallStack(256 * 1024, [&] {
            // rec is declared inside the lambda, so the recursive release of the record tree also
            // happens on the small stack.
            auto rec = omml::parseMathElement(doc.root());
            xml::Document out;
            written = xml::serialize_node(omml::renderMathElement(out, *rec));
            preview = omml::linearText(*rec);
        });
        // The results were captured by reference and are checked after the thread has been joined.
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(preview, c.preview);
    }
}

}  // namespace
