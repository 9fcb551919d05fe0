/*
 * Renders the document tree back into xml::Node records owned by doc_. A node, run, list item,
 * cell or row that still carries its as-read element is emitted unchanged. Otherwise its element
 * is rebuilt through odf::buildElement from typed fields, then kept extras attributes, then kept
 * extras children. Containers recurse through renderBody and renderRuns, so sections, list items,
 * cells, text boxes and note bodies nest to any depth. Elements without an explicit style name ask
 * registry_ for a generated one where the tree gives enough to choose it, and version_ decides one
 * attribute name on images.
 */
#include "odt/writer.h"

#include <cstdlib>

#include "odf/errors.h"

namespace oru::odt {

using odf::OwnedAttr;

namespace {

// Kept attributes are appended after the typed ones, so buildElement receives the typed attributes
// first; both overloads copy names and values into owned strings.
void addKept(std::vector<OwnedAttr>& attrs, const Extras& extras) {
    for (const auto& a : extras.attrs) attrs.push_back({std::string(a.name), std::string(a.value)});
}
void addKept(std::vector<OwnedAttr>& attrs, const std::vector<xml::Attr>& kept) {
    for (const auto& a : kept) attrs.push_back({std::string(a.name), std::string(a.value)});
}
// Linear search over the kept attributes for an exact qualified name.
bool hasAttr(const Extras& extras, std::string_view name) {
    for (const auto& a : extras.attrs)
        if (a.name == name) return true;
    return false;
}
// Writes the attribute only when the optional is set; a set but empty string is still written.
void opt(std::vector<OwnedAttr>& attrs, const char* name, const std::optional<std::string>& v) {
    if (v) attrs.push_back({name, *v});
}

}  // namespace

std::vector<xml::Node> BodyWriter::renderBody(const Nodes& nodes) {
    std::vector<xml::Node> out;
    out.reserve(nodes.size());
    for (const auto& n : nodes) out.push_back(renderNode(*n));
    return out;
}

xml::Node BodyWriter::renderNode(const BodyNode& node) {
    // While an as-read element is present, the typed fields are ignored entirely, so edits to them
    // are not rendered.
    if (const xml::Node* e = node.asRead.get()) return *e;
    switch (node.type) {
        case NodeType::paragraph:
        case NodeType::heading:
            return renderParagraph(static_cast<const Paragraph&>(node));
        case NodeType::list:
            return renderList(static_cast<const List&>(node));
        case NodeType::section:
            return renderSection(static_cast<const Section&>(node));
        case NodeType::table:
            return renderTable(static_cast<const Table&>(node));
        case NodeType::soft_page_break: {
            const auto& b = static_cast<const SoftPageBreak&>(node);
            std::vector<OwnedAttr> attrs;
            addKept(attrs, b.extras);
            return odf::buildElement(doc_, "text:soft-page-break", attrs, b.extras.children);
        }
        case NodeType::unknown:
            return static_cast<const Unknown&>(node).element;
    }
    // Reached only for a type value outside the listed cases; gives a default-constructed node.
    return {};
}

xml::Node BodyWriter::renderParagraph(const Paragraph& p) {
    bool heading = p.type == NodeType::heading;
    std::vector<OwnedAttr> attrs;
    opt(attrs, "text:style-name", p.styleName);
    // An outline level of 0 or below is written as 1.
    if (heading) attrs.push_back({"text:outline-level", std::to_string(p.outlineLevel > 0 ? p.outlineLevel : 1)});
    addKept(attrs, p.extras);
    std::vector<xml::Node> kids;
    renderRuns(p.runs, kids);
    // Kept children follow the rendered runs.
    kids.insert(kids.end(), p.extras.children.begin(), p.extras.children.end());
    return odf::buildElement(doc_, heading ? "text:h" : "text:p", attrs, kids);
}

void BodyWriter::renderRuns(const Runs& runs, std::vector<xml::Node>& out) {
    for (const auto& r : runs) out.push_back(renderRun(*r));
}

xml::Node BodyWriter::renderRun(const Run& run) {
    if (const xml::Node* e = run.asRead.get()) return *e;
    switch (run.type) {
        case RunType::text:
            return doc_.text(static_cast<const TextRun&>(run).value);
        case RunType::span: {
            const auto& s = static_cast<const SpanRun&>(run);
            std::vector<OwnedAttr> attrs;
            // An explicit style name wins. Otherwise the bold, italic, strike and monospace flags
            // pick a generated text style, and a span with none of them set gets no style
            // attribute.
            if (s.styleName) {
                attrs.push_back({"text:style-name", *s.styleName});
            } else {
                TextFlags f{s.bold, s.italic, s.strike, s.monospace};
                if (f.any()) attrs.push_back({"text:style-name", registry_.textStyle(f)});
            }
            addKept(attrs, s.extras);
            std::vector<xml::Node> kids;
            // Nested runs take precedence over the plain value. An empty or absent value adds no
            // text node, giving an empty span.
            if (s.runs)
                renderRuns(*s.runs, kids);
            else if (s.value && !s.value->empty())
                kids.push_back(doc_.text(*s.value));
            kids.insert(kids.end(), s.extras.children.begin(), s.extras.children.end());
            return odf::buildElement(doc_, "text:span", attrs, kids);
        }
        case RunType::space: {
            const auto& s = static_cast<const SpaceRun&>(run);
            std::vector<OwnedAttr> attrs;
            // A count of 1 or less writes no text:c attribute.
            if (s.count > 1) attrs.push_back({"text:c", std::to_string(s.count)});
            addKept(attrs, s.extras);
            return odf::buildElement(doc_, "text:s", attrs, s.extras.children);
        }
        case RunType::tab:
        case RunType::line_break: {
            const auto& b = static_cast<const BreakRun&>(run);
            std::vector<OwnedAttr> attrs;
            addKept(attrs, b.extras);
            return odf::buildElement(doc_, run.type == RunType::tab ? "text:tab" : "text:line-break", attrs, b.extras.children);
        }
        case RunType::link: {
            const auto& l = static_cast<const LinkRun&>(run);
            std::vector<OwnedAttr> attrs;
            // xlink:type is added only when the kept attributes lack it, so the element never
            // carries it twice.
            if (!hasAttr(l.extras, "xlink:type")) attrs.push_back({"xlink:type", "simple"});
            attrs.push_back({"xlink:href", l.href});
            addKept(attrs, l.extras);
            std::vector<xml::Node> kids;
            renderRuns(l.runs, kids);
            kids.insert(kids.end(), l.extras.children.begin(), l.extras.children.end());
            return odf::buildElement(doc_, "text:a", attrs, kids);
        }
        case RunType::frame:
            return renderFrame(static_cast<const FrameRun&>(run));
        case RunType::note:
            return renderNote(static_cast<const NoteRun&>(run));
        case RunType::element:
            return static_cast<const ElementRun&>(run).element;
    }
    return {};
}

xml::Node BodyWriter::renderFrame(const FrameRun& f) {
    std::vector<OwnedAttr> attrs;
    opt(attrs, "draw:style-name", f.styleName);
    opt(attrs, "draw:name", f.name);
    opt(attrs, "text:anchor-type", f.anchorType);
    opt(attrs, "svg:x", f.x);
    opt(attrs, "svg:y", f.y);
    opt(attrs, "svg:width", f.width);
    opt(attrs, "svg:height", f.height);
    addKept(attrs, f.extras);
    // The frame child is inserted among the kept children rather than before them, which preserves
    // its as-read position.
    std::vector<xml::Node> kids(f.extras.children);
    if (f.child) {
        const FrameChild& c = *f.child;
        xml::Node child;
        switch (c.kind) {
            case FrameChild::Kind::image: {
                std::vector<OwnedAttr> a;
                if (c.href) {
                    a.push_back({"xlink:href", *c.href});
                    a.push_back({"xlink:type", "simple"});
                    a.push_back({"xlink:show", "embed"});
                    a.push_back({"xlink:actuate", "onLoad"});
                }
                if (c.mimeType) {
                    // For a version that parses below 1.3, e.g. "1.2", a mime type read as
                    // loext:mime-type keeps that name. With no version, version 1.3 or later, or
                    // any other read name, draw:mime-type is written.
                    bool old = version_ && std::strtod(version_->c_str(), nullptr) < 1.3;
                    a.push_back({c.mimeAttr == "loext:mime-type" && old ? "loext:mime-type" : "draw:mime-type", *c.mimeType});
                }
                addKept(a, c.extras);
                child = odf::buildElement(doc_, "draw:image", a, c.extras.children);
                break;
            }
            case FrameChild::Kind::text_box: {
                std::vector<OwnedAttr> a;
                addKept(a, c.attrs);
                // The text box body is re-rendered only when content is set and differs from
                // contentAsRead; otherwise the as-read children are reused.
                if (c.content && c.content != c.contentAsRead)
                    child = odf::buildElement(doc_, "draw:text-box", a, renderBody(c.content->nodes));
                else
                    child = odf::buildElement(doc_, "draw:text-box", a, c.children);
                break;
            }
            case FrameChild::Kind::object: {
                // Object frames accept only these two tags; any other tag throws a ContractError
                // tagged drawFrame.
                if (c.tag != "draw:object" && c.tag != "draw:object-ole")
                    throw odf::ContractError("odf/contract-error/frame",
                                             "drawFrame: unknown frame child kind " + c.tag +
                                                 " (expected image, text-box or object)",
                                             {"drawFrame"});
                std::vector<OwnedAttr> a;
                addKept(a, c.attrs);
                child = odf::buildElement(doc_, c.tag, a, c.children);
                break;
            }
        }
        // The insertion point is clamped: a childIndex of 5 with two kept children puts the child
        // last, at index 2.
        std::size_t at = std::min(f.childIndex, kids.size());
        kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), child);
    }
    return odf::buildElement(doc_, "draw:frame", attrs, kids);
}

