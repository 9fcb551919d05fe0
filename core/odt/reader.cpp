/*
 * Turns the element tree of an ODT body into the document tree. parseBody and parseNode send block
 * elements to the paragraph, list, section and table parsers. Paragraphs, spans and links take
 * their inline content through parseRuns, while text boxes, notes and cells recurse into
 * parseBody. Each parser lifts the attributes it understands into fields and keeps the rest in
 * extras; most nodes also record their source element through asRead, so they can be written back
 * as read. Styles are looked up in the shared StyleResolver, whose consumed counts grow as spans,
 * lists and grid tables reduce to flags.
 */
#include "odt/reader.h"

#include <charconv>

#include "odf/errors.h"

namespace oru::odt {

namespace {

std::optional<std::string> str(std::optional<std::string_view> v) {
    if (!v) return std::nullopt;
    return std::string(*v);
}

// A count attribute ("text:c", "table:number-columns-repeated"): taken when above 1, else the
// attribute stays among the kept ones so that it is written back as it was.
bool takeCount(const xml::Attr& a, std::int64_t& out, const odf::BoundOptions* bound = nullptr) {
    // Example: "3" is taken, while "1", "0", "-2", "" and "3x" are not. A value above the bound's
    // max throws a limit ParseError before out is changed.
    std::int64_t v = 0;
    auto s = a.value;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v <= 1) return false;
    if (bound && bound->max && v > *bound->max)
        throw odf::ParseError("odf/parse-error/limit",
                              bound->module + ": " + bound->label + " " + std::to_string(v) + " exceeds max " +
                                  std::to_string(*bound->max),
                              {bound->module, "content.xml", bound->label, static_cast<double>(*bound->max), static_cast<double>(v)});
    out = v;
    return true;
}

}  // namespace

Nodes BodyReader::parseBody(const xml::Node& parent) {
    Nodes out;
    // Text directly under the parent is dropped. Each element gives exactly one node, with
    // unrecognized ones kept as Unknown.
    for (const auto& c : parent.children())
        if (c.is_element()) out.push_back(parseNode(c));
    return out;
}

NodePtr BodyReader::parseNode(const xml::Node& el) {
    auto n = el.name();
    if (n == "text:p") return parseParagraph(el, false);
    if (n == "text:h") return parseParagraph(el, true);
    if (n == "text:list") return parseList(el, 1, {});
    if (n == "text:section") return parseSection(el);
    if (n == "table:table") return parseTable(el);
    // A soft page break has no fields of its own: all of its attributes and element children go to
    // extras.
    if (n == "text:soft-page-break") {
        auto b = std::make_shared<SoftPageBreak>();
        b->asRead.set(el);
        b->extras.attrs.assign(el.attrs().begin(), el.attrs().end());
        for (const auto& c : el.children())
            if (c.is_element()) b->extras.children.push_back(c);
        return b;
    }
    // Any other block element is kept whole, to be written back as it stands.
    auto u = std::make_shared<Unknown>();
    u->element = el;
    return u;
}

NodePtr BodyReader::parseParagraph(const xml::Node& el, bool heading) {
    auto p = std::make_shared<Paragraph>(heading ? NodeType::heading : NodeType::paragraph);
    p->asRead.set(el);
    for (const auto& a : el.attrs()) {
        if (a.name == "text:style-name") {
            p->styleName = std::string(a.value);
        } else if (heading && a.name == "text:outline-level") {
            std::int64_t v = 0;
            auto [ptr, ec] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), v);
            // Example: "3" gives 3, while "0", "-1", "abc" or "2.5" give 1. On a plain paragraph
            // the attribute is not read and stays in extras.
            p->outlineLevel = (ec == std::errc() && ptr == a.value.data() + a.value.size() && v > 0) ? v : 1;
        } else {
            p->extras.attrs.push_back(a);
        }
    }
    // Inline elements that parseRuns leaves over are collected in the paragraph's extras, apart
    // from their place in the text.
    p->runs = parseRuns(el, false, false, p->extras);
    return p;
}

