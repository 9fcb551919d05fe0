/*
 * Turns property records for runs, paragraphs, tables, cells, rows, sections and content controls
 * back into their property elements inside ctx.doc. All but the content-control renderer push
 * their known children in a fixed order and hand the list to finish. finish appends the record's
 * raw extras and lets orderChildren arrange everything against the source element before wrapping
 * it. Theme colours and widths go through small shared helpers. Content-control properties follow
 * the order recorded when they were read, and produce nothing when empty.
 */
#include <algorithm>

#include "docx/render.h"
#include "docx/schema_order.h"
#include "docx/xml_util.h"

namespace oru::docx {

namespace {

// Adds the three theme attributes together, or none when there is no theme colour.
void theme_attrs(ElementBuilder& b, const std::optional<ThemeColor>& t) {
    if (!t) return;
    b.attr("w:themeColor", t->themeColor).attr("w:themeTint", t->themeTint).attr("w:themeShade", t->themeShade);
}

// kids is taken by value and extended, so callers move their list in. Raw extras go after the
// built children before ordering, which lets orderChildren interleave them. Attributes, when
// given, are copied in list order.
xml::Node finish(RenderContext& ctx, std::string_view name, Container c, std::vector<xml::Node> kids, const Extras& extras,
                 const SourceRef& source, const AttrList* attrs = nullptr) {
    kids.insert(kids.end(), extras.begin(), extras.end());
    orderChildren(c, kids, source.node);
    ElementBuilder b(name);
    if (attrs)
        for (const auto& [k, v] : *attrs) b.attr(k, v);
    b.children(kids);
    return b.build(ctx.doc);
}

// An explicit type in the record wins; otherwise defaultType is written, and an empty defaultType
// writes no type. Example: a width of 5000 with no type gives w:type="auto" for a table, "dxa" for
// a cell, and nothing for a cell margin.
xml::Node width_el(RenderContext& ctx, std::string_view name, const Width& w, std::string_view defaultType = "") {
    ElementBuilder b(name);
    b.num("w:w", w.w);
    if (w.type) b.attr("w:type", *w.type);
    else if (!defaultType.empty()) b.attr("w:type", defaultType);
    return b.build(ctx.doc);
}

}  // namespace

// name is the element to build, so one record can render under another property element name.
// Every path here returns a value.
std::optional<xml::Node> renderRunProperties(RenderContext& ctx, const RunProperties& r, std::string_view name) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    if (r.rStyle) k.push_back(val_element(d, "w:rStyle", r.rStyle));
    // Merges a single font with a per-slot list. main is the first value found for ascii, then
    // hAnsi, then cs, searched by key priority rather than list order.
    if (r.fonts || r.font) {
        ElementBuilder b("w:rFonts");
        if (r.fonts) {
            OptStr main;
            for (const char* key : {"ascii", "hAnsi", "cs"})
                for (const auto& [n, v] : *r.fonts)
                    if (!main && n == key) main = v;
            // If font is set and differs from main, the ascii, hAnsi and cs slots and their theme
            // attributes are dropped, and font fills the three slots after the kept attributes.
            // Example: fonts {eastAsia: X, hAnsi: A} with font B gives w:eastAsia="X" w:ascii="B"
            // w:hAnsi="B" w:cs="B". With font A the list is written unchanged, w: added to each
            // stored name.
            bool replace = r.font && r.font != main;
            for (const auto& [n, v] : *r.fonts) {
                if (replace && (n == "ascii" || n == "hAnsi" || n == "cs" || n == "asciiTheme" || n == "hAnsiTheme" ||
                                n == "cstheme"))
                    continue;
                b.attr("w:" + n, v);
            }
            if (replace) b.attr("w:ascii", *r.font).attr("w:hAnsi", *r.font).attr("w:cs", *r.font);
        } else {
            b.attr("w:ascii", *r.font).attr("w:hAnsi", *r.font).attr("w:cs", *r.font);
        }
        k.push_back(b.build(d));
    }
    if (r.bold) k.push_back(toggle_element(d, "w:b", *r.bold));
    if (r.italic) k.push_back(toggle_element(d, "w:i", *r.italic));
    if (r.strike) k.push_back(toggle_element(d, "w:strike", *r.strike));
    // w:color is written when either the plain value or a theme colour exists; w:u likewise when
    // any of its three parts exists.
    if (r.color || r.colorTheme) {
        ElementBuilder b("w:color");
        b.attr("w:val", r.color);
        theme_attrs(b, r.colorTheme);
        k.push_back(b.build(d));
    }
    if (r.size) k.push_back(ElementBuilder("w:sz").num("w:val", r.size).build(d));
    if (r.underline || r.underlineColor || r.underlineTheme) {
        ElementBuilder b("w:u");
        b.attr("w:val", r.underline).attr("w:color", r.underlineColor);
        theme_attrs(b, r.underlineTheme);
        k.push_back(b.build(d));
    }
    if (r.highlight) k.push_back(val_element(d, "w:highlight", r.highlight));
    if (r.vertAlign) k.push_back(val_element(d, "w:vertAlign", r.vertAlign));
    return finish(ctx, name, Container::rPr, std::move(k), r.extras, r.source);
}

