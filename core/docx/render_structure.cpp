// Body, paragraphs, runs, tables, content controls, changes, fields and markers to elements.
#include <algorithm>

#include "docx/render.h"
#include "docx/schema_order.h"
#include "docx/walk.h"
#include "docx/xml_util.h"
#include "omml/omml.h"
#include "opc/errors.h"

namespace oru::docx {

namespace {

// The element name is "w:" plus kind, and the id, name, column range and displacedByCustomXml
// follow in that order.
xml::Node marker_el(RenderContext& ctx, const Marker& m) {
    ElementBuilder b("w:" + m.kind);
    b.num("w:id", m.id).attr("w:name", m.name).num("w:colFirst", m.colFirst).num("w:colLast", m.colLast);
    b.attr("w:displacedByCustomXml", m.displacedByCustomXml);
    return b.build(ctx.doc);
}

// The element name is "w:" plus the marker's name, with its read attributes in order and no
// children.
xml::Node range_el(RenderContext& ctx, const RangeMarker& m) {
    ElementBuilder b("w:" + m.name);
    for (const auto& [k, v] : m.attrs) b.attr(k, v);
    return b.build(ctx.doc);
}

// An equation record; a missing one fails as the equation writer fails for a missing record.
xml::Node render_math(RenderContext& ctx, const omml::MathPtr& math) {
    if (!math) throw opc::ParseError("math/unknown-node-type", "ooxmlMath: unknown type null", {{"type", "null"}});
    return omml::renderMathElement(ctx.doc, *math);
}

// xml:space="preserve" is set every time, so leading and trailing spaces survive. An empty value
// gives an element with no text child.
xml::Node text_el(RenderContext& ctx, std::string_view name, const std::string& value) {
    ElementBuilder b(name);
    b.attr("xml:space", "preserve");
    if (!value.empty()) b.child(ctx.doc.text(value));
    return b.build(ctx.doc);
}

// Writes a control's children in order: the rendered w:sdtPr if any, the control's raw extras,
// then w:sdtContent holding the rendered content followed by contentExtras. content is taken by
// value so callers move it in.
void sdt_children(RenderContext& ctx, const std::optional<SdtProperties>& props, const Extras& extras,
                  std::vector<xml::Node> content, const Extras& contentExtras, ElementBuilder& b) {
    if (props)
        if (auto pr = renderSdtProperties(ctx, *props)) b.child(*pr);
    b.children(extras);
    content.insert(content.end(), contentExtras.begin(), contentExtras.end());
    b.child(ElementBuilder("w:sdtContent").children(content).build(ctx.doc));
}

// Maps each run child kind to its element; any kind not listed here falls through to its raw node.
xml::Node run_child(RenderContext& ctx, const RunChild& c) {
    auto& d = ctx.doc;
    return std::visit(
        [&](const auto& x) -> xml::Node {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Text>) return text_el(ctx, "w:t", x.value);
            else if constexpr (std::is_same_v<T, DelText>) return text_el(ctx, "w:delText", x.value);
            else if constexpr (std::is_same_v<T, InstrText>) return text_el(ctx, "w:instrText", x.value);
            else if constexpr (std::is_same_v<T, Break>) return ElementBuilder("w:br").attr("w:type", x.kind).attr("w:clear", x.clear).build(d);
            else if constexpr (std::is_same_v<T, Tab>) return d.el("w:tab");
            else if constexpr (std::is_same_v<T, NoBreakHyphen>) return d.el("w:noBreakHyphen");
            else if constexpr (std::is_same_v<T, SoftHyphen>) return d.el("w:softHyphen");
            else if constexpr (std::is_same_v<T, CommentReference>) return ElementBuilder("w:commentReference").num("w:id", x.id).build(d);
            else if constexpr (std::is_same_v<T, NoteReference>) {
                ElementBuilder b(x.endnote ? "w:endnoteReference" : "w:footnoteReference");
                // customMarkFollows, when known, is written as "1" or "0" before the id.
                if (x.customMarkFollows) b.attr("w:customMarkFollows", *x.customMarkFollows ? "1" : "0");
                b.num("w:id", x.id);
                return b.build(d);
            } else if constexpr (std::is_same_v<T, FldChar>) {
                ElementBuilder b("w:fldChar");
                b.attr("w:fldCharType", x.kind);
                // dirty and fldLock are written only when true; false and absent both leave them
                // off.
                if (x.dirty && *x.dirty) b.attr("w:dirty", "1");
                if (x.fldLock && *x.fldLock) b.attr("w:fldLock", "1");
                b.children(x.extras);
                return b.build(d);
            } else if constexpr (std::is_same_v<T, Drawing>) {
                return renderDrawing(ctx, x);
            } else {
                return x.node;
            }
        },
        c);
}

}  // namespace