// Each text node becomes a TextRun. A text:a inside a link is not parsed as a link, and frames and
// notes become runs only when their options are set. Any other element stays in place as an
// ElementRun when elementsInRuns is set or inside a span; otherwise it goes to sink and loses its
// position among the runs.
Runs BodyReader::parseRuns(const xml::Node& parent, bool inSpan, bool inLink, Extras& sink) {
    Runs out;
    for (const auto& c : parent.children()) {
        if (c.is_text()) {
            auto t = std::make_shared<TextRun>();
            t->value = std::string(c.value());
            out.push_back(t);
            continue;
        }
        auto n = c.name();
        if (n == "text:span") {
            out.push_back(parseSpan(c, inLink));
        } else if (n == "text:s") {
            auto s = std::make_shared<SpaceRun>();
            s->asRead.set(c);
            for (const auto& a : c.attrs())
                if (!(a.name == "text:c" && takeCount(a, s->count))) s->extras.attrs.push_back(a);
            for (const auto& k : c.children())
                if (k.is_element()) s->extras.children.push_back(k);
            out.push_back(s);
        } else if (n == "text:tab" || n == "text:line-break") {
            auto b = std::make_shared<BreakRun>(n == "text:tab" ? RunType::tab : RunType::line_break);
            b->asRead.set(c);
            b->extras.attrs.assign(c.attrs().begin(), c.attrs().end());
            for (const auto& k : c.children())
                if (k.is_element()) b->extras.children.push_back(k);
            out.push_back(b);
        } else if (n == "text:a" && !inLink) {
            out.push_back(parseLink(c));
        } else if (n == "draw:frame" && options_.framesInRuns) {
            out.push_back(parseFrame(c));
        } else if (n == "text:note" && options_.notes) {
            out.push_back(parseNote(c));
        } else if (options_.elementsInRuns || inSpan) {
            auto e = std::make_shared<ElementRun>();
            e->element = c;
            out.push_back(e);
        } else {
            sink.children.push_back(c);
        }
    }
    return out;
}

RunPtr BodyReader::parseSpan(const xml::Node& el, bool inLink) {
    auto s = std::make_shared<SpanRun>();
    s->asRead.set(el);
    for (const auto& a : el.attrs()) {
        if (a.name == "text:style-name")
            s->styleName = std::string(a.value);
        else
            s->extras.attrs.push_back(a);
    }
    if (s->styleName) {
        bool automatic = false;
        // Flags apply to named styles too, but only an automatic style's name is dropped. A named
        // style keeps its name beside the flags.
        if (auto f = styles_.textFlags(*s->styleName, automatic)) {
            s->bold = f->bold;
            s->italic = f->italic;
            s->strike = f->strike;
            s->monospace = f->monospace;
            // The writer makes an equivalent style for the flags.
            if (automatic) s->styleName.reset();
        }
    }
    // A span with only text children keeps its text in value. Once any element child appears, the
    // whole content is parsed as runs with inSpan set, so unhandled elements stay in place.
    bool hasElements = false;
    for (const auto& c : el.children()) hasElements = hasElements || c.is_element();
    if (hasElements) {
        s->runs = parseRuns(el, true, inLink, s->extras);
    } else {
        s->value = el.text_content();
    }
    return s;
}

// An xlink:type of "simple" is dropped, while any other value is kept in extras. The content is
// parsed with inLink set, so an inner text:a is not made a nested link.
RunPtr BodyReader::parseLink(const xml::Node& el) {
    auto l = std::make_shared<LinkRun>();
    l->asRead.set(el);
    bool otherType = false;
    for (const auto& a : el.attrs()) {
        if (a.name == "xlink:href") {
            l->href = std::string(a.value);
        } else if (a.name == "xlink:type" && a.value == "simple") {
        } else {
            otherType = otherType || a.name == "xlink:type";
            l->extras.attrs.push_back(a);
        }
    }
    l->runs = parseRuns(el, false, true, l->extras);
    return l;
}

