// Body, paragraphs, runs, tables, content controls, changes, fields and markers.
#include <cstring>

#include "docx/parse.h"
#include "docx/xml_util.h"

namespace oru::docx {

namespace {

// Copies each attribute name and value into owned strings, in document order, so the record can
// reproduce them exactly as they were read.
AttrList all_attrs(const xml::Node& n) {
    AttrList out;
    for (const auto& a : n.attrs()) out.emplace_back(std::string(a.name), std::string(a.value));
    return out;
}

// Range-like elements matched here are kept only as their kind and full attribute list. Matching
// is exact on the prefixed name, so the same element under another prefix is not recognised.
bool is_range_marker(std::string_view n) {
    static const char* names[] = {"w:moveFromRangeStart", "w:moveFromRangeEnd", "w:moveToRangeStart", "w:moveToRangeEnd",
                                  "w:customXmlInsRangeStart", "w:customXmlInsRangeEnd", "w:customXmlDelRangeStart",
                                  "w:customXmlDelRangeEnd", "w:customXmlMoveFromRangeStart", "w:customXmlMoveFromRangeEnd",
                                  "w:customXmlMoveToRangeStart", "w:customXmlMoveToRangeEnd", "w:permStart", "w:permEnd",
                                  "w:proofErr"};
    for (const char* s : names)
        if (n == s) return true;
    return false;
}

// Bookmarks and comment ranges with the attributes the record holds; nothing for another form.
std::optional<Marker> parse_marker(const xml::Node& n) {
    auto name = n.name();
    // start selects which of the two allowed attribute sets is checked below.
    bool start = name == "w:bookmarkStart";
    if (!(start || name == "w:bookmarkEnd" || name == "w:commentRangeStart" || name == "w:commentRangeEnd"))
        return std::nullopt;
    // An element with content is not a plain marker, so the caller's later branches handle it.
    if (has_content(n)) return std::nullopt;
    if (start ? !attrs_within(n, {"w:id", "w:name", "w:colFirst", "w:colLast", "w:displacedByCustomXml"})
              : !attrs_within(n, {"w:id", "w:displacedByCustomXml"}))
        return std::nullopt;
    // Written back as w:id, w:name, w:colFirst, w:colLast, w:displacedByCustomXml: other orders stay raw.
    static const std::string_view order[] = {"w:id", "w:name", "w:colFirst", "w:colLast", "w:displacedByCustomXml"};
    // at only moves forward through order, so the attributes must form a subsequence of it. For
    // example, w:id then w:colLast passes (at goes to 0, then 3). w:name then w:id fails: at sits
    // at 1, cannot return to 0, and reaches 5.
    std::size_t at = 0;
    for (const auto& a : n.attrs()) {
        while (at < 5 && order[at] != a.name) ++at;
        if (at == 5) return std::nullopt;
    }
    Marker m;
    // kind keeps the element name after local_of, so each of the four accepted names gives its own
    // kind.
    m.kind = std::string(local_of(name));
    m.id = opt_num(n, "w:id");
    m.name = opt_attr(n, "w:name");
    m.colFirst = opt_num(n, "w:colFirst");
    m.colLast = opt_num(n, "w:colLast");
    m.displacedByCustomXml = opt_attr(n, "w:displacedByCustomXml");
    return m;
}

// Range markers keep every attribute in order. Their content is not inspected.
RangeMarker parse_range_marker(const xml::Node& n) { return RangeMarker{std::string(local_of(n.name())), all_attrs(n)}; }

// Uses the same forward-only walk as parse_marker. The result is true when the attributes appear
// as a subsequence of order, and an element with no attributes always passes. With order
// {"w:type", "w:clear"}, w:clear alone passes, but w:clear followed by w:type fails.
bool attrs_in_order(const xml::Node& n, std::initializer_list<std::string_view> order) {
    auto it = order.begin();
    for (const auto& a : n.attrs()) {
        while (it != order.end() && *it != a.name) ++it;
        if (it == order.end()) return false;
    }
    return true;
}

// A text-like run child ("w:t"): the value, when the element is plain text.
bool plain_text_element(const xml::Node& c) {
    // Only xml:space is allowed as an attribute. Text children are fine, but any child element
    // keeps the node raw.
    if (!attrs_within(c, {"xml:space"})) return false;
    for (const auto& k : c.children())
        if (k.is_element()) return false;
    return true;
}

std::optional<RunChild> parse_run_child(const ParseContext& ctx, const xml::Node& c) {
    auto n = c.name();
    // empty means no attributes and no content. It gates the elements that carry no data at all.
    bool empty = c.attrs().empty() && !has_content(c);
    // The three text-like elements become typed values holding their text content. If their shape
    // check fails they match nothing below, return nullopt, and parseRun keeps them as Unknown.
    if (n == "w:t" && plain_text_element(c)) return Text{c.text_content()};
    if (n == "w:delText" && plain_text_element(c)) return DelText{c.text_content()};
    if (n == "w:instrText" && plain_text_element(c)) return InstrText{c.text_content()};
    // Both break attributes are optional but must appear as type before clear. w:clear before
    // w:type leaves the element raw.
    if (n == "w:br" && !has_content(c) && attrs_in_order(c, {"w:type", "w:clear"}))
        return Break{opt_attr(c, "w:type"), opt_attr(c, "w:clear")};
    if (n == "w:tab" && empty) return Tab{};
    if (n == "w:noBreakHyphen" && empty) return NoBreakHyphen{};
    if (n == "w:softHyphen" && empty) return SoftHyphen{};
    // A comment reference may carry only w:id and no content.
    if (n == "w:commentReference" && !has_content(c) && attrs_within(c, {"w:id"}))
        return CommentReference{opt_num(c, "w:id")};
    // Footnote and endnote references share one record. The endnote flag tells them apart, and
    // attributes must come as customMarkFollows before id.
    if ((n == "w:footnoteReference" || n == "w:endnoteReference") && !has_content(c) &&
        attrs_in_order(c, {"w:customMarkFollows", "w:id"})) {
        NoteReference r;
        r.endnote = n == "w:endnoteReference";
        r.id = opt_num(c, "w:id");
        // The toggle is set only when the attribute is present, so an absent attribute and an
        // explicit value stay distinct.
        if (c.attr("w:customMarkFollows")) r.customMarkFollows = toggle_value_attr(c, "w:customMarkFollows");
        return r;
    }
    // Unlike the other run children, fldChar may have content. Its child elements are kept as
    // extras so they can be written back.
    if (n == "w:fldChar" && attrs_in_order(c, {"w:fldCharType", "w:dirty", "w:fldLock"})) {
        FldChar f;
        f.kind = opt_attr(c, "w:fldCharType");
        if (c.attr("w:dirty")) f.dirty = toggle_value_attr(c, "w:dirty");
        if (c.attr("w:fldLock")) f.fldLock = toggle_value_attr(c, "w:fldLock");
        f.extras = child_elements(c);
        return f;
    }
    // Every w:drawing goes to parseDrawing, whatever its attributes.
    if (n == "w:drawing") return parseDrawing(c);
    // The alternate-content wrapper is unpacked only when the context requests it and the wrapper
    // has no attributes. Otherwise it falls through to nullopt.
    if (n == "mc:AlternateContent" && ctx.chooseAlternateDrawings && c.attrs().empty()) {
        const xml::Node* choice = nullptr;
        const xml::Node* fallback = nullptr;
        // Counting, not just remembering, lets a second Choice or Fallback reject the whole
        // wrapper.
        int choices = 0, fallbacks = 0;
        bool other = false;
        for (const auto& k : c.children()) {
            if (!k.is_element()) continue;
            if (k.name() == "mc:Choice") ++choices, choice = &k;
            else if (k.name() == "mc:Fallback") ++fallbacks, fallback = &k;
            else other = true;
        }
        // The accepted shape is only Choice and Fallback elements, exactly one Choice, at most one
        // Fallback, and no Choice attribute other than Requires. For example, Choice, Fallback,
        // Choice gives choices == 2 and stays raw.
        if (!other && choices == 1 && fallbacks <= 1 && attrs_within(*choice, {"Requires"})) {
            auto req = choice->attr_or("Requires", "");
            auto kids = child_elements(*choice);
            // The Choice must require one of the three listed values and hold exactly one element,
            // a w:drawing. That drawing becomes the result, and the Requires value and the whole
            // Fallback node are kept beside it.
            if ((req == "wps" || req == "wpg" || req == "wpc") && kids.size() == 1 && kids[0].name() == "w:drawing") {
                Drawing d = parseDrawing(kids[0]);
                d.alternate = Alternate{std::string(req), fallback ? std::optional<xml::Node>(*fallback) : std::nullopt};
                return d;
            }
        }
    }
    // Any other child is reported as unrecognised, and parseRun stores it as Unknown in place.
    return std::nullopt;
}

// The items (rows or cells) wrapped by a control, each with its chain of enclosing controls.
void unwrap_sdt(const xml::Node& sdt, std::vector<SdtLevel> chain, int& group, std::string_view itemName,
                std::vector<std::pair<xml::Node, std::vector<SdtLevel>>>& out) {
    // Each control level takes the next number from group, which the row or table shares across
    // all its controls. For example, an outer control gets 0, its nested control 1, and a later
    // sibling 2.
    SdtLevel level;
    level.group = group++;
    const xml::Node* content = nullptr;
    for (const auto& c : sdt.children()) {
        if (!c.is_element()) continue;
        // Properties are parsed only from an attribute-free sdtPr. Only the first attribute-free
        // sdtContent is used, and everything else, including a second sdtContent, goes into the
        // level's extras.
        if (c.name() == "w:sdtPr" && c.attrs().empty()) level.properties = parseSdtProperties(c);
        else if (c.name() == "w:sdtContent" && !content && c.attrs().empty()) content = &c;
        else level.extras.push_back(c);
    }
    // chain is passed by value, so this level is appended to a copy. The caller's chain is
    // untouched, and each item ends up with every level from outermost to innermost.
    chain.push_back(level);
    // at marks where this control's items start in out, including items added by nested controls.
    std::size_t at = out.size();
    if (content)
        for (const auto& c : content->children()) {
            if (!c.is_element()) continue;
            // Nested controls recurse with the current chain so their items also carry this level.
            // Other elements become content extras of this level.
            if (c.name() == itemName) out.push_back({c, chain});
            else if (c.name() == "w:sdt") unwrap_sdt(c, chain, group, itemName, out);
            else chain.back().contentExtras.push_back(c);
        }
    // Content extras found after items were collected belong to every item's copy of the level.
    for (std::size_t i = at; i < out.size(); ++i) out[i].second[chain.size() - 1].contentExtras = chain.back().contentExtras;
}

// Looks depth-first through the control's w:sdtContent child, and through nested controls, for any
// item of the given name.
bool sdt_wraps(const xml::Node& sdt, std::string_view itemName) {
    const xml::Node* content = sdt.find_child("w:sdtContent");
    if (!content) return false;
    for (const auto& c : content->children()) {
        if (!c.is_element()) continue;
        if (c.name() == itemName) return true;
        if (c.name() == "w:sdt" && sdt_wraps(c, itemName)) return true;
    }
    return false;
}

Cell parse_cell(const ParseContext& ctx, const xml::Node& tc) {
    Cell cell;
    std::vector<xml::Node> blocks;
    for (const auto& c : tc.children()) {
        if (!c.is_element()) continue;
        // w:tcPr counts as the cell's properties only when it is the first element and has no
        // attributes. A later one is passed on with the blocks and becomes an unknown block.
        if (c.name() == "w:tcPr" && !cell.tcPr && blocks.empty() && c.attrs().empty()) cell.tcPr = parseCellProperties(c);
        else blocks.push_back(c);
    }
    cell.children = parseBlocks(ctx, blocks);
    return cell;
}

Row parse_row(const ParseContext& ctx, const xml::Node& tr) {
    Row row;
    for (const auto& a : tr.attrs()) {
        // The two w14 identifiers get their own fields. All other attributes are kept in order.
        if (a.name == "w14:paraId") row.paraId = std::string(a.value);
        else if (a.name == "w14:textId") row.textId = std::string(a.value);
        else row.attrs.emplace_back(std::string(a.name), std::string(a.value));
    }
    // Numbers the control levels within this row, as unwrap_sdt requires.
    int group = 0;
    for (const auto& c : tr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        if (n == "w:tc") {
            row.cells.push_back(RowItem{parse_cell(ctx, c)});
        } else if (n == "w:sdt" && sdt_wraps(c, "w:tc")) {
            std::vector<std::pair<xml::Node, std::vector<SdtLevel>>> items;
            unwrap_sdt(c, {}, group, "w:tc", items);
            for (auto& [node, chain] : items) {
                Cell cell = parse_cell(ctx, node);
                cell.sdt = std::move(chain);
                row.cells.push_back(RowItem{std::move(cell)});
            }
        } else if (n == "w:trPr" && !row.trPr && row.cells.empty() && c.attrs().empty()) {
            row.trPr = parseRowProperties(c);
        } else if (auto m = parse_marker(c)) {
            row.cells.push_back(RowItem{*m});
        } else if (is_range_marker(n)) {
            row.cells.push_back(RowItem{parse_range_marker(c)});
        } else {
            // Extras are kept apart from cells, so their position among the cells is not recorded.
            row.extras.push_back(c);
        }
    }
    return row;
}

InlineSdt parse_inline_sdt(const ParseContext& ctx, const xml::Node& sdt) {
    InlineSdt s;
    for (const auto& c : sdt.children()) {
        if (!c.is_element()) continue;
        // Only the first attribute-free sdtPr is parsed. A later attribute-free sdtContent would
        // replace children, but callers reach this only after sdt_shape_ok allows exactly one.
        if (c.name() == "w:sdtPr" && !s.properties && c.attrs().empty()) s.properties = parseSdtProperties(c);
        else if (c.name() == "w:sdtContent" && c.attrs().empty()) s.children = parseInlines(ctx, c.children());
        else s.extras.push_back(c);
    }
    return s;
}

BlockSdt parse_block_sdt(const ParseContext& ctx, const xml::Node& sdt) {
    BlockSdt s;
    for (const auto& c : sdt.children()) {
        if (!c.is_element()) continue;
        if (c.name() == "w:sdtPr" && !s.properties && c.attrs().empty()) s.properties = parseSdtProperties(c);
        else if (c.name() == "w:sdtContent" && c.attrs().empty()) s.children = parseBlocks(ctx, c.children());
        else s.extras.push_back(c);
    }
    return s;
}

// Whether a control's structure is the one the writer gives back: sdtPr, raw, one sdtContent last.
bool sdt_shape_ok(const xml::Node& sdt) {
    // For example, sdtPr, x, sdtContent passes. x, sdtPr, sdtContent fails, and so does sdtPr,
    // sdtContent, x. A lone sdtContent with no sdtPr also passes.
    int contents = 0, props = 0;
    bool contentSeen = false;
    for (const auto& c : sdt.children()) {
        if (!c.is_element()) continue;
        if (contentSeen) return false;
        if (c.name() == "w:sdtContent") {
            ++contents;
            contentSeen = true;
            if (!c.attrs().empty()) return false;
        } else if (c.name() == "w:sdtPr") {
            if (++props > 1 || !c.attrs().empty()) return false;
        } else if (props == 0) {
            // a raw element before the properties would move behind them
            return false;
        }
    }
    return contents == 1 && sdt.attrs().empty();
}

}  // namespace

// The source node and all run attributes are kept alongside the parsed children.
Run parseRun(const ParseContext& ctx, const xml::Node& r) {
    Run run;
    run.form.node = r;
    run.attrs = all_attrs(r);
    for (const auto& c : r.children()) {
        if (!c.is_element()) continue;
        // w:rPr counts as run properties only as the first attribute-free element. Any other w:rPr
        // goes through parse_run_child and stays in place as Unknown.
        if (c.name() == "w:rPr" && !run.rPr && run.children.empty() && c.attrs().empty()) {
            run.rPr = parseRunProperties(c);
            continue;
        }
        if (auto child = parse_run_child(ctx, c)) run.children.push_back(std::move(*child));
        else run.children.push_back(Unknown{c});
    }
    return run;
}

Inlines parseInlines(const ParseContext& ctx, std::span<const xml::Node> nodes) {
    Inlines out;
    // Text nodes are skipped, so nodes.size() is an upper bound on the number of items.
    out.reserve(nodes.size());
    for (const auto& c : nodes) {
        if (!c.is_element()) continue;
        auto n = c.name();
        if (n == "w:r") {
            out.push_back(Inline{parseRun(ctx, c)});
        } else if (n == "w:hyperlink" &&
                   attrs_in_order(c, {"r:id", "w:anchor", "w:tgtFrame", "w:tooltip", "w:docLocation", "w:history"})) {
            Hyperlink h;
            h.rId = opt_attr(c, "r:id");
            h.anchor = opt_attr(c, "w:anchor");
            h.tgtFrame = opt_attr(c, "w:tgtFrame");
            h.tooltip = opt_attr(c, "w:tooltip");
            h.docLocation = opt_attr(c, "w:docLocation");
            if (c.attr("w:history")) h.history = toggle_value_attr(c, "w:history");
            h.children = parseInlines(ctx, c.children());
            out.push_back(Inline{std::move(h)});
        } else if ((n == "w:ins" || n == "w:del" || n == "w:moveFrom" || n == "w:moveTo")) {
            Change ch;
            ch.kind = std::string(local_of(n));
            for (const auto& a : c.attrs()) {
                if (a.name == "w:id" && !ch.id) ch.id = to_number(a.value);
                else if (a.name == "w:author" && !ch.author) ch.author = std::string(a.value);
                else if (a.name == "w:date" && !ch.date) ch.date = std::string(a.value);
                else ch.attrs.emplace_back(std::string(a.name), std::string(a.value));
            }
            ch.children = parseInlines(ctx, c.children());
            out.push_back(Inline{std::move(ch)});
        } else if (n == "w:sdt" && sdt_shape_ok(c)) {
            out.push_back(Inline{parse_inline_sdt(ctx, c)});
        } else if (n == "w:smartTag") {
            SmartTag st;
            st.attrs = all_attrs(c);
            std::vector<xml::Node> kids;
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                // smartTagPr is taken only as the first element. Later ones are parsed as inline
                // content.
                if (k.name() == "w:smartTagPr" && !st.smartTagPr && kids.empty()) st.smartTagPr = k;
                else kids.push_back(k);
            }
            st.children = parseInlines(ctx, kids);
            out.push_back(Inline{std::move(st)});
        } else if (n == "w:fldSimple") {
            FldSimple f;
            for (const auto& a : c.attrs()) {
                // Each w:instr replaces the previous value. Only the first w:dirty is read as a
                // toggle, and a repeat goes to attrs.
                if (a.name == "w:instr") f.instr = std::string(a.value);
                else if (a.name == "w:dirty" && !f.dirty) f.dirty = toggle_value_attr(c, "w:dirty");
                else f.attrs.emplace_back(std::string(a.name), std::string(a.value));
            }
            f.children = parseInlines(ctx, c.children());
            out.push_back(Inline{std::move(f)});
        } else if (n == "m:oMath") {
            out.push_back(Inline{OMath{omml::parseOMath(c)}});
        } else if (auto m = parse_marker(c)) {
            out.push_back(Inline{*m});
        } else if (is_range_marker(n)) {
            out.push_back(Inline{parse_range_marker(c)});
        } else {
            out.push_back(Inline{UnknownInline{c}});
        }
    }
    return out;
}

