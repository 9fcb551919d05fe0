#pragma once
// A small language for tables in tests, read by table_of() and written by rows_of():
//
//   rows_of(t) == Rows{"A/r2 B", "~ D"}
//
// A row is its cells separated by blanks. A cell is its paragraphs joined by "+" ("_" is an empty
// paragraph, and an empty token is one empty paragraph), then "/c<n>" or "/r<n>" (or "/c<n>r<m>")
// for its spans; "~" starts a covered cell (a bare "~" holds one empty paragraph). A nested table
// is written "[table]".
//
// Ids are made from the table id T: rows "T.r<y>", cells "T.c<y>.<x>", the first paragraph of a
// cell "T.p<y>.<x>" and the further ones "T.p<y>.<x>.<k>".
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/equal.h"
#include "model/ids.h"
#include "model/model_error.h"
#include "model/query.h"
#include "model/table_ops.h"
#include "model/transaction.h"
#include "base/utf.h"
#include "checker.h"

namespace oru::model::table_fixture {

using Rows = std::vector<std::string>;

inline BlockPtr para(const std::string& id, const std::string& text = "") {
    Inlines inlines;
    if (!text.empty()) inlines.push_back(text_node(utf8_to_utf16(text)));
    return paragraph_node({.id = id, .inlines = std::move(inlines)});
}

inline std::string text_of(const Block& b) {
    if (b.is_table()) return "[table]";
    std::u16string out;
    for (const auto& in : b.inlines) out += in->type == InlineType::Text ? in->text : u"\uFFFC";
    return utf16_to_utf8(out);
}

inline CellPtr cell_of(const std::string& table, std::size_t y, std::size_t x, std::string token) {
    std::string at = std::to_string(y) + "." + std::to_string(x);
    Value props = Value::empty_object();
    auto slash = token.rfind('/');
    if (slash != std::string::npos) {
        std::string spans = token.substr(slash + 1);
        token = token.substr(0, slash);
        std::size_t c = spans.find('c'), r = spans.find('r');
        if (c != std::string::npos) props = props.with("colSpan", std::stoi(spans.substr(c + 1)));
        if (r != std::string::npos) props = props.with("rowSpan", std::stoi(spans.substr(r + 1)));
    }
    if (!token.empty() && token[0] == '~') {
        props = props.with("covered", true);
        token = token.substr(1);
    }
    std::vector<BlockPtr> blocks;
    std::stringstream parts(token);
    std::string part;
    while (std::getline(parts, part, '+')) {
        std::string id = "p" + at + (blocks.empty() ? "" : "." + std::to_string(blocks.size()));
        blocks.push_back(para(table + "." + id, part == "_" ? "" : part));
    }
    if (blocks.empty()) blocks.push_back(para(table + ".p" + at));
    return cell_node({.id = table + ".c" + at, .props = props, .blocks = BlockList(std::move(blocks))});
}

inline BlockPtr table_of(const std::string& id, const Rows& rows, Value props = Value::empty_object()) {
    std::vector<RowPtr> out;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::vector<CellPtr> cells;
        std::stringstream tokens(rows[y]);
        std::string token;
        while (tokens >> token) cells.push_back(cell_of(id, y, cells.size(), token));
        out.push_back(row_node({.id = id + ".r" + std::to_string(y), .cells = std::move(cells)}));
    }
    return table_node({.id = id, .props = std::move(props), .rows = std::move(out)});
}

inline std::string cell_text(const Cell& cell) {
    std::string out;
    for (const auto& b : cell.blocks) {
        std::string t = text_of(*b);
        out += (out.empty() ? "" : "+") + (t.empty() ? std::string("_") : t);
    }
    if (cell.props.get("covered").as_bool()) out = "~" + (out == "_" ? std::string() : out);
    std::int64_t cs = cell.props.get("colSpan").as_int(), rs = cell.props.get("rowSpan").as_int();
    std::string spans = (cs ? "c" + std::to_string(cs) : "") + (rs ? "r" + std::to_string(rs) : "");
    if (!spans.empty()) out += "/" + spans;
    return out;
}

inline Rows rows_of(const Block& table) {
    Rows out;
    for (const auto& row : table.rows) {
        std::string line;
        for (const auto& cell : row->cells) line += (line.empty() ? "" : " ") + cell_text(*cell);
        out.push_back(line);
    }
    return out;
}

// A body of an "intro" paragraph, the blocks, and an "outro" paragraph.
inline DocPtr doc_of(std::vector<BlockPtr> blocks, bool framed = true) {
    DocumentOptions o;
    if (framed) o.body.push_back(para("intro", "Intro"));
    for (auto& b : blocks) o.body.push_back(std::move(b));
    if (framed) o.body.push_back(para("outro", "Outro"));
    return create_document(std::move(o));
}

inline BlockPtr block(const DocPtr& doc, const std::string& id) {
    auto found = find_block(*doc, id);
    return found ? found->node : nullptr;
}

inline Rows rows_in(const DocPtr& doc, const std::string& table) {
    auto t = block(doc, table);
    return t && t->is_table() ? rows_of(*t) : Rows{"<no table " + table + ">"};
}

inline Selection caret(const std::string& block, std::int64_t offset = 0) { return {{block, offset}, {block, offset}}; }

inline EditState state_of(DocPtr doc, std::optional<Selection> selection) {
    return {std::move(doc), std::move(selection), id_generator("n"), 0};
}

inline TransactionResult apply(const DocPtr& doc, std::vector<Step> steps) {
    return apply_transaction(doc, create_transaction(std::move(steps)));
}

inline TableStepArgs args(Value::Object plain) {
    TableStepArgs a;
    a.plain = Value::object(std::move(plain));
    return a;
}

// Runs f and checks that it raises a ModelError with this code and detail.
inline void expect_refusal(const std::function<void()>& f, const std::string& code, const std::string& detail) {
    try {
        f();
        ADD_FAILURE() << "expected " << code << ": " << detail;
    } catch (const ModelError& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(e.detail(), detail);
        EXPECT_EQ(std::string(e.what()), code + ": " + detail);
    }
}

// Applies the transaction and puts it through the model's edit checker: the inverse restores a
// deep-equal document, blocks the edit did not change stay the very same records, and the
// transaction's JSON form gives the same result. Returns the result.
inline TransactionResult checked(const DocPtr& doc, const Transaction& tr) {
    TransactionResult r = apply_transaction(doc, tr);
    fixture::check_edit(doc, tr, r.doc);
    return r;
}
inline TransactionResult round_trip(const DocPtr& doc, std::vector<Step> steps) {
    return checked(doc, create_transaction(std::move(steps)));
}

// The transaction of an editing operation (fails the test when there is none).
inline Transaction transaction_of(const EditResult& r) {
    if (auto tr = std::get_if<Transaction>(&r)) return *tr;
    ADD_FAILURE() << "expected a transaction";
    return {};
}

}  // namespace oru::model::table_fixture
