/*
 * Builds one small report in four formats: DOCX and ODT through this project's document tree
 * writers, Markdown and plain text as literal strings. The shared pieces kSentence, kItems and
 * kTable feed both tree builders, so the two packages carry the same heading, sentence, list,
 * table and closing line as the hand-written strings. report_in hands any of the four back as a
 * string of bytes for tests to write to disk. report_words and text_words give the word list a
 * format must give back, leaving out tokens with no letter or digit.
 */
#include "cli/tests/documents.h"

#include <memory>

#include "cli/tests/process.h"
#include "docx/writer.h"
#include "odf/side_parts.h"
#include "odt/odt.h"

namespace oru::cli::test {

namespace {

// One run of text with its emphasis; each builder turns a piece into exactly one run, styled only
// when a flag is set.
struct Piece {
    std::string text;
    bool bold = false, italic = false;
};

// "every" is bold and "costs" italic, as the Markdown form marks them with ** and *.
const std::vector<Piece> kSentence = {{"Sales rose in "}, {"every", true}, {" region and "}, {"costs", false, true}, {" fell."}};
const std::vector<std::string> kItems = {"First point", "Second point"};
const std::vector<std::vector<std::string>> kTable = {{"Region", "Amount"}, {"North", "120"}};

namespace dx = oru::docx;

// Paragraph properties are made only when a style or list membership is asked for, so plain
// paragraphs and table cells carry none; the list reference must agree with the numbering that
// report_docx hands the writer.
dx::Paragraph docx_paragraph(const std::vector<Piece>& pieces, dx::OptStr style = {}, bool listed = false) {
    dx::Paragraph p;
    if (style || listed) {
        dx::ParagraphProperties pp;
        pp.pStyle = style;
        if (listed) pp.numPr = dx::NumPr{0, 1};
        p.pPr = pp;
    }
    for (const auto& piece : pieces) {
        dx::Run r;
        // Run properties are left empty for plain pieces, so only the two emphasised words get
        // formatting.
        if (piece.bold || piece.italic) {
            dx::RunProperties rp;
            if (piece.bold) rp.bold = true;
            if (piece.italic) rp.italic = true;
            r.rPr = rp;
        }
        r.children.push_back(dx::RunChild{dx::Text{piece.text}});
        p.children.push_back(dx::Inline{r});
    }
    return p;
}

namespace ot = oru::odt;

// The styles part the ODT body refers to: "Standard" and "Heading_20_1" are the names
// odt_paragraph sets, and the page layout is 21 by 29.7 cm with 2 cm margins.
constexpr const char* kOdtStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3"><office:styles>)"
    R"(<style:style style:name="Standard" style:family="paragraph" style:class="text"/>)"
    R"(<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" )"
    R"(style:parent-style-name="Standard" style:next-style-name="Standard" style:default-outline-level="1">)"
    R"(<style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style></office:styles>)"
    R"(<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" )"
    R"(fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>)"
    R"(</style:page-layout></office:automatic-styles><office:master-styles><style:master-page style:name="Standard" )"
    R"(style:page-layout-name="pm1"/></office:master-styles></office:document-styles>)";

// Emphasised pieces become span runs carrying bold and italic; plain ones become text runs. The
// style name is picked to match kOdtStyles.
std::shared_ptr<ot::Paragraph> odt_paragraph(const std::vector<Piece>& pieces, bool heading = false) {
    auto p = std::make_shared<ot::Paragraph>(heading ? ot::NodeType::heading : ot::NodeType::paragraph);
    p->styleName = heading ? "Heading_20_1" : "Standard";
    for (const auto& piece : pieces) {
        if (piece.bold || piece.italic) {
            auto s = std::make_shared<ot::SpanRun>();
            s->bold = piece.bold;
            s->italic = piece.italic;
            s->value = piece.text;
            p->runs.push_back(s);
        } else {
            auto t = std::make_shared<ot::TextRun>();
            t->value = piece.text;
            p->runs.push_back(t);
        }
    }
    return p;
}

}  // namespace