Paragraph parseParagraph(const ParseContext& ctx, const xml::Node& p) {
    Paragraph para;
    para.form.node = p;
    for (const auto& a : p.attrs()) {
        if (a.name == "w14:paraId") para.paraId = std::string(a.value);
        else if (a.name == "w14:textId") para.textId = std::string(a.value);
        else para.attrs.emplace_back(std::string(a.name), std::string(a.value));
    }
    // The span lets the properties be skipped without copying the remaining children.
    std::span<const xml::Node> kids = p.children();
    std::size_t first = 0;
    // The properties come first; "w:pPr" anywhere else stays at its place as a raw inline.
    while (first < kids.size() && kids[first].is_text()) ++first;
    // Leading text nodes are skipped to find the first element. It becomes pPr only if it is an
    // attribute-free w:pPr.
    if (first < kids.size() && kids[first].name() == "w:pPr" && kids[first].attrs().empty()) {
        para.pPr = parseParagraphProperties(kids[first]);
        ++first;
    }
    para.children = parseInlines(ctx, kids.subspan(first));
    return para;
}

Table parseTable(const ParseContext& ctx, const xml::Node& tbl) {
    Table t;
    t.form.node = tbl;
    // Numbers control levels across the whole table, passed to each unwrap_sdt.
    int group = 0;
    bool rowsStarted = false;
    for (const auto& c : tbl.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        // A w:tblPr is parsed only before the first row, without attributes, and with content. An
        // empty or later one goes to extras.
        if (n == "w:tblPr" && !t.tblPr && !rowsStarted && c.attrs().empty() && has_content(c)) {
            t.tblPr = parseTableProperties(c);
        } else if (n == "w:tr") {
            rowsStarted = true;
            t.rows.push_back(TableItem{parse_row(ctx, c)});
        } else if (n == "w:sdt" && sdt_wraps(c, "w:tr")) {
            rowsStarted = true;
            std::vector<std::pair<xml::Node, std::vector<SdtLevel>>> items;
            unwrap_sdt(c, {}, group, "w:tr", items);
            for (auto& [node, chain] : items) {
                Row row = parse_row(ctx, node);
                row.sdt = std::move(chain);
                t.rows.push_back(TableItem{std::move(row)});
            }
        } else if (auto m = parse_marker(c); m && rowsStarted) {
            t.rows.push_back(TableItem{*m});
        } else if (is_range_marker(n) && rowsStarted) {
            t.rows.push_back(TableItem{parse_range_marker(c)});
        } else {
            t.extras.push_back(c);
        }
    }
    return t;
}

