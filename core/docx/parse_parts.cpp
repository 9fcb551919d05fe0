/*
 * Reads the secondary parts of a document into typed records: styles, numbering, settings,
 * comments, notes, headers and footers, and custom XML properties. It also checks the root of a
 * chart part. Each reader first checks the root element's name and throws an opc::ParseError with
 * a part-specific code when it differs. Within a part, an element is typed only in the form the
 * writer can give back, and the first occurrence wins; everything else stays in extras or attrs.
 * Styles and numbering also append one letter per top-level element to order, so the interleaving
 * of typed and raw elements can be rebuilt.
 */
#include <cmath>

#include "docx/parts.h"
#include "docx/xml_util.h"
#include "opc/errors.h"

namespace oru::docx {

namespace {

// Copies every attribute, name and value, in source order.
AttrList all_attrs(const xml::Node& n) {
    AttrList out;
    for (const auto& a : n.attrs()) out.emplace_back(std::string(a.name), std::string(a.value));
    return out;
}

// The element must carry exactly the w:val attribute and no content; an element without w:val
// fails.
bool plain_val(const xml::Node& c) { return attrs_within(c, {"w:val"}) && !has_content(c) && c.attr("w:val"); }

// The message ends with the found name in angle brackets, such as "docx styles: expected
// <w:styles>, got <w:body>". The context lists elementName first, then the caller's extra entries.
[[noreturn]] void bad_root(std::string code, std::string message, std::string_view got, opc::Context extra = {}) {
    opc::Context ctx{{"elementName", std::string(got)}};
    for (auto& e : extra) ctx.push_back(std::move(e));
    throw opc::ParseError(std::move(code), message + "<" + std::string(got) + ">", std::move(ctx));
}

Level parse_level(const xml::Node& lvl) {
    Level l;
    l.source.node = lvl;
    // Only the first w:ilvl is typed; a repeat is kept in attrs with the other attributes.
    for (const auto& a : lvl.attrs()) {
        if (a.name == "w:ilvl" && !l.ilvl) l.ilvl = to_number(a.value);
        else l.attrs.emplace_back(std::string(a.name), std::string(a.value));
    }
    for (const auto& c : lvl.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        // Each child is typed once, at its first occurrence in plain form, and pPr and rPr must
        // also have no attributes. Repeats and other forms go to extras in order.
        if (n == "w:start" && !l.start && plain_val(c)) l.start = opt_num(c, "w:val");
        else if (n == "w:numFmt" && !l.numFmt && plain_val(c)) l.numFmt = opt_attr(c, "w:val");
        else if (n == "w:lvlText" && !l.lvlText && plain_val(c)) l.lvlText = opt_attr(c, "w:val");
        else if (n == "w:lvlJc" && !l.lvlJc && plain_val(c)) l.lvlJc = opt_attr(c, "w:val");
        else if (n == "w:pPr" && !l.pPr && c.attrs().empty()) l.pPr = parseParagraphProperties(c);
        else if (n == "w:rPr" && !l.rPr && c.attrs().empty()) l.rPr = parseRunProperties(c);
        else l.extras.push_back(c);
    }
    return l;
}

}  // namespace

Styles parseStyles(const xml::Node& root) {
    if (root.name() != "w:styles") bad_root("docx/styles-bad-root", "docx styles: expected <w:styles>, got ", root.name());
    Styles s;
    s.rootAttrs = all_attrs(root);
    for (const auto& c : root.children()) {
        if (!c.is_element()) continue;
        // Only the first w:docDefaults without attributes is tried. When its form does not match,
        // it falls through and is kept in extras as 'x'.
        if (c.name() == "w:docDefaults" && !s.hasDocDefaults && c.attrs().empty()) {
            // Typed only in the form the writer gives back: rPrDefault/rPr, then pPrDefault/pPr.
            bool ok = true;
            std::optional<RunProperties> r;
            std::optional<ParagraphProperties> p;
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                auto kids = child_elements(k);
                bool single = k.attrs().empty() && kids.size() <= 1;
                // Children must be rPrDefault, then pPrDefault, each at most once, without
                // attributes and holding at most one attribute-free rPr or pPr. A rPrDefault after
                // a pPrDefault, a duplicate or any other element sets ok to false.
                if (k.name() == "w:rPrDefault" && !r && !p && single && (kids.empty() || (kids[0].name() == "w:rPr" && kids[0].attrs().empty())))
                    r = kids.empty() ? RunProperties{} : parseRunProperties(kids[0]);
                else if (k.name() == "w:pPrDefault" && !p && single && (kids.empty() || (kids[0].name() == "w:pPr" && kids[0].attrs().empty())))
                    p = kids.empty() ? ParagraphProperties{} : parseParagraphProperties(kids[0]);
                else
                    ok = false;
            }
            // An empty wrapper ("w:rPrDefault" without "w:rPr") would come back with one: keep it raw.
            for (const auto& k : c.children())
                if (k.is_element() && child_elements(k).empty()) ok = false;
            // The letter 'd' records where the typed defaults sat among the root's children.
            if (ok) {
                s.hasDocDefaults = true;
                s.defaultRPr = r;
                s.defaultPPr = p;
                s.order += 'd';
                continue;
            }
        }
        // Every w:style is typed whatever its form; attributes and children that do not match are
        // kept with it.
        if (c.name() == "w:style") {
            Style st;
            st.source.node = c;
            bool typeSeen = false;
            for (const auto& a : c.attrs()) {
                // Only the first w:type and w:styleId are typed. w:default is typed only with the
                // value "1", so "0" or a repeat stays a raw attribute.
                if (a.name == "w:type" && !typeSeen) st.type = std::string(a.value), typeSeen = true;
                else if (a.name == "w:styleId" && !st.styleId) st.styleId = std::string(a.value);
                else if (a.name == "w:default" && a.value == "1" && !st.isDefault) st.isDefault = true;
                else st.attrs.emplace_back(std::string(a.name), std::string(a.value));
            }
            // A style without "w:type" would gain one: keep the missing type as a raw attribute marker.
            if (!typeSeen) st.attrs.emplace_back("_noType", "");
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                auto n = k.name();
                // The first plain name, basedOn and next, and the first attribute-free pPr, rPr
                // and tblPr, are typed; everything else stays in extras in order.
                if (n == "w:name" && !st.name && plain_val(k)) st.name = opt_attr(k, "w:val");
                else if (n == "w:basedOn" && !st.basedOn && plain_val(k)) st.basedOn = opt_attr(k, "w:val");
                else if (n == "w:next" && !st.next && plain_val(k)) st.next = opt_attr(k, "w:val");
                else if (n == "w:pPr" && !st.pPr && k.attrs().empty()) st.pPr = parseParagraphProperties(k);
                else if (n == "w:rPr" && !st.rPr && k.attrs().empty()) st.rPr = parseRunProperties(k);
                else if (n == "w:tblPr" && !st.tblPr && k.attrs().empty()) st.tblPr = parseTableProperties(k);
                else st.extras.push_back(k);
            }
            s.styles.push_back(std::move(st));
            s.order += 's';
            continue;
        }
        s.extras.push_back(c);
        s.order += 'x';
    }
    return s;
}