xml::Node BodyWriter::renderNote(const NoteRun& n) {
    std::vector<OwnedAttr> attrs;
    opt(attrs, "text:id", n.id);
    // The note class is always written, even when empty.
    attrs.push_back({"text:note-class", n.noteClass});
    addKept(attrs, n.extras);
    std::vector<OwnedAttr> cite;
    opt(cite, "text:label", n.label);
    addKept(cite, n.citationExtras);
    std::vector<xml::Node> citeKids;
    // An empty citation gives a note-citation element with no text. The note-body element is
    // always emitted, and is empty when there is no body.
    if (!n.citation.empty()) citeKids.push_back(doc_.text(n.citation));
    std::vector<OwnedAttr> bodyAttrs;
    addKept(bodyAttrs, n.bodyExtras);
    std::vector<xml::Node> kids{odf::buildElement(doc_, "text:note-citation", cite, citeKids),
                                odf::buildElement(doc_, "text:note-body", bodyAttrs,
                                                  n.body ? renderBody(n.body->nodes) : std::vector<xml::Node>{})};
    kids.insert(kids.end(), n.extras.children.begin(), n.extras.children.end());
    return odf::buildElement(doc_, "text:note", attrs, kids);
}

xml::Node BodyWriter::renderList(const List& l) {
    std::vector<OwnedAttr> attrs;
    // An explicit style name wins. Otherwise a set ordered flag, true or false, gets a generated
    // list style keyed by that flag and numFormat, with a missing format passed as an empty
    // string. With neither, the list has no style name.
    if (l.styleName)
        attrs.push_back({"text:style-name", *l.styleName});
    else if (l.ordered)
        attrs.push_back({"text:style-name", registry_.listStyle(*l.ordered, l.numFormat.value_or(""))});
    opt(attrs, "text:continue-numbering", l.continueNumbering);
    opt(attrs, "xml:id", l.id);
    opt(attrs, "text:continue-list", l.continueList);
    addKept(attrs, l.extras);
    std::vector<xml::Node> kids;
    for (const auto& item : l.items) {
        // List items with an as-read element are copied as they stand.
        if (const xml::Node* e = item->asRead.get()) {
            kids.push_back(*e);
            continue;
        }
        std::vector<OwnedAttr> a;
        opt(a, "text:start-value", item->startValue);
        opt(a, "xml:id", item->id);
        addKept(a, item->extras);
        std::vector<xml::Node> inner = renderBody(item->children);
        inner.insert(inner.end(), item->extras.children.begin(), item->extras.children.end());
        // A header item becomes text:list-header and any other item text:list-item, with its kept
        // children after the rendered body.
        kids.push_back(odf::buildElement(doc_, item->header ? "text:list-header" : "text:list-item", a, inner));
    }
    kids.insert(kids.end(), l.extras.children.begin(), l.extras.children.end());
    return odf::buildElement(doc_, "text:list", attrs, kids);
}

