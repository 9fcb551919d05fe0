#pragma once
// The origin of an opened DOCX document: the read result it came from and the ties between the
// model's records and the DOCX records they were made from. open() builds it once; save() reads it
// and never changes it.
//
// Identity. The DOCX tree is a value (vectors of records); the origin owns the read result behind a
// shared_ptr and never changes it, so the address of a record inside it (a docx::Paragraph, a
// docx::Run, a docx::Inline, an xml::Node of an `extras` list) is that record's identity for as long
// as the origin lives. Every map below is keyed by such addresses.
//
// What `src` holds (model::Src is a shared_ptr<const void>; each one shares ownership of the read
// result, so a document keeps its DOCX records alive by itself):
//   paragraph block        const docx::Paragraph
//   table block            const docx::Table
//   row                    const docx::Row
//   cell                   const docx::Cell
//   text inline            const docx::Run   (the run the text came from)
//   break inline           const docx::Run
//   image inline           const docxdoc::NodeSource  { nodes: [the drawing run child], runs: [the run] }
//   island inline          const docxdoc::NodeSource  (see NodeSource)
//   block island           const docxdoc::NodeSource  { nodes: [the DOCX block, or a raw body element] }
// Use the src_* helpers at the bottom to read them back with their type.
//
// How an inline leads back to DOCX: a text or break inline's src is its run; `runs[run]` gives the
// hyperlink around that run and every model inline made from it, in order, so a paragraph whose
// inlines all still carry the same runs (and whose runs still give the same inlines) can be written
// from the source paragraph. An island's NodeSource lists the DOCX nodes it stands for in document
// order (run children with the runs holding them, or whole containers).
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "docx/reader.h"
#include "docx/tree.h"
#include "docxdoc/docxdoc.h"
#include "model/document.h"
#include "model/node.h"
#include "xml/node.h"

namespace oru::docxdoc {

using ReadPtr = std::shared_ptr<const docx::ReadResult>;

// One DOCX node an island or image stands for: a run child (text, break, drawing, field char...),
// an inline container or marker (hyperlink, change, control, field, math, raw inline), a block
// (control, display equation, table without rows, raw block), or a raw element (an `extras` entry
// of a paragraph, body, cell or row; the "w:ins"/"w:del" of a paragraph mark's run properties).
using NodeRef = std::variant<const docx::RunChild*, const docx::Inline*, const docx::Block*, const xml::Node*>;

// The `src` of islands, images and block islands.
struct NodeSource {
    // The nodes in document order. For a field island: every node of the field inside this
    // paragraph (field chars, instruction text, result runs' children, whole containers met while
    // the field was open).
    std::vector<NodeRef> nodes;
    // For nodes that are run children: the runs holding them (one entry per distinct run, in order).
    std::vector<const docx::Run*> runs;
    // The paragraph mark change islands: true when `nodes` holds the "w:ins"/"w:del"/... element of
    // the paragraph mark's run properties (pPr.rPr.extras) rather than inline content.
    bool paragraphMark = false;
    // Keeps the records pointed to alive (the read result, the parsed text box blocks).
    std::shared_ptr<const void> keep;
};

// A model node of the opened document, by id.
using ModelNode = std::variant<model::BlockPtr, model::RowPtr, model::CellPtr>;

struct RunOrigin {
    const docx::Hyperlink* hyperlink = nullptr;  // the hyperlink around the run, or null
    std::vector<model::InlinePtr> inlines;        // the model inlines made from the run, in order
};

// A marker inside a paragraph: Inline{Marker} or Inline{RangeMarker}, in the paragraph's children
// or in a hyperlink's. Raw inline elements without content (they make no island) are kept here too
// so that a re-rendered paragraph puts them back.
struct MarkerOrigin {
    const docx::Inline* node = nullptr;
    // The first DOCX node after the marker at the same level (children of the paragraph, or of
    // the hyperlink it stood in), skipping runs that produced no model inline; null when none
    // follows. A re-rendered paragraph puts the marker right before what that node became.
    const docx::Inline* before = nullptr;
    const docx::Hyperlink* hyperlink = nullptr;  // the hyperlink the marker stood in, or null
};

// Text box contents, for a "textbox" island with a box story.
struct BoxOrigin {
    std::vector<const xml::Node*> contents;  // the "w:txbxContent" elements (one, or Choice + Fallback)
    // The DOCX blocks parsed from the first content when every child became a block with nothing
    // left over (no raw element at block level), else null. The box story's records point into it.
    std::shared_ptr<const docx::Blocks> typed;
    // The raw child elements of the first content, side by side with `typed` (same count and order
    // when `typed` is set).
    std::vector<xml::Node> raws;
};

struct NoteOrigin {
    std::string part;  // "footnotes" or "endnotes"
    long long id = 0;  // the note id ("w:id")
};

// The markers around the blocks of one block list (a story or a cell): one shared record per list,
// reachable from every block id of the list.
struct Between {
    std::map<std::string, std::size_t> at;                                 // block id -> index in its list
    std::map<std::string, std::vector<const docx::Block*>> leads;         // block id -> markers before it
    std::vector<const docx::Block*> trail;                                // markers after the last block
    // Markers of a list that became no block at all are in `trail`.
};

// Where a section came from: the final section is the document's typed `sectPr`; the others are the
// raw "w:sectPr" of the paragraph that ends them.
struct SectionOrigin {
    model::SectionPtr section;
    const docx::Section* typed = nullptr;        // the document's final "w:sectPr", or null
    const xml::Node* raw = nullptr;              // a paragraph-level "w:sectPr", or null
    const docx::Paragraph* paragraph = nullptr;  // the paragraph whose properties hold `raw`
};

struct Origin {
    ReadPtr read;  // the whole tree and the package

