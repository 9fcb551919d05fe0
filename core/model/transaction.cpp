/*
 * Applies a transaction's steps one after another to an immutable document, passing one Touched
 * record through every apply_step call so that the closing checks can revisit whatever any step
 * touched. The result gathers one position map per step, the changed block ids without repeats,
 * and an inverse transaction whose steps undo the originals in reverse order with the selections
 * swapped. TransactionBuilder reuses apply_transaction one step at a time.
 */
#include "model/transaction.h"

#include <unordered_set>

#include "model/model_error.h"
#include "model/normalise.h"
#include "model/query.h"
#include "model/update.h"
#include "model/validate.h"

namespace oru::model {

Transaction create_transaction(std::vector<Step> steps, TransactionOptions o) {
    Transaction tr;
    tr.steps = std::move(steps);
    tr.origin = std::move(o.origin);
    tr.time = o.time;
    tr.selectionBefore = std::move(o.selectionBefore);
    tr.selectionAfter = std::move(o.selectionAfter);
    return tr;
}

namespace {

// The checks that only make sense once every step has run: a step in the middle may leave a story
// empty that a later one fills again.
DocPtr closing_checks(DocPtr doc, const Touched& t) {
    // A paragraph is written back only when normalise_paragraph returns a different node; its list
    // level is checked against the lists as they stand after every step.
    for (const auto& id : t.paragraphs) {
        auto found = find_block(*doc, id);
        // A touched id may be gone, or no longer a paragraph, by the time the checks run, so it is
        // skipped.
        if (!found || !found->node->is_paragraph()) continue;
        BlockPtr normal = normalise_paragraph(found->node);
        if (normal != found->node) doc = replace_block(doc, *found, {normal});
        check_list_level(*doc, *normal);
    }
    for (const auto& path : t.stories) {
        // A story with no block list at all (a removed map story) passes; only one that still
        // exists but is empty is refused.
        auto blocks = story_blocks(*doc, path);
        if (blocks && blocks->empty()) throw ModelError("model/invariant", "story " + path + " would hold no block");
    }
    for (const auto& id : t.cells) {
        auto cell = find_cell(*doc, id);
        if (cell && cell->cell->blocks.empty())
            throw ModelError("model/invariant", "cell " + id + " would hold no block");
    }
    for (const auto& id : t.tables) {
        auto table = find_block(*doc, id);
        if (table && table->node->is_table()) check_table(*table->node);
    }
    if (t.sections) check_sections(*doc);
    return doc;
}

}  // namespace

TransactionResult apply_transaction(const DocPtr& start, const Transaction& tr) {
    Touched touched;
    DocPtr doc = start;
    TransactionResult result;
    std::vector<Step> inverses;
    std::unordered_set<std::string> seen;
    for (const auto& step : tr.steps) {
        StepResult r = apply_step(doc, step, touched);
        doc = std::move(r.doc);
        inverses.push_back(std::move(r.inverse));
        result.maps.push_back(std::move(r.map));
        // The seen set keeps first-change order: steps changing a, b and then b, c give a, b, c.
        for (auto& id : r.changed)
            if (seen.insert(id).second) result.changed.push_back(std::move(id));
    }
    // This compares pointers, so when no step produced a new document the closing checks are
    // skipped entirely.
    if (doc != start) doc = closing_checks(std::move(doc), touched);
    result.doc = std::move(doc);
    // Steps s1, s2, s3 give inverses stored as i3, i2, i1, so undoing runs backwards.
    result.inverse.steps.assign(std::make_move_iterator(inverses.rbegin()), std::make_move_iterator(inverses.rend()));
    result.inverse.origin = tr.origin;
    result.inverse.time = tr.time;
    result.inverse.selectionBefore = tr.selectionAfter;
    result.inverse.selectionAfter = tr.selectionBefore;
    return result;
}

TransactionBuilder& TransactionBuilder::add(Step step) {
    // Each added step gets its own closing checks, so the builder refuses a state in between, such
    // as an emptied story, that a later step in one multi-step transaction could still fill again.
    TransactionResult r = apply_transaction(doc_, create_transaction({step}));
    doc_ = std::move(r.doc);
    steps_.push_back(std::move(step));
    return *this;
}

}  // namespace oru::model
