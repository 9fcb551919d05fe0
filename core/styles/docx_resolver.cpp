/*
 * Implements the style resolver for a DOCX source. The constructor walks the body, headers,
 * footers, notes and comments once, recording which paragraphs belong to this source and which
 * table style each table paragraph sits under. paragraph() reduces a model paragraph to a Key of
 * style, table style and list, and resolves each distinct Key once into a ParagraphStyle cached
 * under the mutex. It then lays the paragraph's own borders and shading over that cached result.
 * Character marks and list levels are cached the same way, while counters are recomputed on every
 * call.
 */
#include "styles/docx_resolver.h"

#include <set>

namespace oru::styles {

using namespace docx_detail;

namespace {

// Every paragraph of the source (a model paragraph's src is trusted only when it is one of them),
// and those inside a table with the style of their innermost table.
struct ParagraphIndex {
    std::set<const docx::Paragraph*> all;
    std::map<const docx::Paragraph*, std::string> in_table;
};

// Recurses into table cells with that table's style, so a paragraph in nested tables records the
// innermost one; content controls pass the enclosing style through. A table without its own style
// takes the default table style id, or an empty string.
void index_tables(const docx::Blocks& blocks, const std::string* table_style, const StyleIndex& styles,
                  ParagraphIndex& out, int depth = 0) {
    // Paragraphs below this depth are not indexed, so source_of treats them as not of this source.
    if (depth > 64) return;  // tables nested deeper than any layout shows
    for (const auto& b : blocks) {
        if (const auto* p = std::get_if<docx::Paragraph>(&b.v)) {
            out.all.insert(p);
            if (table_style) out.in_table.emplace(p, *table_style);
        } else if (const auto* t = std::get_if<docx::Table>(&b.v)) {
            std::string style;
            if (t->tblPr && t->tblPr->style) style = *t->tblPr->style;
            else if (const docx::Style* d = styles.default_of("table"); d && d->styleId) style = *d->styleId;
            for (const auto& item : t->rows)
                if (const auto* row = std::get_if<docx::Row>(&item.v))
                    for (const auto& ri : row->cells)
                        if (const auto* cell = std::get_if<docx::Cell>(&ri.v))
                            index_tables(cell->children, &style, styles, out, depth + 1);
        } else if (const auto* sdt = std::get_if<docx::BlockSdt>(&b.v)) {
            index_tables(sdt->children, table_style, styles, out, depth + 1);
        }
    }
}

// Only finite sides are written, so an indent with none yields an empty object, which callers drop
// by checking size().
json::Value indent_value(const docx::Indent& in) {
    json::Value out = json::Value::empty_object();
    if (finite(in.left)) out = out.with("left", *in.left);
    if (finite(in.right)) out = out.with("right", *in.right);
    if (finite(in.firstLine)) out = out.with("firstLine", *in.firstLine);
    if (finite(in.hanging)) out = out.with("hanging", *in.hanging);
    return out;
}

// lineRule is copied as text whenever present, whether or not line is finite.
json::Value spacing_value(const docx::Spacing& sp) {
    json::Value out = json::Value::empty_object();
    if (finite(sp.before)) out = out.with("before", *sp.before);
    if (finite(sp.after)) out = out.with("after", *sp.after);
    if (finite(sp.line)) out = out.with("line", *sp.line);
    if (sp.lineRule) out = out.with("lineRule", *sp.lineRule);
    return out;
}


}  // namespace

// numbering_ is built from styles_, so styles_ must be declared before it, as it is in the class.
DocxResolver::DocxResolver(const docx::ReadResult& read)
    : styles_(read), numbering_(read, styles_), spacing_adds_(docx_detail::spacing_adds(read)) {
    ParagraphIndex index;
    index_tables(read.document.body, nullptr, styles_, index);
    // Headers and footers are maps of parts, while footnotes and endnotes are optional parts,
    // hence the extra dereference below.
    for (const auto& part : {&read.headers, &read.footers})
        for (const auto& [id, hf] : part->entries) index_tables(hf.body, nullptr, styles_, index);
    for (const auto& notes : {&read.footnotes, &read.endnotes})
        if (*notes)
            for (const auto& n : (*notes)->notes) index_tables(n.body, nullptr, styles_, index);
    if (read.comments)
        for (const auto& c : read.comments->comments) index_tables(c.body, nullptr, styles_, index);
    paragraphs_of_source_ = std::move(index.all);
    in_table_ = std::move(index.in_table);
}

// The cast pointer is used only after it is found among this source's paragraphs; any other
// pointer gives null.
const docx::Paragraph* DocxResolver::source_of(const model::Block& p) const {
    const auto* src = static_cast<const docx::Paragraph*>(p.src.get());
    return src && paragraphs_of_source_.count(src) ? src : nullptr;
}

const docx::ParagraphProperties* DocxResolver::own_properties(const model::Block& p) const {
    const docx::Paragraph* src = source_of(p);
    return src && src->pPr ? &*src->pPr : nullptr;
}

// Paragraphs not indexed in a table fall back to the default table style, then to a static empty
// string so a reference can always be returned.
const std::string& DocxResolver::table_style_of(const docx::Paragraph* p) const {
    static const std::string none;
    auto it = p ? in_table_.find(p) : in_table_.end();
    if (it != in_table_.end()) return it->second;
    const docx::Style* d = styles_.default_of("table");
    return d && d->styleId ? *d->styleId : none;
}

// Walks the chain from its last entry back and takes the first style with a finite nonzero numId;
// numId 0 means no list and the search goes on. An explicit ilvl is clamped; without one, the
// level comes from the abstract level whose pStyle names this style.
std::optional<model::ListRef> DocxResolver::style_list(const std::string& style_id) const {
    auto chain = styles_.chain(style_id);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const docx::Style* s = *it;
        if (!s->pPr || !s->pPr->numPr || !finite(s->pPr->numPr->numId) || *s->pPr->numPr->numId == 0) continue;
        std::string list_id = number_text(*s->pPr->numPr->numId);
        std::int64_t level = finite(s->pPr->numPr->ilvl) ? clamp_level(s->pPr->numPr->ilvl)
                                                         : numbering_.level_of_style(list_id, style_id);
        return model::ListRef{list_id, level};
    }
    return std::nullopt;
}

