// Steps that insert or remove a run of sibling blocks.
#include "model/normalise.h"
#include "model/query.h"
#include "model/steps_internal.h"
#include "model/update.h"
#include "model/validate.h"

namespace oru::model::steps {

// Each given block is validated, then normalised, and the normalised run is checked as a story
// would be. Every id inside the new blocks, nested ones included, must be unused and unique. The
// inverse removes only the top-level ids in order, which remove_blocks accepts as one contiguous
// run starting at index. No position map is returned, so existing positions keep their blocks.
StepResult insert_blocks(const DocPtr& doc, const Step& s, Touched& t) {
    if (s.blocks.empty()) bad_step("insertBlocks needs at least one block");
    auto container = container_blocks(*doc, s.container);
    if (!container) {
        // An unknown cell is reported as unknown-block; an unknown story is reported as a bad
        // step.
        if (s.container.kind == Container::Kind::Cell)
            throw ModelError("model/unknown-block", "no cell " + s.container.key);
        bad_step("no story " + s.container.key);
    }
    std::size_t count = container->blocks.size();
    // index may equal count, which appends: with 3 blocks, the valid indexes are 0 to 3.
    if (s.index < 0 || static_cast<std::size_t>(s.index) > count)
        bad_step("index " + std::to_string(s.index) + " outside the container (0 to " + std::to_string(count) + ")");
    for (const auto& b : s.blocks) validate_block(*b);
    std::vector<BlockPtr> blocks;
    for (const auto& b : s.blocks) blocks.push_back(normalise_block(b));
    validate_blocks_like_story(*doc, BlockList(blocks), "inserted blocks");
    std::vector<std::string> ids;
    for (const auto& b : blocks) collect_node_ids(*b, ids);
    // Ids are checked on the normalised blocks, the same blocks that are spliced in.
    check_ids_unused(*doc, ids);

    BlockList list = container->blocks.splice(static_cast<std::size_t>(s.index), 0, blocks);
    DocPtr out = with_blocks_at(doc, container->story, container->path, list);
    touch_container(t, s.container);

    std::vector<std::string> top, changed;
    for (const auto& b : blocks) {
        top.push_back(b->id);
        collect_block_ids(*b, changed);
    }
    return {out, remove_blocks_step(std::move(top)), nullptr, std::move(changed)};
}

// Every id after the first must sit in the same container, directly after the previous id. With
// blocks at indexes 2 and 3, [p2, p3] passes, while [p3, p2] or [p2, p4] is refused. The inverse
// reinserts the removed blocks at the same index.
StepResult remove_blocks(const DocPtr& doc, const Step& s, Touched& t) {
    if (s.ids.empty()) bad_step("removeBlocks needs at least one id");
    auto first = find_block(*doc, s.ids.front());
    if (!first) throw ModelError("model/unknown-block", "no block " + s.ids.front());
    std::size_t previous = first->index;
    for (std::size_t i = 1; i < s.ids.size(); ++i) {
        auto f = find_block(*doc, s.ids[i]);
        if (!f) throw ModelError("model/unknown-block", "no block " + s.ids[i]);
        if (!(f->container == first->container))
            bad_step(s.ids[i] + " is not in the container of " + s.ids.front());
        if (f->index != previous + 1) bad_step("removeBlocks takes one contiguous run, in order");
        previous = f->index;
    }
    auto container = container_blocks(*doc, first->container);
    const BlockList& list = container->blocks;
    std::size_t index = first->index, n = s.ids.size();
    std::vector<BlockPtr> removed;
    std::set<std::string> gone;
    std::vector<std::string> changed;
    for (std::size_t i = index; i < index + n; ++i) {
        removed.push_back(list[i]);
        // changed gets the nested ids too, so positions inside a removed table's cells are mapped
        // like positions in the table itself.
        collect_block_ids(*list[i], changed);
    }
    gone.insert(changed.begin(), changed.end());

    DocPtr out = with_blocks_at(doc, container->story, container->path, list.splice(index, n, {}));
    touch_container(t, first->container);

    // A position in a removed block moves to the end of the block before the run when assoc < 0,
    // and to the start of the block after the run otherwise. When the preferred side has no
    // neighbour, the other side is used. When the run was the whole container, the position is
    // returned unchanged.
    std::optional<Position> before_end, after_start;
    if (index > 0) before_end = Position{list[index - 1]->id, static_cast<std::int64_t>(block_length(*list[index - 1]))};
    if (index + n < list.size()) after_start = Position{list[index + n]->id, 0};
    auto removed_ids = std::make_shared<const std::set<std::string>>(std::move(gone));
    PositionMap map = [removed_ids, before_end, after_start](const Position& pos, int assoc) {
        if (!removed_ids->count(pos.block)) return pos;
        if (assoc < 0 && before_end) return *before_end;
        if (after_start) return *after_start;
        if (before_end) return *before_end;
        return pos;
    };
    return {out, insert_blocks_step(first->container, static_cast<std::int64_t>(index), std::move(removed)),
            std::move(map), std::move(changed)};
}

}  // namespace oru::model::steps