xml::Node renderParagraphProperties(RenderContext& ctx, const ParagraphProperties& p, std::string_view name) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    if (p.pStyle) k.push_back(val_element(d, "w:pStyle", p.pStyle));
    if (p.keepNext) k.push_back(toggle_element(d, "w:keepNext", *p.keepNext));
    if (p.keepLines) k.push_back(toggle_element(d, "w:keepLines", *p.keepLines));
    if (p.pageBreakBefore) k.push_back(toggle_element(d, "w:pageBreakBefore", *p.pageBreakBefore));
    if (p.numPr) {
        ElementBuilder b("w:numPr");
        if (p.numPr->ilvl) b.child(ElementBuilder("w:ilvl").num("w:val", p.numPr->ilvl).build(d));
        if (p.numPr->numId) b.child(ElementBuilder("w:numId").num("w:val", p.numPr->numId).build(d));
        k.push_back(b.build(d));
    }
    if (p.spacing) {
        ElementBuilder b("w:spacing");
        // The four known spacing attributes come first, then any read attributes kept in
        // extraAttrs; w:ind below does the same.
        b.num("w:before", p.spacing->before).num("w:after", p.spacing->after).num("w:line", p.spacing->line);
        b.attr("w:lineRule", p.spacing->lineRule);
        for (const auto& [n, v] : p.spacing->extraAttrs) b.attr(n, v);
        k.push_back(b.build(d));
    }
    if (p.indent) {
        ElementBuilder b("w:ind");
        b.num("w:left", p.indent->left).num("w:right", p.indent->right);
        b.num("w:firstLine", p.indent->firstLine).num("w:hanging", p.indent->hanging);
        for (const auto& [n, v] : p.indent->extraAttrs) b.attr(n, v);
        k.push_back(b.build(d));
    }
    if (p.align) k.push_back(val_element(d, "w:jc", p.align));
    if (p.outlineLvl) k.push_back(ElementBuilder("w:outlineLvl").num("w:val", p.outlineLvl).build(d));
    if (p.rPr) k.push_back(*renderRunProperties(ctx, *p.rPr));
    return finish(ctx, name, Container::pPr, std::move(k), p.extras, p.source);
}