Numbering parseNumbering(const xml::Node& root) {
    if (root.name() != "w:numbering")
        bad_root("docx/numbering-bad-root", "docx numbering: expected <w:numbering>, got ", root.name());
    Numbering nb;
    nb.rootAttrs = all_attrs(root);
    for (const auto& c : root.children()) {
        if (!c.is_element()) continue;
        if (c.name() == "w:abstractNum") {
            AbstractNum a;
            a.source.node = c;
            for (const auto& at : c.attrs()) {
                if (at.name == "w:abstractNumId" && !a.abstractNumId) a.abstractNumId = to_number(at.value);
                else a.attrs.emplace_back(std::string(at.name), std::string(at.value));
            }
            // Every w:lvl is appended as a level, repeats included. Other children follow the rule
            // of first plain occurrence.
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                auto n = k.name();
                if (n == "w:multiLevelType" && !a.multiLevelType && plain_val(k)) a.multiLevelType = opt_attr(k, "w:val");
                else if (n == "w:name" && !a.name && plain_val(k)) a.name = opt_attr(k, "w:val");
                else if (n == "w:lvl") a.levels.push_back(parse_level(k));
                else a.extras.push_back(k);
            }
            nb.abstractNums.push_back(std::move(a));
            nb.order += 'a';
        } else if (c.name() == "w:num") {
            Num num;
            for (const auto& at : c.attrs()) {
                if (at.name == "w:numId" && !num.numId) num.numId = to_number(at.value);
                else num.attrs.emplace_back(std::string(at.name), std::string(at.value));
            }
            // abstractNumId is typed only before any lvlOverride; one that follows an override, or
            // a second one, is kept in extras.
            bool overrides = false;
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                if (k.name() == "w:abstractNumId" && !num.abstractNumId && !overrides && plain_val(k)) {
                    num.abstractNumId = opt_num(k, "w:val");
                } else if (k.name() == "w:lvlOverride" && attrs_within(k, {"w:ilvl"})) {
                    overrides = true;
                    // A lvlOverride is typed when w:ilvl is its only attribute, or it has none;
                    // otherwise it goes to num.extras.
                    LvlOverride o;
                    o.ilvl = opt_num(k, "w:ilvl");
                    for (const auto& g : k.children()) {
                        if (!g.is_element()) continue;
                        // startOverride is typed only while o.extras is empty and only in plain
                        // form. After any raw child, later ones stay raw too: a w:lvl followed by
                        // a w:startOverride keeps both raw.
                        if (g.name() == "w:startOverride" && !o.startOverride && o.extras.empty() && plain_val(g))
                            o.startOverride = opt_num(g, "w:val");
                        else
                            o.extras.push_back(g);
                    }
                    num.lvlOverrides.push_back(std::move(o));
                } else {
                    num.extras.push_back(k);
                }
            }
            nb.nums.push_back(std::move(num));
            nb.order += 'n';
        } else {
            nb.extras.push_back(c);
            nb.order += 'x';
        }
    }
    return nb;
}