RunPtr BodyReader::parseFrame(const xml::Node& el) {
    auto f = std::make_shared<FrameRun>();
    f->asRead.set(el);
    for (const auto& a : el.attrs()) {
        auto n = a.name;
        if (n == "text:anchor-type") f->anchorType = std::string(a.value);
        else if (n == "draw:name") f->name = std::string(a.value);
        else if (n == "draw:style-name") f->styleName = std::string(a.value);
        else if (n == "svg:width") f->width = std::string(a.value);
        else if (n == "svg:height") f->height = std::string(a.value);
        else if (n == "svg:x") f->x = std::string(a.value);
        else if (n == "svg:y") f->y = std::string(a.value);
        else f->extras.attrs.push_back(a);
    }
    // The index counts element children, so childIndex records where the one parsed child sat
    // among the kept extras. Example: an unknown element followed by a draw:image gives childIndex
    // 1. Only the first image, text box or object is parsed; later ones go to extras.
    std::size_t index = 0;
    for (const auto& c : el.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        bool kind = n == "draw:image" || n == "draw:text-box" || n == "draw:object" || n == "draw:object-ole";
        if (!kind || f->child) {
            f->extras.children.push_back(c);
            ++index;
            continue;
        }
        FrameChild ch;
        if (n == "draw:image") {
            ch.kind = FrameChild::Kind::image;
            // draw:mime-type takes precedence. loext:mime-type is read only when draw:mime-type is
            // absent, and mimeAttr then records which attribute it came from. The other xlink
            // attributes besides href are dropped.
            bool hasDraw = c.attr("draw:mime-type").has_value();
            for (const auto& a : c.attrs()) {
                if (a.name == "xlink:href") ch.href = std::string(a.value);
                else if (a.name == "draw:mime-type") ch.mimeType = std::string(a.value);
                else if (a.name == "loext:mime-type" && !hasDraw) {
                    ch.mimeType = std::string(a.value);
                    ch.mimeAttr = "loext:mime-type";
                } else if (a.name == "xlink:type" || a.name == "xlink:show" || a.name == "xlink:actuate") {
                } else {
                    ch.extras.attrs.push_back(a);
                }
            }
            for (const auto& k : c.children())
                if (k.is_element()) ch.extras.children.push_back(k);
        } else if (n == "draw:text-box") {
            // The raw attributes and children are always kept. With textBoxes set, the box is also
            // parsed into a body, and that one body is stored as both content and contentAsRead.
            ch.kind = FrameChild::Kind::text_box;
            ch.attrs.assign(c.attrs().begin(), c.attrs().end());
            ch.children.assign(c.children().begin(), c.children().end());
            if (options_.textBoxes) {
                auto body = std::make_shared<Body>();
                body->nodes = parseBody(c);
                ch.content = body;
                ch.contentAsRead = body;
            }
        } else {
            // Other frame kinds keep their tag name, their attributes and all of their children,
            // text included.
            ch.kind = FrameChild::Kind::object;
            ch.tag = std::string(n);
            ch.attrs.assign(c.attrs().begin(), c.attrs().end());
            ch.href = str(c.attr("xlink:href"));
            for (const auto& k : c.children()) ch.children.push_back(k);
        }
        f->child = std::move(ch);
        f->childIndex = index++;
    }
    return f;
}

// Any note class other than "endnote" becomes "footnote". A note with no note-body still gets an
// empty body. A later note-body replaces both the nodes and the attributes of an earlier one.
RunPtr BodyReader::parseNote(const xml::Node& el) {
    auto note = std::make_shared<NoteRun>();
    note->asRead.set(el);
    for (const auto& a : el.attrs()) {
        if (a.name == "text:id") note->id = std::string(a.value);
        else if (a.name == "text:note-class") note->noteClass = a.value == "endnote" ? "endnote" : "footnote";
        else note->extras.attrs.push_back(a);
    }
    auto body = std::make_shared<Body>();
    for (const auto& c : el.children()) {
        if (!c.is_element()) continue;
        if (c.name() == "text:note-citation") {
            note->citation = c.text_content();
            for (const auto& a : c.attrs()) {
                if (a.name == "text:label") note->label = std::string(a.value);
                else note->citationExtras.attrs.push_back(a);
            }
        } else if (c.name() == "text:note-body") {
            note->bodyExtras.attrs.assign(c.attrs().begin(), c.attrs().end());
            body->nodes = parseBody(c);
        } else {
            note->extras.children.push_back(c);
        }
    }
    note->body = body;
    return note;
}

