/*
 * Builds Step values, with one factory per step kind. Each sets the type string the kind is known
 * by and moves in only the fields that kind uses, leaving every other field at its default.
 * Nothing here checks the arguments against a document.
 */
#include "model/step.h"

namespace oru::model {

Step replace_step(std::string block, std::int64_t from, std::int64_t to, Inlines inlines) {
    Step s;
    s.type = "replace";
    s.block = std::move(block);
    s.from = from;
    s.to = to;
    s.inlines = std::move(inlines);
    return s;
}

Step mark_step(std::string block, std::int64_t from, std::int64_t to, Value add, std::vector<std::string> remove) {
    Step s;
    s.type = "mark";
    s.block = std::move(block);
    s.from = from;
    s.to = to;
    // Only add is normalised here, turning null into an empty object; set_block_step and
    // set_section_step store attrs as given, null included.
    s.add = add.is_null() ? Value::empty_object() : std::move(add);
    s.remove = std::move(remove);
    return s;
}

Step set_block_step(std::string block, Value attrs) {
    Step s;
    s.type = "setBlock";
    s.block = std::move(block);
    s.attrs = std::move(attrs);
    return s;
}

Step split_step(std::string block, std::int64_t offset, std::string id, std::optional<SplitAttrs> attrs) {
    Step s;
    s.type = "split";
    s.block = std::move(block);
    s.offset = offset;
    s.id = std::move(id);
    s.split_attrs = std::move(attrs);
    return s;
}

Step join_step(std::string a, std::string b) {
    Step s;
    s.type = "join";
    s.a = std::move(a);
    s.b = std::move(b);
    return s;
}

// index is signed and stored unchecked.
Step insert_blocks_step(Container container, std::int64_t index, std::vector<BlockPtr> blocks) {
    Step s;
    s.type = "insertBlocks";
    s.container = std::move(container);
    s.index = index;
    s.blocks = std::move(blocks);
    return s;
}

Step remove_blocks_step(std::vector<std::string> ids) {
    Step s;
    s.type = "removeBlocks";
    s.ids = std::move(ids);
    return s;
}

Step table_step(std::string table, std::string op, TableStepArgs args) {
    Step s;
    s.type = "table";
    s.table = std::move(table);
    s.op = std::move(op);
    s.args = std::move(args);
    return s;
}

Step set_section_step(std::string section, Value attrs) {
    Step s;
    s.type = "setSection";
    s.section = std::move(section);
    s.attrs = std::move(attrs);
    return s;
}

Step define_list_step(std::string list, Value def) {
    Step s;
    s.type = "defineList";
    s.list = std::move(list);
    s.def = std::move(def);
    return s;
}

Step define_story_step(std::string story, std::optional<std::vector<BlockPtr>> blocks) {
    Step s;
    s.type = "defineStory";
    s.story = std::move(story);
    // no_blocks tells an absent list apart from an empty one: nullopt sets it, while an empty
    // vector leaves it false with blocks empty.
    if (blocks) s.blocks = std::move(*blocks);
    else s.no_blocks = true;
    return s;
}

Step define_asset_step(std::string asset, AssetPtr value) {
    Step s;
    s.type = "defineAsset";
    s.asset = std::move(asset);
    s.value = std::move(value);
    return s;
}

Step define_style_step(std::string style, Value entry) {
    Step s;
    s.type = "defineStyle";
    s.style = std::move(style);
    s.entry = std::move(entry);
    return s;
}

}  // namespace oru::model
