// Reading: option checks, the main document and its errors, markup compatibility, the records of
// the body, side parts and their bad roots, pictures.
#include <gtest/gtest.h>

#include "docx/reader.h"
#include "fixture.h"

namespace oru::docx {
namespace {

using test::documentXml;
using test::ExtraPart;
using test::makeDocx;
using test::textBytes;

// Runs f and turns its outcome into one string for exact comparison. An OoxmlError gives its class
// name, code and message, another Error gives its code and message, and no throw gives "no error".
template <typename F>
std::string code_of(F&& f) {
    try {
        f();
    } catch (const opc::OoxmlError& e) {
        return std::string(e.name()) + " " + e.code() + " " + e.what();
    } catch (const Error& e) {
        return e.code() + " " + e.what();
    }
    return "no error";
}

// Returns the i-th body block as a Paragraph. at() throws on a short body, and std::get throws
// bad_variant_access when that block is another kind.
const Paragraph& para(const ReadResult& r, std::size_t i) { return std::get<Paragraph>(r.document.body.at(i).v); }

// read rejects option values outside the allowed sets with a ContractError whose message lists the
// allowed values.
TEST(DocxRead, OptionChecks) {
    Bytes bytes = makeDocx(documentXml("<w:p/>"));
    ReadOptions bad;
    bad.alternateContent = "first";
    EXPECT_EQ(code_of([&] { read(bytes, bad); }),
              "ContractError docx/invalid-alternate-content docx.read: opts.alternateContent must be 'fallback', 'keep' or 'choice'");
    ReadOptions bad2;
    bad2.extensions = "all";
    EXPECT_EQ(code_of([&] { read(bytes, bad2); }),
              "ContractError docx/invalid-extensions docx.read: opts.extensions must be 'drop' or 'keep'");
}

// Each failure to locate or parse the main document comes out as a ParseError with its own code.
TEST(DocxRead, MainDocumentErrors) {
    // No officeDocument relationship.
    opc::Package pkg = test::makePackage(documentXml("<w:p/>"));
    // Emptying the root relationships removes the only link to the main part, though the part
    // itself stays in the package.
    pkg = opc::setRels(std::move(pkg), "/", {});
    EXPECT_EQ(code_of([&] { read(opc::write(pkg)); }), "ParseError docx/missing-officeDocument-rel docx: no officeDocument relationship");
    // A relationship to a part that is not there.
    opc::Package pkg2 = test::makePackage(documentXml("<w:p/>"));
    // The relationship resolves from the root to /word/missing.xml, which the package lacks.
    pkg2 = opc::setRels(std::move(pkg2), "/", {{"rId1", std::string(opc::REL_TYPE::officeDocument), "word/missing.xml", std::nullopt}});
    EXPECT_EQ(code_of([&] { read(opc::write(pkg2)); }), "ParseError docx/missing-document-part docx: missing part /word/missing.xml");
    // w:body is never closed, so the document XML does not parse.
    EXPECT_EQ(code_of([&] { read(makeDocx("<w:document><w:body></w:document>")); }),
              "ParseError docx/invalid-xml docx: failed to parse document XML");
    // A well-formed w:document with no child reaches the check for w:body.
    EXPECT_EQ(code_of([&] { read(makeDocx(std::string("<w:document xmlns:w=\"") + test::kW + "\"/>")); }),
              "ParseError docx/missing-body docx: no <w:body> in document");
    // A package without content types: the package layer's error passes through.
    EXPECT_NE(code_of([&] { read(textBytes("not a zip")); }).find("opc/"), std::string::npos);
}

// The root relationship uses the strict officeDocument type, and the main part is still found and
// read.
TEST(DocxRead, StrictOfficeDocumentRelationship) {
    opc::Package pkg = test::makePackage(documentXml("<w:p><w:r><w:t>strict</w:t></w:r></w:p>"));
    pkg = opc::setRels(std::move(pkg), "/", {{"rId1", std::string(opc::REL_TYPE::officeDocumentStrict), "word/document.xml", std::nullopt}});
    ReadResult r = read(opc::write(pkg));
    ASSERT_EQ(r.document.body.size(), 1u);
    // Path: the first body block, its first child as a Run, then that run's first child as Text.
    EXPECT_EQ(std::get<Text>(std::get<docx::Run>(para(r, 0).children.at(0).v).children.at(0)).value, "strict");
}

// Elements without a typed record are kept as Unknown nodes in their place: w:customXml among the
// paragraph's children, and w:sym inside the run before its text.
TEST(DocxRead, UnknownElementsStayAtTheirPlace) {
    ReadResult r = read(makeDocx(documentXml(
        "<w:p><w:r><w:t>a</w:t></w:r><w:customXml w:element=\"x\"><w:r><w:t>b</w:t></w:r></w:customXml>"
        "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:t>c</w:t></w:r></w:p>")));
    const Paragraph& p = para(r, 0);
    // Three children: run a, the customXml wrapper with its run b still inside, and the run with
    // sym and c.
    ASSERT_EQ(p.children.size(), 3u);
    EXPECT_EQ(std::get<UnknownInline>(p.children[1].v).node.name(), "w:customXml");
    const docx::Run& run = std::get<docx::Run>(p.children[2].v);
    ASSERT_EQ(run.children.size(), 2u);
    EXPECT_EQ(std::get<Unknown>(run.children[0]).node.name(), "w:sym");
    EXPECT_EQ(std::get<Text>(run.children[1]).value, "c");
}

// The same paragraph is read three ways: with default options, with extensions kept, and with the
// adapter options.
TEST(DocxRead, AlternateContentAndExtensions) {
    std::string decls = " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                        " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
                        " xmlns:w99=\"urn:later\" mc:Ignorable=\"w14 w99\"";
    // The Choice requires w14. w99 is listed as ignorable but is named by no Choice, so its
    // attribute and element are expected to vanish.
    std::string body =
        "<w:p w14:paraId=\"0A1B2C3D\" w99:extra=\"1\"><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:r><w:t>choice</w:t></w:r></mc:Choice>"
        "<mc:Fallback><w:r><w:t>fallback</w:t></w:r></mc:Fallback></mc:AlternateContent><w99:thing/></w:p>";
    Bytes bytes = makeDocx(documentXml(body, decls));
    // Summarises a paragraph as each run's first text joined with the bracketed names of unknown
    // inlines. For example, "fallback" means only the fallback run remained.
    auto text_of = [](const ReadResult& r) {
        const Paragraph& p = std::get<Paragraph>(r.document.body.at(0).v);
        std::string names;
        for (const auto& in : p.children) {
            if (const auto* run = std::get_if<docx::Run>(&in.v)) names += std::get<Text>(run->children.at(0)).value;
            else if (const auto* u = std::get_if<UnknownInline>(&in.v)) {
                names += '[';
                names += u->node.name();
                names += ']';
            }
        }
        return names;
    };
    // With default options, extensions are dropped: the Fallback branch is taken and the w14
    // paraId is discarded.
    ReadResult dropped = read(bytes);
    EXPECT_EQ(text_of(dropped), "fallback");
    EXPECT_FALSE(para(dropped, 0).paraId.has_value());
    ReadOptions keepExt;
    keepExt.extensions = "keep";
    // With extensions kept, w14 is understood, so the Choice that requires it is taken and paraId
    // is read.
    ReadResult kept = read(bytes, keepExt);
    EXPECT_EQ(text_of(kept), "choice");
    EXPECT_EQ(para(kept, 0).paraId, "0A1B2C3D");
    // A prefix of a later version is dropped in both modes.
    for (const auto& a : para(kept, 0).attrs) EXPECT_NE(a.first, "w99:extra");
    // The adapter options keep mc:AlternateContent itself as one unknown inline, with neither
    // branch's run lifted into the paragraph and w99:thing absent.
    ReadResult preserved = read(bytes, adapterReadOptions());
    EXPECT_EQ(text_of(preserved), "[mc:AlternateContent]");
}

// Reads one paragraph, one table and a final sectPr together. It checks the typed properties, the
// leftovers kept as extras, and the conversion of measures with units.
TEST(DocxRead, PropertiesAndMarkers) {
    ReadResult r = read(makeDocx(documentXml(
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"
        "<w:spacing w:before=\"240\" w:after=\"0\" w:line=\"276\" w:lineRule=\"auto\" w:beforeAutospacing=\"1\"/>"
        "<w:ind w:left=\"720\" w:hanging=\"360\"/><w:jc w:val=\"center\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
        "<w:bookmarkStart w:id=\"3\" w:name=\"here\"/><w:r><w:rPr><w:b/><w:i w:val=\"0\"/><w:u/><w:sz w:val=\"28\"/>"
        "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\"/><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/></w:rPr>"
        "<w:t xml:space=\"preserve\"> x </w:t><w:tab/><w:br w:type=\"page\"/></w:r><w:bookmarkEnd w:id=\"3\"/>"
        "<w:proofErr w:type=\"spellStart\"/></w:p>"
        "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
        "<w:tr><w:trPr><w:cantSplit/><w:trHeight w:val=\"400\" w:hRule=\"exact\"/><w:tblHeader/><w:jc w:val=\"center\"/></w:trPr>"
        "<w:tc><w:tcPr><w:vMerge/><w:gridSpan w:val=\"2\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"
        "<w:sectPr><w:pgSz w:w=\"8.5in\" w:h=\"15840\"/><w:pgMar w:top=\"2cm\" w:left=\"72pt\"/></w:sectPr>")));
    const Paragraph& p = para(r, 0);
    ASSERT_TRUE(p.pPr);
    EXPECT_EQ(p.pPr->pStyle, "Heading1");
    EXPECT_EQ(p.pPr->keepNext, true);
    // outlineLvl 0 is read as a value, not treated as absent.
    EXPECT_EQ(p.pPr->outlineLvl, 0);
    EXPECT_EQ(p.pPr->spacing->before, 240);
    // w:beforeAutospacing is kept as the first extra attribute of the spacing record.
    EXPECT_EQ(p.pPr->spacing->extraAttrs.at(0).first, "w:beforeAutospacing");
    EXPECT_EQ(p.pPr->indent->hanging, 360);
    EXPECT_EQ(p.pPr->align, "center");
    // Of the pPr children given, w:tabs is the only one kept untyped.
    ASSERT_EQ(p.pPr->extras.size(), 1u);
    EXPECT_EQ(p.pPr->extras[0].name(), "w:tabs");
    // bookmarkStart becomes a Marker carrying its name. The children are then the run, bookmarkEnd
    // at index 2, and proofErr at index 3.
    EXPECT_EQ(std::get<Marker>(p.children.at(0).v).name, "here");
    const docx::Run& run = std::get<docx::Run>(p.children.at(1).v);
    EXPECT_EQ(run.rPr->bold, true);
    // w:val="0" gives an explicit false.
    EXPECT_EQ(run.rPr->italic, false);
    // A bare w:u reads as "single".
    EXPECT_EQ(run.rPr->underline, "single");
    EXPECT_EQ(run.rPr->size, 28);
    EXPECT_EQ(run.rPr->color, "FF0000");
    EXPECT_EQ(run.rPr->colorTheme->themeColor, "accent1");
    EXPECT_EQ(run.rPr->font, "Arial");
    EXPECT_EQ(std::get<Text>(run.children.at(0)).value, " x ");
    EXPECT_TRUE(std::holds_alternative<Tab>(run.children.at(1)));
    EXPECT_EQ(std::get<Break>(run.children.at(2)).kind, "page");
    EXPECT_EQ(std::get<RangeMarker>(p.children.at(3).v).name, "proofErr");
    const Table& t = std::get<Table>(r.document.body.at(1).v);
    EXPECT_EQ(t.tblPr->width->type, "pct");
    const Row& row = std::get<Row>(t.rows.at(0).v);
    ASSERT_TRUE(row.trPr);
    EXPECT_EQ(row.trPr->cantSplit, true);
    EXPECT_EQ(row.trPr->tblHeader, true);
    EXPECT_EQ(row.trPr->height->val, 400);
    EXPECT_EQ(row.trPr->height->hRule, "exact");
    // Of the trPr children given, only w:jc is left without a typed field.
    ASSERT_EQ(row.trPr->extras.size(), 1u);
    const Cell& c = std::get<Cell>(row.cells.at(0).v);
    // A w:vMerge with no w:val reads as "continue".
    EXPECT_EQ(c.tcPr->vMerge, "continue");
    EXPECT_EQ(c.tcPr->gridSpan, 2);
    ASSERT_TRUE(r.document.sectPr);
    // Measures with units become twentieths of a point. 8.5in is 8.5 × 1440 = 12240, 2cm is 2 /
    // 2.54 × 1440 ≈ 1133.9, giving 1134, and 72pt is 72 × 20 = 1440.
    EXPECT_EQ(r.document.sectPr->pageSize->w, 12240);
    EXPECT_EQ(r.document.sectPr->pageMargin->top, 1134);
    EXPECT_EQ(r.document.sectPr->pageMargin->left, 1440);
}

// Rows wrapped in a row-level w:sdt are lifted into the table's row list, and each one records the
// content control it came from.
TEST(DocxRead, RowsInContentControlsAreUnwrapped) {
    ReadResult r = read(makeDocx(documentXml(
        "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid/>"
        "<w:sdt><w:sdtPr><w:tag w:val=\"rows\"/></w:sdtPr><w:sdtContent><w:tr><w:tc><w:p/></w:tc></w:tr>"
        "<w:tr><w:tc><w:p/></w:tc></w:tr></w:sdtContent></w:sdt><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>")));
    const Table& t = std::get<Table>(r.document.body.at(0).v);
    ASSERT_EQ(t.rows.size(), 3u);
    const Row& a = std::get<Row>(t.rows[0].v);
    const Row& b = std::get<Row>(t.rows[1].v);
    ASSERT_EQ(a.sdt.size(), 1u);
    EXPECT_EQ(a.sdt[0].properties.tag, "rows");
    // Both wrapped rows carry the same group value, which ties them to the one w:sdt.
    EXPECT_EQ(a.sdt[0].group, b.sdt.at(0).group);
    // The third row lies outside the control and carries no sdt entry.
    EXPECT_TRUE(std::get<Row>(t.rows[2].v).sdt.empty());
}

// A side part related from the main document is refused when its root is the wrong element. The
// ParseError names the part kind, the expected root and the root found.
TEST(DocxRead, SidePartsWithWrongRoots) {
    struct Case {
        const char* rel;
        const char* name;
        const char* expected;
    } cases[] = {
        {"comments", "/word/comments.xml", "ParseError docx/comments-bad-root docx comments: expected <w:comments>, got <w:x>"},
        {"footnotes", "/word/footnotes.xml", "ParseError docx/footnotes-bad-root docx w:footnotes: expected <w:footnotes>, got <w:x>"},
        {"endnotes", "/word/endnotes.xml", "ParseError docx/endnotes-bad-root docx w:endnotes: expected <w:endnotes>, got <w:x>"},
        {"header", "/word/header1.xml", "ParseError docx/header-bad-root docx header: expected <w:hdr>, got <w:x>"},
        {"footer", "/word/footer1.xml", "ParseError docx/footer-bad-root docx footer: expected <w:ftr>, got <w:x>"},
        {"styles", "/word/styles.xml", "ParseError docx/styles-bad-root docx styles: expected <w:styles>, got <w:x>"},
        {"numbering", "/word/numbering.xml", "ParseError docx/numbering-bad-root docx numbering: expected <w:numbering>, got <w:x>"},
        {"settings", "/word/settings.xml", "ParseError docx/settings-bad-root docx settings: expected <w:settings>, got <w:x>"},
    };
    for (const auto& c : cases) {
        // The same wrong root, w:x in the main namespace, is used for all eight kinds.
        std::string xml = std::string("<w:x xmlns:w=\"") + test::kW + "\"/>";
        Bytes bytes = makeDocx(documentXml("<w:p/>"), {ExtraPart{c.name, "application/xml", textBytes(xml), c.rel, "rId5"}});
        EXPECT_EQ(code_of([&] { read(bytes); }), c.expected) << c.rel;
    }
    // An unclosed root makes the styles part ill-formed, which gives another code than a wrong
    // root. Only the message prefix is checked, because the parser's detail follows it.
    Bytes broken = makeDocx(documentXml("<w:p/>"), {ExtraPart{"/word/styles.xml", "", textBytes("<w:styles>"), "styles", "rId5"}});
    EXPECT_NE(code_of([&] { read(broken); }).find("ParseError docx/invalid-part-xml docx: failed to parse a part's XML (XML:"), std::string::npos);
}

// The .qqq extension gives no hint, so the content type must come from the bytes. The bytes named
// png give image/png, and unrecognised bytes give application/octet-stream.
TEST(DocxRead, PicturesGetTheirTypeFromTheirBytes) {
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    Bytes junk{'h', 'e', 'l', 'l', 'o'};
    std::string drawing =
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"100\" cy=\"200\"/><wp:docPr id=\"7\" name=\"Pic\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId8\"/>"
        "</pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    std::string decls = " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
                        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
    // Both images are related from the main document but only rId8 is used by the drawing. rId9
    // must still appear in r.images.
    ReadResult r = read(makeDocx(documentXml(drawing, decls), {ExtraPart{"/word/media/a.qqq", "", png, "image", "rId8"},
                                                               ExtraPart{"/word/media/b.qqq", "", junk, "image", "rId9"}}));
    EXPECT_EQ(r.images.find("rId8")->contentType, "image/png");
    EXPECT_EQ(r.images.find("rId9")->contentType, "application/octet-stream");
    const docx::Run& run = std::get<docx::Run>(para(r, 0).children.at(0).v);
    const Drawing& d = std::get<Drawing>(run.children.at(0));
    EXPECT_EQ(d.fields.mode, "inline");
    EXPECT_EQ(d.fields.cx, 100);
    // docId comes from the id of wp:docPr (7), not from that of pic:cNvPr (0).
    EXPECT_EQ(d.docId, 7);
    EXPECT_EQ(d.embedRef, "rId8");
    ASSERT_TRUE(d.image);
    EXPECT_EQ(d.image->contentType, "image/png");
    // The drawing's image holds the part's bytes unchanged.
    EXPECT_EQ(d.image->data, png);
}

// A hyperlink resolves to the external target of its relationship, and a related part with no
// record, here the theme, is listed as unmodelled.
TEST(DocxRead, HyperlinkTargetsAndUnmodelledParts) {
    // The first read finds no relationship for rId3 yet. It is used only to obtain r.package for
    // editing.
    ReadResult r = read(makeDocx(documentXml("<w:p><w:hyperlink r:id=\"rId3\"><w:r><w:t>go</w:t></w:r></w:hyperlink></w:p>"),
                                 {ExtraPart{"/word/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
                                            textBytes("<a:theme xmlns:a=\"x\"/>"), "theme", "rId4"}}));
    // The hyperlink relationship is external, so it is added by hand here.
    opc::Package pkg = r.package;
    // relsOf returns the existing list, including the theme's rId4, so appending keeps that
    // relationship instead of replacing it.
    auto rels = pkg.relsOf("/word/document.xml");
    rels.push_back({"rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink", "https://example.org/",
                    std::string("External")});
    pkg = opc::setRels(std::move(pkg), "/word/document.xml", rels);
    // Writing and reading the edited package picks up the new external relationship.
    ReadResult r2 = read(opc::write(pkg));
    const Hyperlink& h = std::get<Hyperlink>(std::get<Paragraph>(r2.document.body.at(0).v).children.at(0).v);
    EXPECT_EQ(h.target, "https://example.org/");
    EXPECT_EQ(h.external, true);
    // Only the theme is reported, and the main document is not among the unmodelled parts.
    ASSERT_EQ(r2.unmodelledParts.size(), 1u);
    EXPECT_EQ(r2.unmodelledParts[0].partName, "/word/theme/theme1.xml");
}

}  // namespace
}  // namespace oru::docx