// The level is 1 for a list reached through parseNode and grows by one for each nested list.
// enclosingStyle is the nearest list style name above, used when a nested list names none.
NodePtr BodyReader::parseList(const xml::Node& el, int level, const std::string& enclosingStyle) {
    auto l = std::make_shared<List>();
    l->asRead.set(el);
    for (const auto& a : el.attrs()) {
        if (a.name == "text:style-name") l->styleName = std::string(a.value);
        else if (a.name == "text:continue-numbering") l->continueNumbering = std::string(a.value);
        else if (a.name == "xml:id") l->id = std::string(a.value);
        else if (a.name == "text:continue-list") l->continueList = std::string(a.value);
        else l->extras.attrs.push_back(a);
    }
    if (l->styleName) {
        bool consumed = false;
        // When the style resolves, ordered is set, and numFormat too for ordered lists. The style
        // name is dropped only when the resolver reports it consumed.
        if (auto num = styles_.listNumbering(*l->styleName, consumed)) {
            l->ordered = num->ordered;
            if (num->ordered) l->numFormat = num->numFormat;
            if (consumed) l->styleName.reset();
        }
    } else if (options_.semanticStyles && !enclosingStyle.empty()) {
        if (auto num = styles_.levelNumbering(enclosingStyle, level)) {
            l->ordered = num->ordered;
            if (num->ordered) l->numFormat = num->numFormat;
        }
    }
    // Nested lists see this list's style if it is still set, and otherwise the enclosing one. So
    // once a consumed style has been reset, its nested lists fall back to the outer name.
    const std::string& inner = l->styleName ? *l->styleName : enclosingStyle;
    for (const auto& c : el.children()) {
        if (!c.is_element()) continue;
        // Children other than items and headers are kept in extras, apart from their order among
        // the items.
        if (c.name() != "text:list-item" && c.name() != "text:list-header") {
            l->extras.children.push_back(c);
            continue;
        }
        auto item = std::make_shared<ListItem>();
        item->asRead.set(c);
        item->header = c.name() == "text:list-header";
        for (const auto& a : c.attrs()) {
            if (a.name == "text:start-value") item->startValue = std::string(a.value);
            else if (a.name == "xml:id") item->id = std::string(a.value);
            else item->extras.attrs.push_back(a);
        }
        for (const auto& k : c.children()) {
            if (!k.is_element()) continue;
            // Nested lists pass down level and style. Any other child goes through parseNode like
            // a body node.
            if (k.name() == "text:list") item->children.push_back(parseList(k, level + 1, inner));
            else item->children.push_back(parseNode(k));
        }
        l->items.push_back(item);
    }
    return l;
}

// A section's body is parsed like any other body, with its name and style lifted out.
NodePtr BodyReader::parseSection(const xml::Node& el) {
    auto s = std::make_shared<Section>();
    s->asRead.set(el);
    for (const auto& a : el.attrs()) {
        if (a.name == "text:name") s->name = std::string(a.value);
        else if (a.name == "text:style-name") s->styleName = std::string(a.value);
        else s->extras.attrs.push_back(a);
    }
    s->children = parseBody(el);
    return s;
}

NodePtr BodyReader::parseTable(const xml::Node& el) {
    auto t = std::make_shared<Table>();
    t->asRead.set(el);
    for (const auto& a : el.attrs()) {
        if (a.name == "table:name") t->name = std::string(a.value);
        else if (a.name == "table:style-name") t->styleName = std::string(a.value);
        else t->extras.attrs.push_back(a);
    }
    // started turns true at the first column, header-rows group or row. Before that, unknown
    // children and soft page breaks go to extras, and extrasLead counts how many of them lead.
    bool started = false;
    bool pendingBreak = false;
    // A pending break is recorded as the index of the row that follows it. Example: row, break,
    // row gives softPageBreaks [1], and a trailing break records the row count.
    auto addRow = [&](const xml::Node& r) {
        if (pendingBreak) t->softPageBreaks.push_back(t->rows.size());
        pendingBreak = false;
        t->rows.push_back(parseRow(r));
    };
    for (const auto& c : el.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        if (n == "table:table-column") {
            started = true;
            Column col;
            for (const auto& a : c.attrs()) {
                if (a.name == "table:style-name") col.styleName = std::string(a.value);
                else if (a.name == "table:default-cell-style-name") col.defaultCellStyleName = std::string(a.value);
                else if (a.name == "table:visibility") col.visibility = std::string(a.value);
                else if (a.name == "table:number-columns-repeated" && takeCount(a, col.repeated)) {
                } else col.extras.attrs.push_back(a);
            }
            for (const auto& k : c.children())
                if (k.is_element()) col.extras.children.push_back(k);
            t->columns.push_back(std::move(col));
        } else if (n == "table:table-header-rows" && t->rows.empty() && t->headerRows == 0) {
            started = true;
            t->headerRowsExtras.attrs.assign(c.attrs().begin(), c.attrs().end());
            for (const auto& r : c.children()) {
                if (!r.is_element()) continue;
                if (r.name() == "table:table-row") {
                    addRow(r);
                    ++t->headerRows;
                } else if (r.name() == "text:soft-page-break") {
                    pendingBreak = true;
                } else {
                    t->headerRowsExtras.children.push_back(r);
                }
            }
        } else if (n == "table:table-row") {
            started = true;
            addRow(c);
        } else if (n == "text:soft-page-break" && started) {
            pendingBreak = true;
        } else {
            t->extras.children.push_back(c);
            if (!started) t->extrasLead = t->extras.children.size();
        }
    }
    if (pendingBreak) t->softPageBreaks.push_back(t->rows.size());

    // A grid: every uncovered cell bordered by an automatic style the registry stands for.
    bool grid = !t->rows.empty();
    std::size_t uncovered = 0;
    for (const auto& r : t->rows)
        for (const auto& c : r->cells) {
            if (c->covered) continue;
            ++uncovered;
            if (!c->styleName || !styles_.borderedCell(*c->styleName)) grid = false;
        }
    if (grid && uncovered > 0) {
        t->grid = true;
        // Rows and cells are shared as const, so they are copied before their style names are
        // reset, and asRead.keep carries the read element over to each copy. Each uncovered cell
        // adds one use to its style's consumed count.
        for (auto& r : t->rows) {
            auto row = std::make_shared<Row>(*r);
            row->asRead.keep(r->asRead);
            for (auto& c : row->cells) {
                if (c->covered) continue;
                ++styles_.consumed[*c->styleName];
                auto cell = std::make_shared<Cell>(*c);
                cell->asRead.keep(c->asRead);
                cell->styleName.reset();
                c = cell;
            }
            r = row;
        }
        // The table style is reduced only for a grid, and only when it holds nothing but margins
        // alignment.
        if (t->styleName && styles_.marginsTable(*t->styleName)) {
            ++styles_.consumed[*t->styleName];
            t->styleName.reset();
        }
    }
    return t;
}

