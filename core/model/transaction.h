#pragma once
// Transactions: ordered steps applied together. A refused step abandons the whole transaction;
// documents are immutable, so the caller keeps the document it had.
#include <optional>
#include <string>
#include <vector>

#include "model/step.h"
#include "model/step_apply.h"

namespace oru::model {

struct Transaction {
    std::vector<Step> steps{};
    std::string origin = "command";  // also "typing", "delete", "paste", "drop", "format"
    double time = 0;                 // the editor's monotonic clock, ms
    std::optional<Selection> selectionBefore{};
    std::optional<Selection> selectionAfter{};
    Value extra;  // fields a command attaches (an object or null)
};

struct TransactionOptions {
    std::string origin = "command";
    double time = 0;
    std::optional<Selection> selectionBefore{};
    std::optional<Selection> selectionAfter{};
};
Transaction create_transaction(std::vector<Step> steps, TransactionOptions options = {});

struct TransactionResult {
    DocPtr doc{};
    Transaction inverse{};  // step inverses in reverse order, selections swapped
    std::vector<PositionMap> maps{};
    std::vector<std::string> changed{};  // block ids, each once, in the order first changed
};

// Applies the steps in order, then runs the closing checks when the document changed.
TransactionResult apply_transaction(const DocPtr& doc, const Transaction& tr);

// A working copy: add() applies a step at once (as a one-step transaction) and keeps it.
class TransactionBuilder {
public:
    explicit TransactionBuilder(DocPtr doc) : doc_(std::move(doc)) {}
    const DocPtr& doc() const { return doc_; }
    const std::vector<Step>& steps() const { return steps_; }
    TransactionBuilder& add(Step step);  // a refused step raises at once

private:
    DocPtr doc_;
    std::vector<Step> steps_;
};

}  // namespace oru::model
