#pragma once
// The records of a document: inlines (text runs, breaks, images, islands), blocks (paragraphs,
// tables, block islands), rows and cells. Records are immutable and shared between versions of a
// document behind std::shared_ptr<const T>; the same pointer means "unchanged". A change builds new
// records along the path to the document and shares the rest.
//
// Text is UTF-16: positions are UTF-16 code units. Ids, names and labels are UTF-8.
// `src` links a record to the source-format node it came from; the model never looks inside it and
// compares it by identity.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/block_list.h"
#include "model/value.h"

namespace oru::model {

using Src = std::shared_ptr<const void>;

struct Inline;
struct Row;
struct Cell;
using InlinePtr = std::shared_ptr<const Inline>;
using RowPtr = std::shared_ptr<const Row>;
using CellPtr = std::shared_ptr<const Cell>;
using Inlines = std::vector<InlinePtr>;

enum class InlineType : std::uint8_t { Text, Break, Image, Island };
enum class BlockType : std::uint8_t { Paragraph, Table, Island };

const char* type_name(InlineType t);  // "text", "break", "image", "island"
const char* type_name(BlockType t);   // "paragraph", "table", "island"

// One inline; the fields in use depend on `type` (the others stay empty):
//   text   text, marks (an object), src
//   break  kind ("line", "page", "column", "tab"), src
//   image  id, asset, size ({ width, height } or null), alt, src
//   island id, kind, label, src, preview, comment, span (null when absent)
struct Inline {
    InlineType type = InlineType::Text;
    std::u16string text;
    Value marks;
    std::string kind;
    std::string id;
    std::string asset;
    Value size;
    std::string alt;
    std::string label;
    Value preview;
    Value comment;
    Value span;
    Src src;
};

// A paragraph's list membership: { listId, level }.
struct ListRef {
    std::string listId;
    std::int64_t level = 0;
    friend bool operator==(const ListRef&, const ListRef&) = default;
};

// One block; the fields in use depend on `type`:
//   paragraph  id, style?, props (an object), list?, inlines, lang?, src
//   table      id, props (an object), rows, src
//   island     id, kind, label, preview (null when absent), src
struct Block {
    BlockType type = BlockType::Paragraph;
    std::string id;
    std::optional<std::string> style;
    Value props;
    std::optional<ListRef> list;
    Inlines inlines;
    std::optional<std::string> lang;
    std::vector<RowPtr> rows;
    std::string kind;
    std::string label;
    Value preview;
    Src src;

    bool is_paragraph() const { return type == BlockType::Paragraph; }
    bool is_table() const { return type == BlockType::Table; }
};

struct Row {
    std::string id;
    Value props;
    std::vector<CellPtr> cells;
    Src src;
};

struct Cell {
    std::string id;
    Value props;
    BlockList blocks;
    Src src;
};

// Node constructors: a fresh record each; an empty marks/props argument becomes an empty object.
InlinePtr text_node(std::u16string text, Value marks = Value::empty_object(), Src src = nullptr);
InlinePtr break_node(std::string kind = "line", Src src = nullptr);

struct ImageArgs {
    std::string id{};
    std::string asset{};
    Value size{};  // { width, height } or null
    std::string alt{};
    Src src{};
};
InlinePtr image_node(ImageArgs a);

struct IslandArgs {
    std::string id{};
    std::string kind{};
    std::string label{};
    Src src{};
    Value preview{};
    Value comment{};
    Value span{};
};
InlinePtr island_node(IslandArgs a);

struct ParagraphArgs {
    std::string id{};
    std::optional<std::string> style{};
    Value props = Value::empty_object();
    std::optional<ListRef> list{};
    Inlines inlines{};
    std::optional<std::string> lang{};
    Src src{};
};
BlockPtr paragraph_node(ParagraphArgs a);

struct TableNodeArgs {
    std::string id{};
    Value props = Value::empty_object();
    std::vector<RowPtr> rows{};
    Src src{};
};
BlockPtr table_node(TableNodeArgs a);

struct BlockIslandArgs {
    std::string id{};
    std::string kind{};
    std::string label{};
    Value preview{};
    Src src{};
};
BlockPtr block_island_node(BlockIslandArgs a);

struct RowArgs {
    std::string id{};
    Value props = Value::empty_object();
    std::vector<CellPtr> cells{};
    Src src{};
};
RowPtr row_node(RowArgs a);

struct CellArgs {
    std::string id{};
    Value props = Value::empty_object();
    BlockList blocks{};
    Src src{};
};
CellPtr cell_node(CellArgs a);

// Length of an inline in UTF-16 code units: its text for a text inline, 1 for any other.
std::size_t inline_length(const Inline& in);
std::size_t paragraph_length(const Inlines& inlines);

// The inlines covering [from, to): a text inline cut at an end is copied with the cut text (same
// marks and src); one wholly inside is returned as the same record; any other inline only when it
// lies wholly inside.
Inlines slice_inlines(const Inlines& inlines, std::size_t from, std::size_t to);

// The span of a spanning island ({ before?, after? }), false when absent.
bool span_before(const Inline& in);
bool span_after(const Inline& in);
bool is_spanning_island(const Inline& in);

}  // namespace oru::model
