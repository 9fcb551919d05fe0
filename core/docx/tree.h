#pragma once
// The DOCX tree: typed records for what the word processor works with (paragraphs, runs, tables,
// sections, properties, drawings, fields, changes, content controls, markers) and the raw XML
// records of everything else, kept at their place (`extras`) so that writing the tree back loses
// nothing.
//
// Every record is a plain value: copy it, compare it, build a changed copy. Raw records are
// xml::Node values pointing into parsed xml::Documents; a read result keeps those documents alive
// (see reader.h), and a tree built from it must not outlive them.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "omml/omml.h"
#include "xml/document.h"
#include "xml/node.h"

namespace oru::docx {

using Extras = std::vector<xml::Node>;
using OptStr = std::optional<std::string>;
// Numbers are read with the ordinary conversion: an empty or non-numeric value gives NaN.
using OptNum = std::optional<double>;
using OptBool = std::optional<bool>;
// Attributes in source order, names as written or without their prefix where a field says so.
using AttrList = std::vector<std::pair<std::string, std::string>>;

// A map that keeps its keys in insertion order (relationship ids of headers, hyperlinks, images).
template <typename T>
struct Ordered {
    std::vector<std::pair<std::string, T>> entries;
    const T* find(std::string_view key) const {
        for (const auto& e : entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    T* find(std::string_view key) {
        for (auto& e : entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    void set(std::string key, T value) {
        if (T* v = find(key)) *v = std::move(value);
        else entries.emplace_back(std::move(key), std::move(value));
    }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }
    bool operator==(const Ordered&) const = default;
};

// The element a record was read from: an unchanged record is written back in its source's order
// of children. Not part of a record's value (equality ignores it).
struct SourceRef {
    std::optional<xml::Node> node;
    bool operator==(const SourceRef&) const { return true; }
};

// The element a paragraph, run or table was read from, and whether to write that element again
// instead of rendering the record: the save sets `asRead` on a record it found unchanged, so that
// its XML keeps the form it was read in (attribute order, spelling, whitespace). Not part of a
// record's value (equality ignores it).
struct ReadForm {
    std::optional<xml::Node> node;
    bool asRead = false;
    bool operator==(const ReadForm&) const { return true; }
};

// ---- properties ----

struct ThemeColor {
    OptStr themeColor, themeTint, themeShade;
    bool operator==(const ThemeColor&) const = default;
};

struct RunProperties {
    OptStr rStyle;
    OptStr font;                   // first of ascii, hAnsi, cs
    std::optional<AttrList> fonts;  // every "w:rFonts" attribute, without its prefix
    OptBool bold, italic, strike;
    OptStr underline, underlineColor;
    std::optional<ThemeColor> underlineTheme;
    OptStr color;
    std::optional<ThemeColor> colorTheme;
    OptNum size;  // half-points
    OptStr vertAlign, highlight;
    Extras extras;
    SourceRef source;
    bool operator==(const RunProperties&) const = default;
};

struct Indent {
    OptNum left, right, firstLine, hanging;
    AttrList extraAttrs;  // other attributes of "w:ind", names as written
    bool operator==(const Indent&) const = default;
};

struct Spacing {
    OptNum before, after, line;
    OptStr lineRule;
    AttrList extraAttrs;
    bool operator==(const Spacing&) const = default;
};

struct NumPr {
    OptNum ilvl, numId;
    bool operator==(const NumPr&) const = default;
};

struct Section;

struct ParagraphProperties {
    OptStr pStyle, align;
    std::optional<Indent> indent;
    std::optional<Spacing> spacing;
    std::optional<NumPr> numPr;
    std::optional<RunProperties> rPr;
    // Detail fields (typed only where writing them back gives the same element).
    OptBool keepNext, keepLines, pageBreakBefore;
    OptNum outlineLvl;
    Extras extras;  // among them a paragraph-level "w:sectPr"
    SourceRef source;
    bool operator==(const ParagraphProperties&) const = default;
};

struct Border {
    OptStr val;
    OptNum sz, space;
    OptStr color;
    AttrList extraAttrs;
    bool operator==(const Border&) const = default;
};

struct Width {
    OptNum w;
    OptStr type;
    bool operator==(const Width&) const = default;
};

struct TableBorders {
    std::optional<Border> top, left, bottom, right, insideH, insideV;
    bool operator==(const TableBorders&) const = default;
};

struct CellMargins {
    std::optional<Width> top, start, left, bottom, end, right;
    bool operator==(const CellMargins&) const = default;
};

struct TableProperties {
    OptStr style;
    std::optional<Width> width;
    std::optional<TableBorders> borders;
    std::optional<CellMargins> cellMargins;
    Extras extras;
    SourceRef source;
    bool operator==(const TableProperties&) const = default;
};

struct HeaderFooterRef {
    std::string type = "default";
    std::string rId;
    bool operator==(const HeaderFooterRef&) const = default;
};

struct PageSize {
    OptNum w, h;
    OptStr orient;
    OptNum code;
    bool operator==(const PageSize&) const = default;
};

struct PageMargin {
    OptNum top, right, bottom, left, header, footer, gutter;
    bool operator==(const PageMargin&) const = default;
};

struct Section {
    std::optional<PageSize> pageSize;
    std::optional<PageMargin> pageMargin;
    OptStr type;
    std::vector<HeaderFooterRef> headerReferences, footerReferences;
    OptBool titlePg;
    Extras extras;
    AttrList attrs;  // attributes of "w:sectPr" (revision ids)
    // Source order of the references ('h' or 'f'), so that a section read is written as it was.
    std::string refOrder;
    SourceRef source;
    bool operator==(const Section&) const = default;
};

struct CellProperties {
    std::optional<Width> width;
    OptNum gridSpan;
    OptStr vMerge;  // "restart" or "continue"
    Extras extras;
    SourceRef source;
    bool operator==(const CellProperties&) const = default;
};

// ---- content controls ----

struct DataBinding {
    OptStr xpath, prefixMappings, storeItemID;
    bool operator==(const DataBinding&) const = default;
};

struct SdtProperties {
    OptStr alias, tag;
    OptNum id;
    OptBool showingPlcHdr;
    std::optional<DataBinding> dataBinding;
    OptStr kind;
    std::optional<xml::Node> kindNode;  // the raw kind element when it has attributes or content
    OptStr sectionTitle;
    OptBool doNotAllowInsertDeleteSection;
    Extras extras;
    // Names of the source's property elements in order: a control read is written as it was.
    std::vector<std::string> order;
    bool operator==(const SdtProperties&) const = default;
};

// One enclosing control of a row or cell, from the outside in.
struct SdtLevel {
    int group = 0;
    SdtProperties properties;
    Extras extras, contentExtras;
    bool operator==(const SdtLevel&) const = default;
};

// ---- drawings ----

struct DrawingFields {
    std::string mode = "inline";  // "inline", "anchor" or "unknown"
    OptNum distT, distB, distL, distR, cx, cy;
    OptStr docName, description, title;
    AttrList anchorAttrs;
    Extras anchorChildren;
    OptStr picName;
    OptNum picId;
    OptStr linkRef;
    std::optional<xml::Node> srcRect;
    OptStr prstGeom;
    OptNum offsetX, offsetY;
    OptStr kind;  // "shape", "chart", or nothing for a picture or raw graphic
    std::optional<xml::Node> shapeProps, wpsTxbx, wpsBodyPr, gdRaw;
    Extras extras;  // the element of an "unknown" drawing
    bool operator==(const DrawingFields&) const = default;
};

struct ImageRef {
    Bytes data;
    std::string contentType;
    std::string rId;
    struct Svg {
        Bytes data;
        std::string contentType = "image/svg+xml";
        std::string rId;
        std::string partName;
        bool operator==(const Svg&) const = default;
    };
    std::optional<Svg> svg;
    std::string partName;  // the part it was read from ("" for a new picture): written back under it
    bool operator==(const ImageRef&) const = default;
};

struct ChartRecord {
    std::string partName;
    xml::Node root;  // the parsed "c:chartSpace"
    Bytes source;    // the part's bytes as read
    bool operator==(const ChartRecord&) const = default;
};

struct Alternate {
    std::string requires_;
    std::optional<xml::Node> fallback;
    bool operator==(const Alternate&) const = default;
};

struct Drawing {
    DrawingFields fields;
    OptStr embedRef, svgRef, chartRef;
    OptNum docId;
    std::optional<ImageRef> image;
    std::optional<ChartRecord> chart;
    std::optional<Alternate> alternate;
    std::optional<xml::Node> source;   // the "w:drawing" as read
    std::optional<DrawingFields> read;  // the typed fields as read
    bool operator==(const Drawing&) const = default;
};

// ---- run children ----

struct Text { std::string value; bool operator==(const Text&) const = default; };
struct DelText { std::string value; bool operator==(const DelText&) const = default; };
struct InstrText { std::string value; bool operator==(const InstrText&) const = default; };
struct Break { OptStr kind, clear; bool operator==(const Break&) const = default; };
struct Tab { bool operator==(const Tab&) const = default; };
struct NoBreakHyphen { bool operator==(const NoBreakHyphen&) const = default; };
struct SoftHyphen { bool operator==(const SoftHyphen&) const = default; };
struct CommentReference { OptNum id; bool operator==(const CommentReference&) const = default; };
struct NoteReference {
    bool endnote = false;
    OptNum id;
    OptBool customMarkFollows;
    bool operator==(const NoteReference&) const = default;
};
struct FldChar {
    OptStr kind;
    OptBool dirty, fldLock;
    Extras extras;
    bool operator==(const FldChar&) const = default;
};
struct Unknown { xml::Node node; bool operator==(const Unknown&) const = default; };

using RunChild = std::variant<Text, DelText, InstrText, Break, Tab, NoBreakHyphen, SoftHyphen, CommentReference,
                              NoteReference, FldChar, Drawing, Unknown>;

// ---- inline nodes ----

struct Inline;
using Inlines = std::vector<Inline>;

struct Run {
    std::optional<RunProperties> rPr;
    std::vector<RunChild> children;
    AttrList attrs;  // attributes of "w:r" (revision ids)
    ReadForm form;
    bool operator==(const Run&) const = default;
};

struct Hyperlink {
    OptStr rId, anchor, tgtFrame, tooltip, docLocation;
    OptBool history;
    Inlines children;
    Extras extras;
    // Resolved from the relationships of the part the link stands in.
    OptStr target;
    OptBool external;
    bool operator==(const Hyperlink&) const;
};

// "ins", "del", "moveFrom", "moveTo".
struct Change {
    std::string kind;
    OptNum id;
    OptStr author, date;
    AttrList attrs;  // other attributes
    Inlines children;
    Extras extras;
    bool operator==(const Change&) const;
};

struct InlineSdt {
    std::optional<SdtProperties> properties;
    Inlines children;
    Extras extras, contentExtras;  // extras: the control's raw elements ("w:sdtEndPr")
    bool operator==(const InlineSdt&) const;
};

struct SmartTag {
    AttrList attrs;
    std::optional<xml::Node> smartTagPr;
    Inlines children;
    Extras extras;
    bool operator==(const SmartTag&) const;
};

struct FldSimple {
    std::string instr;
    OptBool dirty;
    AttrList attrs;  // other attributes (w:fldLock)
    Inlines children;
    Extras extras;
    bool operator==(const FldSimple&) const;
};

// "bookmarkStart", "bookmarkEnd", "commentRangeStart", "commentRangeEnd".
struct Marker {
    std::string kind;
    OptNum id;
    OptStr name;
    OptNum colFirst, colLast;
    OptStr displacedByCustomXml;
    bool operator==(const Marker&) const = default;
};

struct RangeMarker {
    std::string name;  // local name
    AttrList attrs;    // all attributes, as written
    bool operator==(const RangeMarker&) const = default;
};

// An inline equation ("m:oMath") as the equation records give it ("oMath").
struct OMath { omml::MathPtr math; bool operator==(const OMath&) const = default; };

// An element the reader does not model, at its place.
struct UnknownInline { xml::Node node; bool operator==(const UnknownInline&) const = default; };

struct Inline {
    std::variant<Run, Hyperlink, Change, InlineSdt, SmartTag, FldSimple, Marker, RangeMarker, OMath, UnknownInline> v;
    bool operator==(const Inline&) const = default;
};

// ---- blocks ----

struct Block;
using Blocks = std::vector<Block>;

struct Paragraph {
    std::optional<ParagraphProperties> pPr;
    Inlines children;
    Extras extras;
    OptStr paraId, textId;
    AttrList attrs;  // other attributes of "w:p" (revision ids)
    ReadForm form;
    bool operator==(const Paragraph&) const = default;
};

struct Cell {
    std::optional<CellProperties> tcPr;
    Blocks children;
    Extras extras;
    std::vector<SdtLevel> sdt;
    bool operator==(const Cell&) const;
};

// What stands between cells: a cell, or a marker.
struct RowItem {
    std::variant<Cell, Marker, RangeMarker> v;
    bool operator==(const RowItem&) const = default;
};

struct RowHeight {
    OptNum val;
    OptStr hRule;
    bool operator==(const RowHeight&) const = default;
};

// "w:trPr": the fields the layout needs; everything else raw.
struct RowProperties {
    OptBool cantSplit, tblHeader;
    std::optional<RowHeight> height;
    Extras extras;
    SourceRef source;
    bool operator==(const RowProperties&) const = default;
};

struct Row {
    std::optional<RowProperties> trPr;
    std::vector<RowItem> cells;
    Extras extras;  // among them "w:tblPrEx" (and "w:trPr" when it has attributes)
    OptStr paraId, textId;
    AttrList attrs;  // other attributes of "w:tr"
    std::vector<SdtLevel> sdt;
    bool operator==(const Row&) const = default;
};

struct TableItem {
    std::variant<Row, Marker, RangeMarker> v;
    bool operator==(const TableItem&) const = default;
};

struct Table {
    std::optional<TableProperties> tblPr;
    std::vector<TableItem> rows;
    Extras extras;  // among them "w:tblGrid"
    ReadForm form;
    bool operator==(const Table&) const = default;
};

struct BlockSdt {
    std::optional<SdtProperties> properties;
    Blocks children;
    Extras extras, contentExtras;
    bool operator==(const BlockSdt&) const;
};

// A display equation: a paragraph holding only "m:oMathPara", or a bare one.
// `math` is the "oMathPara" equation record.
struct OMathPara {
    omml::MathPtr math;
    bool inParagraph = false;
    OptStr paraId, textId;
    AttrList attrs;  // other attributes of the wrapping "w:p"
    bool operator==(const OMathPara&) const = default;
};

struct UnknownBlock { xml::Node node; bool operator==(const UnknownBlock&) const = default; };

struct Block {
    std::variant<Paragraph, Table, BlockSdt, OMathPara, Marker, RangeMarker, UnknownBlock> v;
    bool operator==(const Block&) const = default;
};

// ---- the document and its parts ----

struct Background {
    OptStr color, themeColor, themeTint, themeShade;
    Extras extras;
    bool operator==(const Background&) const = default;
};

struct DocumentTree {
    Blocks body;
    std::optional<Section> sectPr;
    Extras extras;
    std::optional<Background> background;
    // The root element's attributes as read (namespace declarations); empty for a new document.
    AttrList rootAttrs;
    AttrList bodyAttrs;
    bool operator==(const DocumentTree&) const = default;
};

struct Style {
    std::string type = "paragraph";
    OptStr styleId;
    bool isDefault = false;
    OptStr name, basedOn, next;
    std::optional<RunProperties> rPr;
    std::optional<ParagraphProperties> pPr;
    std::optional<TableProperties> tblPr;
    AttrList attrs;  // other attributes of "w:style"
    Extras extras;
    SourceRef source;
    bool operator==(const Style&) const = default;
};

struct Styles {
    std::optional<RunProperties> defaultRPr;
    std::optional<ParagraphProperties> defaultPPr;
    bool hasDocDefaults = false;
    Extras docDefaultsExtras;
    std::vector<Style> styles;
    Extras extras;
    AttrList rootAttrs;
    // Source order of the root's children: 'd' the defaults, 's' a style, 'x' a raw element.
    std::string order;
    bool operator==(const Styles&) const = default;
};

struct Level {
    OptNum ilvl, start;
    OptStr numFmt, lvlText, lvlJc;
    std::optional<ParagraphProperties> pPr;
    std::optional<RunProperties> rPr;
    AttrList attrs;
    Extras extras;
    SourceRef source;
    bool operator==(const Level&) const = default;
};

struct AbstractNum {
    OptNum abstractNumId;
    OptStr name, multiLevelType;
    std::vector<Level> levels;
    AttrList attrs;
    Extras extras;
    SourceRef source;
    bool operator==(const AbstractNum&) const = default;
};

struct LvlOverride {
    OptNum ilvl, startOverride;
    Extras extras;  // e.g. a "w:lvl" inside the override
    bool operator==(const LvlOverride&) const = default;
};

struct Num {
    OptNum numId, abstractNumId;
    std::vector<LvlOverride> lvlOverrides;
    AttrList attrs;
    Extras extras;
    bool operator==(const Num&) const = default;
};

struct Numbering {
    std::vector<AbstractNum> abstractNums;
    std::vector<Num> nums;
    Extras extras;
    AttrList rootAttrs;
    // Source order of the root's children: 'a' abstractNum, 'n' num, 'x' raw.
    std::string order;
    bool operator==(const Numbering&) const = default;
};

struct Zoom {
    OptStr val;
    OptNum percent;
    bool operator==(const Zoom&) const = default;
};

struct Settings {
    OptNum defaultTabStop;
    OptBool evenAndOddHeaders, updateFields, trackChanges;
    std::optional<Zoom> zoom;
    std::optional<xml::Node> footnotePr, endnotePr;
    Extras extras;
    AttrList rootAttrs;
    SourceRef source;
    bool operator==(const Settings&) const = default;
};

struct Comment {
    OptNum id;
    OptStr author, date, initials;
    AttrList attrs;
    Blocks body;
    Extras extras;
    bool operator==(const Comment&) const = default;
};

struct Comments {
    std::vector<Comment> comments;
    Extras extras;
    AttrList rootAttrs;
    bool operator==(const Comments&) const = default;
};

struct Note {
    OptNum id;
    OptStr noteType;
    AttrList attrs;
    Blocks body;
    Extras extras;
    bool operator==(const Note&) const = default;
};

struct Notes {
    bool endnotes = false;
    std::vector<Note> notes;
    Extras extras;
    AttrList rootAttrs;
    bool operator==(const Notes&) const = default;
};

struct HeaderFooter {
    std::string type = "header";  // or "footer"
    Blocks body;
    Extras extras;
    AttrList rootAttrs;
    // Source part name, so that a written part finds its source relationships.
    std::string partName;
    bool operator==(const HeaderFooter&) const = default;
};

struct CustomXmlItem {
    int id = 0;
    std::string xml;
    std::string partName;
    OptStr storeItemID;
    std::vector<std::string> schemaRefs;
    OptStr propsPart;
    bool operator==(const CustomXmlItem&) const = default;
};

inline bool Hyperlink::operator==(const Hyperlink& o) const {
    return rId == o.rId && anchor == o.anchor && tgtFrame == o.tgtFrame && tooltip == o.tooltip &&
           docLocation == o.docLocation && history == o.history && children == o.children && extras == o.extras &&
           target == o.target && external == o.external;
}
inline bool Change::operator==(const Change& o) const {
    return kind == o.kind && id == o.id && author == o.author && date == o.date && attrs == o.attrs &&
           children == o.children && extras == o.extras;
}
inline bool InlineSdt::operator==(const InlineSdt& o) const {
    return properties == o.properties && children == o.children && extras == o.extras &&
           contentExtras == o.contentExtras;
}
inline bool SmartTag::operator==(const SmartTag& o) const {
    return attrs == o.attrs && smartTagPr == o.smartTagPr && children == o.children && extras == o.extras;
}
inline bool FldSimple::operator==(const FldSimple& o) const {
    return instr == o.instr && dirty == o.dirty && attrs == o.attrs && children == o.children && extras == o.extras;
}
inline bool Cell::operator==(const Cell& o) const {
    return tcPr == o.tcPr && children == o.children && extras == o.extras && sdt == o.sdt;
}
inline bool BlockSdt::operator==(const BlockSdt& o) const {
    return properties == o.properties && children == o.children && extras == o.extras &&
           contentExtras == o.contentExtras;
}

}  // namespace oru::docx
