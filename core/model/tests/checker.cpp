/*
 * Runs one transaction several ways and compares each outcome by deep equality and by record
 * identity. check_edit applies the transaction, then applies the returned inverse to that result,
 * then reapplies the transaction after a write_json and transaction_from_json round trip, then
 * rereads the result document from its dump. The set of changed ids comes from the forward edit
 * alone and is used for both identity checks, so the inverse must leave the same blocks shared.
 * Every check reports through nonfatal gtest expectations, so one call can report several failures
 * and still return the forward result.
 */
#include "checker.h"

#include <set>

#include "model/equal.h"
#include "model/query.h"

namespace oru::model::fixture {
namespace {

// Blocks of `from` that hold no changed id must be the very same records in `to`.
void expect_shared(const Document& from, const Document& to, const std::set<std::string>& changed, const char* what) {
    // Returns whether the block, or any block nested in its table cells, is in the changed set. A
    // table that holds a changed paragraph therefore counts as touched, and only fully untouched
    // subtrees must appear in `to` as the very same pointer. walk(inner) is evaluated before `||
    // touched`, so every nested block is still visited after one of them is found changed.
    std::function<bool(const BlockPtr&)> walk = [&](const BlockPtr& b) -> bool {
        bool touched = changed.count(b->id) > 0;
        if (b->is_table())
            for (const auto& r : b->rows)
                for (const auto& c : r->cells)
                    for (const auto& inner : c->blocks) touched = walk(inner) || touched;
        if (!touched) {
            auto found = find_block(to, b->id);
            EXPECT_TRUE(found && found->node == b) << what << ": block " << b->id << " was rebuilt though unchanged";
        }
        return touched;
    };
    // Only top-level blocks of each story start a walk; nested blocks are reached through the
    // recursion above.
    for (const auto& path : story_paths(from))
        if (auto blocks = story_blocks(from, path))
            for (const auto& b : *blocks) walk(b);
}

}  // namespace

TransactionResult check_edit(const DocPtr& before, const Transaction& tr, const DocPtr& expected) {
    TransactionResult r = apply_transaction(before, tr);
    EXPECT_TRUE(deep_equal(*r.doc, *expected)) << "got      " << dump(*r.doc) << "\nexpected " << dump(*expected);
    std::set<std::string> changed(r.changed.begin(), r.changed.end());
    expect_shared(*before, *r.doc, changed, "after the edit");

    // The inverse is checked against the original `before`, using the changed set from the forward
    // edit, so blocks the edit left alone must survive both directions as the same records.
    TransactionResult back = apply_transaction(r.doc, r.inverse);
    EXPECT_TRUE(deep_equal(*back.doc, *before)) << "inverse gave " << dump(*back.doc) << "\nnot          " << dump(*before);
    expect_shared(*before, *back.doc, changed, "after the inverse");
    EXPECT_EQ(r.inverse.origin, tr.origin);
    // The inverse swaps the selections: its selectionBefore is the forward transaction's
    // selectionAfter.
    EXPECT_EQ(r.inverse.selectionBefore, tr.selectionAfter);

    std::string text = write_json(transaction_to_json(tr));
    // Applied to the original `before`, not to the result, so the JSON form alone must reproduce
    // the same edit.
    TransactionResult again = apply_transaction(before, transaction_from_json(parse_json(text)));
    EXPECT_TRUE(deep_equal(*again.doc, *r.doc)) << "from JSON " << text << " gave " << dump(*again.doc);

    // dump writes the document as JSON text, and that text is parsed back into a document.
    DocPtr reread = document_from_json(parse_json(dump(*r.doc)));
    EXPECT_TRUE(deep_equal(*reread, *r.doc)) << "document JSON round trip changed " << dump(*r.doc);
    return r;
}

}  // namespace oru::model::fixture
