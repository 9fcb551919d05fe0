#pragma once
// What the table editing operations share: fresh ids, new cells and rows, carets, and the trial
// that turns a refused transaction into "does not apply". Internal to table_ops*.cpp.
#include <optional>
#include <string>
#include <vector>

#include "model/table_ops.h"

namespace oru::model::table_ops {

// New ids from the editor's generator, skipping ids in use and ids already handed out for the
// same operation.
class FreshIds {
public:
    FreshIds(const Document& doc, const std::function<std::string()>& next) : doc_(doc), next_(next) {}
    std::string operator()();

private:
    const Document& doc_;
    const std::function<std::string()>& next_;
    IdSet taken_;
};

// A cell with a new id and one empty paragraph; props { covered: true } when made covered.
CellPtr new_cell(FreshIds& ids, bool covered = false);
// A row of new cells; covered[i] tells whether cell i is covered.
RowPtr new_row(FreshIds& ids, const std::vector<bool>& covered);

// The first paragraph of a block list, depth first (into tables), or nothing.
std::optional<std::string> first_paragraph(const BlockList& blocks);
Selection caret_at(const std::string& block, std::int64_t offset = 0);
// The caret at the start of the first paragraph of a cell, or nothing.
std::optional<Selection> caret_in(const Cell& cell);

TableStepArgs plain(Value::Object members);
Value span_change(const Cell& cell, std::size_t cs, std::size_t rs);  // the props for a setCell

// The transaction of the steps, stamped with the state's time and selection (the selection stays
// unless the caller sets selectionAfter).
Transaction command(const EditState& state, std::vector<Step> steps);
// Applies the transaction to see whether the model takes it: nothing when it refuses (the
// operation does not apply), except model/in-field, which is raised for the editor to report.
std::optional<TransactionResult> trial(const DocPtr& doc, const Transaction& tr);

// The selection carried through the transaction's position maps.
std::optional<Selection> mapped(const std::optional<Selection>& selection, const TransactionResult& result);

// The table of a document by id (after a step), or null.
BlockPtr table_by_id(const Document& doc, const std::string& id);

}  // namespace oru::model::table_ops
