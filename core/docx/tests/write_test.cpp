// Writing: schema order, empty properties and cells, pictures shared by bytes, header part
// names, carried parts, the link and numbering checks, settings prefixes.
#include <gtest/gtest.h>

#include "docx/reader.h"
#include "docx/writer.h"
#include "fixture.h"
#include "xml/compare.h"
#include "xml/parser.h"

namespace oru::docx {
namespace {

using test::documentXml;
using test::ExtraPart;
using test::makeDocx;
using test::partText;
using test::textBytes;

// Runs f. It returns the code of an OoxmlError that f throws, then a space and the message, or "no
// error" when f returns normally. Any other exception passes through to the test.
template <typename F>
std::string code_of(F&& f) {
    try {
        f();
    } catch (const opc::OoxmlError& e) {
        return e.code() + " " + e.what();
    }
    return "no error";
}

// Returns the text between the first "<w:body>" and the last "</w:body>" of the written document
// part. The 8 is the length of the opening tag, so an opening tag at 10 gives content starting at
// 18.
std::string body_of(const Bytes& docx) {
    std::string xml = partText(opc::read(docx), "/word/document.xml");
    auto a = xml.find("<w:body>");
    auto b = xml.rfind("</w:body>");
    return xml.substr(a + 8, b - a - 8);
}

// A paragraph with no properties, holding one run with one text child.
Paragraph text_paragraph(const std::string& s) {
    docx::Run r;
    r.children.push_back(Text{s});
    Paragraph p;
    p.children.push_back(Inline{r});
    return p;
}

// Reads a document with a paragraph style, run fonts, a tracked insertion, a simple field, a
// content control, a table and a section with a header reference. It writes the tree back with the
// options the read returns and compares both parts ignoring attribute order; compareXml gives
// nullopt when they match.
TEST(DocxWrite, ReadThenWriteGivesTheSameDocument) {
    std::string body =
        "<w:p w:rsidR=\"00A1\"><w:pPr><w:pStyle w:val=\"Title\"/><w:keepNext/><w:spacing w:after=\"0\"/><w:jc w:val=\"center\"/>"
        "<w:rPr><w:b/></w:rPr></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"A\" w:hAnsi=\"A\"/><w:b/><w:sz w:val=\"40\"/></w:rPr>"
        "<w:t xml:space=\"preserve\">Hi </w:t></w:r><w:ins w:id=\"1\" w:author=\"me\" w:date=\"2024-01-01T00:00:00Z\"><w:r>"
        "<w:t xml:space=\"preserve\">new</w:t></w:r></w:ins><w:fldSimple w:instr=\" PAGE \"><w:r><w:t xml:space=\"preserve\">1</w:t></w:r>"
        "</w:fldSimple></w:p><w:sdt><w:sdtPr><w:alias w:val=\"A\"/><w:tag w:val=\"t\"/><w:id w:val=\"5\"/><w:text/></w:sdtPr>"
        "<w:sdtContent><w:p/></w:sdtContent></w:sdt><w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>"
        "<w:gridCol w:w=\"10\"/></w:tblGrid><w:tr><w:trPr><w:cantSplit/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"10\" w:type=\"dxa\"/>"
        "</w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:sectPr w:rsidR=\"00A1\"><w:headerReference w:type=\"default\" r:id=\"rId7\"/>"
        "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:cols w:space=\"720\"/></w:sectPr>";
    std::string header = std::string("<w:hdr xmlns:w=\"") + test::kW + "\"><w:p><w:r><w:t xml:space=\"preserve\">head</w:t></w:r></w:p></w:hdr>";
    // The header part is linked from the document part under rId7, the id the sectPr's
    // headerReference names.
    Bytes in = makeDocx(documentXml(body), {ExtraPart{"/word/header1.xml", std::string(opc::CT::header), textBytes(header), "header", "rId7"}});
    ReadResult r = read(in, adapterReadOptions());
    Bytes out = write(r.document, optionsFromRead(r));
    opc::Package a = opc::read(in), b = opc::read(out);
    xml::CompareOptions co;
    co.ignoreAttributeOrder = true;
    EXPECT_EQ(xml::compareXml(partText(a, "/word/document.xml"), partText(b, "/word/document.xml"), co), std::nullopt);
    EXPECT_EQ(xml::compareXml(partText(a, "/word/header1.xml"), partText(b, "/word/header1.xml"), co), std::nullopt);
    // The same tree written twice gives the same bytes.
    EXPECT_EQ(write(r.document, optionsFromRead(r)), out);
}

TEST(DocxWrite, EmptyPropertiesAndCells) {
    DocumentTree d;
    Paragraph withEmpty = text_paragraph("a");
    withEmpty.pPr = ParagraphProperties{};
    d.body.push_back(Block{withEmpty});
    d.body.push_back(Block{text_paragraph("b")});
    Table t;
    Row row;
    row.cells.push_back(RowItem{Cell{}});
    t.rows.push_back(TableItem{row});
    d.body.push_back(Block{t});
    std::string body = body_of(write(d));
    // A pPr that is present but empty is still written, as "<w:pPr/>".
    EXPECT_NE(body.find("<w:p><w:pPr/><w:r><w:t xml:space=\"preserve\">a</w:t></w:r></w:p>"), std::string::npos) << body;
    // An absent pPr writes nothing at all.
    EXPECT_NE(body.find("<w:p><w:r><w:t xml:space=\"preserve\">b</w:t></w:r></w:p>"), std::string::npos) << body;
    // A cell with no children still gets one empty paragraph.
    EXPECT_NE(body.find("<w:tc><w:p/></w:tc>"), std::string::npos) << body;
    // A table with no properties and no grid gets an empty tblPr and a grid with one column for
    // its single cell.
    EXPECT_NE(body.find("<w:tblPr/><w:tblGrid><w:gridCol/></w:tblGrid>"), std::string::npos) << body;
}

// The typed fields rStyle and bold are combined with raw extras given in reverse order. The writer
// puts rStyle, b, the known lang, the unknown element and then rPrChange, whatever order the
// extras came in.
TEST(DocxWrite, SchemaOrderOfRunProperties) {
    xml::Document raw = xml::parse("<r><w:rPrChange w:id=\"1\"/><w:unknownThing/><w:lang w:val=\"en\"/></r>");
    RunProperties rp;
    for (const auto& c : raw.root().children()) rp.extras.push_back(c);
    rp.bold = true;
    rp.rStyle = "S";
    docx::Run run;
    run.rPr = rp;
    Paragraph p;
    p.children.push_back(Inline{run});
    DocumentTree d;
    d.body.push_back(Block{p});
    std::string body = body_of(write(d));
    EXPECT_NE(body.find("<w:rPr><w:rStyle w:val=\"S\"/><w:b/><w:lang w:val=\"en\"/><w:unknownThing/><w:rPrChange w:id=\"1\"/></w:rPr>"),
              std::string::npos)
        << body;
}

// A new picture: PNG data, an empty rId, no SVG and an empty partName, so the writer picks the
// part. The extent is 100 by 100.
Drawing picture(const Bytes& data) {
    Drawing d;
    d.image = ImageRef{data, "image/png", "", std::nullopt};
    d.fields.cx = 100;
    d.fields.cy = 100;
    return d;
}

// Two drawings carry identical bytes, so the writer stores one media part and one image
// relationship from the document part.
TEST(DocxWrite, SamePictureBytesShareOnePart) {
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    DocumentTree d;
    for (int i = 0; i < 2; ++i) {
        docx::Run r;
        r.children.push_back(picture(png));
        Paragraph p;
        p.children.push_back(Inline{r});
        d.body.push_back(Block{p});
    }
    opc::Package pkg = opc::read(write(d));
    int media = 0, images = 0;
    for (const auto& [name, data] : pkg.parts.entries())
        if (name.rfind("/word/media/", 0) == 0) ++media;
    for (const auto& r : pkg.relsOf("/word/document.xml"))
        if (r.Type.find("/image") != std::string::npos) ++images;
    EXPECT_EQ(media, 1);
    EXPECT_EQ(images, 1);
    EXPECT_TRUE(pkg.hasPart("/word/media/image1.png"));
    // Both drawings name that one relationship and get distinct drawing ids.
    std::string body = partText(pkg, "/word/document.xml");
    EXPECT_NE(body.find("wp:docPr id=\"1\""), std::string::npos);
    EXPECT_NE(body.find("wp:docPr id=\"2\""), std::string::npos);
    // The part still parses, with w:document as its root.
    EXPECT_EQ(xml::parse(body).root().name(), "w:document");
}

// Headers passed in options keep the relationship ids they were set under. Their parts are
// numbered in insertion order, so rIdA gets header1.xml and rIdB gets header2.xml.
TEST(DocxWrite, HeadersGetNumberedParts) {
    DocumentTree d;
    d.body.push_back(Block{text_paragraph("x")});
    WriteOptions o;
    HeaderFooter h1, h2;
    h1.body.push_back(Block{text_paragraph("one")});
    h2.body.push_back(Block{text_paragraph("two")});
    o.headers.set("rIdA", h1);
    o.headers.set("rIdB", h2);
    opc::Package pkg = opc::read(write(d, o));
    std::map<std::string, std::string> targets;
    for (const auto& r : pkg.relsOf("/word/document.xml")) targets[r.Id] = r.Target;
    EXPECT_EQ(targets["rIdA"], "header1.xml");
    EXPECT_EQ(targets["rIdB"], "header2.xml");
    EXPECT_NE(partText(pkg, "/word/header2.xml").find(">two<"), std::string::npos);
}

TEST(DocxWrite, NewPictureKeepsClearOfACarriedPartsName) {
    // The source holds an unmodelled part named like the part the writer would make for a new
    // picture: the picture takes another name, and the carried part keeps its own with its links.
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 9};
    std::string other = "<other/>";
    Bytes in = makeDocx(documentXml("<w:p/>"), {ExtraPart{"/word/media/image1.png", "", textBytes(other), "", ""}});
    opc::Package src = opc::read(in);
    // The carried part gets an external relationship of its own, which must still be there after
    // the write.
    src = opc::setRels(std::move(src), "/word/media/image1.png", {{"rId1", "urn:x", "https://example.org", std::string("External")}});
    auto rels = src.relsOf("/word/document.xml");
    // A relationship of an unmodelled type from the document part to the carried part; its target
    // must come through unchanged.
    rels.push_back({"rId9", "urn:custom", "media/image1.png", std::nullopt});
    src = opc::setRels(std::move(src), "/word/document.xml", rels);
    ReadResult r = read(opc::write(src));
    docx::Run run;
    run.children.push_back(picture(png));
    Paragraph p;
    p.children.push_back(Inline{run});
    // The new picture has no part name, so the writer has to choose one.
    r.document.body.push_back(Block{p});
    opc::Package out = opc::read(write(r.document, optionsFromRead(r)));
    ASSERT_TRUE(out.hasPart("/word/media/image1.png"));
    EXPECT_EQ(partText(out, "/word/media/image1.png"), other);
    // The new picture takes the next free number rather than a suffixed form of the taken name.
    EXPECT_FALSE(out.hasPart("/word/media/image1_1.png"));
    ASSERT_TRUE(out.hasPart("/word/media/image2.png"));
    EXPECT_EQ(*out.part("/word/media/image2.png"), png);
    bool found = false;
    for (const auto& rel : out.relsOf("/word/document.xml"))
        if (rel.Type == "urn:custom") {
            EXPECT_EQ(rel.Target, "media/image1.png");
            found = true;
        }
    EXPECT_TRUE(found);
    // The carried part's own relationship is kept, and exactly one remains.
    EXPECT_EQ(out.relsOf("/word/media/image1.png").size(), 1u);
}

TEST(DocxWrite, LinkAndNumberingChecks) {
    DocumentTree d;
    Hyperlink h;
    // Each case builds a tree or options the writer refuses, and compares the error code and
    // message exactly. Here a target without an rId fails.
    h.target = "https://example.org";
    Paragraph p;
    p.children.push_back(Inline{h});
    d.body.push_back(Block{p});
    EXPECT_EQ(code_of([&] { write(d); }),
              "docx/hyperlink-missing-rid docx.write: a hyperlink with a target needs an rId (pass one, e.g. hyperlink(text, target, { rId }))");
    DocumentTree d2;
    Hyperlink h2;
    // An rId with no target, and with no relationship passed in opts.hyperlinks, cannot be
    // resolved.
    h2.rId = "rId77";
    Paragraph p2;
    p2.children.push_back(Inline{h2});
    d2.body.push_back(Block{p2});
    EXPECT_EQ(code_of([&] { write(d2); }),
              "docx/hyperlink-unresolved-rid docx.write: hyperlink rId \"rId77\" has no relationship in the document part (give the node a "
              "target, or pass the relationship in opts.hyperlinks for the document body)");
    DocumentTree d3;
    Paragraph listed = text_paragraph("item");
    listed.pPr = ParagraphProperties{};
    // ilvl 0 and numId 4. With no opts.numbering at all the write fails. With an empty Numbering,
    // the failure names numId 4 as undeclared.
    listed.pPr->numPr = NumPr{0, 4};
    d3.body.push_back(Block{listed});
    EXPECT_EQ(code_of([&] { write(d3); }),
              "docx/numbering-missing docx.write: the document part references a list (pPr.numPr) but opts.numbering is missing");
    WriteOptions withNumbering;
    withNumbering.numbering = Numbering{};
    EXPECT_EQ(code_of([&] { write(d3, withNumbering); }),
              "docx/numbering-unknown-num docx.write: numId 4 (document part) is not declared in opts.numbering.nums");
    WriteOptions keep;
    // "keep" lets the undeclared numId through even though no numbering is given.
    keep.danglingNumbering = "keep";
    EXPECT_EQ(code_of([&] { write(d3, keep); }), "no error");
    WriteOptions bad;
    bad.danglingNumbering = "maybe";
    // d3 would otherwise fail for missing numbering, so this shows danglingNumbering is checked
    // first.
    EXPECT_EQ(code_of([&] { write(d3, bad); }),
              "docx/invalid-dangling-numbering docx.write: opts.danglingNumbering must be 'throw' or 'keep'");
    WriteOptions cleanup;
    // A name repeated twice is rejected even though it is a known name.
    cleanup.cleanup = {"emptyProperties", "emptyProperties"};
    // d alone would fail on the hyperlink with no rId, so the cleanup option is validated before
    // the tree.
    EXPECT_EQ(code_of([&] { write(d, cleanup); }),
              "docx/invalid-cleanup docx.write: opts.cleanup must be an array of distinct names among: emptyProperties");
}

TEST(DocxWrite, SettingsPrefixes) {
    DocumentTree d;
    WriteOptions o;
    o.settings = Settings{};
    o.settings->defaultTabStop = 720;
    o.settings->updateFields = true;
    opc::Package pkg = opc::read(write(d, o));
    std::string s = partText(pkg, "/word/settings.xml");
    // The tab stop is written before updateFields: the number as a val attribute, and the true
    // flag as an empty element.
    EXPECT_NE(s.find("<w:defaultTabStop w:val=\"720\"/><w:updateFields/>"), std::string::npos) << s;
    // The element declares only q, and x has no known namespace, so the writer refuses it.
    xml::Document raw = xml::parse("<x:thing xmlns:q=\"u\"/>");
    o.settings->extras.push_back(raw.root());
    EXPECT_EQ(code_of([&] { write(d, o); }),
              "docx/settings-unknown-prefix docx settings: the settings tree uses the prefix \"x\", which has no known namespace");
}

TEST(DocxWrite, CustomXmlItems) {
    DocumentTree d;
    WriteOptions o;
    CustomXmlItem item;
    item.xml = "<data>1</data>";
    item.schemaRefs = {"urn:schema"};
    o.customXml.push_back(item);
    Bytes out = write(d, o);
    opc::Package pkg = opc::read(out);
    EXPECT_EQ(partText(pkg, "/customXml/item1.xml"), "<data>1</data>");
    std::string props = partText(pkg, "/customXml/itemProps1.xml");
    auto at = props.find("ds:itemID=\"");
    ASSERT_NE(at, std::string::npos) << props;
    // Adding 11 skips the characters of ds:itemID=" to reach the id. The id is 38 characters: two
    // braces, 32 hex digits and 4 dashes.
    std::string id = props.substr(at + 11, 38);
    // A version 4 UUID in upper-case hexadecimal between braces.
    ASSERT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');
    // The brace sits at 0, the first group at 1 to 8 and the second at 10 to 13. That makes 15 the
    // version digit and 20 the variant digit, with dashes at 9, 14, 19 and 24.
    EXPECT_EQ(id[15], '4');
    EXPECT_NE(std::string("89AB").find(id[20]), std::string::npos) << id;
    for (std::size_t i : {9u, 14u, 19u, 24u}) EXPECT_EQ(id[i], '-') << id;
    bool related = false;
    for (const auto& r : pkg.relsOf("/word/document.xml"))
        if (r.Id == "rIdCx1" && r.Target == "../customXml/item1.xml") related = true;
    EXPECT_TRUE(related);
    // The item part has one relationship, which points to its properties part.
    ASSERT_EQ(pkg.relsOf("/customXml/item1.xml").size(), 1u);
    EXPECT_EQ(pkg.relsOf("/customXml/item1.xml")[0].Target, "itemProps1.xml");
    ReadResult back = read(out);
    ASSERT_EQ(back.customXml.size(), 1u);
    // Reading the package back gives the generated id as storeItemID, along with the same schema
    // refs and XML.
    EXPECT_EQ(back.customXml[0].storeItemID, id);
    EXPECT_EQ(back.customXml[0].schemaRefs, std::vector<std::string>{"urn:schema"});
    EXPECT_EQ(back.customXml[0].xml, "<data>1</data>");
}

TEST(DocxWrite, NamespacesOfANewDocument) {
    DocumentTree d;
    Paragraph p = text_paragraph("x");
    // A paraId forces the w14 namespace, declared and marked ignorable through mc. With no drawing
    // in the tree, wp is not declared.
    p.paraId = "00000001";
    d.body.push_back(Block{p});
    std::string xml = partText(opc::read(write(d)), "/word/document.xml");
    EXPECT_NE(xml.find("xmlns:w=\""), std::string::npos);
    EXPECT_NE(xml.find("xmlns:r=\""), std::string::npos);
    EXPECT_NE(xml.find("xmlns:w14=\""), std::string::npos);
    EXPECT_NE(xml.find("xmlns:mc=\""), std::string::npos);
    EXPECT_NE(xml.find("mc:Ignorable=\"w14\""), std::string::npos);
    EXPECT_EQ(xml.find("xmlns:wp=\""), std::string::npos);
}

}  // namespace
}  // namespace oru::docx