Bytes report_docx() {
    dx::DocumentTree d;
    // The heading style Heading1 is defined below in the styles passed to the writer, with an
    // outline level.
    d.body.push_back(dx::Block{docx_paragraph({{"Quarterly report"}}, "Heading1")});
    d.body.push_back(dx::Block{docx_paragraph(kSentence)});
    // Each item is its own paragraph in ListParagraph style, marked as a list member.
    for (const auto& item : kItems) d.body.push_back(dx::Block{docx_paragraph({{item}}, "ListParagraph", true)});
    dx::Table t;
    dx::TableProperties tp;
    // The same single border is copied into all six border slots of the table.
    dx::Border b{"single", 4, 0, "auto", {}};
    tp.borders = dx::TableBorders{b, b, b, b, b, b};
    t.tblPr = tp;
    for (const auto& cells : kTable) {
        dx::Row row;
        for (const auto& text : cells) {
            dx::Cell c;
            dx::CellProperties cp;
            // Widths are in dxa, twentieths of a point: 4500 per cell, 9000 for the two columns.
            cp.width = dx::Width{4500, "dxa"};
            c.tcPr = cp;
            c.children.push_back(dx::Block{docx_paragraph({{text}})});
            row.cells.push_back(dx::RowItem{c});
        }
        t.rows.push_back(dx::TableItem{row});
    }
    d.body.push_back(dx::Block{t});
    d.body.push_back(dx::Block{docx_paragraph({{"Ends here."}})});
    dx::Section s;
    // 11906 by 16838 twentieths of a point is an A4 page; 1417 is about 2.5 cm per margin.
    s.pageSize = dx::PageSize{11906, 16838, {}, {}};
    s.pageMargin = dx::PageMargin{1417, 1417, 1417, 1417, 709, 709, 0};
    d.sectPr = s;

    dx::Styles styles;
    dx::Style normal;
    normal.styleId = "Normal";
    normal.name = "Normal";
    normal.isDefault = true;
    dx::Style heading;
    heading.styleId = "Heading1";
    heading.name = "heading 1";
    heading.basedOn = "Normal";
    heading.next = "Normal";
    dx::ParagraphProperties hp;
    // Outline levels here count from 0, so 0 makes it a top-level heading.
    hp.outlineLvl = 0;
    heading.pPr = hp;
    dx::Style list;
    list.styleId = "ListParagraph";
    list.name = "List Paragraph";
    list.basedOn = "Normal";
    styles.styles = {normal, heading, list};
    dx::Numbering numbering;
    dx::AbstractNum bullets;
    bullets.abstractNumId = 0;
    dx::Level level;
    level.ilvl = 0;
    level.numFmt = "bullet";
    level.lvlText = "\xE2\x80\xA2";
    bullets.levels.push_back(level);
    numbering.abstractNums.push_back(bullets);
    // The only numbering instance, which ties the list paragraphs to the bullet definition above.
    numbering.nums.push_back(dx::Num{1, 0, {}, {}, {}});
    dx::WriteOptions o;
    o.styles = styles;
    o.numbering = numbering;
    return dx::write(d, o);
}

Bytes report_odt() {
    ot::OdtDocument d;
    // Parsed from the literal so the body's style names resolve when the package is written.
    d.styles = odf::styles::parse(kOdtStyles);
    auto heading = odt_paragraph({{"Quarterly report"}}, true);
    heading->outlineLevel = 1;
    d.body.push_back(heading);
    d.body.push_back(odt_paragraph(kSentence));
    auto list = std::make_shared<ot::List>();
    // Unordered, so it matches the bulleted list of the other formats.
    list->ordered = false;
    for (const auto& item : kItems) {
        auto li = std::make_shared<ot::ListItem>();
        li->children.push_back(odt_paragraph({{item}}));
        list->items.push_back(li);
    }
    d.body.push_back(list);
    auto t = std::make_shared<ot::Table>();
    t->name = "Table1";
    t->grid = true;
    for (const auto& cells : kTable) {
        auto row = std::make_shared<ot::Row>();
        for (const auto& text : cells) {
            auto c = std::make_shared<ot::Cell>();
            c->children.push_back(odt_paragraph({{text}}));
            row->cells.push_back(c);
        }
        t->rows.push_back(row);
    }
    d.body.push_back(t);
    d.body.push_back(odt_paragraph({{"Ends here."}}));
    return ot::write(d);
}

// Same content by hand: a level-one heading, a two-item list and a pipe table with a header rule.
std::string report_md() {
    return "# Quarterly report\n\nSales rose in **every** region and *costs* fell.\n\n- First point\n- Second point\n\n"
           "| Region | Amount |\n|---|---|\n| North | 120 |\n\nEnds here.\n";
}

// The text form shows what plain text keeps: list items without marks and each table row as
// tab-separated cells.
std::string report_txt() { return "Quarterly report\nSales rose in every region and costs fell.\nFirst point\nSecond point\nRegion\tAmount\nNorth\t120\nEnds here.\n"; }

// Any name other than the three listed falls through to the text form; package bytes are copied
// into a std::string unchanged.
std::string report_in(const std::string& format) {
    auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    if (format == "docx") return text(report_docx());
    if (format == "odt") return text(report_odt());
    if (format == "md") return report_md();
    return report_txt();
}

// Taken from the text form, so the expected words carry no Markdown marks or table rules.
std::vector<std::string> report_words() { return text_words(report_txt()); }

// Marks are stripped only to test whether anything is left; a word that passes is kept as given.
// "|" and "---" are dropped, "120" is kept.
std::vector<std::string> text_words(std::string_view text) {
    // List marks a program may put before an item's text: bullets, white bullets, squares, dashes.
    static const std::vector<std::string> marks = {"\xE2\x80\xA2", "\xE2\x97\xA6", "\xE2\x96\xAA", "\xE2\x80\x93", "\xE2\x80\x94",
                                                   "\xC2\xB7"};
    std::vector<std::string> out;
    for (auto& w : words_of(text)) {
        std::string rest = w;
        for (const auto& m : marks)
            for (std::size_t at; (at = rest.find(m)) != std::string::npos;) rest.erase(at, m.size());
        bool word = false;
        // Any byte at or above 0x80 counts as a letter; OR-ing 0x20 folds ASCII capitals to
        // lowercase for the range check.
        for (unsigned char c : rest) word = word || c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
        if (word) out.push_back(std::move(w));
    }
    return out;
}

}  // namespace oru::cli::test