    std::map<std::string, ModelNode> nodes;              // model id -> block, row or cell as opened
    std::map<std::string, model::BlockList> stories;     // story path -> block list as opened
    std::vector<SectionOrigin> sections;                 // the sections as opened, in order
    // Story path -> the DOCX block list it was converted from ("body", "headers/rId7",
    // "footers/rId8", "notes/w12" (the note's body), "boxes/w40" (BoxOrigin::typed, or null when the
    // box is kept raw)).
    std::map<std::string, const docx::Blocks*> storySources;

    std::map<const docx::Run*, RunOrigin> runs;
    std::map<const docx::Paragraph*, std::vector<MarkerOrigin>> markers;
    std::map<std::string, BoxOrigin> boxes;   // textbox island id -> its contents
    std::map<std::string, NoteOrigin> notes;  // note island id -> the note it refers to
    std::map<std::string, std::shared_ptr<const Between>> between;  // block id -> its list's markers
    // Paragraph model id -> the paragraph-level "w:sectPr" that ends a section there.
    std::map<std::string, const xml::Node*> sectionEnds;

    std::string lang;  // the document language found ("" for none)
};

// Typed views of a model record's src (null when the record has none). The caller knows the
// record's kind (see the table at the top); nothing is checked at run time.
inline const docx::Paragraph* src_paragraph(const model::Block& b) {
    return static_cast<const docx::Paragraph*>(b.src.get());
}
inline const docx::Table* src_table(const model::Block& b) { return static_cast<const docx::Table*>(b.src.get()); }
inline const docx::Row* src_row(const model::Row& r) { return static_cast<const docx::Row*>(r.src.get()); }
inline const docx::Cell* src_cell(const model::Cell& c) { return static_cast<const docx::Cell*>(c.src.get()); }
// Text and break inlines.
inline const docx::Run* src_run(const model::Inline& in) { return static_cast<const docx::Run*>(in.src.get()); }
// Images, islands and block islands.
inline const NodeSource* src_nodes(const model::Inline& in) {
    return static_cast<const NodeSource*>(in.src.get());
}
inline const NodeSource* src_nodes(const model::Block& b) { return static_cast<const NodeSource*>(b.src.get()); }

}  // namespace oru::docxdoc