namespace {

// Whether every drawing of a run would be written as read: then the run's element, written as
// read, names the same pictures and ids as the records.
bool drawings_as_read(RenderContext& ctx, const Run& r) {
    // Checks only the run's direct children; drawingAsRead decides for each drawing.
    for (const auto& c : r.children)
        if (const auto* d = std::get_if<Drawing>(&c); d && !drawingAsRead(ctx, *d)) return false;
    return true;
}

bool drawings_as_read(RenderContext& ctx, const Inlines& inlines);

// Uses the walker's drawing callback. Because ok && short-circuits, drawingAsRead is not called
// again after the first false.
bool drawings_as_read(RenderContext& ctx, const Blocks& blocks) {
    bool ok = true;
    visit(blocks, ConstVisitor{nullptr, nullptr, [&](const Drawing& d) { ok = ok && drawingAsRead(ctx, d); }});
    return ok;
}

bool drawings_as_read(RenderContext& ctx, const Inlines& inlines) {
    bool ok = true;
    visit(inlines, ConstVisitor{nullptr, nullptr, [&](const Drawing& d) { ok = ok && drawingAsRead(ctx, d); }});
    return ok;
}

// The paragraph ids inside an element written as read count as written.
void note_para_ids(RenderContext& ctx, const xml::Node& n) {
    // Adds this element's w14:paraId to ctx.paraIds, then descends only through w:p, w:tr, w:tbl,
    // w:tc, w:sdt and w:sdtContent. Once registered, para_attrs leaves the same id off any element
    // built later in this context.
    if (!n.is_element()) return;
    if (auto id = n.attr("w14:paraId")) ctx.paraIds.insert(std::string(*id));
    for (const auto& c : n.children())
        if (c.is_element() && (c.name() == "w:p" || c.name() == "w:tr" || c.name() == "w:tbl" || c.name() == "w:tc" ||
                               c.name() == "w:sdt" || c.name() == "w:sdtContent"))
            note_para_ids(ctx, c);
}

}  // namespace

xml::Node renderRun(RenderContext& ctx, const Run& r) {
    // The read element is reused only when it was kept as read, is present, and each drawing in
    // the run would be written as read too; otherwise the run is rebuilt from its record.
    if (r.form.asRead && r.form.node && drawings_as_read(ctx, r)) return *r.form.node;
    ElementBuilder b("w:r");
    for (const auto& [k, v] : r.attrs) b.attr(k, v);
    if (r.rPr) b.child(*renderRunProperties(ctx, *r.rPr));
    for (const auto& c : r.children) b.child(run_child(ctx, c));
    return b.build(ctx.doc);
}

