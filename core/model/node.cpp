/*
 * Creates the model's immutable records and measures inline runs. Each constructor allocates a
 * fresh record, sets its type tag and moves in only the fields that type uses, so the record's
 * other fields stay at their defaults. inline_length, paragraph_length and slice_inlines all count
 * positions the same way: text by UTF-16 code units and any other inline as 1. Offsets taken from
 * one therefore agree with cuts made by another. The span helpers read an island's span object.
 */
#include "model/node.h"

namespace oru::model {

const char* type_name(InlineType t) {
    switch (t) {
    case InlineType::Text: return "text";
    case InlineType::Break: return "break";
    case InlineType::Image: return "image";
    case InlineType::Island: return "island";
    }
    // Reached only for a value that matches no enumerator, such as one cast from an out-of-range
    // integer.
    return "?";
}

const char* type_name(BlockType t) {
    switch (t) {
    case BlockType::Paragraph: return "paragraph";
    case BlockType::Table: return "table";
    case BlockType::Island: return "island";
    }
    return "?";
}

namespace {
// Only null is replaced; any other value, object or not, passes through unchanged.
Value object_or_empty(Value v) { return v.is_null() ? Value::empty_object() : v; }
}  // namespace

InlinePtr text_node(std::u16string text, Value marks, Src src) {
    auto n = std::make_shared<Inline>();
    n->type = InlineType::Text;
    n->text = std::move(text);
    n->marks = object_or_empty(std::move(marks));
    n->src = std::move(src);
    return n;
}

InlinePtr break_node(std::string kind, Src src) {
    auto n = std::make_shared<Inline>();
    n->type = InlineType::Break;
    n->kind = std::move(kind);
    n->src = std::move(src);
    return n;
}

// There is no null-to-object step here, so an image built without a size keeps a null size.
InlinePtr image_node(ImageArgs a) {
    auto n = std::make_shared<Inline>();
    n->type = InlineType::Image;
    n->id = std::move(a.id);
    n->asset = std::move(a.asset);
    n->size = std::move(a.size);
    n->alt = std::move(a.alt);
    n->src = std::move(a.src);
    return n;
}

InlinePtr island_node(IslandArgs a) {
    auto n = std::make_shared<Inline>();
    n->type = InlineType::Island;
    n->id = std::move(a.id);
    n->kind = std::move(a.kind);
    n->label = std::move(a.label);
    n->src = std::move(a.src);
    n->preview = std::move(a.preview);
    n->comment = std::move(a.comment);
    n->span = std::move(a.span);
    return n;
}

BlockPtr paragraph_node(ParagraphArgs a) {
    auto b = std::make_shared<Block>();
    b->type = BlockType::Paragraph;
    b->id = std::move(a.id);
    b->style = std::move(a.style);
    b->props = object_or_empty(std::move(a.props));
    b->list = std::move(a.list);
    b->inlines = std::move(a.inlines);
    b->lang = std::move(a.lang);
    b->src = std::move(a.src);
    return b;
}

BlockPtr table_node(TableNodeArgs a) {
    auto b = std::make_shared<Block>();
    b->type = BlockType::Table;
    b->id = std::move(a.id);
    b->props = object_or_empty(std::move(a.props));
    b->rows = std::move(a.rows);
    b->src = std::move(a.src);
    return b;
}

BlockPtr block_island_node(BlockIslandArgs a) {
    auto b = std::make_shared<Block>();
    b->type = BlockType::Island;
    b->id = std::move(a.id);
    b->kind = std::move(a.kind);
    b->label = std::move(a.label);
    b->preview = std::move(a.preview);
    b->src = std::move(a.src);
    return b;
}

RowPtr row_node(RowArgs a) {
    auto r = std::make_shared<Row>();
    r->id = std::move(a.id);
    r->props = object_or_empty(std::move(a.props));
    r->cells = std::move(a.cells);
    r->src = std::move(a.src);
    return r;
}

CellPtr cell_node(CellArgs a) {
    auto c = std::make_shared<Cell>();
    c->id = std::move(a.id);
    c->props = object_or_empty(std::move(a.props));
    c->blocks = std::move(a.blocks);
    c->src = std::move(a.src);
    return c;
}

// An empty text inline has length 0, which slice_inlines handles separately.
std::size_t inline_length(const Inline& in) { return in.type == InlineType::Text ? in.text.size() : 1; }

std::size_t paragraph_length(const Inlines& inlines) {
    std::size_t n = 0;
    for (const auto& in : inlines) n += inline_length(*in);
    return n;
}

Inlines slice_inlines(const Inlines& inlines, std::size_t from, std::size_t to) {
    Inlines out;
    // An empty or reversed range yields nothing, not even zero-length inlines at from.
    if (from >= to) return out;
    std::size_t pos = 0;
    for (const auto& in : inlines) {
        std::size_t len = inline_length(*in);
        std::size_t start = pos, end = pos + len;
        pos = end;
        if (end <= from) {
            // A zero-length inline whose start equals from lands here because its end also equals
            // from; it is kept when from < to. Example: an empty text at 2 with from 2 and to 4 is
            // kept.
            if (len == 0 && start >= from && start < to) out.push_back(in);
            continue;
        }
        // Positions only grow, so no later inline can reach into the range.
        if (start >= to) break;
        if (start >= from && end <= to) {
            out.push_back(in);
        } else if (in->type == InlineType::Text) {
            std::size_t a = from > start ? from - start : 0;
            std::size_t b = (to < end ? to : end) - start;
            // The copy keeps every other field, marks and src included; only the text is replaced.
            auto cut = std::make_shared<Inline>(*in);
            cut->text = in->text.substr(a, b - a);
            out.push_back(std::move(cut));
        }
    }
    return out;
}

bool span_before(const Inline& in) {
    return in.type == InlineType::Island && in.span.is_object() && in.span.get("before").as_bool();
}
bool span_after(const Inline& in) {
    return in.type == InlineType::Island && in.span.is_object() && in.span.get("after").as_bool();
}
// Any object span counts, even one with neither flag set.
bool is_spanning_island(const Inline& in) {
    return in.type == InlineType::Island && in.span.is_object();
}

}  // namespace oru::model
