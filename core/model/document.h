#pragma once
// The document record: { format, stories, sections, styles, lists, assets, lang, source }.
// Built only through create_document() (which validates) and by the update operations the edit
// steps use; never changed in place. Derived data (the id index, document order, the id set) are
// computed once per record and kept with it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"
#include "model/block_list.h"
#include "model/node.h"
#include "model/ordered_map.h"
#include "model/value.h"

namespace oru::model {

// { id, start, props }: `start` is absent for the first section, otherwise the id of the top-level
// body block at which the section begins.
struct Section {
    std::string id{};
    std::optional<std::string> start{};
    Value props{};
};
using SectionPtr = std::shared_ptr<const Section>;

// { bytes, type, fallback? }. Two assets are the same when they share the byte array object.
struct Asset;
using AssetPtr = std::shared_ptr<const Asset>;
struct Asset {
    std::shared_ptr<const Bytes> bytes{};
    std::string type{};
    AssetPtr fallback{};  // an SVG's PNG, or null
};

using StoryMap = OrderedMap<BlockList>;

// `body` and four maps from a story key to a block list. Story paths: "body", or one of
// "headers", "footers", "notes", "boxes", a slash and the key ("headers/rId7").
struct Stories {
    BlockList body;
    StoryMap headers;
    StoryMap footers;
    StoryMap notes;
    StoryMap boxes;
};

// Where a block, row or cell sits: its story and the list of indices from the story down (for a
// block in a cell: table index, row index, cell index, block index, repeated per nesting level;
// a cell's path ends at its cell index, a row's at its row index).
struct NodeLocation {
    enum class Kind : std::uint8_t { Block, Row, Cell };
    Kind kind = Kind::Block;
    std::string story;
    std::vector<std::size_t> path;
};

// The first location of every id of a block, row or cell in story order.
using IdIndex = std::unordered_map<std::string, NodeLocation>;
// Block id -> ordinal (document order).
using DocumentOrder = std::unordered_map<std::string, std::size_t>;
// Every id in the document: blocks, rows, cells, images, islands.
using IdSet = std::set<std::string, std::less<>>;

// A value computed once per document record and then shared; copying a document leaves the copy's
// cache empty (the copy is a new record).
template <typename T>
class RecordCache {
public:
    RecordCache() = default;
    RecordCache(const RecordCache&) {}
    RecordCache& operator=(const RecordCache&) { return *this; }
    template <typename Make>
    std::shared_ptr<const T> get(Make make) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!value_) value_ = make();
        return value_;
    }
    std::shared_ptr<const T> peek() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }
    void seed(std::shared_ptr<const T> v) const {
        std::lock_guard<std::mutex> lock(mutex_);
        value_ = std::move(v);
    }

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const T> value_;
};

struct Document {
    std::string format = "docx";
    Stories stories;
    std::vector<SectionPtr> sections;
    OrderedMap<Value> styles;  // style id -> { name, kind, outline?, next?, defined? }
    OrderedMap<Value> lists;   // list id -> { levels, kind? }
    OrderedMap<AssetPtr> assets;
    std::optional<std::string> lang;
    Src source;

    // Derived data, see query.h.
    RecordCache<IdIndex> index_cache;
    RecordCache<DocumentOrder> order_cache;
    RecordCache<IdSet> ids_cache;
};
using DocPtr = std::shared_ptr<const Document>;

// The options of create_document(); story maps and the other maps keep the order given.
struct DocumentOptions {
    std::string format = "docx";
    std::vector<BlockPtr> body{};
    std::vector<std::pair<std::string, std::vector<BlockPtr>>> headers{}, footers{}, notes{}, boxes{};
    std::optional<std::vector<SectionPtr>> sections{};  // default: one section "s1"
    std::vector<std::pair<std::string, Value>> styles{}, lists{};
    std::vector<std::pair<std::string, AssetPtr>> assets{};
    std::optional<std::string> lang{};
    Src source{};
};

// Checks every block (node validation), normalises every story, assembles the record and
// validates the whole document. Raises ModelError; never returns a partial document.
DocPtr create_document(DocumentOptions options);

}  // namespace oru::model
