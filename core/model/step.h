#pragma once
// Step records: each names one change. A step is a plain record; step_apply.h applies it.
// The fields in use depend on `type` (in this order):
//   replace       block, from, to, inlines
//   mark          block, from, to, add (object of marks), remove (mark names)
//   setBlock      block, attrs (object: attribute -> new value, null to remove)
//   split         block, offset, id, split_attrs (optional: style, props, list, lang, src)
//   join          a, b
//   insertBlocks  container, index, blocks
//   removeBlocks  ids
//   table         table, op, args (see TableStepArgs)
//   setSection    section, attrs (object: props and/or start)
//   defineList    list, def (a definition or null)
//   defineStory   story, blocks (or no_blocks to remove)
//   defineAsset   asset, value (or null to remove)
//   defineStyle   style, entry (or null to remove)
// `type` stays a string so that a step read from outside with an unknown type can be refused.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/query.h"

namespace oru::model {

// The second paragraph of a split, when given: style, props (default empty), list, lang, src.
struct SplitAttrs {
    std::optional<std::string> style{};
    Value props = Value::empty_object();
    std::optional<ListRef> list{};
    std::optional<std::string> lang{};
    Src src{};
};

// The arguments of a table step. Plain arguments (index, row/col/rows/cols numbers, row and cell
// ids, props, fillers) are members of `plain`, under their own names; the records some operations
// carry are typed:
//   insertRow   plain.index, row_record       removeRow     plain.index
//   insertColumn plain.index, cells            removeColumn  plain.index
//   setRow      plain.row (id), plain.props     setCell       plain.cell (id), plain.props
//   mergeCells  plain.row, col, rows, cols (numbers), plain.fillers (list of ids)
//   splitCell   plain.row, plain.col            setRows       row_records
struct TableStepArgs {
    Value plain = Value::empty_object();
    RowPtr row_record{};
    std::vector<CellPtr> cells{};
    std::vector<RowPtr> row_records{};
};

struct Step {
    std::string type{};

    // replace, mark, setBlock, split
    std::string block{};
    std::int64_t from = 0;
    std::int64_t to = 0;
    Inlines inlines{};
    Value add{};
    std::vector<std::string> remove{};
    Value attrs{};  // setBlock, setSection
    std::int64_t offset = 0;
    std::string id{};
    std::optional<SplitAttrs> split_attrs{};

    // join
    std::string a{};
    std::string b{};

    // insertBlocks, removeBlocks
    Container container{};
    std::int64_t index = 0;
    std::vector<BlockPtr> blocks{};  // also defineStory
    std::vector<std::string> ids{};

    // table
    std::string table{};
    std::string op{};
    TableStepArgs args{};

    // setSection, defineList, defineStory, defineAsset, defineStyle
    std::string section{};
    std::string list{};
    Value def{};
    std::string story{};
    bool no_blocks = false;  // defineStory with blocks null: remove the story
    std::string asset{};
    AssetPtr value{};
    std::string style{};
    Value entry{};
};

// Step constructors, fields in the order of the records above.
Step replace_step(std::string block, std::int64_t from, std::int64_t to, Inlines inlines);
Step mark_step(std::string block, std::int64_t from, std::int64_t to, Value add, std::vector<std::string> remove);
Step set_block_step(std::string block, Value attrs);
Step split_step(std::string block, std::int64_t offset, std::string id, std::optional<SplitAttrs> attrs = {});
Step join_step(std::string a, std::string b);
Step insert_blocks_step(Container container, std::int64_t index, std::vector<BlockPtr> blocks);
Step remove_blocks_step(std::vector<std::string> ids);
Step table_step(std::string table, std::string op, TableStepArgs args = {});
Step set_section_step(std::string section, Value attrs);
Step define_list_step(std::string list, Value def);
Step define_story_step(std::string story, std::optional<std::vector<BlockPtr>> blocks);
Step define_asset_step(std::string asset, AssetPtr value);
Step define_style_step(std::string style, Value entry);

}  // namespace oru::model
