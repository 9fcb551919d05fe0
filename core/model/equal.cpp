/*
 * Compares records field by field, recursing from documents through story lists, blocks, rows,
 * cells and inlines. Children that are the same pointer skip the walk. Story maps, styles, lists
 * and assets are matched by key, so their order is not compared. Sections are compared in order,
 * and asset bytes by content.
 */
#include "model/equal.h"

namespace oru::model {
namespace {

// Sizes must match, then elements are compared position by position: equal pointers pass without
// being dereferenced, and otherwise the pointees are compared deeply.
template <typename P>
bool same_lists(const std::vector<P>& a, const std::vector<P>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !deep_equal(*a[i], *b[i])) return false;
    return true;
}

// Each key of `a` is looked up in `b`, so two maps with the same entries in a different order are
// equal.
bool same_maps(const StoryMap& a, const StoryMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, blocks] : a) {
        const BlockList* other = b.find(key);
        if (!other || !deep_equal(blocks, *other)) return false;
    }
    return true;
}

// Same lookup by key as same_maps, comparing values with Value's own ==.
bool same_values(const OrderedMap<Value>& a, const OrderedMap<Value>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, v] : a) {
        const Value* other = b.find(key);
        if (!other || !(v == *other)) return false;
    }
    return true;
}

// Two nulls are equal and a null against a non-null is not. Bytes pass on the same pointer or
// equal content, and then the fallback chain must match too. For example, two SVG assets with
// equal bytes differ when only one has a PNG fallback.
bool same_asset(const AssetPtr& a, const AssetPtr& b) {
    if (a == b) return true;
    if (!a || !b || a->type != b->type) return false;
    if (a->bytes != b->bytes && (!a->bytes || !b->bytes || *a->bytes != *b->bytes)) return false;
    return same_asset(a->fallback, b->fallback);
}

}  // namespace

bool deep_equal(const Inline& a, const Inline& b) {
    return &a == &b || (a.type == b.type && a.text == b.text && a.marks == b.marks && a.kind == b.kind && a.id == b.id &&
                        a.asset == b.asset && a.size == b.size && a.alt == b.alt && a.label == b.label &&
                        a.preview == b.preview && a.comment == b.comment && a.span == b.span && a.src == b.src);
}

bool deep_equal(const Block& a, const Block& b) {
    return &a == &b || (a.type == b.type && a.id == b.id && a.style == b.style && a.props == b.props && a.list == b.list &&
                        same_lists(a.inlines, b.inlines) && a.lang == b.lang && same_lists(a.rows, b.rows) &&
                        a.kind == b.kind && a.label == b.label && a.preview == b.preview && a.src == b.src);
}

bool deep_equal(const Row& a, const Row& b) {
    return &a == &b || (a.id == b.id && a.props == b.props && same_lists(a.cells, b.cells) && a.src == b.src);
}

bool deep_equal(const Cell& a, const Cell& b) {
    return &a == &b || (a.id == b.id && a.props == b.props && deep_equal(a.blocks, b.blocks) && a.src == b.src);
}

// Shared storage returns at once; this includes two empty lists. Otherwise the lists walk in step,
// and each differing pointer is compared deeply.
bool deep_equal(const BlockList& a, const BlockList& b) {
    if (a.same(b)) return true;
    if (a.size() != b.size()) return false;
    auto ib = b.begin();
    for (const auto& x : a) {
        if (x != *ib && !deep_equal(*x, **ib)) return false;
        ++ib;
    }
    return true;
}

bool deep_equal(const Document& a, const Document& b) {
    if (&a == &b) return true;
    if (a.format != b.format || a.lang != b.lang || a.source != b.source) return false;
    if (!deep_equal(a.stories.body, b.stories.body) || !same_maps(a.stories.headers, b.stories.headers) ||
        !same_maps(a.stories.footers, b.stories.footers) || !same_maps(a.stories.notes, b.stories.notes) ||
        !same_maps(a.stories.boxes, b.stories.boxes))
        return false;
    // Sections are compared in order by id, start and props, not by pointer, so rebuilt but equal
    // sections count as equal.
    if (a.sections.size() != b.sections.size()) return false;
    for (std::size_t i = 0; i < a.sections.size(); ++i) {
        const Section &x = *a.sections[i], &y = *b.sections[i];
        if (x.id != y.id || x.start != y.start || !(x.props == y.props)) return false;
    }
    if (!same_values(a.styles, b.styles) || !same_values(a.lists, b.lists)) return false;
    if (a.assets.size() != b.assets.size()) return false;
    for (const auto& [key, asset] : a.assets) {
        const AssetPtr* other = b.assets.find(key);
        if (!other || !same_asset(asset, *other)) return false;
    }
    return true;
}

}  // namespace oru::model