xml::Node BodyWriter::renderSection(const Section& s) {
    std::vector<OwnedAttr> attrs;
    opt(attrs, "text:style-name", s.styleName);
    opt(attrs, "text:name", s.name);
    addKept(attrs, s.extras);
    std::vector<xml::Node> kids = renderBody(s.children);
    kids.insert(kids.end(), s.extras.children.begin(), s.extras.children.end());
    return odf::buildElement(doc_, "text:section", attrs, kids);
}

xml::Node BodyWriter::renderCell(const Cell& c, bool grid) {
    if (const xml::Node* e = c.asRead.get()) return *e;
    std::vector<OwnedAttr> attrs;
    // In grid tables, every uncovered cell without its own style takes the registry's cell style.
    // Covered cells never get a generated one.
    if (c.styleName)
        attrs.push_back({"table:style-name", *c.styleName});
    else if (grid && !c.covered)
        attrs.push_back({"table:style-name", registry_.cellStyle()});
    if (c.repeated > 1) attrs.push_back({"table:number-columns-repeated", std::to_string(c.repeated)});
    if (c.colSpan > 1) attrs.push_back({"table:number-columns-spanned", std::to_string(c.colSpan)});
    if (c.rowSpan > 1) attrs.push_back({"table:number-rows-spanned", std::to_string(c.rowSpan)});
    opt(attrs, "table:formula", c.formula);
    opt(attrs, "office:value-type", c.valueType);
    if (c.value) {
        std::string attr = c.valueAttr;
        // With no recorded attribute name, the value type chooses one. "date" gives
        // office:date-value, while "time", "boolean" and "string" get their own names. Anything
        // else, e.g. "float" or no type, gives office:value.
        if (attr.empty()) {
            const std::string vt = c.valueType.value_or("");
            attr = vt == "date" ? "office:date-value" : vt == "time" ? "office:time-value"
                 : vt == "boolean" ? "office:boolean-value" : vt == "string" ? "office:string-value" : "office:value";
        }
        attrs.push_back({attr, *c.value});
    }
    opt(attrs, "office:currency", c.currency);
    addKept(attrs, c.extras);
    return odf::buildElement(doc_, c.covered ? "table:covered-table-cell" : "table:table-cell", attrs, renderBody(c.children));
}