// Borders are written top, left, bottom, right, insideH, insideV, skipping absent sides, so a
// borders record with no sides still gives an empty w:tblBorders. Margins write start and left,
// end and right each when present, with no default width type.
xml::Node renderTableProperties(RenderContext& ctx, const TableProperties& t) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    if (t.style) k.push_back(val_element(d, "w:tblStyle", t.style));
    if (t.width) k.push_back(width_el(ctx, "w:tblW", *t.width, "auto"));
    if (t.borders) {
        ElementBuilder b("w:tblBorders");
        auto border = [&](const char* n, const std::optional<Border>& x) {
            if (!x) return;
            ElementBuilder e(n);
            e.attr("w:val", x->val).num("w:sz", x->sz).num("w:space", x->space).attr("w:color", x->color);
            for (const auto& [an, av] : x->extraAttrs) e.attr(an, av);
            b.child(e.build(d));
        };
        border("w:top", t.borders->top);
        border("w:left", t.borders->left);
        border("w:bottom", t.borders->bottom);
        border("w:right", t.borders->right);
        border("w:insideH", t.borders->insideH);
        border("w:insideV", t.borders->insideV);
        k.push_back(b.build(d));
    }
    if (t.cellMargins) {
        ElementBuilder b("w:tblCellMar");
        auto m = [&](const char* n, const std::optional<Width>& w) {
            if (w) b.child(width_el(ctx, n, *w));
        };
        m("w:top", t.cellMargins->top);
        m("w:start", t.cellMargins->start);
        m("w:left", t.cellMargins->left);
        m("w:bottom", t.cellMargins->bottom);
        m("w:end", t.cellMargins->end);
        m("w:right", t.cellMargins->right);
        k.push_back(b.build(d));
    }
    return finish(ctx, "w:tblPr", Container::tblPr, std::move(k), t.extras, t.source);
}

xml::Node renderCellProperties(RenderContext& ctx, const CellProperties& p) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    if (p.width) k.push_back(width_el(ctx, "w:tcW", *p.width, "dxa"));
    if (p.gridSpan) k.push_back(ElementBuilder("w:gridSpan").num("w:val", p.gridSpan).build(d));
    // A vMerge of "continue" is written as a bare w:vMerge, which the schema reads as continue;
    // any other value, such as "restart", goes into w:val.
    if (p.vMerge) {
        ElementBuilder b("w:vMerge");
        if (*p.vMerge != "continue") b.attr("w:val", *p.vMerge);
        k.push_back(b.build(d));
    }
    return finish(ctx, "w:tcPr", Container::tcPr, std::move(k), p.extras, p.source);
}

xml::Node renderRowProperties(RenderContext& ctx, const RowProperties& p) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    if (p.cantSplit) k.push_back(toggle_element(d, "w:cantSplit", *p.cantSplit));
    if (p.height) k.push_back(ElementBuilder("w:trHeight").num("w:val", p.height->val).attr("w:hRule", p.height->hRule).build(d));
    if (p.tblHeader) k.push_back(toggle_element(d, "w:tblHeader", *p.tblHeader));
    return finish(ctx, "w:trPr", Container::trPr, std::move(k), p.extras, p.source);
}

// Header and footer references come first, following refOrder: 'h' takes the next header reference
// and 'f' the next footer. Exhausted or other letters are skipped, and leftovers are appended
// headers first. Example: refOrder "fh" with two headers and one footer gives footer 0, header 0,
// header 1.
xml::Node renderSection(RenderContext& ctx, const Section& s) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    auto ref = [&](const char* n, const HeaderFooterRef& r) {
        // An empty reference type is written as "default".
        k.push_back(ElementBuilder(n).attr("w:type", r.type.empty() ? "default" : r.type).attr("r:id", r.rId).build(d));
    };
    std::size_t h = 0, f = 0;
    // The references in the order they were read; any others after them.
    for (char c : s.refOrder) {
        if (c == 'h' && h < s.headerReferences.size()) ref("w:headerReference", s.headerReferences[h++]);
        else if (c == 'f' && f < s.footerReferences.size()) ref("w:footerReference", s.footerReferences[f++]);
    }
    for (; h < s.headerReferences.size(); ++h) ref("w:headerReference", s.headerReferences[h]);
    for (; f < s.footerReferences.size(); ++f) ref("w:footerReference", s.footerReferences[f]);
    if (s.type) k.push_back(val_element(d, "w:type", s.type));
    if (s.pageSize) {
        ElementBuilder b("w:pgSz");
        b.num("w:w", s.pageSize->w).num("w:h", s.pageSize->h).attr("w:orient", s.pageSize->orient).num("w:code", s.pageSize->code);
        k.push_back(b.build(d));
    }
    if (s.pageMargin) {
        const auto& m = *s.pageMargin;
        ElementBuilder b("w:pgMar");
        b.num("w:top", m.top).num("w:right", m.right).num("w:bottom", m.bottom).num("w:left", m.left);
        b.num("w:header", m.header).num("w:footer", m.footer).num("w:gutter", m.gutter);
        k.push_back(b.build(d));
    }
    if (s.titlePg) k.push_back(toggle_element(d, "w:titlePg", *s.titlePg));
    // The section's read attributes go to finish so they stay on w:sectPr.
    return finish(ctx, "w:sectPr", Container::sectPr, std::move(k), s.extras, s.source, &s.attrs);
}

