// The blank documents read back with the format readers: page, margins, styles and body as the
// blank documents are described, and the core properties of the DOCX carried with their stamp.
#include "formats/blank.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "docx/reader.h"
#include "odt/odt.h"
#include "opc/package.h"

namespace {

using namespace oru;

// Linear search by style id. It dereferences r.styles, so callers assert that it is set first.
const docx::Style* docx_style(const docx::ReadResult& r, std::string_view id) {
    for (const auto& s : r.styles->styles)
        if (s.styleId == id) return &s;
    return nullptr;
}

TEST(BlankDocx, PageMarginsAndBody) {
    docx::ReadResult r = docx::read(formats::blank_docx("2026-12-13T20:00:00Z"));
    // The blank body must hold exactly one paragraph, and it must have no children.
    ASSERT_EQ(r.document.body.size(), 1u);
    const auto* p = std::get_if<docx::Paragraph>(&r.document.body[0].v);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->children.empty());
    ASSERT_TRUE(r.document.sectPr && r.document.sectPr->pageSize && r.document.sectPr->pageMargin);
    const auto& size = *r.document.sectPr->pageSize;
    EXPECT_EQ(size.w, 11906);
    EXPECT_EQ(size.h, 16838);
    const auto& m = *r.document.sectPr->pageMargin;
    // All four page margins must share one value, checked apart from the header and footer
    // distances.
    for (auto side : {m.top, m.right, m.bottom, m.left}) EXPECT_EQ(side, 1417);
    EXPECT_EQ(m.header, 709);
    EXPECT_EQ(m.footer, 709);
}

TEST(BlankDocx, Styles) {
    docx::ReadResult r = docx::read(formats::blank_docx("2026-12-13T20:00:00Z"));
    ASSERT_TRUE(r.styles);
    // 9 is Normal, six headings, Hyperlink and TableGrid. Any extra style in the blank fails this
    // count.
    ASSERT_EQ(r.styles->styles.size(), 9u);

    const docx::Style* normal = docx_style(r, "Normal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->type, "paragraph");
    EXPECT_TRUE(normal->isDefault);
    EXPECT_EQ(normal->name, std::optional<std::string>("Normal"));
    ASSERT_TRUE(normal->pPr && normal->pPr->spacing);
    EXPECT_EQ(normal->pPr->spacing->after, 160);
    ASSERT_TRUE(normal->rPr);
    EXPECT_EQ(normal->rPr->size, 22);
    // Equality on the attribute list also checks the order of the two entries.
    EXPECT_EQ(normal->rPr->fonts, (docx::AttrList{{"ascii", "Calibri"}, {"hAnsi", "Calibri"}}));

    // Both tables are indexed by level - 1.
    const int sizes[] = {32, 26, 24, 22, 22, 22};
    const int before[] = {240, 180, 120, 120, 120, 120};
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        const docx::Style* h = docx_style(r, "Heading" + std::to_string(level));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->type, "paragraph");
        EXPECT_FALSE(h->isDefault);
        EXPECT_EQ(h->name, "heading " + std::to_string(level));
        EXPECT_EQ(h->basedOn, std::optional<std::string>("Normal"));
        EXPECT_EQ(h->next, std::optional<std::string>("Normal"));
        ASSERT_TRUE(h->pPr && h->pPr->spacing && h->rPr);
        // The DOCX outline level is zero-based: Heading1 carries 0 and Heading6 carries 5.
        EXPECT_EQ(h->pPr->outlineLvl, level - 1);
        EXPECT_EQ(h->pPr->keepNext, true);
        EXPECT_EQ(h->pPr->spacing->before, before[level - 1]);
        EXPECT_EQ(h->pPr->spacing->after, 60);
        EXPECT_EQ(h->rPr->bold, true);
        EXPECT_EQ(h->rPr->size, sizes[level - 1]);
    }
    const docx::Style* link = docx_style(r, "Hyperlink");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->type, "character");
    EXPECT_EQ(link->name, std::optional<std::string>("Hyperlink"));
    const docx::Style* grid = docx_style(r, "TableGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->type, "table");
    EXPECT_EQ(grid->name, std::optional<std::string>("Table Grid"));
}