std::shared_ptr<const Row> BodyReader::parseRow(const xml::Node& el) {
    auto r = std::make_shared<Row>();
    r->asRead.set(el);
    // A row repeat above maxRepeat throws. Without maxRepeat any count above 1 is taken.
    odf::BoundOptions bound;
    bound.module = "row";
    bound.label = "number-rows-repeated";
    bound.max = options_.maxRepeat;
    for (const auto& a : el.attrs()) {
        if (a.name == "table:style-name") r->styleName = std::string(a.value);
        else if (a.name == "table:visibility") r->visibility = std::string(a.value);
        else if (a.name == "table:number-rows-repeated" && takeCount(a, r->repeated, &bound)) {
        } else r->extras.attrs.push_back(a);
    }
    for (const auto& c : el.children()) {
        if (!c.is_element()) continue;
        if (c.name() == "table:table-cell" || c.name() == "table:covered-table-cell")
            r->cells.push_back(parseCell(c));
        else
            r->extras.children.push_back(c);
    }
    return r;
}

// The value attribute is chosen before the attributes are read. It is the one named by the value
// type when present, else office:value, else the first present of the four typed attributes.
// Example: value type "date" with no office:date-value but with an office:string-value takes
// office:string-value.
std::shared_ptr<const Cell> BodyReader::parseCell(const xml::Node& el) {
    auto c = std::make_shared<Cell>();
    c->asRead.set(el);
    c->covered = el.name() == "table:covered-table-cell";
    auto vt = el.attr("office:value-type");
    std::string_view typed;
    if (vt) {
        if (*vt == "date") typed = "office:date-value";
        else if (*vt == "time") typed = "office:time-value";
        else if (*vt == "boolean") typed = "office:boolean-value";
        else if (*vt == "string") typed = "office:string-value";
    }
    if (!typed.empty() && el.attr(typed)) c->valueAttr = std::string(typed);
    else if (el.attr("office:value")) c->valueAttr = "office:value";
    else
        for (std::string_view n : {"office:string-value", "office:date-value", "office:time-value", "office:boolean-value"})
            if (el.attr(n)) {
                c->valueAttr = std::string(n);
                break;
            }
    odf::BoundOptions bound;
    bound.module = "cell";
    bound.label = "number-columns-repeated";
    bound.max = options_.maxRepeat;
    // Typed value attributes other than the chosen one stay in extras. Only the column repeat is
    // bounded by maxRepeat, while spans are taken when above 1.
    for (const auto& a : el.attrs()) {
        auto n = a.name;
        if (n == "table:style-name") c->styleName = std::string(a.value);
        else if (n == "office:value-type") c->valueType = std::string(a.value);
        else if (!c->valueAttr.empty() && n == c->valueAttr) c->value = std::string(a.value);
        else if (n == "office:currency") c->currency = std::string(a.value);
        else if (n == "table:formula") c->formula = std::string(a.value);
        else if (n == "table:number-columns-repeated" && takeCount(a, c->repeated, &bound)) {
        } else if (n == "table:number-columns-spanned" && takeCount(a, c->colSpan)) {
        } else if (n == "table:number-rows-spanned" && takeCount(a, c->rowSpan)) {
        } else c->extras.attrs.push_back(a);
    }
    // Cell content is parsed as a body, so paragraphs, lists and nested tables keep their
    // structure.
    c->children = parseBody(el);
    return c;
}

}  // namespace oru::odt