std::optional<xml::Node> renderSdtProperties(RenderContext& ctx, const SdtProperties& p) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    if (p.alias) k.push_back(val_element(d, "w:alias", p.alias));
    if (p.tag) k.push_back(val_element(d, "w:tag", p.tag));
    if (p.id) k.push_back(ElementBuilder("w:id").num("w:val", p.id).build(d));
    if (p.showingPlcHdr) k.push_back(toggle_element(d, "w:showingPlcHdr", *p.showingPlcHdr));
    if (p.dataBinding) {
        ElementBuilder b("w:dataBinding");
        b.attr("w:prefixMappings", p.dataBinding->prefixMappings).attr("w:xpath", p.dataBinding->xpath);
        b.attr("w:storeItemID", p.dataBinding->storeItemID);
        k.push_back(b.build(d));
    }
    // A read kind element is copied as it is and wins over kind. Otherwise kind names one of five
    // generated elements, and any other kind adds nothing. The repeatingSection title is added
    // when set, and doNotAllowInsertDeleteSection only when true.
    if (p.kindNode) {
        k.push_back(*p.kindNode);
    } else if (p.kind) {
        const std::string& kind = *p.kind;
        if (kind == "text") k.push_back(d.el("w:text"));
        else if (kind == "richText") k.push_back(d.el("w:richText"));
        else if (kind == "picture") k.push_back(d.el("w:picture"));
        else if (kind == "repeatingSectionItem") k.push_back(d.el("w15:repeatingSectionItem"));
        else if (kind == "repeatingSection") {
            ElementBuilder b("w15:repeatingSection");
            if (p.sectionTitle) b.child(ElementBuilder("w15:sectionTitle").attr("w15:val", *p.sectionTitle).build(d));
            if (p.doNotAllowInsertDeleteSection && *p.doNotAllowInsertDeleteSection)
                b.child(d.el("w15:doNotAllowInsertDeleteSection"));
            k.push_back(b.build(d));
        }
    }
    k.insert(k.end(), p.extras.begin(), p.extras.end());
    // No children at all means no w:sdtPr, and sdt_children then writes none.
    if (k.empty()) return std::nullopt;
    // A control read is written in its own order.
    if (!p.order.empty()) {
        // pos is a child's index in p.order by element name, or p.order.size() if unlisted, so
        // unlisted children sort last. stable_sort keeps the built order among equals. Example:
        // order [w:tag, w:alias] with alias, tag, id built gives tag, alias, id.
        auto pos = [&](const xml::Node& n) {
            for (std::size_t i = 0; i < p.order.size(); ++i)
                if (p.order[i] == n.name()) return i;
            return p.order.size();
        };
        std::stable_sort(k.begin(), k.end(), [&](const xml::Node& a, const xml::Node& b) { return pos(a) < pos(b); });
    }
    return ElementBuilder("w:sdtPr").children(k).build(d);
}

}  // namespace oru::docx
