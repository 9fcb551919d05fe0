/*
 * Keeps undo and redo stacks of HistoryEntry. record() either merges a transaction into the top
 * undo entry or pushes a new entry, dropping the oldest once past the limit. undo() and redo()
 * move the top entry between the stacks. Each returns the stored before or after document when the
 * current one matches, and otherwise replays the inverses or the transactions on the current
 * document.
 */
#include "model/history.h"

namespace oru::model {
namespace {

// Tests single UTF-16 code units: space, tab through carriage return, the next-line and no-break
// spaces, and the listed Unicode space characters.
bool is_white_space(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Plain typing: one replace step with an empty range inserting only text. Returns the text.
std::optional<std::u16string> typed_text(const Transaction& tr) {
    if (tr.steps.size() != 1) return std::nullopt;
    const Step& s = tr.steps[0];
    if (s.type != "replace" || s.from != s.to || s.inlines.empty()) return std::nullopt;
    std::u16string text;
    for (const auto& in : s.inlines) {
        // Any non-text inline in the insertion means the step is not plain typing.
        if (in->type != InlineType::Text) return std::nullopt;
        text += in->text;
    }
    return text;
}

}  // namespace

void History::record(const DocPtr& before, const Transaction& tr, const TransactionResult& result) {
    // A transaction that returned the same record changed nothing; it is not recorded, and the
    // redo stack stays because the clear below is never reached.
    if (result.doc == before) return;
    redo_.clear();
    std::optional<std::u16string> typed = tr.origin == "typing" ? typed_text(tr) : std::nullopt;
    if (!undo_.empty()) {
        HistoryEntry& last = undo_.back();
        const std::string& origin = last.parts.front().transaction.origin;
        double gap = tr.time - last.time;
        // The last entry must have ended at this document, with the same origin, typing or delete,
        // and exactly one changed id that is the same in both. Example with joinMs 1000: last at
        // 5000 and this at 5800 gives gap 800, which joins; this at 6200 does not.
        bool join = last.after == before && origin == tr.origin && (origin == "typing" || origin == "delete") &&
                    gap >= 0 && gap <= options_.joinMs && last.changed.size() == 1 && result.changed.size() == 1 &&
                    *last.changed.begin() == result.changed.front();
        if (join && origin == "typing") {
            // Typing "word" then " " opens a new entry, because the space starts the new text and
            // "word" does not end in one. A following "x" then joins the entry that holds " ".
            join = last.typed && typed &&
                   (typed->empty() || !is_white_space(typed->front()) ||
                    (!last.typed->empty() && is_white_space(last.typed->back())));
        }
        if (join) {
            // Parts stay in the order applied; undo walks them backwards.
            last.parts.push_back({tr, result.inverse});
            last.after = result.doc;
            last.time = tr.time;
            if (typed && last.typed) *last.typed += *typed;
            return;
        }
    }
    HistoryEntry entry;
    entry.parts.push_back({tr, result.inverse});
    entry.before = before;
    entry.after = result.doc;
    entry.time = tr.time;
    entry.changed.insert(result.changed.begin(), result.changed.end());
    entry.typed = typed;
    undo_.push_back(std::move(entry));
    // Once over the limit, the oldest entry is erased from the front.
    if (undo_.size() > options_.limit) undo_.erase(undo_.begin());
}

std::optional<UndoResult> History::undo(const DocPtr& current) {
    if (undo_.empty()) return std::nullopt;
    // Applied before the entry leaves the stack, so that a refusal keeps the history as it was.
    const HistoryEntry& top = undo_.back();
    DocPtr doc;
    if (current == top.after) {
        doc = top.before;
    } else {
        doc = current;
        // The inverses run newest first on the current document, since it is not the one this
        // entry produced.
        for (auto it = top.parts.rbegin(); it != top.parts.rend(); ++it) doc = apply_transaction(doc, it->inverse).doc;
    }
    HistoryEntry entry = std::move(undo_.back());
    undo_.pop_back();
    UndoResult r{doc, entry.parts.front().transaction.selectionBefore, entry.changed};
    redo_.push_back(std::move(entry));
    return r;
}

std::optional<UndoResult> History::redo(const DocPtr& current) {
    if (redo_.empty()) return std::nullopt;
    const HistoryEntry& top = redo_.back();
    DocPtr doc;
    if (current == top.before) {
        doc = top.after;
    } else {
        doc = current;
        // The transactions are applied again in their original order.
        for (const auto& part : top.parts) doc = apply_transaction(doc, part.transaction).doc;
    }
    HistoryEntry entry = std::move(redo_.back());
    redo_.pop_back();
    // Redo restores the selection after the last merged part, while undo restores the selection
    // before the first.
    UndoResult r{doc, entry.parts.back().transaction.selectionAfter, entry.changed};
    undo_.push_back(std::move(entry));
    return r;
}

void History::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace oru::model
