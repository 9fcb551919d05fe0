// The table step: one change to one table, found by id in any story. Every operation touches
// the table, so the closing checks of the transaction validate its rows, cells and spans.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/normalise.h"
#include "model/query.h"
#include "model/table_step_parts.h"
#include "model/update.h"
#include "model/validate.h"

namespace oru::model {

// Finds the named block anywhere in the document, refuses an unknown id (model/unknown-block) or a
// block that is not a table (model/bad-step), and then hands the step to exactly one table_rules
// operation chosen by its op string. Each operation returns the new document, the inverse step, a
// position map and the changed ids.
StepResult apply_table_step(const DocPtr& doc, const Step& step, Touched& touched) {
    auto found = find_block(*doc, step.table);
    if (!found) throw ModelError("model/unknown-block", "no block " + step.table);
    if (!found->node->is_table())
        throw ModelError("model/bad-step", step.table + " is a " + type_name(found->node->type) + ", not a table");
    // The found location is moved into the Target, so the operations can replace the table in
    // place through replace_block; `found` is not read after this line.
    table_rules::Target t{doc, std::move(*found)};
    const std::string& op = step.op;
    if (op == "insertRow") return table_rules::insert_row(t, step, touched);
    if (op == "removeRow") return table_rules::remove_row(t, step, touched);
    if (op == "insertColumn") return table_rules::insert_column(t, step, touched);
    if (op == "removeColumn") return table_rules::remove_column(t, step, touched);
    if (op == "setRow") return table_rules::set_row(t, step, touched);
    if (op == "setCell") return table_rules::set_cell(t, step, touched);
    if (op == "mergeCells") return table_rules::merge_cells(t, step, touched);
    if (op == "splitCell") return table_rules::split_cell(t, step, touched);
    if (op == "setRows") return table_rules::set_rows(t, step, touched);
    // Any op not matched above ends here, including one that differs only in letter case, since
    // the comparisons are exact.
    throw ModelError("model/bad-step", "unknown table operation " + quoted(op));
}

namespace table_rules {

// Numbers are handled below the switch: whole numbers first, then NaN and the infinities by name,
// then the shortest decimal form.
std::string describe(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return v.as_bool() ? "true" : "false";
    case Value::Kind::String: return v.as_string();
    case Value::Kind::Array: return "[array]";
    case Value::Kind::Object: return "[object]";
    case Value::Kind::Number: break;
    }
    if (v.is_integer()) return std::to_string(v.as_int());
    double n = v.as_number();
    // NaN never compares equal to itself, so the round-trip loop below could not stop on it; it is
    // named here instead.
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    // The shortest form that reads back as the same number.
    char buf[32];
    // Tries 1 to 17 significant digits and keeps the first text that strtod reads back as the same
    // double. For 2.5, precision 1 gives "2", which reads back as 2, and precision 2 gives "2.5".
    // At 17 digits every double reads back exactly, so buf always holds a usable text when the
    // loop ends; 32 bytes fit 17 digits with a sign, point and exponent.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, n);
        if (std::strtod(buf, nullptr) == n) break;
    }
    return buf;
}

// Only integer-kind values pass, so a fraction such as 2.5 or a string such as "2" gives nothing
// and the caller reports it as a bad index.
std::optional<std::int64_t> whole(const Value& v) {
    if (!v.is_integer()) return std::nullopt;
    return v.as_int();
}

namespace {

// [[noreturn]] lets callers use these in a bare `if` without any code following for the failing
// case.
[[noreturn]] void malformed_row() { throw ModelError("model/bad-node", "a row needs an id, props and cells"); }
[[noreturn]] void malformed_cell() { throw ModelError("model/bad-node", "a cell needs an id, props and blocks"); }

}  // namespace

// The caller must keep the returned normalised row, not the record it passed in; the story-like
// block checks run on the cells of that normalised copy.
RowPtr accepted_row(const Document& doc, const RowPtr& row) {
    if (!row) malformed_row();
    validate_row(*row);
    RowPtr out = normalise_row(row);
    for (const auto& cell : out->cells) validate_blocks_like_story(doc, cell->blocks, "cell " + cell->id);
    return out;
}

// As for rows: validate the node, normalise it, then check the blocks of the normalised copy.
CellPtr accepted_cell(const Document& doc, const CellPtr& cell) {
    if (!cell) malformed_cell();
    validate_cell(*cell);
    CellPtr out = normalise_cell(cell);
    validate_blocks_like_story(doc, out->blocks, "cell " + out->id);
    return out;
}

// Includes the cell's own id and every node id inside it, for id-collision checks; cell_block_ids
// gives block ids only, for the changed and removed lists.
void cell_ids(const Cell& cell, std::vector<std::string>& out) {
    out.push_back(cell.id);
    for (const auto& b : cell.blocks) collect_node_ids(*b, out);
}

void cell_block_ids(const Cell& cell, std::vector<std::string>& out) {
    for (const auto& b : cell.blocks) collect_block_ids(*b, out);
}

void row_block_ids(const Row& row, std::vector<std::string>& out) {
    for (const auto& cell : row.cells) cell_block_ids(*cell, out);
}

// These with_* helpers copy the node shallowly and replace one member. The original records stay
// untouched, which lets an inverse step keep holding the old rows.
BlockPtr with_rows(const Block& table, std::vector<RowPtr> rows) {
    auto copy = std::make_shared<Block>(table);
    copy->rows = std::move(rows);
    return copy;
}

RowPtr with_cells(const Row& row, std::vector<CellPtr> cells) {
    auto copy = std::make_shared<Row>(row);
    copy->cells = std::move(cells);
    return copy;
}

CellPtr with_props(const Cell& cell, Value props) {
    auto copy = std::make_shared<Cell>(cell);
    copy->props = std::move(props);
    return copy;
}

CellPtr with_blocks(const Cell& cell, BlockList blocks) {
    auto copy = std::make_shared<Cell>(cell);
    copy->blocks = std::move(blocks);
    return copy;
}

Step inverse_step(const Target& t, const char* op, TableStepArgs args) {
    return table_step(t.id(), op, std::move(args));
}

TableStepArgs plain_args(Value::Object members) {
    TableStepArgs args;
    args.plain = Value::object(std::move(members));
    return args;
}

// The new table replaces the old one at the location found, the table id is recorded in
// touched.tables, and the changed ids list the table first.
StepResult rebuilt(const Target& t, BlockPtr table, Step inverse, Touched& touched,
                   const std::vector<std::string>& changed, std::vector<std::string> removed) {
    DocPtr out = replace_block(t.doc, t.found, {std::move(table)});
    touched.tables.insert(t.id());
    std::vector<std::string> ids{t.id()};
    ids.insert(ids.end(), changed.begin(), changed.end());
    PositionMap map;
    // A map is built only when blocks left the table. A position inside a removed block moves to
    // offset 0 of the table, while any other position passes through; the int argument is ignored.
    // The removed set is shared so copies of the map stay cheap.
    if (!removed.empty()) {
        auto gone = std::make_shared<const std::set<std::string>>(removed.begin(), removed.end());
        std::string table_id = t.id();
        map = [gone, table_id](const Position& pos, int) {
            return gone->count(pos.block) ? Position{table_id, 0} : pos;
        };
    }
    return {std::move(out), std::move(inverse), std::move(map), std::move(ids)};
}

}  // namespace table_rules
}  // namespace oru::model