// Unknown style ids fall back to the default paragraph style. A model list wins outright;
// otherwise an own numId of 0 turns the style's list off; otherwise the style chain's list is
// used.
DocxResolver::Key DocxResolver::key_of(const model::Block& p, render::Place place) const {
    Key k;
    const docx::Style* d = styles_.default_of("paragraph");
    if (p.style && styles_.find(*p.style)) k.style = *p.style;
    else if (d && d->styleId) k.style = *d->styleId;
    // The table style enters the key only when the paragraph is placed in a table, so the same
    // style outside tables shares one cache entry.
    if (place.table) k.table_style = table_style_of(source_of(p));
    const docx::ParagraphProperties* own = own_properties(p);
    if (p.list) {
        k.own_list = true;
        k.list_id = p.list->listId;
        k.level = p.list->level;
    } else if (own && own->numPr && finite(own->numPr->numId) && *own->numPr->numId == 0) {
        k.no_list = true;  // the paragraph turns its style's numbering off
    } else if (auto l = style_list(k.style)) {
        k.list_id = l->listId;
        k.level = l->level;
    }
    return k;
}

render::ParagraphStyle DocxResolver::resolve(const Key& k) const {
    const docx::Styles* st = styles_.styles();
    const auto chain = styles_.chain(k.style);
    const auto table_chain = k.table_style.empty() ? std::vector<const docx::Style*>{} : styles_.chain(k.table_style);
    const docx::Style* d = styles_.default_of("paragraph");
    // An empty style id counts as the default paragraph style when ordering the layers.
    const bool default_style = k.style.empty() || (d && d->styleId && *d->styleId == k.style);

    docx::ParagraphProperties pp;
    docx::RunProperties rp;
    // Layers merge in this order: document defaults, then the style and table chains, then the
    // numbering level's pPr, each overriding what came before.
    if (st && st->defaultPPr) merge_paragraph(pp, *st->defaultPPr);
    if (st && st->defaultRPr) merge_run(rp, *st->defaultRPr);
    auto lay = [&](const std::vector<const docx::Style*>& styles) {
        for (const docx::Style* s : styles) {
            if (s->pPr) merge_paragraph(pp, *s->pPr);
            if (s->rPr) merge_run(rp, *s->rPr);
        }
    };
    // A table style's paragraph and run properties override the default paragraph style but yield
    // to any other.
    if (default_style) lay(chain), lay(table_chain);
    else lay(table_chain), lay(chain);
    // The list level's pPr is merged last, so its indent overrides any indent from the styles.
    if (!k.list_id.empty())
        if (const docx::Level* lvl = numbering_.level(k.list_id, k.level); lvl && lvl->pPr) merge_paragraph(pp, *lvl->pPr);

    json::Value props = json::Value::empty_object();
    // An explicit align wins; otherwise a raw jc kept in extras supplies it.
    if (pp.align) props = props.with("align", *pp.align);
    else if (const xml::Node* jc = last_extra(pp.extras, "jc"))
        if (auto v = attr_local(*jc, "val")) props = props.with("align", std::string(*v));
    if (pp.indent)
        if (auto v = indent_value(*pp.indent); v.size()) props = props.with("indent", v);
    if (pp.spacing)
        if (auto v = spacing_value(*pp.spacing); v.size()) props = props.with("spacing", v);
    if (on_off(last_extra(pp.extras, "contextualSpacing"))) props = props.with("contextual", true);
    if (pp.pageBreakBefore.value_or(false)) props = props.with("pageBreakBefore", true);
    if (pp.keepLines.value_or(false)) props = props.with("keepLines", true);
    if (pp.keepNext.value_or(false)) props = props.with("keepNext", true);
    // Only the style chain's borders and shading enter the cached result; paragraph() adds each
    // paragraph's own afterwards.
    if (auto b = borders_of(chain, nullptr); !b.is_null()) props = props.with("borders", b);
    if (auto s = shading_of(chain, nullptr); !s.is_null()) props = props.with("shading", s);

    render::ParagraphStyle out;
    out.props = props;
    out.marks = marks_of(rp, json::Value::object({{"size", 10}}));
    // A list owned by the model paragraph is not echoed back; only a list found through the style
    // is reported.
    if (!k.own_list && !k.list_id.empty()) out.list = model::ListRef{k.list_id, k.level};
    return out;
}