Settings parseSettings(const xml::Node& root) {
    if (root.name() != "w:settings")
        bad_root("docx/settings-bad-root", "docx settings: expected <w:settings>, got ", root.name());
    Settings s;
    s.source.node = root;
    s.rootAttrs = all_attrs(root);
    for (const auto& c : root.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        // Unlike plain_val, a toggle here may lack w:val.
        bool toggle = attrs_within(c, {"w:val"}) && !has_content(c);
        // defaultTabStop needs a numeric w:val. zoom may carry w:val, w:percent or both; a missing
        // percent passes, but a non-numeric one keeps the element raw. footnotePr and endnotePr
        // are kept as whole elements, first occurrence only.
        if (n == "w:defaultTabStop" && !s.defaultTabStop && plain_val(c) && !std::isnan(*opt_num(c, "w:val")))
            s.defaultTabStop = opt_num(c, "w:val");
        else if (n == "w:evenAndOddHeaders" && !s.evenAndOddHeaders && toggle) s.evenAndOddHeaders = toggle_value(c);
        else if (n == "w:updateFields" && !s.updateFields && toggle) s.updateFields = toggle_value(c);
        else if (n == "w:trackRevisions" && !s.trackChanges && toggle) s.trackChanges = toggle_value(c);
        else if (n == "w:zoom" && !s.zoom && !has_content(c) && attrs_within(c, {"w:val", "w:percent"}) &&
                 !std::isnan(opt_num(c, "w:percent").value_or(0)))
            s.zoom = Zoom{opt_attr(c, "w:val"), opt_num(c, "w:percent")};
        else if (n == "w:footnotePr" && !s.footnotePr) s.footnotePr = c;
        else if (n == "w:endnotePr" && !s.endnotePr) s.endnotePr = c;
        else s.extras.push_back(c);
    }
    return s;
}

