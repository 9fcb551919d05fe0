/*
 * Checks documents in two layers. validate_inline, validate_block, validate_row and validate_cell
 * test single nodes and throw model/bad-node, recursing from table to row to cell to block. The
 * invariant checks (table spans, list levels, non-empty stories, section starts) throw
 * model/invariant. validate_document runs every story through validate_blocks_like_story, refuses
 * any id used twice across all stories with model/duplicate-id, and ends with check_sections.
 * check_table, check_list_level and check_sections are also used by the transaction's closing
 * checks.
 */
#include "model/validate.h"

#include <map>
#include <unordered_set>

#include "model/marks.h"
#include "model/model_error.h"
#include "model/query.h"

namespace oru::model {
namespace {

[[noreturn]] void bad_node(const std::string& detail) { throw ModelError("model/bad-node", detail); }
[[noreturn]] void invariant(const std::string& detail) { throw ModelError("model/invariant", detail); }

// Integer values print without a fraction; other values go through std::to_string, so 2.5 prints
// as 2.500000.
std::string number_text(const Value& v) {
    if (v.is_integer()) return std::to_string(v.as_int());
    std::string s = std::to_string(v.as_number());
    return s;
}

}  // namespace

void validate_inline(const Inline& in) {
    switch (in.type) {
    case InlineType::Text:
        if (!in.marks.is_object()) bad_node("a text needs a string and a marks object");
        // Only the mark names are checked here; their values are not.
        for (const auto& [key, value] : in.marks.as_object())
            if (!is_mark_name(key)) bad_node("unknown mark " + quoted(key));
        return;
    case InlineType::Break:
        if (in.kind != "line" && in.kind != "page" && in.kind != "column" && in.kind != "tab")
            bad_node("unknown break kind " + quoted(in.kind));
        return;
    case InlineType::Image:
        if (in.id.empty()) bad_node("an image needs an id and an asset");
        return;
    case InlineType::Island:
        if (in.id.empty()) bad_node("an island needs an id, a kind and a label");
        // A null comment means there is none; a comment that is present needs string text and a
        // string author.
        if (!in.comment.is_null()) {
            if (!in.comment.is_object() || !in.comment.get("text").is_string() || !in.comment.get("author").is_string())
                bad_node("a comment needs its author and text");
        }
        return;
    }
}

void validate_block(const Block& b) {
    if (b.id.empty()) bad_node("a block needs an id");
    switch (b.type) {
    case BlockType::Paragraph:
        if (!b.props.is_object()) bad_node("paragraph " + b.id + ": props and inlines required");
        // Only the lower bound of the level is checked here; check_list_level tests the upper
        // bound against the document's lists.
        if (b.list && (b.list->listId.empty() || b.list->level < 0))
            bad_node("paragraph " + b.id + ": list must be { listId, level }");
        for (const auto& in : b.inlines) validate_inline(*in);
        return;
    case BlockType::Table:
        if (!b.props.is_object()) bad_node("table " + b.id + ": props and rows required");
        for (const auto& row : b.rows) validate_row(*row);
        return;
    case BlockType::Island:
        // An island block needs nothing beyond the id checked above.
        return;
    }
}

void validate_row(const Row& r) {
    if (r.id.empty() || !r.props.is_object()) bad_node("a row needs an id, props and cells");
    for (const auto& cell : r.cells) validate_cell(*cell);
}

void validate_cell(const Cell& c) {
    if (c.id.empty() || !c.props.is_object()) bad_node("a cell needs an id, props and blocks");
    for (const auto& b : c.blocks) validate_block(*b);
}

void check_table(const Block& table) {
    // The emptiness checks run first, so the span pass below never meets a row without cells or a
    // cell without blocks.
    if (table.rows.empty()) invariant("table " + table.id + " holds no row");
    for (const auto& row : table.rows) {
        if (row->cells.empty()) invariant("row " + row->id + " holds no cell");
        for (const auto& cell : row->cells)
            if (cell->blocks.empty()) invariant("cell " + cell->id + " holds no block");
    }
    auto covered = [](const Cell& c) { return c.props.get("covered").as_bool(); };
    // Rows may differ in length, so each row of claimed is sized to its own cell count; a slot
    // turns true once a span covers it.
    std::vector<std::vector<bool>> claimed(table.rows.size());
    for (std::size_t y = 0; y < table.rows.size(); ++y) claimed[y].assign(table.rows[y]->cells.size(), false);
    for (std::size_t y = 0; y < table.rows.size(); ++y) {
        const auto& cells = table.rows[y]->cells;
        for (std::size_t x = 0; x < cells.size(); ++x) {
            const Cell& cell = *cells[x];
            // A missing or null span counts as 1; zero, negative or non-integer values are
            // refused.
            auto span = [&](const char* key) -> std::int64_t {
                const Value* v = cell.props.find(key);
                if (!v || v->is_null()) return 1;
                if (!v->is_integer() || v->as_int() < 1)
                    invariant("cell " + cell.id + ": spans must be whole numbers from 1");
                return v->as_int();
            };
            std::int64_t cs = span("colSpan"), rs = span("rowSpan");
            if (covered(cell)) {
                if (cs > 1 || rs > 1) invariant("cell " + cell.id + ": a covered cell has no span");
                continue;
            }
            // A cell at (0,0) with colSpan 2 and rowSpan 2 claims (0,1), (1,0) and (1,1); each of
            // these must be covered and not yet claimed. Positions are indexes within each row, so
            // covered cells keep their own slots.
            for (std::int64_t dy = 0; dy < rs; ++dy)
                for (std::int64_t dx = 0; dx < cs; ++dx) {
                    if (dy == 0 && dx == 0) continue;
                    std::size_t yy = y + static_cast<std::size_t>(dy), xx = x + static_cast<std::size_t>(dx);
                    if (yy >= table.rows.size() || xx >= table.rows[yy]->cells.size())
                        invariant("cell " + cell.id + ": its span runs past the table");
                    const Cell& other = *table.rows[yy]->cells[xx];
                    if (!covered(other))
                        invariant("cell " + cell.id + ": " + other.id + " under its span is not covered");
                    // A slot that is already claimed means two spans overlap.
                    if (claimed[yy][xx]) invariant("cell " + other.id + " is under two spans");
                    claimed[yy][xx] = true;
                }
        }
    }
    // A second pass refuses a covered cell that no span reached, so every covered cell lies under
    // exactly one span.
    for (std::size_t y = 0; y < table.rows.size(); ++y)
        for (std::size_t x = 0; x < table.rows[y]->cells.size(); ++x)
            if (covered(*table.rows[y]->cells[x]) && !claimed[y][x])
                invariant("cell " + table.rows[y]->cells[x]->id + " is covered by no span");
}

void check_list_level(const Document& doc, const Block& p) {
    // A paragraph without a list, an unknown list id or a non-numeric levels field is not checked.
    // With levels 9, levels 0 to 8 pass and level 9 throws.
    if (!p.is_paragraph() || !p.list) return;
    const Value* def = doc.lists.find(p.list->listId);
    if (!def) return;
    const Value levels = def->get("levels");
    if (levels.is_number() && static_cast<double>(p.list->level) >= levels.as_number())
        invariant("paragraph " + p.id + ": list level " + std::to_string(p.list->level) + " outside " +
                  p.list->listId + " (" + number_text(levels) + " levels)");
}

void validate_blocks_like_story(const Document& doc, const BlockList& blocks, const std::string& what) {
    // Recursing with a cell label makes the error name the empty cell rather than the story.
    if (blocks.empty()) invariant(what + " holds no block");
    for (const auto& b : blocks) {
        if (b->is_paragraph()) {
            check_list_level(doc, *b);
        } else if (b->is_table()) {
            check_table(*b);
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells) validate_blocks_like_story(doc, cell->blocks, "cell " + cell->id);
        }
    }
}

