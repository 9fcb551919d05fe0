#pragma once
// The origin of an opened ODT document: the tree as read and how the writer document was made from
// it, so that a save can write every unchanged part from its source nodes and re-render only what
// changed. Built once by open() and never changed afterwards.
//
// Later additions to this record (fields are only ever added): none yet.
//
// What `src` holds. Every `src` this adapter sets is the shared pointer of an ODT tree node,
// converted to const void from its base type (odt::NodePtr, odt::RunPtr, the row and cell
// pointers), so src.get() is the address of that odt::BodyNode, odt::Run, odt::Row or odt::Cell and
// is the key of the maps below (see keyOf):
//   paragraph        the odt::Paragraph (text:p, or text:h when its type is heading)
//   table            the odt::Table; row: the odt::Row; cell: the odt::Cell. A row or cell repeated
//                    n times gives n model rows or cells that all share the one source.
//   block island     the body node it shows (odt::Unknown, or an odt::Table that has an empty row)
//   text inline      the innermost run holding the text: odt::TextRun, odt::SpanRun with a value,
//                    odt::SpaceRun
//   break inline     the odt::BreakRun (tab, line break)
//   image inline     the odt::FrameRun
//   island inline    the odt::FrameRun, odt::NoteRun or odt::ElementRun it shows
// Paragraphs inside the content of a deleted tracked change (an island preview) have no `src`.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/node.h"
#include "odt/tree.h"

namespace oru::odtdoc {

// The key of a source node in the maps of the origin.
inline const void* keyOf(const model::Src& src) { return src.get(); }
inline const void* keyOf(const odt::RunPtr& run) { return static_cast<const void*>(run.get()); }
inline const void* keyOf(const odt::NodePtr& node) { return static_cast<const void*>(node.get()); }

// One top-level ODT node of a story and the ids of the writer blocks made from it, in order (a list
// or a section gives several, a paragraph or a table one, a soft page break or a text-less unknown
// element none). `lead`: the unmodelled nodes that stood just before it (soft page breaks and
// unknown elements without text that are not drawings or change elements); a save writes them
// before the group.
struct Group {
    odt::NodePtr node;
    std::vector<std::string> blocks;
    std::vector<odt::NodePtr> lead;
};

// The groups of one story; `trail` holds the unmodelled nodes after the last group.
struct StoryGroups {
    std::vector<Group> groups;
    std::vector<odt::NodePtr> trail;
};

// A writer block, row or cell as opened (exactly one pointer is set).
struct NodeRecord {
    model::BlockPtr block;
    model::RowPtr row;
    model::CellPtr cell;
};

// One ODT run that made writer inlines. `top`: the run at the top level of its paragraph (the run
// itself when it is one); `chain`: the spans and links enclosing it, outermost first, the run itself
// not included (a span with a value is the run and not in its chain); `inlines`: the inlines of the
// built document made from it, in order (an empty text makes none); `paragraph`: the paragraph or
// heading it stands in.
struct RunInfo {
    odt::RunPtr run;
    odt::RunPtr top;
    std::vector<odt::RunPtr> chain;
    std::vector<model::InlinePtr> inlines;
    odt::NodePtr paragraph;
};

// A marker element (bookmark, reference mark, index mark, soft page break inside the text,
// annotation end), which makes no inline. `chain`: the spans and links around it, outermost first;
// `before`: the first run after it, in document order, that made an inline (null when none
// follows); a save puts the marker back before that run, or at the paragraph's end.
struct Marker {
    odt::RunPtr node;
    std::vector<odt::RunPtr> chain;
    odt::RunPtr before;
};

// Styles by family and name. Named styles are read with the same record as automatic ones
// (name, family, parent, property groups, the rest in extras).
using StyleTable = std::map<std::string, std::map<std::string, odt::AutoStyle>>;

// A header or footer story: its groups and the master-page child it was read from
// (read->headerFooters[headerFooter]).
struct SideStory {
    StoryGroups groups;
    std::size_t headerFooter = 0;
    std::string masterPage;  // the master page's style:name
    std::string kind;        // "style:header", "style:footer", ...
};

// A text box or note story: its groups and the frame (odt::FrameRun, its text-box content) or note
// (odt::NoteRun, its body) it was read from.
struct InnerStory {
    StoryGroups groups;
    odt::RunPtr run;
};

// A master page: its style:name and its place among read->styles->masterStyles.
struct MasterPage {
    std::string name;
    std::size_t index = 0;
};

// A region of the change log (text:changed-region).
struct ChangeRegion {
    std::string id;
    std::string kind;  // "insertion", "deletion", "format-change"
    std::string author, date;
    xml::Node element;  // the text:changed-region element as read
};

struct Origin {
    // The ODT tree as read (owns every node and kept XML the other fields point to).
    std::shared_ptr<const odt::OdtDocument> read;
    // Writer block, row and cell ids (every story, nested tables included) -> the record at open.
    std::map<std::string, NodeRecord> nodes;
    // Story path ("body", "headers/Standard", "notes/o12", ...) -> its block list at open.
    std::map<std::string, model::BlockList> stories;
    // The body's `groups` and `trail`.
    StoryGroups body;
    // The document's sections at open.
    std::vector<model::SectionPtr> sections;
    // keyOf(ODT run) -> how the run became inlines, for every run that made at least one inline.
    std::map<const void*, RunInfo> runs;
    // keyOf(ODT paragraph) -> the marker elements in it, in document order.
    std::map<const void*, std::vector<Marker>> markers;
    // Writer list id -> level (0 = the top-level list) -> the first ODT list node of that level.
    std::map<std::string, std::map<std::int64_t, odt::NodePtr>> listNodes;
    // Block id -> the ODT sections enclosing it, outermost first (only blocks inside a section).
    std::map<std::string, std::vector<odt::NodePtr>> sectionOf;
    // `auto`: the automatic styles of content.xml as read, by family and name.
    StyleTable autoStyles;
    // `named`: the named styles of styles.xml (style:style), by family and name.
    StyleTable named;
    // The default styles of styles.xml (style:default-style), by family.
    std::map<std::string, odt::AutoStyle> defaults;
    // `headerAuto`: the automatic styles of styles.xml, by family and name.
    StyleTable headerAuto;
    // Header and footer story path ("headers/NAME", "footers/NAME") -> its story.
    std::map<std::string, SideStory> sideGroups;
    // `master`: the default master page (the one named "Standard", else the first), or none.
    std::optional<MasterPage> master;
    // Text box and note story key (the island id) -> its story.
    std::map<std::string, InnerStory> boxGroups;
    std::map<std::string, InnerStory> noteGroups;
    // The change log: region id -> region, and the id of the block island that shows the log.
    std::map<std::string, ChangeRegion> changes;
    std::optional<std::string> changeLog;
};

}  // namespace oru::odtdoc