Blocks parseBlocks(const ParseContext& ctx, std::span<const xml::Node> nodes) {
    Blocks out;
    out.reserve(nodes.size());
    for (const auto& c : nodes) {
        if (!c.is_element()) continue;
        auto n = c.name();
        if (n == "w:p") {
            auto kids = child_elements(c);
            // A paragraph whose only element is m:oMathPara becomes an OMathPara flagged
            // inParagraph, keeping the paragraph's attributes. A paragraph with both pPr and the
            // math stays an ordinary paragraph.
            if (kids.size() == 1 && kids[0].name() == "m:oMathPara") {
                OMathPara m;
                m.math = omml::parseOMathPara(kids[0]);
                m.inParagraph = true;
                for (const auto& a : c.attrs()) {
                    if (a.name == "w14:paraId") m.paraId = std::string(a.value);
                    else if (a.name == "w14:textId") m.textId = std::string(a.value);
                    else m.attrs.emplace_back(std::string(a.name), std::string(a.value));
                }
                out.push_back(Block{std::move(m)});
            } else {
                out.push_back(Block{parseParagraph(ctx, c)});
            }
        } else if (n == "w:tbl") {
            out.push_back(Block{parseTable(ctx, c)});
        } else if (n == "w:sdt" && sdt_shape_ok(c)) {
            out.push_back(Block{parse_block_sdt(ctx, c)});
        } else if (n == "m:oMathPara") {
            OMathPara m;
            m.math = omml::parseOMathPara(c);
            out.push_back(Block{std::move(m)});
        } else if (auto m = parse_marker(c)) {
            out.push_back(Block{*m});
        } else if (is_range_marker(n)) {
            out.push_back(Block{parse_range_marker(c)});
        } else {
            out.push_back(Block{UnknownBlock{c}});
        }
    }
    return out;
}

