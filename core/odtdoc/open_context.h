#pragma once
// The state of one open: the tree being converted, the origin being filled, the id counter, the
// lists, assets, stories and island counts made so far. Shared by the open_*.cpp files.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/node.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"
#include "odtdoc/preview.h"

namespace oru::odtdoc::detail {

using model::BlockPtr;
using model::InlinePtr;
using model::Value;

template <class T>
model::Src toSrc(const std::shared_ptr<const T>& p) {
    return std::static_pointer_cast<const void>(p);
}

// Where a story's blocks are converted: its automatic styles (content.xml's or styles.xml's) and
// whether it is a header or footer (list kinds then come from the list styles of styles.xml).
struct StoryScope {
    const StyleTable* autos = nullptr;
    bool side = false;
    bool body = false;  // the body itself (lists record their style and continuation)
};

// A list being converted: its writer id and the level of its items.
struct ListScope {
    std::string id;
    std::int64_t level = 0;
};

// A floating picture of a top-level body paragraph: the island to finish once the sections are
// known (its column width and, for a picture placed from the page, the page margins).
struct PendingFloat {
    std::string blockId;
    std::string islandId;
};

class Context {
public:
    Context(std::shared_ptr<const odt::OdtDocument> read, Origin& origin, const OpenOptions& options);

    // ---- ids, counts ----
    std::string nextId() { return prefix_ + std::to_string(++counter_); }
    void countIsland(const std::string& kind) { ++report.islands[kind]; }

    // ---- blocks (open_blocks.cpp) ----
    // Converts a story's top-level nodes, recording their groups. Never empty: an empty result
    // becomes one empty paragraph.
    std::vector<BlockPtr> convertStory(const odt::Nodes& nodes, const StoryScope& scope, StoryGroups& groups);
    // Converts nodes below the top level (cells, list items, sections).
    void convertNodes(const odt::Nodes& nodes, const StoryScope& scope, const std::optional<ListScope>& list,
                      std::vector<odt::NodePtr>& sectionChain, std::vector<BlockPtr>& out);
    void convertNode(const odt::NodePtr& node, const StoryScope& scope, const std::optional<ListScope>& list,
                     std::vector<odt::NodePtr>& sectionChain, std::vector<BlockPtr>& out);
    // A writer table, or null when the table cannot be one (no row, a row without cells, too large).
    BlockPtr convertTable(const odt::NodePtr& node, const StoryScope& scope);

    // ---- paragraphs and runs (open_runs.cpp) ----
    BlockPtr convertParagraph(const odt::NodePtr& node, const StoryScope& scope, const std::optional<ListScope>& list);

    // ---- islands (open_islands.cpp) ----
    // The island kind of an inline element name and of a block-level unknown element name.
    static std::string inlineKind(std::string_view name);
    static std::string blockKind(std::string_view name);
    static bool isMarker(std::string_view name);
    // Reads the change log (text:tracked-changes) among the body's nodes into origin.changes.
    void readChangeLog(const odt::Nodes& body);
    InlinePtr elementIsland(const odt::RunPtr& run, const StoryScope& scope);
    InlinePtr frameInline(const odt::RunPtr& run, const StoryScope& scope, const std::string& blockId);
    InlinePtr noteIsland(const odt::RunPtr& run, const StoryScope& scope);
    BlockPtr blockIsland(const odt::NodePtr& node, const std::string& kind, const std::string& label, const StoryScope& scope);

    // ---- styles (open_styles.cpp) ----
    const odt::AutoStyle* autoStyle(const StoryScope& scope, const std::string& family, const std::string& name) const;
    const odt::AutoStyle* namedStyle(const std::string& family, const std::string& name) const;
    // The list kind of a list style of styles.xml: "number", "bullet" or "other".
    std::string sideListKind(const std::optional<std::string>& styleName) const;
    // The master page a block's style names (automatic style's style:master-page-name, else the
    // named style's), when that master page exists.
    std::optional<std::string> masterOfStyle(const StoryScope& scope, const std::string& family,
                                             const std::optional<std::string>& styleName) const;
    // The picture of an image part as an asset key (made once per part), or nothing when the part
    // is missing or is not a picture.
    std::optional<std::string> assetOf(const std::string& href);

    std::shared_ptr<const odt::OdtDocument> read;
    Origin& origin;
    Report report;
    std::optional<std::string> docLang;

    // What the document is built from.
    std::vector<std::pair<std::string, Value>> lists;
    std::map<std::string, std::size_t> listIndex;  // list id -> index in lists
    std::vector<std::pair<std::string, model::AssetPtr>> assets;
    std::set<std::string> assetKeys;  // keys that have an asset
    std::vector<std::pair<std::string, std::vector<BlockPtr>>> notes, boxes;
    std::map<std::string, std::string> masterOf;  // top-level body block id -> master page it names
    std::vector<PendingFloat> floats;
    // Run key -> what the origin records of it (inlines are filled once the document is built).
    std::map<const void*, RunInfo> runs;
    // The depth of table cells being converted (0: the story's own blocks).
    int cellDepth = 0;
    // Set while the content of a tracked deletion is converted for its preview: nothing is
    // recorded in the origin or counted, markers show as hidden islands, and no story is made.
    bool inner = false;

private:
    std::string prefix_;
    std::int64_t counter_ = 0;
    int listCounter_ = 0;
    std::map<std::string, std::string> assetByPart_;  // part path -> asset key ("" when none)
    std::map<std::string, std::string> listByXmlId_;  // xml:id of a list -> list id
    std::map<std::string, std::string> lastListOfStyle_;
    std::set<std::string> masterNames_;  // the master pages of styles.xml
    friend struct ListBuilder;

public:
    // Lists (open_blocks.cpp).
    std::string newList(const odt::List& list, const StoryScope& scope);
    void noteListLevel(const std::string& id, std::int64_t level, const odt::NodePtr& node);
    void noteStart(const std::string& listId, const std::string& paragraphId, std::int64_t start);
    // Puts the gathered start values into the list definitions.
    void finishLists();

private:
    std::map<std::string, Value::Object> starts_;  // list id -> paragraph id -> start value
};

// A language tag from fo:language and fo:country (nothing when it is no language).
std::optional<std::string> languageTag(std::optional<std::string_view> language, std::optional<std::string_view> country);
// The value of an attribute in an attribute list, or nothing.
std::optional<std::string> attrOf(const std::vector<odf::OwnedAttr>& attrs, std::string_view name);
std::optional<std::string> attrOf(const std::vector<xml::Attr>& attrs, std::string_view name);

}  // namespace oru::odtdoc::detail
