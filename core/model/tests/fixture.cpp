/*
 * Test builders that turn UTF-8 literals into UTF-16 model records and pass them to the model's
 * node constructors, with defaults filled from the header. doc goes through create_document, so
 * fixture documents get the same validation and normalisation as any other input, and a bad
 * fixture throws there. text_of, body_text and dump turn records back into strings that tests
 * compare against or print when they fail.
 */
#include "fixture.h"

#include "base/utf.h"

namespace oru::model::fixture {

InlinePtr t(std::string_view text, Value marks, Src src) { return text_node(utf8_to_utf16(text), marks, src); }
InlinePtr br(std::string kind) { return break_node(std::move(kind)); }
InlinePtr image(std::string id, std::string asset) { return image_node({.id = std::move(id), .asset = std::move(asset)}); }
InlinePtr island(std::string id, std::string kind, Value span) {
    // Every island built here gets the label "PAGE"; only its id, kind and span vary.
    return island_node({.id = std::move(id), .kind = std::move(kind), .label = "PAGE", .span = std::move(span)});
}

BlockPtr p(std::string id, std::string_view text) {
    Inlines inlines;
    // An empty text gives a paragraph with no inlines rather than one holding an empty text
    // inline.
    if (!text.empty()) inlines.push_back(t(text));
    return paragraph_node({.id = std::move(id), .inlines = std::move(inlines)});
}
BlockPtr p(std::string id, Inlines inlines) { return paragraph_node({.id = std::move(id), .inlines = std::move(inlines)}); }
BlockPtr p_list(std::string id, std::string list_id, std::int64_t level, std::string_view text) {
    Inlines inlines;
    if (!text.empty()) inlines.push_back(t(text));
    // The level is passed through unchecked; whether it fits a list definition is left to document
    // validation.
    return paragraph_node({.id = std::move(id), .list = ListRef{std::move(list_id), level}, .inlines = std::move(inlines)});
}
CellPtr cell(std::string id, std::vector<BlockPtr> blocks, Value props) {
    return cell_node({.id = std::move(id), .props = std::move(props), .blocks = BlockList(std::move(blocks))});
}
RowPtr row(std::string id, std::vector<CellPtr> cells, Value props) {
    return row_node({.id = std::move(id), .props = std::move(props), .cells = std::move(cells)});
}
BlockPtr table(std::string id, std::vector<RowPtr> rows, Value props) {
    return table_node({.id = std::move(id), .props = std::move(props), .rows = std::move(rows)});
}
// Ids come from the table id and the row and column numbers: grid("g", 2, 2) gives rows g.r0 and
// g.r1, cells g.r0c0 through g.r1c1, and paragraphs g.p00 through g.p11 whose texts are "00"
// through "11".
BlockPtr grid(std::string id, int rows, int cols) {
    std::vector<RowPtr> rs;
    for (int y = 0; y < rows; ++y) {
        std::vector<CellPtr> cs;
        for (int x = 0; x < cols; ++x) {
            std::string yx = std::to_string(y) + std::to_string(x);
            cs.push_back(cell(id + ".r" + std::to_string(y) + "c" + std::to_string(x), {p(id + ".p" + yx, yx)}));
        }
        rs.push_back(row(id + ".r" + std::to_string(y), std::move(cs)));
    }
    // Each grid table carries the props {"borders":"all"} rather than the empty default.
    return table(std::move(id), std::move(rs), json(R"({"borders":"all"})"));
}

DocPtr doc(std::vector<BlockPtr> body) {
    DocumentOptions o;
    o.body = std::move(body);
    return create_document(std::move(o));
}
DocPtr doc(DocumentOptions options) { return create_document(std::move(options)); }

std::string text_of(const Block& b) {
    std::string out;
    for (const auto& in : b.inlines)
        if (in->type == InlineType::Text) out += utf16_to_utf8(in->text);
    return out;
}

std::string body_text(const Document& d) {
    std::string out;
    for (const auto& b : d.stories.body) {
        // The separator goes in before every entry but the first, so a single paragraph p1 with
        // "ab" gives just "p1:ab".
        if (!out.empty()) out += " | ";
        // A paragraph shows as id:text and any other block as id:[typename], for example
        // "t:[table]".
        out += b->id + ":" + (b->is_paragraph() ? text_of(*b) : "[" + std::string(type_name(b->type)) + "]");
    }
    return out;
}

std::string dump(const Document& d) { return write_json(document_to_json(d)); }

Transaction tx(std::vector<Step> steps, std::string origin, double time) {
    return create_transaction(std::move(steps), {.origin = std::move(origin), .time = time});
}

Transaction tx_json(std::string_view text) { return transaction_from_json(parse_json(text)); }

}  // namespace oru::model::fixture