Comments parseComments(const ParseContext& ctx, const xml::Node& root) {
    if (root.name() != "w:comments")
        bad_root("docx/comments-bad-root", "docx comments: expected <w:comments>, got ", root.name());
    Comments out;
    out.rootAttrs = all_attrs(root);
    for (const auto& c : root.children()) {
        if (!c.is_element()) continue;
        // Elements other than w:comment go to extras.
        if (c.name() != "w:comment") {
            out.extras.push_back(c);
            continue;
        }
        // The four known attributes are typed at their first occurrence; the rest, repeats
        // included, stay in attrs. The comment's children are read as blocks with the caller's
        // context.
        Comment cm;
        for (const auto& a : c.attrs()) {
            if (a.name == "w:id" && !cm.id) cm.id = to_number(a.value);
            else if (a.name == "w:author" && !cm.author) cm.author = std::string(a.value);
            else if (a.name == "w:date" && !cm.date) cm.date = std::string(a.value);
            else if (a.name == "w:initials" && !cm.initials) cm.initials = std::string(a.value);
            else cm.attrs.emplace_back(std::string(a.name), std::string(a.value));
        }
        cm.body = parseBlocks(ctx, c.children());
        out.comments.push_back(std::move(cm));
    }
    return out;
}

Notes parseNotes(const ParseContext& ctx, const xml::Node& root, bool endnotes) {
    // The flag picks the root name, the item name and the error code. For endnotes the root must
    // be w:endnotes with w:endnote items, and a wrong root fails with "docx/endnotes-bad-root".
    std::string expected = endnotes ? "w:endnotes" : "w:footnotes";
    if (root.name() != expected)
        bad_root(std::string("docx/") + (endnotes ? "endnotes" : "footnotes") + "-bad-root",
                 "docx " + expected + ": expected <" + expected + ">, got ", root.name(), {{"expected", expected}});
    Notes out;
    out.endnotes = endnotes;
    out.rootAttrs = all_attrs(root);
    std::string item = endnotes ? "w:endnote" : "w:footnote";
    for (const auto& c : root.children()) {
        if (!c.is_element()) continue;
        if (c.name() != item) {
            out.extras.push_back(c);
            continue;
        }
        Note n;
        for (const auto& a : c.attrs()) {
            if (a.name == "w:id" && !n.id) n.id = to_number(a.value);
            else if (a.name == "w:type" && !n.noteType) n.noteType = std::string(a.value);
            else n.attrs.emplace_back(std::string(a.name), std::string(a.value));
        }
        n.body = parseBlocks(ctx, c.children());
        out.notes.push_back(std::move(n));
    }
    return out;
}

HeaderFooter parseHeaderFooter(const ParseContext& ctx, const xml::Node& root, bool footer) {
    std::string expected = footer ? "w:ftr" : "w:hdr";
    // Headers and footers share one reader. kind names both the error code and the type field, and
    // every child of the root is read as blocks.
    std::string kind = footer ? "footer" : "header";
    if (root.name() != expected)
        bad_root("docx/" + kind + "-bad-root", "docx " + kind + ": expected <" + expected + ">, got ", root.name(),
                 {{"kind", kind}});
    HeaderFooter h;
    h.type = kind;
    h.rootAttrs = all_attrs(root);
    h.body = parseBlocks(ctx, root.children());
    return h;
}

CustomXmlProps parseCustomXmlProps(const xml::Node& root) {
    if (root.name() != "ds:datastoreItem")
        bad_root("docx/customxml-bad-root", "docx customXml props: expected <ds:datastoreItem>, got ", root.name());
    CustomXmlProps p;
    // ds:itemID is preferred; the unprefixed itemID is read only when it is missing.
    p.storeItemID = opt_attr(root, "ds:itemID");
    if (!p.storeItemID) p.storeItemID = opt_attr(root, "itemID");
    // Only schema references that carry a ds:uri are kept, in order.
    if (const xml::Node* refs = root.find_child("ds:schemaRefs"))
        for (const xml::Node* r : refs->find_all("ds:schemaRef"))
            if (auto uri = r->attr("ds:uri")) p.schemaRefs.emplace_back(*uri);
    return p;
}

void checkChart(const xml::Node& root) {
    // The root must be exactly c:chartSpace and must have a direct c:chart child. Nothing is
    // returned; failure is reported only by throwing.
    if (local_of(root.name()) != "chartSpace" || prefix_of(root.name()) != "c")
        bad_root("drawingml/chart-bad-root", "drawingmlChart: expected <c:chartSpace>, got ", root.name());
    if (!root.find_child("c:chart")) throw opc::ParseError("drawingml/chart-missing", "drawingmlChart: missing <c:chart>");
}

}  // namespace oru::docx