void check_sections(const Document& doc) {
    if (doc.sections.empty()) invariant("a document holds at least one section");
    const Section& first = *doc.sections.front();
    // The first section's start must be null, since it begins the document.
    if (first.start) invariant("section " + first.id + " is the first: it starts the document (start null)");
    std::unordered_map<std::string, std::size_t> body_index;
    // The body index is only needed when a later section names a start; try_emplace keeps the
    // first position of an id that appears twice.
    if (doc.sections.size() > 1) {
        std::size_t i = 0;
        for (const auto& b : doc.stories.body) body_index.try_emplace(b->id, i++);
    }
    std::size_t previous = 0;
    // Starts must rise strictly, and previous begins at 0, so a second section starting at body
    // index 0 fails just as one repeating an earlier start does.
    for (std::size_t s = 1; s < doc.sections.size(); ++s) {
        const Section& sec = *doc.sections[s];
        std::string start = sec.start ? *sec.start : "null";
        auto it = sec.start ? body_index.find(*sec.start) : body_index.end();
        if (it == body_index.end())
            invariant("section " + sec.id + " starts at " + start + ", not a top-level body block");
        if (it->second <= previous)
            invariant("section " + sec.id + " starts at " + start + ", not after the previous section's start");
        previous = it->second;
    }
}

void validate_document(const Document& doc) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> ids;
    // ids is cleared for each story but seen spans all of them, so an id used in a header and
    // again in the body is a duplicate.
    auto story = [&](const std::string& path, const BlockList& blocks) {
        validate_blocks_like_story(doc, blocks, "story " + path);
        ids.clear();
        for (const auto& b : blocks) collect_node_ids(*b, ids);
        for (const auto& id : ids)
            if (!seen.insert(id).second) throw ModelError("model/duplicate-id", "id " + id + " is used twice");
    };
    // Each path from story_paths is assumed to resolve, since story_blocks is dereferenced without
    // a check.
    for (const auto& path : story_paths(doc)) story(path, *story_blocks(doc, path));
    check_sections(doc);
}

}  // namespace oru::model