std::optional<render::ParagraphStyle> DocxResolver::paragraph(const model::Block& p, render::Place place) const {
    if (!p.is_paragraph()) return std::nullopt;
    const Key k = key_of(p, place);
    render::ParagraphStyle answer;
    {
        // resolve runs under the lock, so concurrent callers with the same Key compute it once,
        // and the copy taken below can be changed without touching the cache.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = paragraphs_.find(k);
        if (it == paragraphs_.end()) it = paragraphs_.emplace(k, resolve(k)).first;
        answer = it->second;
    }
    // The paragraph's own borders and shading lay over its style chain's.
    const docx::ParagraphProperties* own = own_properties(p);
    // The chain is recomputed only when the paragraph has its own pBdr or shd; a null result
    // removes the cached entry.
    if (own && (last_extra(own->extras, "pBdr") || last_extra(own->extras, "shd"))) {
        const auto chain = styles_.chain(k.style);
        auto b = borders_of(chain, own);
        answer.props = b.is_null() ? answer.props.without("borders") : answer.props.with("borders", b);
        auto s = shading_of(chain, own);
        answer.props = s.is_null() ? answer.props.without("shading") : answer.props.with("shading", s);
    }
    return answer;
}

// An unknown style gives an empty chain, and its null marks are cached too, so repeated misses
// skip the chain walk.
json::Value DocxResolver::character(const std::string& style_id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = characters_.find(style_id); it != characters_.end()) return it->second;
    json::Value marks;
    const auto chain = styles_.chain(style_id);
    if (!chain.empty()) {
        docx::RunProperties rp;
        for (const docx::Style* s : chain)
            if (s->rPr) merge_run(rp, *s->rPr);
        marks = marks_of(rp, json::Value::empty_object());
    }
    characters_.emplace(style_id, marks);
    return marks;
}

// A nullopt answer is cached as well; the definition argument is not used.
std::optional<std::vector<render::ListLevel>> DocxResolver::levels(const std::string& list_id, const json::Value&) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = levels_.find(list_id); it != levels_.end()) return it->second;
    auto answer = numbering_.levels(list_id);
    levels_.emplace(list_id, answer);
    return answer;
}

// Not cached; the definition argument is not used.
std::optional<render::ListCounters> DocxResolver::counters(const std::string& list_id, const json::Value&) const {
    return numbering_.counters(list_id);
}

// Uses key_of with a default Place, so no table style is involved; returns a null Value when the
// level has no indent or none of its sides is finite.
json::Value DocxResolver::level_indent(const model::Block& p) const {
    if (!p.is_paragraph()) return {};
    const Key k = key_of(p, {});
    if (k.list_id.empty()) return {};
    const docx::Level* lvl = numbering_.level(k.list_id, k.level);
    if (!lvl || !lvl->pPr || !lvl->pPr->indent) return {};
    json::Value v = indent_value(*lvl->pPr->indent);
    return v.size() ? v : json::Value();
}

}  // namespace oru::styles
