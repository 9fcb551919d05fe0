// Steps that cut a paragraph in two or join two neighbours.
#include "model/query.h"
#include "model/steps_internal.h"
#include "model/update.h"
#include "model/validate.h"

namespace oru::model::steps {

// The first half keeps the paragraph's id and all of its attributes. The second half takes the new
// id and either a copy of those attributes or, when split_attrs is given, only the given ones,
// with a null props becoming an empty object. Only the second half is validated here. The inverse
// joins the two halves again.
StepResult split(const DocPtr& doc, const Step& s, Touched& t) {
    FoundBlock found = find_paragraph(*doc, s.block);
    const Block& p = *found.node;
    check_offset(p, s.offset);
    if (s.id.empty()) throw ModelError("model/bad-node", "a block needs an id");
    check_ids_unused(*doc, {s.id});
    std::size_t at = static_cast<std::size_t>(s.offset);
    std::size_t length = paragraph_length(p.inlines);

    auto first = std::make_shared<Block>(p);
    first->inlines = slice_inlines(p.inlines, 0, at);
    std::shared_ptr<Block> second;
    if (s.split_attrs) {
        const SplitAttrs& a = *s.split_attrs;
        second = std::make_shared<Block>();
        second->type = BlockType::Paragraph;
        second->style = a.style;
        second->props = a.props.is_null() ? Value::empty_object() : a.props;
        second->list = a.list;
        second->lang = a.lang;
        second->src = a.src;
    } else {
        second = std::make_shared<Block>(p);
    }
    second->id = s.id;
    second->inlines = slice_inlines(p.inlines, at, length);
    validate_block(*second);

    DocPtr out = replace_block(doc, found, {first, second});
    t.paragraphs.insert(p.id);
    t.paragraphs.insert(s.id);
    std::string a = s.block, b = s.id;
    std::int64_t offset = s.offset;
    // Positions in the split paragraph past the offset move to the second half, shifted back by
    // the offset. A position at the offset goes to the start of the second half when assoc > 0,
    // and otherwise stays at the end of the first half. For a split at 5: (a, 8) maps to (b, 3),
    // (a, 5) with assoc 1 maps to (b, 0), and (a, 5) with assoc -1 stays as it is.
    PositionMap map = [a, b, offset](const Position& pos, int assoc) {
        if (pos.block != a) return pos;
        if (pos.offset > offset || (pos.offset == offset && assoc > 0)) return Position{b, pos.offset - offset};
        return pos;
    };
    return {out, join_step(s.block, s.id), std::move(map), {s.block, s.id}};
}

// b must be the very next sibling of a in the same container. The joined paragraph keeps a's id
// and attributes, with b's inlines appended. The inverse splits at a's old length and recreates b
// with its own id, style, props, list, lang and src, so undoing restores b's attributes.
StepResult join(const DocPtr& doc, const Step& s, Touched& t) {
    auto fa = find_block(*doc, s.a);
    if (!fa) throw ModelError("model/unknown-block", "no block " + s.a);
    auto fb = find_block(*doc, s.b);
    if (!fb) throw ModelError("model/unknown-block", "no block " + s.b);
    if (!fa->node->is_paragraph() || !fb->node->is_paragraph())
        bad_step("join needs two paragraphs (" + s.a + ", " + s.b + ")");
    if (!(fa->container == fb->container) || fb->index != fa->index + 1)
        bad_step(s.b + " does not follow " + s.a + " in the same container");
    const Block& a = *fa->node;
    const Block& b = *fb->node;
    std::int64_t length_a = static_cast<std::int64_t>(paragraph_length(a.inlines));

    auto joined = std::make_shared<Block>(a);
    joined->inlines.insert(joined->inlines.end(), b.inlines.begin(), b.inlines.end());
    auto container = container_blocks(*doc, fa->container);
    BlockList blocks = container->blocks.splice(fa->index, 2, {joined});
    DocPtr out = with_blocks_at(doc, container->story, container->path, blocks);
    t.paragraphs.insert(a.id);
    // The container now holds one block fewer, so it is recorded as touched; b's id is not added
    // to touched.paragraphs because b is gone.
    touch_container(t, fb->container);

    SplitAttrs attrs{b.style, b.props, b.list, b.lang, b.src};
    std::string ida = s.a, idb = s.b;
    // Every position in b moves into a, shifted by a's length: if a has length 4, (b, 2) maps to
    // (a, 6).
    PositionMap map = [ida, idb, length_a](const Position& pos, int) {
        if (pos.block != idb) return pos;
        return Position{ida, length_a + pos.offset};
    };
    return {out, split_step(s.a, length_a, s.b, attrs), std::move(map), {s.a, s.b}};
}

}  // namespace oru::model::steps
