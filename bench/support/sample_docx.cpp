// The outline as a .docx through the DOCX tree's writer: styles Normal, Heading1 and Heading2, one
// bulleted and one numbered list definition (each numbered list restarts at 1), bordered tables
// with fixed column widths, an A4 section with 2.5 cm margins.
#include <cmath>

#include "bench/support/sample_document.h"
#include "docx/writer.h"

namespace oru::bench {

namespace {

using namespace oru::docx;

// Plain text gets no run properties at all; a bold or italic run gets a property set holding only
// the flags that are true, so no run is written with explicit false values.
docx::Run run(const SampleRun& s) {
    docx::Run r;
    if (s.bold || s.italic) {
        RunProperties p;
        if (s.bold) p.bold = true;
        if (s.italic) p.italic = true;
        r.rPr = p;
    }
    r.children.push_back(RunChild{Text{s.text}});
    return r;
}

// Properties are created only when a style or numbering is given, so body paragraphs carry no
// paragraph properties and take the default style; list paragraphs pass both the style and a
// level-0 NumPr.
Paragraph paragraph(const std::vector<SampleRun>& runs, OptStr style = {}, std::optional<NumPr> num = {}) {
    Paragraph p;
    if (style || num) {
        ParagraphProperties pp;
        pp.pStyle = style;
        pp.numPr = num;
        p.pPr = pp;
    }
    for (const auto& s : runs) p.children.push_back(Inline{run(s)});
    return p;
}

Table table(const std::vector<std::vector<std::string>>& rows) {
    // Text width in twentieths of a point: the page width minus both side margins, the same
    // numbers the section below uses, so 11906 - 2834 = 9072.
    const double textWidth = 11906 - 2 * 1417;
    Table t;
    TableProperties tp;
    tp.width = Width{textWidth, "dxa"};
    Border b{"single", 4, 0, "auto", {}};
    tp.borders = TableBorders{b, b, b, b, b, b};
    t.tblPr = tp;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row row;
        // Only the first row gets row properties, and its cells get bold text from the paragraph
        // call below.
        if (i == 0) row.trPr = RowProperties{{}, true, {}, {}, {}};
        for (const auto& text : rows[i]) {
            Cell c;
            CellProperties cp;
            // Each cell gets an equal share of the text width, rounded down: a three-column row
            // gives floor(9072 / 3) = 3024 per cell.
            cp.width = Width{std::floor(textWidth / static_cast<double>(rows[i].size())), "dxa"};
            c.tcPr = cp;
            c.children.push_back(Block{paragraph({{text, i == 0, false}})});
            row.cells.push_back(RowItem{c});
        }
        t.rows.push_back(TableItem{row});
    }
    return t;
}

// Normal is the default style; the others inherit from it and return to it for the next paragraph.
// Given an outline level, the style is a heading, kept with the next paragraph, bold and sized by
// halfPoints (32 gives 16 pt); otherwise it gets Calibri at 22 half-points.
Style paragraphStyle(std::string id, std::string name, std::optional<int> outline, std::optional<double> halfPoints) {
    Style s;
    s.styleId = id;
    s.name = std::move(name);
    if (id == "Normal") s.isDefault = true;
    else {
        s.basedOn = "Normal";
        s.next = "Normal";
    }
    if (outline) {
        ParagraphProperties pp;
        pp.keepNext = true;
        pp.spacing = Spacing{240, 120, {}, {}, {}};
        // Outline levels here count from 0, so Heading1 passes 0 and Heading2 passes 1.
        pp.outlineLvl = *outline;
        s.pPr = pp;
        RunProperties rp;
        rp.bold = true;
        rp.size = halfPoints;
        s.rPr = rp;
    } else {
        ParagraphProperties pp;
        pp.spacing = Spacing{0, 160, 259, "auto", {}};
        s.pPr = pp;
        RunProperties rp;
        rp.font = "Calibri";
        rp.size = 22;
        s.rPr = rp;
    }
    return s;
}

// One single-level list definition; id 0 is the bulleted kind and id 1 the numbered kind, both
// starting at 1 with the same indent.
AbstractNum listDefinition(double id, bool numbered) {
    AbstractNum a;
    a.abstractNumId = id;
    a.multiLevelType = "hybridMultilevel";
    Level l;
    l.ilvl = 0;
    l.start = 1;
    l.numFmt = numbered ? "decimal" : "bullet";
    l.lvlText = numbered ? "%1." : "\xE2\x80\xA2";
    l.lvlJc = "left";
    ParagraphProperties pp;
    pp.indent = Indent{720, {}, {}, 360, {}};
    l.pPr = pp;
    a.levels.push_back(l);
    return a;
}

}  // namespace

Bytes sample_docx(const SampleOutline& outline) {
    DocumentTree d;
    Numbering numbering;
    numbering.abstractNums = {listDefinition(0, false), listDefinition(1, true)};
    // Num 1 points at the bulleted definition and is shared by every bulleted item, since bullets
    // need no restart.
    numbering.nums.push_back(Num{1, 0, {}, {}, {}});
    // Numbered lists take num ids from 2 upward, one per list.
    double nextNum = 2;
    std::optional<double> currentList;
    SampleBlock::Kind previous = SampleBlock::Kind::paragraph;
    for (const auto& b : outline.blocks) {
        switch (b.kind) {
            case SampleBlock::Kind::heading:
                // Only Heading1 and Heading2 are defined in the styles below, which are the two
                // levels the outline produces.
                d.body.push_back(Block{paragraph(b.runs, "Heading" + std::to_string(b.level))});
                break;
            case SampleBlock::Kind::paragraph: d.body.push_back(Block{paragraph(b.runs)}); break;
            case SampleBlock::Kind::bullet: d.body.push_back(Block{paragraph(b.runs, "ListParagraph", NumPr{0, 1})}); break;
            case SampleBlock::Kind::numbered:
                // A numbered item that doesn't follow another numbered item opens a new list: a
                // new num over definition 1 with a level-0 override starting at 1, so counting
                // restarts. Two numbered lists with a paragraph between them get nums 2 and 3,
                // each counting from 1. previous starts as paragraph, so a first block that is
                // numbered also opens a list.
                if (previous != SampleBlock::Kind::numbered) {
                    Num n{nextNum, 1, {LvlOverride{0, 1, {}}}, {}, {}};
                    numbering.nums.push_back(n);
                    currentList = nextNum++;
                }
                d.body.push_back(Block{paragraph(b.runs, "ListParagraph", NumPr{0, currentList})});
                break;
            case SampleBlock::Kind::table:
                d.body.push_back(Block{table(b.rows)});
                d.body.push_back(Block{Paragraph{}});  // tables are kept apart by an empty paragraph
                break;
        }
        // Recorded after the switch, so the numbered check above compares with the block before
        // the current one.
        previous = b.kind;
    }
    Section s;
    s.pageSize = PageSize{11906, 16838, {}, {}};
    s.pageMargin = PageMargin{1417, 1417, 1417, 1417, 709, 709, 0};
    d.sectPr = s;

    // Styles and numbering reach the writer through the write options, not through the document
    // tree.
    WriteOptions o;
    Styles styles;
    styles.styles = {paragraphStyle("Normal", "Normal", {}, {}), paragraphStyle("Heading1", "heading 1", 0, 32),
                     paragraphStyle("Heading2", "heading 2", 1, 26), paragraphStyle("ListParagraph", "List Paragraph", {}, {})};
    o.styles = styles;
    o.numbering = numbering;
    return write(d, o);
}

}  // namespace oru::bench