// Appends to out, which may be a builder's child list. Hyperlinks, changes, smart tags and simple
// fields render their children straight into their own builder, ahead of their raw extras.
void renderInlines(RenderContext& ctx, const Inlines& inlines, std::vector<xml::Node>& out) {
    auto& d = ctx.doc;
    for (const auto& in : inlines) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, Run>) {
                    out.push_back(renderRun(ctx, x));
                } else if constexpr (std::is_same_v<T, Hyperlink>) {
                    ElementBuilder b("w:hyperlink");
                    b.attr("r:id", x.rId).attr("w:anchor", x.anchor).attr("w:tgtFrame", x.tgtFrame);
                    b.attr("w:tooltip", x.tooltip).attr("w:docLocation", x.docLocation);
                    if (x.history) b.attr("w:history", *x.history ? "1" : "0");
                    renderInlines(ctx, x.children, b.kids());
                    b.children(x.extras);
                    out.push_back(b.build(d));
                } else if constexpr (std::is_same_v<T, Change>) {
                    // The change element is "w:" plus kind; id, author and date come before the
                    // read attributes.
                    ElementBuilder b("w:" + x.kind);
                    b.num("w:id", x.id).attr("w:author", x.author).attr("w:date", x.date);
                    for (const auto& [k, v] : x.attrs) b.attr(k, v);
                    renderInlines(ctx, x.children, b.kids());
                    b.children(x.extras);
                    out.push_back(b.build(d));
                } else if constexpr (std::is_same_v<T, InlineSdt>) {
                    ElementBuilder b("w:sdt");
                    std::vector<xml::Node> content;
                    renderInlines(ctx, x.children, content);
                    sdt_children(ctx, x.properties, x.extras, std::move(content), x.contentExtras, b);
                    out.push_back(b.build(d));
                } else if constexpr (std::is_same_v<T, SmartTag>) {
                    ElementBuilder b("w:smartTag");
                    for (const auto& [k, v] : x.attrs) b.attr(k, v);
                    // smartTagPr is a raw node placed before the children.
                    if (x.smartTagPr) b.child(*x.smartTagPr);
                    renderInlines(ctx, x.children, b.kids());
                    b.children(x.extras);
                    out.push_back(b.build(d));
                } else if constexpr (std::is_same_v<T, FldSimple>) {
                    ElementBuilder b("w:fldSimple");
                    b.attr("w:instr", x.instr);
                    if (x.dirty && *x.dirty) b.attr("w:dirty", "1");
                    for (const auto& [k, v] : x.attrs) b.attr(k, v);
                    renderInlines(ctx, x.children, b.kids());
                    b.children(x.extras);
                    out.push_back(b.build(d));
                } else if constexpr (std::is_same_v<T, Marker>) {
                    out.push_back(marker_el(ctx, x));
                } else if constexpr (std::is_same_v<T, RangeMarker>) {
                    out.push_back(range_el(ctx, x));
                } else if constexpr (std::is_same_v<T, OMath>) {
                    out.push_back(render_math(ctx, x.math));
                } else {
                    out.push_back(x.node);
                }
            },
            in.v);
    }
}

