#pragma once
// The ODT document tree: the text body as paragraphs, headings, lists, sections, tables, frames and
// notes, with everything the tree does not model kept as raw XML beside the node it belongs to, so
// that writing the tree back reproduces the source. Nodes are immutable records behind
// shared_ptr<const T>: a new tree shares the nodes it does not change, and the same pointer means
// the same node. Kept XML points into the arenas listed in OdtDocument::keep.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "odf/package.h"
#include "odf/side_parts.h"
#include "odf/shared.h"
#include "odt/style_auto.h"
#include "odt/typed_styles.h"

namespace oru::odt {

using odf::Extras;
using odf::KeepAlive;

// The element a node was read from, written back as it stands while the node is the very one the
// reader made. Copying a node makes a new node (an edit starts from a copy), so the link is not
// copied: a copy is always rendered from its fields.
class AsRead {
public:
    AsRead() = default;
    AsRead(const AsRead&) noexcept {}
    AsRead& operator=(const AsRead&) noexcept {
        element_.reset();
        return *this;
    }
    void set(const xml::Node& element) { element_ = element; }
    // For the reader's own copies (the cells of a grid it lifts): the link of `other` kept.
    void keep(const AsRead& other) { element_ = other.element_; }
    const xml::Node* get() const { return element_ ? &*element_ : nullptr; }

private:
    std::optional<xml::Node> element_;
};

// ---- runs (inside paragraphs, headings, spans and links) ----

enum class RunType { text, span, space, tab, line_break, link, frame, note, element };

struct Run {
    explicit Run(RunType t) : type(t) {}
    virtual ~Run() = default;
    const RunType type;
    AsRead asRead;  // text runs have none: their text is their form
};
using RunPtr = std::shared_ptr<const Run>;
using Runs = std::vector<RunPtr>;

struct TextRun : Run {
    TextRun() : Run(RunType::text) {}
    std::string value;
};

struct SpanRun : Run {
    SpanRun() : Run(RunType::span) {}
    std::optional<std::string> styleName;
    bool bold = false, italic = false, strike = false, monospace = false;
    std::optional<std::string> value;  // its text, when it holds no elements
    std::optional<Runs> runs;          // its runs, when it holds elements
    Extras extras;
};

struct SpaceRun : Run {
    SpaceRun() : Run(RunType::space) {}
    std::int64_t count = 1;
    Extras extras;
};

// text:tab and text:line-break.
struct BreakRun : Run {
    explicit BreakRun(RunType t) : Run(t) {}
    Extras extras;
};

struct LinkRun : Run {
    LinkRun() : Run(RunType::link) {}
    std::string href;
    Runs runs;
    Extras extras;  // attributes other than xlink:href and xlink:type "simple"
};

// What a frame shows: its first draw:image, draw:text-box, draw:object or draw:object-ole.
struct Body;
struct FrameChild {
    enum class Kind { image, text_box, object };
    Kind kind = Kind::image;
    // image
    std::optional<std::string> href;
    std::optional<std::string> mimeType;
    std::string mimeAttr;  // "loext:mime-type" when read from that attribute, else empty
    Extras extras;         // image: other attributes and children
    // text-box: raw attributes and children; content when text boxes are parsed
    std::vector<xml::Attr> attrs;
    std::vector<xml::Node> children;
    std::shared_ptr<const Body> content;
    std::shared_ptr<const Body> contentAsRead;  // what was read, to tell whether content changed
    // object: its tag ("draw:object" or "draw:object-ole"), attributes (in attrs), xlink:href and
    // children (in children)
    std::string tag;
};

struct FrameRun : Run {
    FrameRun() : Run(RunType::frame) {}
    std::optional<std::string> anchorType, name, styleName, width, height, x, y;
    std::optional<FrameChild> child;
    std::size_t childIndex = 0;  // where the child stood among the frame's elements
    Extras extras;
};

struct NoteRun : Run {
    NoteRun() : Run(RunType::note) {}
    std::optional<std::string> id;
    std::string noteClass = "footnote";
    std::string citation;
    std::optional<std::string> label;
    std::shared_ptr<const Body> body;
    Extras extras;          // the note's other attributes and children
    Extras citationExtras;  // the citation's other attributes
    Extras bodyExtras;      // the note body's attributes
};

struct ElementRun : Run {
    ElementRun() : Run(RunType::element) {}
    xml::Node element;
};

// ---- body nodes ----

enum class NodeType { paragraph, heading, list, section, table, soft_page_break, unknown };

struct BodyNode {
    explicit BodyNode(NodeType t) : type(t) {}
    virtual ~BodyNode() = default;
    const NodeType type;
    AsRead asRead;
};
using NodePtr = std::shared_ptr<const BodyNode>;
using Nodes = std::vector<NodePtr>;

struct Body {
    Nodes nodes;
};

// text:p, and text:h when type is heading.
struct Paragraph : BodyNode {
    explicit Paragraph(NodeType t = NodeType::paragraph) : BodyNode(t) {}
    std::optional<std::string> styleName;
    std::int64_t outlineLevel = 1;  // headings only
    Runs runs;
    Extras extras;
};

struct ListItem {
    std::optional<std::string> startValue;  // text:start-value as written
    std::optional<std::string> id;          // xml:id
    bool header = false;                    // text:list-header
    Nodes children;
    Extras extras;
    AsRead asRead;
    // startValue as a number when it is all digits
    std::optional<std::int64_t> startNumber() const;
};

struct List : BodyNode {
    List() : BodyNode(NodeType::list) {}
    std::optional<std::string> styleName;
    std::optional<bool> ordered;  // from the list style's first level; nothing when unknown
    std::optional<std::string> numFormat;
    std::optional<std::string> continueNumbering;  // text:continue-numbering as written
    std::optional<std::string> id;                 // xml:id
    std::optional<std::string> continueList;
    std::vector<std::shared_ptr<const ListItem>> items;
    Extras extras;
};

struct Section : BodyNode {
    Section() : BodyNode(NodeType::section) {}
    std::optional<std::string> name, styleName;
    Nodes children;
    Extras extras;
};

struct Column {
    std::optional<std::string> styleName, defaultCellStyleName, visibility;
    std::int64_t repeated = 1;
    Extras extras;
};

struct Cell {
    bool covered = false;
    std::optional<std::string> styleName, valueType, value, currency, formula;
    std::string valueAttr;  // the attribute the value was read from
    std::int64_t repeated = 1, colSpan = 1, rowSpan = 1;
    Nodes children;
    Extras extras;
    AsRead asRead;
};

struct Row {
    std::optional<std::string> styleName, visibility;
    std::int64_t repeated = 1;
    std::vector<std::shared_ptr<const Cell>> cells;
    Extras extras;
    AsRead asRead;
};

struct Table : BodyNode {
    Table() : BodyNode(NodeType::table) {}
    std::optional<std::string> name, styleName;
    std::vector<Column> columns;
    std::size_t extrasLead = 0;  // kept children that stood before the columns and rows
    std::vector<std::shared_ptr<const Row>> rows;
    std::size_t headerRows = 0;
    bool grid = false;  // every uncovered cell bordered by a generated style
    std::vector<std::size_t> softPageBreaks;  // indices of rows preceded by a soft page break
    Extras extras;
    Extras headerRowsExtras;  // attributes of table:table-header-rows
};

struct SoftPageBreak : BodyNode {
    SoftPageBreak() : BodyNode(NodeType::soft_page_break) {}
    Extras extras;
};

struct Unknown : BodyNode {
    Unknown() : BodyNode(NodeType::unknown) {}
    xml::Node element;
};

template <class T>
const T* as(const NodePtr& n) {
    return n ? dynamic_cast<const T*>(n.get()) : nullptr;
}
template <class T>
const T* as(const RunPtr& r) {
    return r ? dynamic_cast<const T*>(r.get()) : nullptr;
}

// ---- the document ----

// An element the reader lifted into flags and left out of the tree (a style or font face), with
// its place: the number of kept entries that stood before it. The writer puts it back there when
// what it writes still names it (a node written as read does).
struct Lifted {
    std::size_t at = 0;
    std::string name;
    xml::Node element;
};

struct AutoStyles {
    std::vector<AutoStyle> styles;  // not consumed into flags
    Extras extras;                  // other children (list styles not consumed, ...)
    // Source order: true takes the next of styles, false the next of extras.children; what the
    // order does not reach is written after it.
    std::vector<bool> order;
    std::vector<Lifted> consumed;  // places counted in `order`
};

// The content of one header or footer of a master page in styles.xml (read option
// headerFooterContent). Written back into its master page only when content is no longer the very
// body that was read.
struct HeaderFooter {
    std::string masterPage;   // style:name of the master page
    std::string kind;         // "style:header", "style:header-left", "style:header-first", "style:footer", ...
    std::size_t masterIndex = 0;  // the master page's place in styles->masterStyles
    std::shared_ptr<const Body> content;
    std::shared_ptr<const Body> contentAsRead;
};

struct OdtDocument {
    std::string mimetype{odf::CT::ODT};
    Nodes body;
    std::shared_ptr<const odf::Package> package;  // the package read; nothing for a new document
    std::optional<odf::Meta> meta;
    std::optional<odf::Settings> settings;
    std::optional<odf::Styles> styles;
    // settings and styles as read: a write whose records still say the same puts the source's
    // bytes back.
    std::optional<odf::Settings> settingsAsRead;
    std::optional<odf::Styles> stylesAsRead;
    AutoStyles autoStyles;
    std::vector<xml::Node> fontFaces;  // style:font-face elements of content.xml still needed
    std::vector<Lifted> liftedFaces;   // the others, places counted in fontFaces
    Extras fontFaceExtras;             // attributes of office:font-face-decls
    // What content.xml holds beside the modelled parts: root attributes other than namespace
    // declarations and office:version, root children other than the font faces, automatic styles
    // and body (office:scripts, ...), office:body's other children, office:text's attributes.
    std::vector<xml::Attr> contentRootAttrs;
    std::vector<xml::Node> contentLead;   // before the font faces (office:scripts, ...)
    std::vector<xml::Node> contentTrail;  // after office:body
    std::vector<xml::Attr> bodyAttrs;
    std::vector<xml::Attr> textAttrs;
    std::vector<xml::Node> bodyOther;  // office:body children other than office:text
    bool hadText = true;               // office:body held office:text
    std::vector<HeaderFooter> headerFooters;
    std::optional<ListStyles> listStyles;        // read option listStyles
    std::optional<SectionStyles> sectionStyles;  // read option sectionStyles
    std::map<std::string, Bytes> pictures;  // on write: part path -> image bytes to add
    // The root of content.xml as read: a write that comes to the same tree puts the part's bytes
    // back as they were.
    std::optional<xml::Node> contentAsRead;
    KeepAlive keep;
};

}  // namespace oru::odt
