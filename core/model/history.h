#pragma once
// The undo history: an undo and a redo stack of entries. Typing and deleting within one paragraph
// and within joinMs of the last edit join the last entry (a space typed after a word opens a new
// one). Entries keep the documents before and after, so undo and redo normally return a stored
// record; the inverses (or the transactions again) run only when the current document differs.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/transaction.h"

namespace oru::model {

struct HistoryOptions {
    double joinMs = 1000;
    std::size_t limit = 1000;
};

struct HistoryEntry {
    struct Part {
        Transaction transaction;
        Transaction inverse;
    };
    std::vector<Part> parts;
    DocPtr before;
    DocPtr after;
    double time = 0;
    std::set<std::string> changed;
    std::optional<std::u16string> typed;
};

struct UndoResult {
    DocPtr doc;
    std::optional<Selection> selection;
    std::set<std::string> changed;
};

class History {
public:
    explicit History(HistoryOptions options = {}) : options_(options) {}

    void record(const DocPtr& before, const Transaction& tr, const TransactionResult& result);
    std::optional<UndoResult> undo(const DocPtr& current);
    std::optional<UndoResult> redo(const DocPtr& current);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    struct Size {
        std::size_t undo, redo;
    };
    Size size() const { return {undo_.size(), redo_.size()}; }
    void clear();

    const std::vector<HistoryEntry>& undo_entries() const { return undo_; }

private:
    HistoryOptions options_;
    std::vector<HistoryEntry> undo_;
    std::vector<HistoryEntry> redo_;
};

inline History create_history(HistoryOptions options = {}) { return History(options); }

}  // namespace oru::model