namespace {

// paraId is written only the first time this context sees it, because insert reports whether it
// was new. A repeated id, or one registered by note_para_ids, is left off. textId and the read
// attributes follow.
void para_attrs(RenderContext& ctx, ElementBuilder& b, const OptStr& paraId, const OptStr& textId, const AttrList& attrs) {
    if (paraId && ctx.paraIds.insert(*paraId).second) b.attr("w14:paraId", *paraId);
    b.attr("w14:textId", textId);
    for (const auto& [k, v] : attrs) b.attr(k, v);
}

// These names count as block content in a cell; markers and other raw nodes do not.
bool cell_has_block(const std::vector<xml::Node>& kids) {
    for (const auto& k : kids) {
        auto n = k.name();
        if (n == "w:p" || n == "w:tbl" || n == "w:sdt" || n == "w:customXml" || n == "w:altChunk") return true;
    }
    return false;
}

xml::Node render_cell(RenderContext& ctx, const Cell& c) {
    ElementBuilder b("w:tc");
    if (c.tcPr) b.child(renderCellProperties(ctx, *c.tcPr));
    std::vector<xml::Node> blocks;
    renderBlocks(ctx, c.children, blocks);
    blocks.insert(blocks.end(), c.extras.begin(), c.extras.end());
    // A cell with no block child gets an empty w:p appended after everything else, so it still
    // holds a paragraph. Example: a cell holding only markers comes out as the markers, then w:p.
    if (!cell_has_block(blocks)) blocks.push_back(ctx.doc.el("w:p"));
    b.children(blocks);
    return b.build(ctx.doc);
}

xml::Node render_row(RenderContext& ctx, const Row& r);

// Items wrapped in content controls go back into them: consecutive items of the same control (the
// same group at each level) share one "w:sdt".
template <typename Item, typename Render>
void wrap_items(RenderContext& ctx, const std::vector<const Item*>& items, std::size_t level,
                const std::vector<const std::vector<SdtLevel>*>& chains, Render render, std::vector<xml::Node>& out) {
    // chains[i] lists, outermost first, the controls item i sat in, and level is this call's
    // depth. An item with no control at this level is rendered bare. A run of consecutive items
    // sharing the group at this level becomes one w:sdt, whose content is that run wrapped again
    // at level + 1 and whose properties come from the run's first item. Example at level 0:
    // A=[g1], B=[g1,g2], C=[g3], D=none gives sdt(A, sdt(B)), sdt(C), D.
    std::size_t i = 0;
    while (i < items.size()) {
        const auto* chain = chains[i];
        if (!chain || chain->size() <= level) {
            out.push_back(render(*items[i]));
            ++i;
            continue;
        }
        int group = (*chain)[level].group;
        // Only this level's group is compared; items that differ deeper are split by the recursive
        // call.
        std::size_t j = i;
        while (j < items.size() && chains[j] && chains[j]->size() > level && (*chains[j])[level].group == group) ++j;
        std::vector<const Item*> sub(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j));
        std::vector<const std::vector<SdtLevel>*> subChains(chains.begin() + static_cast<std::ptrdiff_t>(i),
                                                            chains.begin() + static_cast<std::ptrdiff_t>(j));
        std::vector<xml::Node> content;
        wrap_items<Item>(ctx, sub, level + 1, subChains, render, content);
        const SdtLevel& lv = (*chain)[level];
        ElementBuilder b("w:sdt");
        std::optional<SdtProperties> props = lv.properties;
        sdt_children(ctx, props, lv.extras, std::move(content), lv.contentExtras, b);
        out.push_back(b.build(ctx.doc));
        i = j;
    }
}

// Pairs each item with its control chain (nullptr for none) and starts wrapping at level 0. The
// pointers point into items, which must stay unchanged until this returns.
template <typename Item, typename Render, typename ChainOf>
void render_items(RenderContext& ctx, const std::vector<Item>& items, Render render, ChainOf chainOf,
                  std::vector<xml::Node>& out) {
    std::vector<const Item*> ptrs;
    std::vector<const std::vector<SdtLevel>*> chains;
    for (const auto& it : items) {
        ptrs.push_back(&it);
        chains.push_back(chainOf(it));
    }
    wrap_items<Item>(ctx, ptrs, 0, chains, render, out);
}

// Children come in this order: raw w:tblPrEx extras, the rendered row properties, raw w:trPr
// extras, the cells with their markers, then every other raw extra.
xml::Node render_row(RenderContext& ctx, const Row& r) {
    ElementBuilder b("w:tr");
    para_attrs(ctx, b, r.paraId, r.textId, r.attrs);
    Extras rest;
    for (const auto& e : r.extras)
        if (e.name() == "w:tblPrEx") b.child(e);
    if (r.trPr) b.child(renderRowProperties(ctx, *r.trPr));
    for (const auto& e : r.extras) {
        if (e.name() == "w:trPr") b.child(e);
        else if (e.name() != "w:tblPrEx") rest.push_back(e);
    }
    render_items(
        ctx, r.cells,
        [&](const RowItem& it) {
            if (const auto* c = std::get_if<Cell>(&it.v)) return render_cell(ctx, *c);
            if (const auto* m = std::get_if<Marker>(&it.v)) return marker_el(ctx, *m);
            return range_el(ctx, std::get<RangeMarker>(it.v));
        },
        [](const RowItem& it) -> const std::vector<SdtLevel>* {
            const auto* c = std::get_if<Cell>(&it.v);
            return c && !c->sdt.empty() ? &c->sdt : nullptr;
        },
        b.kids());
    b.children(rest);
    return b.build(ctx.doc);
}