DocumentTree parseBody(const ParseContext& ctx, const xml::Node& root) {
    DocumentTree doc;
    doc.rootAttrs = all_attrs(root);
    const xml::Node* body = nullptr;
    for (const auto& c : root.children()) {
        if (!c.is_element()) continue;
        // Only the first w:body and the first w:background are used. Repeats and all other root
        // children go to extras.
        if (c.name() == "w:body" && !body) {
            body = &c;
        } else if (c.name() == "w:background" && !doc.background) {
            Background b;
            b.color = opt_attr(c, "w:color");
            b.themeColor = opt_attr(c, "w:themeColor");
            b.themeTint = opt_attr(c, "w:themeTint");
            b.themeShade = opt_attr(c, "w:themeShade");
            b.extras = child_elements(c);
            doc.background = std::move(b);
        } else {
            doc.extras.push_back(c);
        }
    }
    // Without a body, the tree holds only root attributes, background and extras, and the body
    // stays empty.
    if (!body) return doc;
    doc.bodyAttrs = all_attrs(*body);
    std::span<const xml::Node> kids = body->children();
    // The last element, when it is "w:sectPr", is the final section; an earlier one stays in place.
    std::size_t last = kids.size();
    while (last > 0 && !kids[last - 1].is_element()) --last;
    // Trailing text nodes are skipped first. For example, children p, sectPr, whitespace give last
    // == 2, so sectPr is taken and p alone is parsed as a block.
    if (last > 0 && kids[last - 1].name() == "w:sectPr") {
        doc.sectPr = parseSection(kids[last - 1]);
        kids = kids.subspan(0, last - 1);
    }
    doc.body = parseBlocks(ctx, kids);
    return doc;
}

}  // namespace oru::docx
