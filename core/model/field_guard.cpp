// A field whose result runs over several paragraphs is stored as spanning islands; the text
// between them is the field's and stays as it was read. The guard refuses steps that would edit it.
#include "model/model_error.h"
#include "model/query.h"
#include "model/step_apply.h"

namespace oru::model {
namespace {

// Bounds the mutual recursion of starts_inside and ends_inside, which follow a run of empty
// paragraphs backwards at most 64 steps.
constexpr int kLookBack = 64;  // empty paragraphs followed back to find an open field

bool ends_inside(const BlockList& list, std::size_t index, int depth);

// Returns true when the paragraph's first inline is a spanning island with span_before set. An
// empty paragraph inherits the end state of the paragraph before it. Non-paragraphs, the first
// block and paragraphs after a non-paragraph count as outside.
bool starts_inside(const BlockList& list, std::size_t index, int depth) {
    const Block& p = *list[index];
    if (!p.is_paragraph()) return false;
    if (!p.inlines.empty() && is_spanning_island(*p.inlines.front()) && span_before(*p.inlines.front())) return true;
    if (!p.inlines.empty() || index == 0) return false;
    const Block& prev = *list[index - 1];
    if (!prev.is_paragraph() || depth >= kLookBack) return false;
    return ends_inside(list, index - 1, depth + 1);
}

// Starts from the start state, and each spanning island overwrites it with span_after, so the last
// island decides. A paragraph without islands carries its start state through.
bool ends_inside(const BlockList& list, std::size_t index, int depth) {
    bool state = starts_inside(list, index, depth);
    for (const auto& in : list[index]->inlines)
        if (is_spanning_island(*in)) state = span_after(*in);
    return state;
}

// Gives the state at offset n by scanning islands until the running length reaches n. Example: a
// text of length 3, then an island with span_after true, and n=3: pos hits 3 after the text and
// the loop stops, so the island is not counted. At n=4 it is counted.
bool inside_at(const BlockList& list, std::size_t index, std::int64_t n) {
    bool state = starts_inside(list, index, 0);
    if (n <= 0) return state;
    std::int64_t pos = 0;
    for (const auto& in : list[index]->inlines) {
        if (is_spanning_island(*in)) state = span_after(*in);
        pos += static_cast<std::int64_t>(inline_length(*in));
        if (pos >= n) break;
    }
    return state;
}

bool holds_spanning_island(const Block& p) {
    for (const auto& in : p.inlines)
        if (is_spanning_island(*in)) return true;
    return false;
}

// True only for an island lying wholly within [from, to]; pos is the start offset of each inline.
bool spanning_island_within(const Block& p, std::int64_t from, std::int64_t to) {
    std::int64_t pos = 0;
    for (const auto& in : p.inlines) {
        std::int64_t len = static_cast<std::int64_t>(inline_length(*in));
        if (is_spanning_island(*in) && pos >= from && pos + len <= to) return true;
        pos += len;
    }
    return false;
}

struct Place {
    BlockList list;
    std::size_t index;
    BlockPtr node;
};

// Empty when the id is not found or its container yields no block list; callers then let the step
// pass.
std::optional<Place> place_of(const Document& doc, const std::string& id) {
    auto found = find_block(doc, id);
    if (!found) return std::nullopt;
    auto c = container_blocks(doc, found->container);
    if (!c) return std::nullopt;
    return Place{c->blocks, found->index, found->node};
}

[[noreturn]] void refuse() {
    throw ModelError("model/in-field", "the text of a field that crosses paragraphs is kept as it was read");
}

}  // namespace

// Throws for steps touching field text. For replace and mark, either end lies inside a field or
// the range covers an island. For setBlock, the paragraph starts inside one; for split, the offset
// is inside. For join, `a` ends inside or `b` starts inside. For removeBlocks, a paragraph starts
// inside or holds an island. For insertBlocks, the paragraph at the index starts inside. Other
// step types, non-paragraphs and unknown ids pass.
void field_guard(const Document& doc, const Step& s) {
    const std::string& t = s.type;
    if (t == "replace" || t == "mark") {
        auto p = place_of(doc, s.block);
        if (!p || !p->node->is_paragraph()) return;
        if (inside_at(p->list, p->index, s.from) || inside_at(p->list, p->index, s.to) ||
            spanning_island_within(*p->node, s.from, s.to))
            refuse();
    } else if (t == "setBlock") {
        auto p = place_of(doc, s.block);
        if (p && p->node->is_paragraph() && starts_inside(p->list, p->index, 0)) refuse();
    } else if (t == "split") {
        auto p = place_of(doc, s.block);
        if (p && p->node->is_paragraph() && inside_at(p->list, p->index, s.offset)) refuse();
    } else if (t == "join") {
        auto a = place_of(doc, s.a);
        auto b = place_of(doc, s.b);
        if (a && a->node->is_paragraph() && ends_inside(a->list, a->index, 0)) refuse();
        if (b && b->node->is_paragraph() && starts_inside(b->list, b->index, 0)) refuse();
    } else if (t == "removeBlocks") {
        for (const auto& id : s.ids) {
            auto p = place_of(doc, id);
            if (p && p->node->is_paragraph() &&
                (starts_inside(p->list, p->index, 0) || holds_spanning_island(*p->node)))
                refuse();
        }
    } else if (t == "insertBlocks") {
        auto c = container_blocks(doc, s.container);
        // Only an index naming an existing block is checked; an insert at the end of the list is
        // not.
        if (c && s.index >= 0 && static_cast<std::size_t>(s.index) < c->blocks.size() &&
            c->blocks[static_cast<std::size_t>(s.index)]->is_paragraph() &&
            starts_inside(c->blocks, static_cast<std::size_t>(s.index), 0))
            refuse();
    }
}

}  // namespace oru::model