xml::Node BodyWriter::renderTable(const Table& t) {
    std::vector<OwnedAttr> attrs;
    opt(attrs, "table:name", t.name);
    if (t.styleName)
        attrs.push_back({"table:style-name", *t.styleName});
    else if (t.grid)
        attrs.push_back({"table:style-name", registry_.tableStyle()});
    addKept(attrs, t.extras);
    std::vector<xml::Node> kids;
    // The first extrasLead kept children, clamped to how many exist, go before the columns; the
    // rest follow the rows.
    std::size_t lead = std::min(t.extrasLead, t.extras.children.size());
    kids.insert(kids.end(), t.extras.children.begin(), t.extras.children.begin() + static_cast<std::ptrdiff_t>(lead));
    bool keptGroups = false;
    // Kept column or row grouping elements hold their own columns or rows, so when any is present
    // no default column or row is synthesised.
    for (const auto& k : t.extras.children) {
        auto n = k.name();
        if (n == "table:table-columns" || n == "table:table-column-group" || n == "table:table-header-columns" ||
            n == "table:table-rows" || n == "table:table-row-group")
            keptGroups = true;
    }
    if (t.columns.empty() && !keptGroups) {
        // One column element repeated to the widest row.
        // Saturating: repeats and spans come from the file and may be absurd.
        static constexpr std::int64_t kMax = std::int64_t(1) << 40;
        // Each operand and the sum are capped at 2^40, so huge repeat or span counts cannot
        // overflow the 64-bit width.
        auto add = [](std::int64_t a, std::int64_t b) { return std::min(kMax, std::min(a, kMax) + std::min(b, kMax)); };
        // Trace: a row with a cell repeated 2 times, then a cell spanning 3, gives pos 0 and width
        // 2, then width max(2, 2 + 3) = 5. Five columns are declared even though the row steps
        // only 3.
        std::int64_t width = 1;
        for (const auto& r : t.rows) {
            std::int64_t pos = 0;
            for (const auto& c : r->cells) {
                width = std::max(width, add(pos, c->colSpan));
                pos = add(pos, c->repeated);
                width = std::max(width, pos);
            }
        }
        std::vector<OwnedAttr> a;
        // A width of 1 writes a single column with no repeat attribute.
        if (width > 1) a.push_back({"table:number-columns-repeated", std::to_string(width)});
        kids.push_back(odf::buildElement(doc_, "table:table-column", a, {}));
    }
    for (const auto& col : t.columns) {
        std::vector<OwnedAttr> a;
        opt(a, "table:style-name", col.styleName);
        if (col.repeated > 1) a.push_back({"table:number-columns-repeated", std::to_string(col.repeated)});
        opt(a, "table:visibility", col.visibility);
        opt(a, "table:default-cell-style-name", col.defaultCellStyleName);
        addKept(a, col.extras);
        kids.push_back(odf::buildElement(doc_, "table:table-column", a, col.extras.children));
    }
    // Shared cursor into softPageBreaks that only moves forward. Breaks are taken in list order,
    // and each one whose row index equals i is emitted just before row i.
    std::size_t nextBreak = 0;
    auto rowNode = [&](std::size_t i) {
        const Row& r = *t.rows[i];
        if (const xml::Node* e = r.asRead.get()) return *e;
        std::vector<OwnedAttr> a;
        opt(a, "table:style-name", r.styleName);
        if (r.repeated > 1) a.push_back({"table:number-rows-repeated", std::to_string(r.repeated)});
        opt(a, "table:visibility", r.visibility);
        addKept(a, r.extras);
        std::vector<xml::Node> cells;
        for (const auto& c : r.cells) cells.push_back(renderCell(*c, t.grid));
        // A row with no cells gets one empty cell.
        if (r.cells.empty()) cells.push_back(odf::buildElement(doc_, "table:table-cell", {}, {}));
        cells.insert(cells.end(), r.extras.children.begin(), r.extras.children.end());
        return odf::buildElement(doc_, "table:table-row", a, cells);
    };
    auto breaksBefore = [&](std::size_t i, std::vector<xml::Node>& into) {
        while (nextBreak < t.softPageBreaks.size() && t.softPageBreaks[nextBreak] == i) {
            into.push_back(doc_.el("text:soft-page-break"));
            ++nextBreak;
        }
    };
    // The header row count is clamped to the rows present. The header-rows element is still
    // written when it has kept extras but no rows.
    std::size_t header = std::min(t.headerRows, t.rows.size());
    if (header > 0 || !t.headerRowsExtras.empty()) {
        std::vector<xml::Node> hs;
        for (std::size_t i = 0; i < header; ++i) {
            // Breaks that fall before header rows land inside the header-rows element.
            breaksBefore(i, hs);
            hs.push_back(rowNode(i));
        }
        hs.insert(hs.end(), t.headerRowsExtras.children.begin(), t.headerRowsExtras.children.end());
        std::vector<OwnedAttr> a;
        addKept(a, t.headerRowsExtras);
        kids.push_back(odf::buildElement(doc_, "table:table-header-rows", a, hs));
    }
    for (std::size_t i = header; i < t.rows.size(); ++i) {
        breaksBefore(i, kids);
        kids.push_back(rowNode(i));
    }
    // Breaks indexed at the row count come after the last row.
    breaksBefore(t.rows.size(), kids);
    // A table with no rows and no kept groups gets one row holding one empty cell.
    if (t.rows.empty() && !keptGroups)
        kids.push_back(odf::buildElement(doc_, "table:table-row", {}, {odf::buildElement(doc_, "table:table-cell", {}, {})}));
    kids.insert(kids.end(), t.extras.children.begin() + static_cast<std::ptrdiff_t>(lead), t.extras.children.end());
    return odf::buildElement(doc_, "table:table", attrs, kids);
}

}  // namespace oru::odt
