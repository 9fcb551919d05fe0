// Steps inside one block: replace a range of inlines, change marks, set a block's attributes.
#include "model/marks.h"
#include "model/query.h"
#include "model/steps_internal.h"
#include "model/update.h"
#include "model/validate.h"

namespace oru::model::steps {
namespace {

BlockPtr with_inlines(const Block& p, Inlines inlines) {
    auto copy = std::make_shared<Block>(p);
    copy->inlines = std::move(inlines);
    return copy;
}

// Only image and island inlines are collected, since only they carry ids that must stay unique in
// the document.
void inline_ids(const Inlines& inlines, std::vector<std::string>& out) {
    for (const auto& in : inlines)
        if (in->type == InlineType::Image || in->type == InlineType::Island) out.push_back(in->id);
}

// Both ends are checked against the paragraph, and from may equal to, which gives an empty range.
void check_range(const Block& p, std::int64_t from, std::int64_t to, const char* what) {
    check_offset(p, from);
    check_offset(p, to);
    if (from > to)
        throw ModelError("model/bad-position", std::string(what) + " from " + std::to_string(from) + " after to " +
                                                   std::to_string(to));
}

}  // namespace

// The new inlines are validated before the range is checked. An empty range with no inlines is a
// no-op. New image or island ids may reuse the ids of those in the removed range, so an image can
// be replaced by itself. The inverse replaces the inserted span with the removed inlines.
StepResult replace(const DocPtr& doc, const Step& s, Touched& t) {
    FoundBlock found = find_paragraph(*doc, s.block);
    const Block& p = *found.node;
    for (const auto& in : s.inlines) validate_inline(*in);
    check_range(p, s.from, s.to, "replace");
    if (s.from == s.to && s.inlines.empty()) return unchanged(doc, s);
    std::size_t from = static_cast<std::size_t>(s.from), to = static_cast<std::size_t>(s.to);
    std::size_t length = paragraph_length(p.inlines);

    Inlines removed = slice_inlines(p.inlines, from, to);
    std::vector<std::string> new_ids;
    inline_ids(s.inlines, new_ids);
    if (!new_ids.empty()) {
        std::vector<std::string> replaced;
        inline_ids(removed, replaced);
        check_ids_unused(*doc, new_ids, std::set<std::string>(replaced.begin(), replaced.end()));
    }

    Inlines inlines = slice_inlines(p.inlines, 0, from);
    inlines.insert(inlines.end(), s.inlines.begin(), s.inlines.end());
    Inlines after = slice_inlines(p.inlines, to, length);
    inlines.insert(inlines.end(), after.begin(), after.end());
    DocPtr out = replace_block(doc, found, {with_inlines(p, std::move(inlines))});
    t.paragraphs.insert(p.id);

    // Positions before from are kept, and positions after to are shifted by delta. A position
    // inside the range goes to from when assoc < 0, and otherwise to the end of the inserted text.
    // Replacing 2..5 with one character gives inserted 1 and delta -2: position 7 maps to 5, and
    // position 3 maps to 3 with assoc 1 and to 2 with assoc -1.
    std::int64_t inserted = static_cast<std::int64_t>(paragraph_length(s.inlines));
    std::int64_t delta = inserted - (s.to - s.from);
    std::string block = s.block;
    std::int64_t f = s.from, e = s.to;
    PositionMap map = [block, f, e, inserted, delta](const Position& pos, int assoc) {
        if (pos.block != block || pos.offset < f) return pos;
        if (pos.offset > e) return Position{pos.block, pos.offset + delta};
        return Position{pos.block, assoc < 0 ? f : f + inserted};
    };
    return {out, replace_step(s.block, s.from, s.from + inserted, std::move(removed)), std::move(map), {s.block}};
}

// Each key in add with a null value removes that mark and any other value sets it; the names in
// remove are then dropped. Only text inlines that overlap [from, to) are rebuilt, and a partly
// covered text inline is cut into up to three pieces, with the original marks kept outside the
// range. For example, "hello" at offset 0 marked over 1..3 gives a = 1 and b = 3, so the pieces
// are "h", "el" and "lo".
StepResult mark(const DocPtr& doc, const Step& s, Touched& t) {
    FoundBlock found = find_paragraph(*doc, s.block);
    const Block& p = *found.node;
    if (!s.add.is_null() && !s.add.is_object()) bad_step("mark needs a record of marks to add");
    for (const auto& [key, value] : s.add.as_object())
        if (!is_mark_name(key)) bad_step("unknown mark " + quoted(key));
    for (const auto& name : s.remove)
        if (!is_mark_name(name)) bad_step("unknown mark " + quoted(name));
    check_range(p, s.from, s.to, "mark");

    auto marked = [&](const Value& marks) {
        Value out = marks;
        for (const auto& [key, value] : s.add.as_object())
            out = value.is_null() ? out.without(key) : out.with(key, value);
        for (const auto& name : s.remove) out = out.without(name);
        return out;
    };
    Inlines inlines;
    bool changed = false;
    std::int64_t pos = 0;
    for (const auto& in : p.inlines) {
        std::int64_t len = static_cast<std::int64_t>(inline_length(*in));
        std::int64_t start = pos, end = pos + len;
        pos = end;
        // Inlines that only touch the range at an edge are kept, as are inlines that are not text.
        if (in->type != InlineType::Text || end <= s.from || start >= s.to) {
            inlines.push_back(in);
            continue;
        }
        Value marks = marked(in->marks);
        // An inline whose marks come out the same is kept whole, so a step that changes nothing
        // returns the document untouched.
        if (marks == in->marks) {
            inlines.push_back(in);
            continue;
        }
        changed = true;
        std::size_t a = static_cast<std::size_t>(std::max(s.from, start) - start);
        std::size_t b = static_cast<std::size_t>(std::min(s.to, end) - start);
        auto piece = [&](std::size_t x, std::size_t y, const Value& m) {
            if (x >= y) return;
            auto n = std::make_shared<Inline>(*in);
            n->text = in->text.substr(x, y - x);
            n->marks = m;
            inlines.push_back(std::move(n));
        };
        piece(0, a, in->marks);
        piece(a, b, marks);
        piece(b, in->text.size(), in->marks);
    }
    if (!changed) return unchanged(doc, s);
    DocPtr out = replace_block(doc, found, {with_inlines(p, std::move(inlines))});
    t.paragraphs.insert(p.id);
    // A mark step never changes the length, so the inverse can replace the same range with the
    // original inlines.
    Inlines before = slice_inlines(p.inlines, static_cast<std::size_t>(s.from), static_cast<std::size_t>(s.to));
    return {out, replace_step(s.block, s.from, s.to, std::move(before)), nullptr, {s.block}};
}

namespace {

Value list_value(const std::optional<ListRef>& list) {
    if (!list) return Value();
    return Value::object({{"listId", Value(list->listId)}, {"level", Value(list->level)}});
}

}  // namespace

// Only paragraphs and tables are accepted. Tables take props only, while paragraphs also take
// style and list. old records the previous value of every named attribute, equal ones included,
// and becomes the inverse. props cannot be null. A null style or list clears it; otherwise a list
// must be an object with a non-empty listId and a level of at least 0. Only paragraphs are
// recorded in touched.paragraphs.
StepResult set_block(const DocPtr& doc, const Step& s, Touched& t) {
    auto found = find_block(*doc, s.block);
    if (!found) throw ModelError("model/unknown-block", "no block " + s.block);
    const Block& b = *found->node;
    const std::string type = type_name(b.type);
    if (!b.is_paragraph() && !b.is_table()) bad_step("a " + type + " takes no attribute");
    if (!s.attrs.is_object()) bad_step("setBlock needs a record of attributes");
    auto copy = std::make_shared<Block>(b);
    Value old = Value::empty_object();
    bool changed = false;
    for (const auto& [name, value] : s.attrs.as_object()) {
        bool allowed = name == "props" || (b.is_paragraph() && (name == "style" || name == "list"));
        if (!allowed) bad_step("a " + type + " takes no " + quoted(name));
        if (name == "props") {
            if (value.is_null()) bad_step("props cannot be removed, only replaced");
            old = old.with("props", b.props);
            if (!value.is_object())
                throw ModelError("model/bad-node", type + " " + b.id +
                                                       (b.is_paragraph() ? ": props and inlines required"
                                                                         : ": props and rows required"));
            // continue skips setting changed, so equal values do not produce a new document,
            // although old still records them.
            if (value == b.props) continue;
            copy->props = value;
        } else if (name == "style") {
            old = old.with("style", b.style ? Value(*b.style) : Value());
            if (!value.is_null() && !value.is_string())
                throw ModelError("model/bad-node", "paragraph " + b.id + ": style must be a name");
            std::optional<std::string> style;
            if (value.is_string()) style = value.as_string();
            if (style == b.style) continue;
            copy->style = style;
        } else {
            old = old.with("list", list_value(b.list));
            std::optional<ListRef> list;
            if (!value.is_null()) {
                const Value id = value.get("listId"), level = value.get("level");
                if (!value.is_object() || !id.is_string() || id.as_string().empty() || !level.is_integer() ||
                    level.as_int() < 0)
                    throw ModelError("model/bad-node", "paragraph " + b.id + ": list must be { listId, level }");
                list = ListRef{id.as_string(), level.as_int()};
            }
            if (list == b.list) continue;
            copy->list = list;
        }
        changed = true;
    }
    if (!changed) return unchanged(doc, s);
    validate_block(*copy);
    DocPtr out = replace_block(doc, *found, {copy});
    if (b.is_paragraph()) t.paragraphs.insert(b.id);
    return {out, set_block_step(s.block, old), nullptr, {s.block}};
}

}  // namespace oru::model::steps