// A grid made from the rows: one column per grid unit of the widest row, widths from the first
// row with exactly that many plain cells of "dxa" widths.
xml::Node generated_grid(RenderContext& ctx, const Table& t) {
    // columns is the widest row in grid units: each plain cell adds its gridSpan when that is at
    // least 1, else 1, and markers add nothing. Example: cells with spans 2 and absent count 3.
    std::size_t columns = 0;
    for (const auto& it : t.rows)
        if (const auto* r = std::get_if<Row>(&it.v)) {
            std::size_t n = 0;
            for (const auto& ci : r->cells)
                if (const auto* c = std::get_if<Cell>(&ci.v))
                    n += c->tcPr && c->tcPr->gridSpan && *c->tcPr->gridSpan >= 1 ? static_cast<std::size_t>(*c->tcPr->gridSpan) : 1;
            columns = std::max(columns, n);
        }
    // Widths start empty and stay empty for each column if no row qualifies below.
    std::vector<OptNum> widths(columns);
    for (const auto& it : t.rows) {
        const auto* r = std::get_if<Row>(&it.v);
        if (!r) continue;
        std::vector<const Cell*> cells;
        for (const auto& ci : r->cells)
            if (const auto* c = std::get_if<Cell>(&ci.v)) cells.push_back(c);
        // A row qualifies only with exactly columns plain cells, each with a width whose span is
        // absent or 1, whose type is dxa or absent, and whose value is present and at least zero.
        // The first such row sets every width. Example: 3 columns and a row of 1000, 2000, 3000
        // dxa give those gridCol values.
        if (cells.size() != columns) continue;
        bool ok = true;
        for (const Cell* c : cells) {
            if (!c->tcPr || !c->tcPr->width || (c->tcPr->gridSpan && *c->tcPr->gridSpan != 1)) ok = false;
            else if (c->tcPr->width->type.value_or("dxa") != "dxa" || !c->tcPr->width->w || !(*c->tcPr->width->w >= 0)) ok = false;
        }
        if (!ok) continue;
        for (std::size_t i = 0; i < columns; ++i) widths[i] = cells[i]->tcPr->width->w;
        break;
    }
    ElementBuilder g("w:tblGrid");
    for (const auto& w : widths) g.child(ElementBuilder("w:gridCol").num("w:w", w).build(ctx.doc));
    return g.build(ctx.doc);
}

}  // namespace

xml::Node renderParagraph(RenderContext& ctx, const Paragraph& p) {
    // The children's drawings are checked before the read element is reused, and its paragraph ids
    // are registered so later built elements do not repeat them.
    if (p.form.asRead && p.form.node && drawings_as_read(ctx, p.children)) {
        note_para_ids(ctx, *p.form.node);
        return *p.form.node;
    }
    ElementBuilder b("w:p");
    para_attrs(ctx, b, p.paraId, p.textId, p.attrs);
    if (p.pPr) b.child(renderParagraphProperties(ctx, *p.pPr));
    renderInlines(ctx, p.children, b.kids());
    b.children(p.extras);
    return b.build(ctx.doc);
}

