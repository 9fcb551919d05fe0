#pragma once
// What the operations of the table step share: the table they work on, the checks of records
// handed in, and the assembly of the step result. Internal to table_step*.cpp.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/model_error.h"
#include "model/step_apply.h"

namespace oru::model::table_rules {

// The table a step names, found anywhere (nested tables included).
struct Target {
    DocPtr doc;
    FoundBlock found;
    const Block& table() const { return *found.node; }
    const std::string& id() const { return found.node->id; }
};

[[noreturn]] inline void bad_step(const std::string& detail) { throw ModelError("model/bad-step", detail); }

// A value as it appears in a detail text: whole numbers without a fraction, other numbers in
// their shortest form, strings as they are.
std::string describe(const Value& v);

// The argument as a whole number, or nothing (absent, fractional, not a number).
std::optional<std::int64_t> whole(const Value& v);

// A row or cell handed in by a step: node validation, normalisation, then each cell's blocks
// validated like a story. Null records are refused as malformed.
RowPtr accepted_row(const Document& doc, const RowPtr& row);
CellPtr accepted_cell(const Document& doc, const CellPtr& cell);

// The ids of a cell and everything in it; the ids of the blocks in a cell, nested ones included.
void cell_ids(const Cell& cell, std::vector<std::string>& out);
void cell_block_ids(const Cell& cell, std::vector<std::string>& out);
void row_block_ids(const Row& row, std::vector<std::string>& out);

BlockPtr with_rows(const Block& table, std::vector<RowPtr> rows);
RowPtr with_cells(const Row& row, std::vector<CellPtr> cells);
CellPtr with_props(const Cell& cell, Value props);
CellPtr with_blocks(const Cell& cell, BlockList blocks);

Step inverse_step(const Target& t, const char* op, TableStepArgs args);
TableStepArgs plain_args(Value::Object members);

// The result of an operation that rebuilt the table: the document with the new table, touched
// recorded, changed = the table id then `changed`; positions in `removed` blocks go to the table
// at offset 0.
StepResult rebuilt(const Target& t, BlockPtr table, Step inverse, Touched& touched,
                   const std::vector<std::string>& changed, std::vector<std::string> removed = {});

// The operations, each after the table was found.
StepResult insert_row(const Target& t, const Step& s, Touched& touched);
StepResult remove_row(const Target& t, const Step& s, Touched& touched);
StepResult insert_column(const Target& t, const Step& s, Touched& touched);
StepResult remove_column(const Target& t, const Step& s, Touched& touched);
StepResult set_row(const Target& t, const Step& s, Touched& touched);
StepResult set_cell(const Target& t, const Step& s, Touched& touched);
StepResult merge_cells(const Target& t, const Step& s, Touched& touched);
StepResult split_cell(const Target& t, const Step& s, Touched& touched);
StepResult set_rows(const Target& t, const Step& s, Touched& touched);

}  // namespace oru::model::table_rules
