// Block conversion: paragraphs with their layout, list membership and language, tables with their
// spans, and islands for every other block; markers between blocks go to the origin.
#include <algorithm>
#include <cmath>

#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"

namespace oru::docxdoc::detail {

namespace {

bool is_change_name(std::string_view n) { return n == "w:ins" || n == "w:del" || n == "w:moveTo" || n == "w:moveFrom"; }

// The alias is preferred over the tag. Without either, the label is empty.
std::string sdt_label(const std::optional<docx::SdtProperties>& p) {
    if (!p) return {};
    if (p->alias) return *p->alias;
    return p->tag.value_or("");
}

// A paragraph's section break is the first raw w:sectPr among its paragraph property extras.
const xml::Node* section_end(const docx::Paragraph& p) {
    if (!p.pPr) return nullptr;
    for (const auto& x : p.pPr->extras)
        if (x.is_element() && x.name() == "w:sectPr") return &x;
    return nullptr;
}

// Only finite numbers are copied, and an indent or spacing that yields no field is left out
// entirely. Example: an indent with left 720 and a non-finite firstLine gives {"left": 720}.
Value paragraph_props(const docx::Paragraph& p) {
    Value::Object o;
    if (!p.pPr) return Value::empty_object();
    const auto& pr = *p.pPr;
    if (pr.align) o.emplace_back("align", Value(*pr.align));
    if (pr.indent) {
        Value::Object i;
        if (finite(pr.indent->left)) i.emplace_back("left", Value(*pr.indent->left));
        if (finite(pr.indent->right)) i.emplace_back("right", Value(*pr.indent->right));
        if (finite(pr.indent->firstLine)) i.emplace_back("firstLine", Value(*pr.indent->firstLine));
        if (finite(pr.indent->hanging)) i.emplace_back("hanging", Value(*pr.indent->hanging));
        if (!i.empty()) o.emplace_back("indent", Value::object(std::move(i)));
    }
    if (pr.spacing) {
        Value::Object s;
        if (finite(pr.spacing->before)) s.emplace_back("before", Value(*pr.spacing->before));
        if (finite(pr.spacing->after)) s.emplace_back("after", Value(*pr.spacing->after));
        if (finite(pr.spacing->line)) s.emplace_back("line", Value(*pr.spacing->line));
        if (pr.spacing->lineRule) s.emplace_back("lineRule", Value(*pr.spacing->lineRule));
        if (!s.empty()) o.emplace_back("spacing", Value::object(std::move(s)));
    }
    if (pr.keepNext) o.emplace_back("keepNext", Value(*pr.keepNext));
    if (pr.keepLines) o.emplace_back("keepLines", Value(*pr.keepLines));
    if (pr.pageBreakBefore) o.emplace_back("pageBreakBefore", Value(*pr.pageBreakBefore));
    return Value::object(std::move(o));
}

}  // namespace

// Any name not listed falls to "object", including content elements with no specific kind.
std::string rawInlineKind(std::string_view name) {
    if (name == "m:oMathPara" || name == "m:oMath") return "equation";
    if (is_change_name(name)) return "change";
    if (name == "w:object" || name == "w:pict" || name == "w:drawing") return "drawing";
    return "object";
}

model::BlockPtr Converter::paragraph(const docx::Paragraph& p) {
    std::vector<model::InlinePtr> out;
    InlineCtx ctx;
    ctx.out = &out;
    ctx.paragraph = &p;
    ctx.docxParagraph = &p;
    inlines(p.children, ctx);
    // Raw paragraph extras that hold content become islands inside this paragraph, through the
    // same inline context, with a kind taken from the element name.
    for (const auto& x : p.extras)
        if (x.is_element() && holdsContent(x)) island(rawInlineKind(x.name()), std::string(x.name()), source({&x}), &ctx);
    // An insertion, deletion or move on the paragraph mark sits in the mark's run properties. Each
    // one becomes a "change" island flagged as paragraphMark, with a preview built from its id,
    // author and date.
    if (p.pPr && p.pPr->rPr)
        for (const auto& x : p.pPr->rPr->extras) {
            if (!x.is_element() || !is_change_name(x.name())) continue;
            auto src = source({&x});
            src->paragraphMark = true;
            auto isl = island("change", std::string(x.name()), src, &ctx);
            docx::OptNum id;
            if (auto v = x.attr("w:id")) id = docx::to_number(*v);
            docx::OptStr author, date;
            if (auto v = x.attr("w:author")) author = std::string(*v);
            if (auto v = x.attr("w:date")) date = std::string(*v);
            isl->preview = Value::object({{"change", changePreview(docx::local_of(x.name()), author, date, id, true)}});
        }

    model::ParagraphArgs a;
    a.id = sh_.next();
    if (p.pPr && p.pPr->pStyle) a.style = *p.pPr->pStyle;
    a.props = paragraph_props(p);
    // A numId of 0, or one that is not finite, means the paragraph is in no list.
    if (p.pPr && p.pPr->numPr && finite(p.pPr->numPr->numId) && *p.pPr->numPr->numId != 0) {
        std::string listId = numberText(*p.pPr->numPr->numId);
        // A numbering definition has the levels 0 to 8; a reference past them shows at the last
        // one, as no definition exists for it (and no writer downstream has to nest that deep).
        long long level = 0;
        const auto& ilvl = p.pPr->numPr->ilvl;
        // An absent, negative or fractional ilvl gives level 0, and any level above 8 gives 8.
        // Example: ilvl 12 becomes 8, and ilvl 2.5 becomes 0.
        if (finite(ilvl) && *ilvl >= 0 && *ilvl == std::floor(*ilvl)) level = *ilvl > 8 ? 8 : static_cast<long long>(*ilvl);
        a.list = model::ListRef{listId, level};
        // listLevels keeps, for each list, one more than the deepest level used. Example: levels 0
        // and 3 leave 4.
        long long& used = sh_.listLevels[listId];
        used = std::max(used, level + 1);
    }
    // The paragraph's language: one tag shared by the runs of all its text, other than the document's.
    std::string lang;
    bool mixed = false, anyText = false;
    // Each text inline's source is read as its run, and a run without a language counts as "".
    // Example: two runs tagged "de-DE" in an "en-US" document give "de-DE". One untagged run among
    // them makes the paragraph mixed, so it gets no language.
    for (const auto& in : out) {
        if (in->type != model::InlineType::Text) continue;
        const auto* r = static_cast<const docx::Run*>(in->src.get());
        std::string l = r ? runLanguage(r->rPr) : std::string();
        if (!anyText) lang = l;
        else if (l != lang) mixed = true;
        anyText = true;
    }
    if (anyText && !mixed && !lang.empty() && lang != sh_.lang) a.lang = lang;
    a.inlines = std::move(out);
    a.src = alias(sh_.keep, &p);
    return model::paragraph_node(std::move(a));
}

std::vector<model::BlockPtr> Converter::blocks(const docx::Blocks& list, const docx::Extras* rawTail, bool cell) {
    // Only the body converter's outermost call is top level; cell contents and nested lists never
    // are.
    bool top = depth_ == 0 && body;
    ++depth_;
    std::vector<model::BlockPtr> out;
    auto between = std::make_shared<Between>();
    std::vector<const docx::Block*> pending;
    for (const auto& b : list) {
        // Markers collect in pending and become the leads of the next real block. Those left after
        // the last block become the trail.
        if (std::holds_alternative<docx::Marker>(b.v) || std::holds_alternative<docx::RangeMarker>(b.v)) {
            pending.push_back(&b);
            continue;
        }
        const auto* unknown = std::get_if<docx::UnknownBlock>(&b.v);
        // An embedded chunk (HTML, RTF, another document) keeps its content in a part of its own:
        // it is content all the same, so it becomes an island that other formats report as lost.
        if (unknown && !holdsContent(unknown->node) && unknown->node.name() != "w:altChunk") {
            pending.push_back(&b);
            continue;
        }
        // topIndex and topParagraph expose the top-level block being converted while its inlines
        // are made. topParagraph is cleared once the list ends.
        if (top) {
            topIndex = static_cast<long>(out.size());
            topParagraph = std::get_if<docx::Paragraph>(&b.v);
        }
        model::BlockPtr made;
        if (const auto* p = std::get_if<docx::Paragraph>(&b.v)) {
            made = paragraph(*p);
            if (top)
                if (const xml::Node* s = section_end(*p)) sectionEnds[made->id] = s;
        } else if (const auto* t = std::get_if<docx::Table>(&b.v)) {
            made = table(*t, b);
        } else if (const auto* s = std::get_if<docx::BlockSdt>(&b.v)) {
            made = blockIsland("control", sdt_label(s->properties), source({&b}));
        } else if (std::holds_alternative<docx::OMathPara>(b.v)) {
            made = blockIsland("equation", "", source({&b}));
        } else {
            made = blockIsland("object", "", source({&b}));
        }
        between->leads[made->id] = std::move(pending);
        pending.clear();
        out.push_back(std::move(made));
    }
    if (top) topParagraph = nullptr;
    // Any field still open at the end of the list is closed here, so a field never runs on into
    // the next block list.
    closeField();
    if (rawTail)
        for (const auto& x : *rawTail)
            if (x.is_element() && holdsContent(x)) out.push_back(blockIsland("object", "", source({&x})));
    bool hasParagraph = std::any_of(out.begin(), out.end(), [](const model::BlockPtr& b) { return b->is_paragraph(); });
    // An empty list always gets one empty paragraph. A cell also gets one, at the front, when it
    // holds only tables or islands. The added paragraph has no src and no leads entry.
    if (out.empty() || (cell && !hasParagraph))
        out.insert(out.begin(), model::paragraph_node({.id = sh_.next()}));
    between->trail = std::move(pending);
    // Indices are taken after that insertion, so they match the returned list.
    for (std::size_t i = 0; i < out.size(); ++i) between->at[out[i]->id] = i;
    // Only when outer_ is set does each block of the list point at the one shared Between record.
    if (outer_)
        for (const auto& b : out) sh_.origin->between[b->id] = between;
    --depth_;
    return out;
}

// ---- tables ----

namespace {

struct RowFacts {
    bool header = false, cantSplit = false;
    double height = 0;
    std::string rule;
};

// The typed properties are read first. Any raw w:trPr is read afterwards, so its children override
// them, with the last one winning.
RowFacts row_facts(const docx::Row& r) {
    RowFacts f;
    if (r.trPr) {
        f.header = r.trPr->tblHeader.value_or(false);
        f.cantSplit = r.trPr->cantSplit.value_or(false);
        if (r.trPr->height && finite(r.trPr->height->val)) {
            f.height = *r.trPr->height->val;
            f.rule = r.trPr->height->hRule.value_or("");
        }
    }
    // A raw "w:trPr" (one with attributes, or a second one) says the same in its children.
    for (const auto& x : r.extras) {
        if (!x.is_element() || x.name() != "w:trPr") continue;
        for (const auto& c : x.children()) {
            if (!c.is_element()) continue;
            if (c.name() == "w:tblHeader") f.header = docx::toggle_value(c);
            else if (c.name() == "w:cantSplit") f.cantSplit = docx::toggle_value(c);
            else if (c.name() == "w:trHeight") {
                double v = docx::to_number(c.attr_or("w:val", ""));
                // v == v rejects NaN, so an unreadable height leaves the earlier height and rule
                // as they were.
                if (v == v) f.height = v, f.rule = std::string(c.attr_or("w:hRule", ""));
            }
        }
    }
    return f;
}

// Widths come only from the first w:tblGrid, and only when every gridCol is positive. One bad
// column drops all widths.
Value table_props(const docx::Table& t) {
    Value::Object o;
    if (t.tblPr && t.tblPr->style) o.emplace_back("style", Value(*t.tblPr->style));
    for (const auto& x : t.extras) {
        if (!x.is_element() || x.name() != "w:tblGrid") continue;
        Value::Array widths;
        bool ok = true;
        for (const auto& c : x.children()) {
            if (!c.is_element() || c.name() != "w:gridCol") continue;
            double w = docx::to_number(c.attr_or("w:w", ""));
            if (!(w > 0)) ok = false;
            widths.push_back(Value(w));
        }
        if (ok && !widths.empty()) o.emplace_back("widths", Value::array(std::move(widths)));
        break;
    }
    if (t.tblPr && t.tblPr->borders) {
        const auto& b = *t.tblPr->borders;
        int set = 0, off = 0;
        // "all" is set only when all six edges are present and not nil or none, and "none" only
        // when all six are off. A mix or a missing edge adds no borders key.
        for (const auto* e : {&b.top, &b.left, &b.bottom, &b.right, &b.insideH, &b.insideV}) {
            if (!*e || !(*e)->val) continue;
            if (*(*e)->val == "nil" || *(*e)->val == "none") ++off;
            else ++set;
        }
        if (set == 6) o.emplace_back("borders", Value("all"));
        else if (off == 6) o.emplace_back("borders", Value("none"));
    }
    return Value::object(std::move(o));
}

// A grid span taken as is up to a limit: a hostile span must not make millions of covered cells.
constexpr double kMaxSpan = 64;

// The typed value comes first. A raw w:vMerge without w:val means "continue".
std::string vmerge_of(const docx::Cell& c) {
    if (!c.tcPr) return {};
    if (c.tcPr->vMerge) return *c.tcPr->vMerge;
    for (const auto& x : c.tcPr->extras)
        if (x.is_element() && x.name() == "w:vMerge") return std::string(x.attr_or("w:val", "continue"));
    return {};
}

}  // namespace

model::BlockPtr Converter::table(const docx::Table& t, const docx::Block& holder) {
    std::vector<const docx::Row*> rows;
    for (const auto& it : t.rows)
        if (const auto* r = std::get_if<docx::Row>(&it.v)) rows.push_back(r);
    // The table becomes an object island when it has no rows, a row has no cells, or extras on the
    // table or a row hold content.
    bool ok = !rows.empty();
    for (const auto& x : t.extras)
        if (x.is_element() && holdsContent(x)) ok = false;
    for (const auto* r : rows) {
        bool cells = false;
        for (const auto& ci : r->cells) cells = cells || std::holds_alternative<docx::Cell>(ci.v);
        if (!cells) ok = false;
        for (const auto& x : r->extras)
            if (x.is_element() && holdsContent(x)) ok = false;
    }
    if (!ok) return blockIsland("object", "", source({&holder}));

    std::string tableId = sh_.next();
    struct GridCell {
        const docx::Cell* cell = nullptr;  // null for a covered position after a span
        std::size_t span = 1;
        std::string vmerge;
        std::string id;
        Value props = Value::empty_object();
        model::BlockList blocks;
    };
    std::vector<std::vector<GridCell>> grid(rows.size());
    std::vector<std::string> rowIds;
    bool headerRun = true;
    std::vector<Value> rowProps;
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        const docx::Row& r = *rows[ri];
        rowIds.push_back(sh_.next());
        RowFacts f = row_facts(r);
        Value::Object rp;
        // Only the unbroken run of header rows from the top is marked. A header row after a plain
        // row is not.
        headerRun = headerRun && f.header;
        if (headerRun) rp.emplace_back("header", Value(true));
        if (f.cantSplit) rp.emplace_back("cantSplit", Value(true));
        if (f.height > 0)
            rp.emplace_back("height",
                            Value::object({{"twips", Value(f.height)}, {"rule", Value(f.rule == "exact" ? "exact" : "atLeast")}}));
        rowProps.push_back(Value::object(std::move(rp)));
        for (const auto& ci : r.cells) {
            const auto* c = std::get_if<docx::Cell>(&ci.v);
            if (!c) continue;
            GridCell g;
            g.cell = c;
            if (c->tcPr && finite(c->tcPr->gridSpan) && *c->tcPr->gridSpan >= 2)
                g.span = static_cast<std::size_t>(std::min(std::floor(*c->tcPr->gridSpan), kMaxSpan));
            g.vmerge = vmerge_of(*c);
            g.id = sh_.next();
            g.blocks = blocks(c->children, &c->extras, true);
            if (g.span >= 2) g.props = Value::object({{"colSpan", Value(static_cast<double>(g.span))}});
            std::size_t span = g.span;
            grid[ri].push_back(std::move(g));
            // Each covered position gets a fresh id, the covered flag, one empty paragraph and no
            // source cell, so grid positions match grid columns.
            for (std::size_t k = 1; k < span; ++k) {
                GridCell cov;
                cov.id = sh_.next();
                cov.props = Value::object({{"covered", Value(true)}});
                cov.blocks = model::BlockList({model::paragraph_node({.id = sh_.next()})});
                grid[ri].push_back(std::move(cov));
            }
        }
    }
    // Vertical merges: a restart spans the following rows whose cell at the same grid position
    // continues it with the same column span.
    for (std::size_t ri = 0; ri < grid.size(); ++ri)
        for (std::size_t ci = 0; ci < grid[ri].size(); ++ci) {
            GridCell& g = grid[ri][ci];
            if (!g.cell || g.vmerge != "restart") continue;
            std::size_t n = 0;
            for (std::size_t rj = ri + 1; rj < grid.size(); ++rj) {
                // A row too short to reach this column stops the merge, and so does a position
                // that is covered, not "continue", or of another span.
                if (ci >= grid[rj].size()) break;
                GridCell& below = grid[rj][ci];
                if (!below.cell || below.vmerge != "continue" || below.span != g.span) break;
                ++n;
            }
            // Example: a restart in row 0 continued in rows 1 and 2 but not row 3 gets rowSpan 3.
            // In rows 1 and 2 that position is then only covered, and its own colSpan is replaced
            // too. A "continue" with no restart above stays an ordinary cell.
            if (n == 0) continue;
            g.props = g.props.with("rowSpan", Value(static_cast<double>(n + 1)));
            for (std::size_t rj = ri + 1; rj <= ri + n; ++rj)
                grid[rj][ci].props = Value::object({{"covered", Value(true)}});
        }
    std::vector<model::RowPtr> modelRows;
    for (std::size_t ri = 0; ri < grid.size(); ++ri) {
        std::vector<model::CellPtr> cells;
        for (auto& g : grid[ri])
            cells.push_back(model::cell_node({.id = g.id,
                                              .props = g.props,
                                              .blocks = g.blocks,
                                              .src = g.cell ? alias(sh_.keep, g.cell) : model::Src()}));
        modelRows.push_back(model::row_node(
            {.id = rowIds[ri], .props = rowProps[ri], .cells = std::move(cells), .src = alias(sh_.keep, rows[ri])}));
    }
    return model::table_node({.id = tableId, .props = table_props(t), .rows = std::move(modelRows), .src = alias(sh_.keep, &t)});
}

}  // namespace oru::docxdoc::detail