TEST(BlankDocx, CorePropertiesCarryTheTime) {
    // The stamp must appear unchanged in both created and modified, with the revision at 0.
    const std::string now = "2026-12-13T20:01:02.345Z";
    opc::Package pkg = opc::read(formats::blank_docx(now));
    const Bytes* core = pkg.part("/docProps/core.xml");
    ASSERT_TRUE(core);
    std::string xml(core->begin(), core->end());
    EXPECT_NE(xml.find("<cp:revision>0</cp:revision>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:created>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:modified>"), std::string::npos) << xml;
    // An absent override compares as empty, so the check fails instead of dereferencing null.
    EXPECT_EQ(pkg.contentTypes.overrides.find("/docProps/core.xml") ? *pkg.contentTypes.overrides.find("/docProps/core.xml") : "",
              std::string(opc::CT::coreProperties));

    // Related from the package root, beside the main document.
    int core_rels = 0, main_rels = 0;
    // Exactly one of each relationship is expected, so a duplicate also fails.
    for (const auto& rel : pkg.relsOf("/")) {
        if (rel.Type == opc::REL_TYPE::coreProperties && rel.Target == "docProps/core.xml") ++core_rels;
        if (rel.Type == opc::REL_TYPE::officeDocument && rel.Target == "word/document.xml") ++main_rels;
    }
    EXPECT_EQ(core_rels, 1);
    EXPECT_EQ(main_rels, 1);

    // Markup in the stamp cannot break the part.
    opc::Package odd = opc::read(formats::blank_docx("<&>"));
    std::string oddXml(odd.part("/docProps/core.xml")->begin(), odd.part("/docProps/core.xml")->end());
    EXPECT_NE(oddXml.find("&lt;&amp;&gt;</dcterms:created>"), std::string::npos) << oddXml;
}

// The named style:style of an ODT styles record, or nullptr.
const xml::Node* odt_style(const odf::Styles& styles, std::string_view name) {
    for (const auto& e : styles.styles)
        if (const auto* n = std::get_if<xml::Node>(&e))
            if (n->name() == "style:style" && n->attr_or("style:name", "") == name) return n;
    return nullptr;
}

std::string_view prop(const xml::Node& style, std::string_view group, std::string_view name) {
    const xml::Node* g = style.find_child(group);
    // A missing property group or attribute gives an empty view, so an absent value fails the
    // equality checks.
    return g ? g->attr_or(name, "") : std::string_view();
}

TEST(BlankOdt, StylesPageAndBody) {
    odt::OdtDocument d = odt::read(formats::blank_odt());
    ASSERT_EQ(d.body.size(), 1u);
    const auto* p = odt::as<odt::Paragraph>(d.body[0]);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, odt::NodeType::paragraph);
    EXPECT_EQ(p->styleName, std::optional<std::string>("Standard"));
    EXPECT_TRUE(p->runs.empty());
    // The blank adds no automatic styles to the content, only named styles in the styles record.
    EXPECT_TRUE(d.autoStyles.styles.empty());
    EXPECT_TRUE(d.autoStyles.extras.children.empty());

    ASSERT_TRUE(d.styles);
    const xml::Node* standard = odt_style(*d.styles, "Standard");
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->attr_or("style:family", ""), "paragraph");
    EXPECT_EQ(prop(*standard, "style:paragraph-properties", "fo:margin-bottom"), "0.28cm");
    EXPECT_EQ(prop(*standard, "style:text-properties", "style:font-name"), "Carlito");
    EXPECT_EQ(prop(*standard, "style:text-properties", "fo:font-size"), "11pt");

    const char* sizes[] = {"16pt", "13pt", "12pt", "11pt", "11pt", "11pt"};
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        // The style name writes the space as _20_, while display-name keeps the readable form.
        const xml::Node* h = odt_style(*d.styles, "Heading_20_" + std::to_string(level));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->attr_or("style:display-name", ""), "Heading " + std::to_string(level));
        EXPECT_EQ(h->attr_or("style:family", ""), "paragraph");
        EXPECT_EQ(h->attr_or("style:parent-style-name", ""), "Standard");
        EXPECT_EQ(h->attr_or("style:next-style-name", ""), "Standard");
        // Unlike the DOCX blank, the ODT default outline level starts at 1, equal to the heading
        // number.
        EXPECT_EQ(h->attr_or("style:default-outline-level", ""), std::to_string(level));
        EXPECT_EQ(prop(*h, "style:text-properties", "fo:font-weight"), "bold");
        EXPECT_EQ(prop(*h, "style:text-properties", "fo:font-size"), sizes[level - 1]);
    }

    // The page layout pm1 and the master page Standard that uses it.
    const xml::Node* layout = nullptr;
    for (const auto& e : d.styles->automaticStyles)
        if (const auto* n = std::get_if<xml::Node>(&e); n && n->name() == "style:page-layout") layout = n;
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->attr_or("style:name", ""), "pm1");
    const xml::Node* page = layout->find_child("style:page-layout-properties");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->attr_or("fo:page-width", ""), "21cm");
    EXPECT_EQ(page->attr_or("fo:page-height", ""), "29.7cm");
    EXPECT_EQ(page->attr_or("style:print-orientation", ""), "portrait");
    for (const char* side : {"fo:margin-top", "fo:margin-bottom", "fo:margin-left", "fo:margin-right"})
        EXPECT_EQ(page->attr_or(side, ""), "2.5cm") << side;
    // Exactly one master page, which must refer to pm1 by name.
    ASSERT_EQ(d.styles->masterStyles.size(), 1u);
    const auto* master = std::get_if<xml::Node>(&d.styles->masterStyles[0]);
    ASSERT_TRUE(master);
    EXPECT_EQ(master->name(), "style:master-page");
    EXPECT_EQ(master->attr_or("style:name", ""), "Standard");
    EXPECT_EQ(master->attr_or("style:page-layout-name", ""), "pm1");
}

}  // namespace
