/*
 * Builds the starting documents in three forms. blank_docx fills a DOCX tree with one empty
 * paragraph and an A4 section, takes its styles from docx_styles, and passes the core properties
 * part as a carried, unmodelled part so that docx::write emits it. blank_odt builds its styles as
 * elements in an XML arena kept alive by the styles object, then writes one empty paragraph.
 * default_blank builds the model document directly, using the same page values and style ids as
 * the DOCX.
 */
#include "formats/blank.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "docx/reader.h"
#include "docx/writer.h"
#include "model/node.h"
#include "odf/side_parts.h"
#include "odt/odt.h"
#include "opc/package.h"
#include "xml/entities.h"

namespace oru::formats {

namespace {

// Run sizes of Heading1 to Heading6, indexed by level - 1; 32 half-points is 16 pt.
constexpr int kHeadingSizes[6] = {32, 26, 24, 22, 22, 22};  // half-points

// Spacing before a heading: the larger of 120 and 240 - 60 x (level - 1).
int heading_before(int level) { return std::max(120, 240 - 60 * (level - 1)); }

// now is escaped with encode_text before it is placed in both created and modified, so markup
// characters in it cannot break the part. The revision starts at 0.
Bytes core_properties(std::string_view now) {
    std::string stamp = xml::encode_text(now);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<cp:revision>0</cp:revision>"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:created>"
        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:modified>"
        "</cp:coreProperties>";
    return Bytes(xml.begin(), xml.end());
}

// Normal is the one default style, with spacing after 160 and size 22 half-points (11 pt). Each
// heading is based on and followed by Normal, with outlineLvl level - 1, so 0 to 5. Hyperlink and
// TableGrid carry only their type and names.
docx::Styles docx_styles() {
    using docx::Style;
    docx::Styles s;
    Style normal;
    normal.type = "paragraph";
    normal.styleId = "Normal";
    normal.isDefault = true;
    normal.name = "Normal";
    normal.pPr = docx::ParagraphProperties{};
    normal.pPr->spacing = docx::Spacing{};
    normal.pPr->spacing->after = 160;
    normal.rPr = docx::RunProperties{};
    normal.rPr->font = "Calibri";
    // The font is also given per script slot, ascii and hAnsi, both the same name.
    normal.rPr->fonts = docx::AttrList{{"ascii", "Calibri"}, {"hAnsi", "Calibri"}};
    normal.rPr->size = 22;
    s.styles.push_back(normal);
    for (int level = 1; level <= 6; ++level) {
        Style h;
        h.type = "paragraph";
        h.styleId = "Heading" + std::to_string(level);
        h.name = "heading " + std::to_string(level);
        h.basedOn = "Normal";
        h.next = "Normal";
        h.pPr = docx::ParagraphProperties{};
        h.pPr->keepNext = true;
        h.pPr->spacing = docx::Spacing{};
        // Worked through heading_before: level 1 gives 240, level 2 gives 180, and from level 3 on
        // the formula reaches 120 or less, so 120 is used.
        h.pPr->spacing->before = heading_before(level);
        h.pPr->spacing->after = 60;
        h.pPr->outlineLvl = level - 1;
        h.rPr = docx::RunProperties{};
        h.rPr->bold = true;
        h.rPr->size = kHeadingSizes[level - 1];
        s.styles.push_back(h);
    }
    Style link;
    link.type = "character";
    link.styleId = "Hyperlink";
    link.name = "Hyperlink";
    s.styles.push_back(link);
    Style grid;
    grid.type = "table";
    grid.styleId = "TableGrid";
    grid.name = "Table Grid";
    s.styles.push_back(grid);
    return s;
}

}  // namespace

// The page is 11906 x 16838 with no orientation set. The margins are 1417 on every side, and 709
// for the header and footer distances.
Bytes blank_docx(std::string_view now) {
    docx::DocumentTree doc;
    doc.body.push_back(docx::Block{docx::Paragraph{}});
    docx::Section section;
    section.pageSize = docx::PageSize{11906, 16838, std::nullopt, std::nullopt};
    section.pageMargin = docx::PageMargin{1417, 1417, 1417, 1417, 709, 709, std::nullopt};
    doc.sectPr = section;

    // The core properties travel as a part the writer does not model, related from the package
    // root and declared by an override, exactly as a read package would hand them over.
    const std::string core = "/docProps/core.xml";
    // A ReadResult is used only as a carrier: a one-part package, a root relationship rId1 to
    // docProps/core.xml, and a listing of that part as unmodelled. options.carry points at this
    // local, which stays alive until docx::write returns.
    docx::ReadResult carry;
    carry.package = opc::setPart(opc::empty(), core, core_properties(now), std::string(opc::CT::coreProperties));
    carry.package = opc::setRels(std::move(carry.package), "/",
                                 {opc::Relationship{"rId1", std::string(opc::REL_TYPE::coreProperties), "docProps/core.xml", std::nullopt}});
    carry.unmodelledParts.push_back({core, std::string(opc::CT::coreProperties)});

    docx::WriteOptions options;
    options.styles = docx_styles();
    options.carry = &carry;
    return docx::write(doc, options);
}

// The arena is pushed into styles.keep, so the elements built in it stay valid after styles is
// moved into the write options.
Bytes blank_odt() {
    using odf::NamedStyle;
    auto arena = std::make_shared<xml::Document>();
    odf::Styles styles;
    styles.keep.push_back(arena);
    styles.extras.children.push_back(odf::buildElement(
        *arena, "office:font-face-decls", {},
        {odf::buildElement(*arena, "style:font-face",
                           {{"style:name", "Carlito"}, {"svg:font-family", "Carlito"}, {"style:font-family-generic", "swiss"},
                            {"style:font-pitch", "variable"}},
                           {})}));

    NamedStyle standard;
    standard.name = "Standard";
    standard.family = "paragraph";
    standard.className = "text";
    standard.properties["paragraph"] = {{"fo:margin-top", "0cm"}, {"fo:margin-bottom", "0.28cm"}};
    standard.properties["text"] = {{"style:font-name", "Carlito"}, {"fo:font-size", "11pt"}};
    styles.styles.emplace_back(standard);
    // Point sizes per heading level, the same values as the DOCX half-point table.
    const char* sizes[6] = {"16pt", "13pt", "12pt", "11pt", "11pt", "11pt"};
    for (int level = 1; level <= 6; ++level) {
        NamedStyle h;
        h.name = "Heading_20_" + std::to_string(level);
        h.displayName = "Heading " + std::to_string(level);
        h.family = "paragraph";
        h.parentStyleName = "Standard";
        h.nextStyleName = "Standard";
        // The ODF outline level is 1-based, 1 to 6, while the DOCX styles use 0 to 5.
        h.defaultOutlineLevel = std::to_string(level);
        h.className = "text";
        h.properties["paragraph"] = {{"fo:keep-with-next", "always"}};
        h.properties["text"] = {{"fo:font-size", sizes[level - 1]}, {"fo:font-weight", "bold"}};
        styles.styles.emplace_back(h);
    }

    // The master page Standard refers to this layout by its name pm1, so the two names must match.
    styles.automaticStyles.emplace_back(odf::buildElement(
        *arena, "style:page-layout", {{"style:name", "pm1"}},
        {odf::buildElement(*arena, "style:page-layout-properties",
                           {{"fo:page-width", "21cm"},
                            {"fo:page-height", "29.7cm"},
                            {"style:print-orientation", "portrait"},
                            {"fo:margin-top", "2.5cm"},
                            {"fo:margin-bottom", "2.5cm"},
                            {"fo:margin-left", "2.5cm"},
                            {"fo:margin-right", "2.5cm"}},
                           {})}));
    styles.masterStyles.emplace_back(
        odf::buildElement(*arena, "style:master-page", {{"style:name", "Standard"}, {"style:page-layout-name", "pm1"}}, {}));

    odt::OdtDocument doc;
    // One paragraph with empty text in the style Standard.
    doc.body.push_back(odt::paragraph("", std::string("Standard")));
    odt::WriteOptions options;
    options.styles = std::move(styles);
    return odt::write(doc, options);
}

// Page values match the DOCX blank. Styles carry only a name, a kind and, for headings, an outline
// level 1 to 6 and the next style. The block and section get the fixed ids blank1 and s1.
model::DocPtr default_blank() {
    using model::Value;
    model::DocumentOptions o;
    o.format = "docx";
    o.body = {model::paragraph_node({.id = "blank1"})};
    Value page = Value::object({
        {"pageSize", Value::object({{"w", 11906}, {"h", 16838}})},
        {"pageMargin", Value::object({{"top", 1417}, {"right", 1417}, {"bottom", 1417}, {"left", 1417},
                                      {"header", 709}, {"footer", 709}})},
    });
    o.sections = std::vector<model::SectionPtr>{std::make_shared<const model::Section>(model::Section{"s1", std::nullopt, page})};
    o.styles.emplace_back("Normal", Value::object({{"name", "Normal"}, {"kind", "paragraph"}}));
    for (int level = 1; level <= 6; ++level) {
        std::string n = std::to_string(level);
        o.styles.emplace_back("Heading" + n, Value::object({{"name", "heading " + n},
                                                            {"kind", "paragraph"},
                                                            {"outline", level},
                                                            {"next", "Normal"}}));
    }
    o.styles.emplace_back("Hyperlink", Value::object({{"name", "Hyperlink"}, {"kind", "character"}}));
    return model::create_document(std::move(o));
}

}  // namespace oru::formats
