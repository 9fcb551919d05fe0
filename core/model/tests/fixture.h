#pragma once
// A tiny builder for model tests: doc({p("p1", "hello"), p("p2", {t("a"), t("b", bold())})}).
// Texts are UTF-8 here and UTF-16 in the records.
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/json.h"
#include "model/model_json.h"
#include "model/step.h"
#include "model/transaction.h"

namespace oru::model::fixture {

inline Value json(std::string_view text) { return parse_json(text); }
inline Value bold() { return json(R"({"bold":true})"); }

InlinePtr t(std::string_view text, Value marks = Value::empty_object(), Src src = nullptr);
InlinePtr br(std::string kind = "line");
InlinePtr image(std::string id, std::string asset = "img1");
InlinePtr island(std::string id, std::string kind = "field", Value span = Value());

BlockPtr p(std::string id, std::string_view text = "");
BlockPtr p(std::string id, Inlines inlines);
BlockPtr p_list(std::string id, std::string list_id, std::int64_t level, std::string_view text = "");
CellPtr cell(std::string id, std::vector<BlockPtr> blocks, Value props = Value::empty_object());
RowPtr row(std::string id, std::vector<CellPtr> cells, Value props = Value::empty_object());
BlockPtr table(std::string id, std::vector<RowPtr> rows, Value props = Value::empty_object());
// A rows x cols table: cells "{id}.r{y}c{x}" each holding paragraph "{id}.p{y}{x}" with that text.
BlockPtr grid(std::string id, int rows, int cols);

DocPtr doc(std::vector<BlockPtr> body);
DocPtr doc(DocumentOptions options);

// The text of a paragraph (text inlines only, UTF-8).
std::string text_of(const Block& b);
// The body's paragraphs as "id:text" joined by " | " (tables as "id:[table]").
std::string body_text(const Document& d);
// The JSON text of a document, for failure messages.
std::string dump(const Document& d);

Transaction tx(std::vector<Step> steps, std::string origin = "command", double time = 0);
// A transaction read from its JSON form.
Transaction tx_json(std::string_view text);

}  // namespace oru::model::fixture
