// The outline as an .odt through the ODT tree's writer: the styles part gives an A4 page layout
// with 2.5 cm margins, the paragraph styles Standard, Heading 1 and Heading 2; spans, list styles
// and the table and cell borders are the writer's generated automatic styles.
#include <memory>

#include "bench/support/sample_document.h"
#include "odf/side_parts.h"
#include "odt/odt.h"

namespace oru::bench {

namespace {

using namespace oru::odt;

// The styles part, parsed on each call: an A4 page layout and master page with 2.5 cm margins, a
// default paragraph style, Standard, and two headings that inherit a shared Heading parent;
// Heading_20_1 and Heading_20_2 are the names paragraph() builds for heading levels 1 and 2.
constexpr const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3">)"
    R"(<office:styles>)"
    R"(<style:default-style style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.28cm"/>)"
    R"(<style:text-properties fo:font-size="11pt"/></style:default-style>)"
    R"(<style:style style:name="Standard" style:family="paragraph" style:class="text"/>)"
    R"(<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" )"
    R"(style:next-style-name="Standard" style:class="text"><style:paragraph-properties fo:margin-top="0.42cm" )"
    R"(fo:keep-with-next="always"/><style:text-properties fo:font-weight="bold"/></style:style>)"
    R"(<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" )"
    R"(style:parent-style-name="Heading" style:next-style-name="Standard" style:default-outline-level="1" style:class="text">)"
    R"(<style:text-properties fo:font-size="16pt"/></style:style>)"
    R"(<style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" )"
    R"(style:parent-style-name="Heading" style:next-style-name="Standard" style:default-outline-level="2" style:class="text">)"
    R"(<style:text-properties fo:font-size="13pt"/></style:style>)"
    R"(</office:styles>)"
    R"(<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" )"
    R"(fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin-top="2.5cm" fo:margin-bottom="2.5cm" )"
    R"(fo:margin-left="2.5cm" fo:margin-right="2.5cm"/></style:page-layout></office:automatic-styles>)"
    R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>)"
    R"(</office:document-styles>)";

// Each plain run becomes a text run and each bold or italic run a span carrying both flags; the
// span's own style is left for the writer to generate.
Runs runs(const std::vector<SampleRun>& in) {
    Runs out;
    for (const auto& s : in) {
        if (s.bold || s.italic) {
            auto span = std::make_shared<SpanRun>();
            span->bold = s.bold;
            span->italic = s.italic;
            span->value = s.text;
            out.push_back(span);
        } else {
            auto t = std::make_shared<TextRun>();
            t->value = s.text;
            out.push_back(t);
        }
    }
    return out;
}

// Headings get the style Heading_20_ followed by the level, so only levels 1 and 2 match a style
// in kStyles; everything else uses Standard. The outline level is set on every paragraph, with 1
// for non-headings.
NodePtr paragraph(const std::vector<SampleRun>& in, NodeType type = NodeType::paragraph, int level = 1) {
    auto p = std::make_shared<Paragraph>(type);
    p->styleName = type == NodeType::heading ? "Heading_20_" + std::to_string(level) : "Standard";
    p->outlineLevel = level;
    p->runs = runs(in);
    return p;
}

NodePtr table(const std::vector<std::vector<std::string>>& rows, int n) {
    auto t = std::make_shared<Table>();
    // n comes from a running counter in sample_odt, so names run Table1, Table2 and so on, one per
    // table.
    t->name = "Table" + std::to_string(n);
    t->grid = true;
    // The first row is the header row, and its cells are bold through the paragraph call below, as
    // in the DOCX sample.
    t->headerRows = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto row = std::make_shared<Row>();
        for (const auto& text : rows[i]) {
            auto c = std::make_shared<Cell>();
            c->children.push_back(paragraph({{text, i == 0, false}}));
            row->cells.push_back(c);
        }
        t->rows.push_back(row);
    }
    return t;
}

}  // namespace

Bytes sample_odt(const SampleOutline& outline) {
    OdtDocument d;
    d.styles = odf::styles::parse(kStyles);
    std::shared_ptr<List> list;
    int tables = 0;
    // Moves the pending list, if any, into the body and clears it; a list reaches the body only
    // here, after all its items are in.
    auto closeList = [&] {
        if (list) d.body.push_back(list);
        list.reset();
    };
    for (const auto& b : outline.blocks) {
        bool item = b.kind == SampleBlock::Kind::bullet || b.kind == SampleBlock::Kind::numbered;
        bool ordered = b.kind == SampleBlock::Kind::numbered;
        // Closes the list before any non-item block is pushed, so the body keeps the outline's
        // order, and also when an item switches between bulleted and numbered, so each List holds
        // one kind. Example: bullet, bullet, numbered, paragraph gives a bulleted list of two, a
        // numbered list of one, then the paragraph.
        if (!item || (list && list->ordered != ordered)) closeList();
        switch (b.kind) {
            case SampleBlock::Kind::heading: d.body.push_back(paragraph(b.runs, NodeType::heading, b.level)); break;
            case SampleBlock::Kind::paragraph: d.body.push_back(paragraph(b.runs)); break;
            case SampleBlock::Kind::bullet:
            case SampleBlock::Kind::numbered: {
                // The first item after a close starts a new list, which takes its ordered flag
                // from that item.
                if (!list) {
                    list = std::make_shared<List>();
                    list->ordered = ordered;
                }
                auto li = std::make_shared<ListItem>();
                li->children.push_back(paragraph(b.runs));
                list->items.push_back(li);
                break;
            }
            // Pre-increment numbers the tables from 1.
            case SampleBlock::Kind::table: d.body.push_back(table(b.rows, ++tables)); break;
        }
    }
    // Flushes a list that ends the outline, which no following block would close.
    closeList();
    return write(d);
}

}  // namespace oru::bench