xml::Node renderTable(RenderContext& ctx, const Table& t) {
    if (t.form.asRead && t.form.node) {
        // The table is wrapped in a one-block list so the block walker reaches every drawing in
        // its rows and cells.
        Blocks as{Block{t}};
        if (drawings_as_read(ctx, as)) {
            note_para_ids(ctx, *t.form.node);
            return *t.form.node;
        }
    }
    ElementBuilder b("w:tbl");
    const xml::Node* rawPr = nullptr;
    const xml::Node* grid = nullptr;
    Extras rest;
    // Only the first raw w:tblPr and the first raw w:tblGrid are picked out; any repeats stay with
    // the other raw extras.
    for (const auto& e : t.extras) {
        if (e.name() == "w:tblPr" && !rawPr) rawPr = &e;
        else if (e.name() == "w:tblGrid" && !grid) grid = &e;
        else rest.push_back(e);
    }
    // One w:tblPr is written first in every case: the rendered record, else the raw one, else an
    // empty element.
    if (t.tblPr) b.child(renderTableProperties(ctx, *t.tblPr));
    else if (rawPr) b.child(*rawPr);
    else b.child(ctx.doc.el("w:tblPr"));
    // When both exist, the raw w:tblPr is kept too, first among the remaining extras, which come
    // after the grid.
    if (t.tblPr && rawPr) rest.insert(rest.begin(), *rawPr);
    // A read grid is copied; otherwise one is derived from the rows. The remaining raw extras
    // follow it, before the rows.
    b.child(grid ? *grid : generated_grid(ctx, t));
    b.children(rest);
    render_items(
        ctx, t.rows,
        [&](const TableItem& it) {
            if (const auto* r = std::get_if<Row>(&it.v)) return render_row(ctx, *r);
            if (const auto* m = std::get_if<Marker>(&it.v)) return marker_el(ctx, *m);
            return range_el(ctx, std::get<RangeMarker>(it.v));
        },
        [](const TableItem& it) -> const std::vector<SdtLevel>* {
            const auto* r = std::get_if<Row>(&it.v);
            return r && !r->sdt.empty() ? &r->sdt : nullptr;
        },
        b.kids());
    return b.build(ctx.doc);
}

void renderBlocks(RenderContext& ctx, const Blocks& blocks, std::vector<xml::Node>& out) {
    for (const auto& bl : blocks) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, Paragraph>) {
                    out.push_back(renderParagraph(ctx, x));
                } else if constexpr (std::is_same_v<T, Table>) {
                    out.push_back(renderTable(ctx, x));
                } else if constexpr (std::is_same_v<T, BlockSdt>) {
                    // Block controls render their blocks through this same function, then pass
                    // them to sdt_children.
                    ElementBuilder b("w:sdt");
                    std::vector<xml::Node> content;
                    renderBlocks(ctx, x.children, content);
                    sdt_children(ctx, x.properties, x.extras, std::move(content), x.contentExtras, b);
                    out.push_back(b.build(ctx.doc));
                } else if constexpr (std::is_same_v<T, OMathPara>) {
                    // An equation paragraph read inside a w:p goes back inside a new w:p with its
                    // ids and attributes. Otherwise the math element stands alone among the
                    // blocks.
                    if (x.inParagraph) {
                        ElementBuilder b("w:p");
                        para_attrs(ctx, b, x.paraId, x.textId, x.attrs);
                        b.child(render_math(ctx, x.math));
                        out.push_back(b.build(ctx.doc));
                    } else {
                        out.push_back(render_math(ctx, x.math));
                    }
                } else if constexpr (std::is_same_v<T, Marker>) {
                    out.push_back(marker_el(ctx, x));
                } else if constexpr (std::is_same_v<T, RangeMarker>) {
                    out.push_back(range_el(ctx, x));
                } else {
                    out.push_back(x.node);
                }
            },
            bl.v);
    }
}

// The background goes first, when present. The body's read attributes, then its blocks, then the
// final section properties as its last child.
xml::Node renderDocument(RenderContext& ctx, const DocumentTree& d) {
    ElementBuilder root("w:document");
    if (d.background) {
        ElementBuilder bg("w:background");
        bg.attr("w:color", d.background->color).attr("w:themeColor", d.background->themeColor);
        bg.attr("w:themeTint", d.background->themeTint).attr("w:themeShade", d.background->themeShade);
        bg.children(d.background->extras);
        root.child(bg.build(ctx.doc));
    }
    ElementBuilder body("w:body");
    for (const auto& [k, v] : d.bodyAttrs) body.attr(k, v);
    renderBlocks(ctx, d.body, body.kids());
    if (d.sectPr) body.child(renderSection(ctx, *d.sectPr));
    root.child(body.build(ctx.doc));
    // Elements of the root other than the background and the body.
    root.children(d.extras);
    return root.build(ctx.doc);
}

}  // namespace oru::docx
