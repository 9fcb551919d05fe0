/*
 * Dispatches one step to the rule for its type and holds the helpers those rules share. apply_step
 * runs field_guard first, so every rule receives a step that has passed it, then picks the rule by
 * comparing the type string; an unrecognised type is refused with model/bad-step. Each rule
 * records what it touched in the caller's Touched and returns a StepResult, and map_position
 * chains the position maps of several results.
 */
#include "model/step_apply.h"

#include "model/model_error.h"
#include "model/query.h"
#include "model/steps_internal.h"

namespace oru::model {

// Each map receives the position produced by the one before it, so the maps must be given in the
// order their steps were applied; an empty map leaves the position as it is.
Position map_position(const std::vector<PositionMap>& maps, Position pos, int assoc) {
    for (const auto& m : maps)
        if (m) pos = m(pos, assoc);
    return pos;
}

// The step serves as its own inverse, the null map acts as the identity, and no block is reported
// as changed.
StepResult unchanged(const DocPtr& doc, const Step& step) { return {doc, step, nullptr, {}}; }

FoundBlock find_paragraph(const Document& doc, const std::string& id) {
    auto found = find_block(doc, id);
    if (!found) throw ModelError("model/unknown-block", "no block " + id);
    if (!found->node->is_paragraph())
        throw ModelError("model/bad-step", id + " is a " + type_name(found->node->type) + ", not a paragraph");
    return *found;
}

// An id clashes when the document already uses it and it is not in allowed, or when it occurs
// twice in ids: for ids {"x", "x"} the second insert fails, so "x" is refused even if the document
// does not use it. An empty list returns before the document's ids are collected.
void check_ids_unused(const Document& doc, const std::vector<std::string>& ids, const std::set<std::string>& allowed) {
    if (ids.empty()) return;
    auto used = collect_ids(doc);
    std::set<std::string> given;
    for (const auto& id : ids) {
        // allowed exempts only ids already in the document; a repeat within ids is refused either
        // way.
        bool clash = (used->count(id) && !allowed.count(id)) || !given.insert(id).second;
        if (clash) throw ModelError("model/duplicate-id", "id " + id + " is already in use");
    }
}

namespace steps {
// A cell container records its cell key; any other container records its story, and the "body"
// story also sets the sections flag.
void touch_container(Touched& t, const Container& c) {
    if (c.kind == Container::Kind::Cell) {
        t.cells.insert(c.key);
    } else {
        t.stories.insert(c.key);
        if (c.key == "body") t.sections = true;
    }
}
}  // namespace steps

StepResult apply_step(const DocPtr& doc, const Step& step, Touched& touched) {
    // The guard runs before the type is checked, so it sees steps of any type string, unknown ones
    // included.
    field_guard(*doc, step);
    const std::string& t = step.type;
    if (t == "replace") return steps::replace(doc, step, touched);
    if (t == "mark") return steps::mark(doc, step, touched);
    if (t == "setBlock") return steps::set_block(doc, step, touched);
    if (t == "split") return steps::split(doc, step, touched);
    if (t == "join") return steps::join(doc, step, touched);
    if (t == "insertBlocks") return steps::insert_blocks(doc, step, touched);
    if (t == "removeBlocks") return steps::remove_blocks(doc, step, touched);
    if (t == "table") return apply_table_step(doc, step, touched);
    if (t == "setSection") return steps::set_section(doc, step, touched);
    if (t == "defineList") return steps::define_list(doc, step, touched);
    if (t == "defineStory") return steps::define_story(doc, step, touched);
    if (t == "defineAsset") return steps::define_asset(doc, step, touched);
    if (t == "defineStyle") return steps::define_style(doc, step, touched);
    throw ModelError("model/bad-step", "unknown step type " + quoted(t));
}

}  // namespace oru::model
