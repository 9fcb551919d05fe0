#pragma once
// What the re-rendering of a save shares: the origin, the edited document, the generated automatic
// styles, the pictures to add, the losses met, and the lookups from writer records back to the ODT
// nodes they came from.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/document.h"
#include "odf/side_parts.h"
#include "odt/tree.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "odtdoc/render_styles.h"

namespace oru::odtdoc {

struct RenderContext {
    RenderContext(const model::Document& d, const Origin& o, const SaveOptions& opts, std::set<std::string> usedStyles);

    const model::Document& doc;
    const Origin& origin;
    const SaveOptions& options;
    GeneratedStyles styles;
    // Automatic styles of the part being written ("content.xml" styles, or styles.xml's for headers
    // and footers), by family and name.
    const StyleTable* autos = nullptr;
    std::vector<std::string> losses;
    std::map<std::string, Bytes> pictures;  // part path -> bytes to add
    std::set<std::string> picturePaths;     // every part path of the package, taken
    int imageCounter = 0;
    // New XML built here lives as long as the written tree.
    std::shared_ptr<xml::Document> arena = std::make_shared<xml::Document>();
    // Source paragraphs already written once (a second paragraph from one source is written afresh
    // without its ids).
    std::set<const void*> usedParagraphs;
    // The block made at open from each source node.
    std::map<const void*, model::BlockPtr> blockOfSource;
    // The source rows and cells of the opened tables: only these are taken as ODT nodes.
    std::set<const void*> rowSources, cellSources;
    // Source list nodes already written with their xml:id.
    std::set<const void*> usedLists;

    // Comments: the names of the annotations still in the document, the source paragraphs holding
    // the end mark of a removed one (rendered afresh without it), and the end marks of comments
    // added over a range (block id -> offset and name; island id -> name).
    std::set<std::string> liveAnnotations;
    std::set<const void*> staleEndParagraphs;
    std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> newEnds;
    std::map<std::string, std::string> newCommentNames;

    // Tracked changes: regions to take out of the change log, and the change marks to leave out
    // (the remaining edge of an insertion whose other edge was deleted), with their blocks.
    std::set<std::string> removedRegions;
    std::set<std::string> droppedMarks;
    std::set<std::string> blocksWithDroppedMarks;

    // Text box and note islands whose stories changed: the blocks holding them are rendered afresh.
    std::set<std::string> changedInnerStories;

    // Writer style id -> the ODF name it is written under, for styles the writer defined anew.
    std::map<std::string, std::string> styleNames;
    std::optional<std::string> styleName(const std::optional<std::string>& id) const {
        if (!id) return id;
        auto it = styleNames.find(*id);
        return it == styleNames.end() ? *id : it->second;
    }

    void loss(const std::string& phrase);
    // Whether a block (by id and record) is not the very record opened, or marked changed.
    bool changed(const model::Block& b) const;
    bool changedRow(const model::Row& r) const;
    bool changedCell(const model::Cell& c) const;
};

// A paragraph layout change as attribute edits of style:paragraph-properties.
struct LayoutEdit {
    std::string attr;
    std::optional<std::string> value;  // nothing: remove
};
std::vector<LayoutEdit> layoutEdits(const model::Value& before, const model::Value& after);
// Sets the text properties the marks govern (the others of those attributes removed).
void setMarkAttributes(std::vector<odf::OwnedAttr>& attrs, const model::Value& marks);

// Named paragraph styles the writer defined: updated in place in styles.xml or written anew.
void writeDefinedStyles(RenderContext& ctx, odf::Styles& styles);

// Prepares the comment bookkeeping above from the document, the origin and the editor's ranges.
void prepareComments(RenderContext& ctx);
// An office:annotation element for a comment island made in the editor, or an edited one (its
// paragraphs replaced, everything else kept).
xml::Node annotationElement(RenderContext& ctx, const model::Inline& island, const xml::Node* source);

// Prepares the tracked-change bookkeeping above; reports the insertions kept as plain text.
void prepareChanges(RenderContext& ctx);
// The change log block without the removed regions.
odt::NodePtr changeLogNode(RenderContext& ctx, const model::Block& log);

// The ODT nodes of a block list (a cell's, or a part of a story): unchanged blocks as their source
// node, changed ones rendered afresh; paragraphs in lists wrapped in list nodes.
odt::Nodes renderBlocks(RenderContext& ctx, const std::vector<model::BlockPtr>& blocks);
// One block as an ODT node (without its list wrapping).
odt::NodePtr renderBlock(RenderContext& ctx, const model::Block& block);
// A changed paragraph afresh.
odt::NodePtr renderParagraph(RenderContext& ctx, const model::Block& block);
// A changed table: rows and cells rebuilt from their sources.
odt::NodePtr renderTable(RenderContext& ctx, const model::Block& block);
// A story grouped at open (the body, a header, a text box...): unchanged groups as their source
// node, changed ones rebuilt.
odt::Nodes renderStory(RenderContext& ctx, const StoryGroups& groups, const model::BlockList& blocks);

}  // namespace oru::odtdoc
