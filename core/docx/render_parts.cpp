// Side parts back to elements, and the namespace declarations of part roots.
#include <set>

#include "docx/parts.h"
#include "docx/render.h"
#include "docx/schema_order.h"
#include "docx/xml_util.h"
#include "docx/writer.h"
#include "opc/errors.h"

namespace oru::docx {

namespace {

// A namespace prefix paired with its URI; both are string literals, so entries stay valid for the
// whole program.
struct KnownNs {
    const char* prefix;
    const char* uri;
};

// Prefixes that outside settings are declared only when used. The non-settings branch of
// merged_declarations walks this table by index, so declarations come out in table position, not
// in the order prefixes were met.
const KnownNs kDeclared[] = {
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
};
// Entries from this index on are also listed in mc:Ignorable, while entries 0 to 10 are only
// declared. Inserting rows above wp14 shifts this boundary.
constexpr std::size_t kFirstIgnorable = 11;  // wp14 and the seven after it
constexpr std::string_view W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view MC = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Looks a prefix up in kDeclared, then in a second table for w, r, sl and mc, and returns an empty
// view if neither holds it. It is called only by the settings branch, only for allowed prefixes,
// and one of the two tables holds each of those.
std::string_view uri_of(std::string_view prefix) {
    for (const auto& k : kDeclared)
        if (prefix == k.prefix) return k.uri;
    static const KnownNs more[] = {{"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
                                   {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                                   {"sl", "http://schemas.openxmlformats.org/schemaLibrary/2006/main"},
                                   {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"}};
    for (const auto& k : more)
        if (prefix == k.prefix) return k.uri;
    return {};
}

// Prefixes used in names below the root and not declared on the way, plus those "mc:Choice"
// elements require.
void used_prefixes(const xml::Node& n, std::vector<std::string_view> declared, std::set<std::string>& used) {
    // declared is taken by value, so a declaration on this element is seen by its own subtree
    // only; a sibling starts again from the parent's list.
    for (const auto& a : n.attrs())
        if (a.name.substr(0, 6) == "xmlns:") declared.push_back(a.name.substr(6));
    // note records a prefix unless it is empty, xml, or xmlns (the prefix of every xmlns:*
    // attribute name), or is declared on this element or an ancestor. The set keeps each prefix
    // once.
    auto note = [&](std::string_view p) {
        if (p.empty() || p == "xml" || p == "xmlns") return;
        for (auto d : declared)
            if (d == p) return;
        used.insert(std::string(p));
    };
    note(prefix_of(n.name()));
    for (const auto& a : n.attrs()) note(prefix_of(a.name));
    // Each space-separated token of Requires counts as used, so its namespace is declared even
    // when no name below carries it. Example: Requires=" w14  wps" notes w14 and wps, and the
    // extra spaces are skipped.
    if (n.name() == "mc:Choice") {
        std::string_view req = n.attr_or("Requires", "");
        std::size_t i = 0;
        while (i < req.size()) {
            while (i < req.size() && req[i] == ' ') ++i;
            std::size_t j = i;
            while (j < req.size() && req[j] != ' ') ++j;
            if (j > i) note(req.substr(i, j - i));
            i = j;
        }
    }
    for (const auto& c : n.children())
        if (c.is_element()) used_prefixes(c, declared, used);
}

// Returns the root attributes to write: readAttrs unchanged and in order, then any missing xmlns
// declarations, then an mc:Ignorable list for a fresh part. withR asks for r on a fresh part, and
// settings switches to the stricter settings rules.
AttrList merged_declarations(const xml::Node& root, const AttrList& readAttrs, bool withR, bool settings) {
    std::set<std::string> used;
    used_prefixes(root, {}, used);
    AttrList out = readAttrs;
    // has checks whole names against both the read attributes and those added earlier in this
    // call, so declare adds each prefix at most once.
    auto has = [&](std::string_view name) {
        for (const auto& [k, v] : out)
            if (k == name) return true;
        return false;
    };
    auto declare = [&](std::string_view prefix, std::string_view uri) {
        std::string name = "xmlns:" + std::string(prefix);
        if (!has(name)) out.emplace_back(name, std::string(uri));
    };
    // A part with no read root attributes counts as new. Only then does withR force r, and only
    // then is mc:Ignorable added.
    bool fresh = readAttrs.empty();
    // w is declared whether or not anything uses it, unless readAttrs already declares it.
    declare("w", W_NS);
    // Example: a header built from scratch (withR true, readAttrs empty) gets xmlns:r even with no
    // r:id in it. A header read with its own attributes gets r only if some name or Requires list
    // uses it.
    if ((withR && fresh) || used.count("r")) declare("r", R_NS);
    std::vector<std::string> ignorable;
    // In settings, a used prefix off the allowed list throws unless readAttrs already declares it.
    // Allowed prefixes are declared from uri_of, and mc is left to the step after the loop.
    if (settings) {
        static const char* allowed[] = {"w", "r", "m", "o", "v", "w10", "w14", "w15", "w16cex", "w16cid", "w16",
                                        "w16sdtdh", "w16se", "sl", "mc"};
        for (const auto& p : used) {
            bool ok = false;
            for (const char* a : allowed)
                if (p == a) ok = true;
            if (!ok && !has("xmlns:" + p))
                throw opc::RenderError("docx/settings-unknown-prefix",
                                       "docx settings: the settings tree uses the prefix \"" + p + "\", which has no known namespace",
                                       {{"prefix", p}});
            if (ok && p != "mc") declare(p, uri_of(p));
        }
        // Ignorable prefixes are collected in this fixed order, not table order, and any one of
        // them or a used mc declares mc. Example: a fresh settings part using w15 and w14 gets
        // mc:Ignorable="w14 w15".
        for (const char* p : {"w14", "w15", "w16cex", "w16cid", "w16", "w16sdtdh", "w16se"})
            if (used.count(p)) ignorable.push_back(p);
        if (!ignorable.empty() || used.count("mc")) declare("mc", MC);
    } else {
        bool mc = used.count("mc") > 0;
        for (std::size_t i = 0; i < std::size(kDeclared); ++i) {
            if (!used.count(kDeclared[i].prefix)) continue;
            declare(kDeclared[i].prefix, kDeclared[i].uri);
            // Example: a used w16se sits at index 17, so it adds xmlns:w16se, sets mc, and becomes
            // an ignorable token.
            if (i >= kFirstIgnorable) {
                ignorable.push_back(kDeclared[i].prefix);
                mc = true;
            }
        }
        if (mc) declare("mc", MC);
    }
    // The list is added only for a fresh part; a read part keeps its read attributes as they are.
    // Tokens are joined by single spaces in collection order.
    if (!ignorable.empty() && !has("mc:Ignorable") && fresh) {
        std::string list;
        for (const auto& p : ignorable) list += (list.empty() ? "" : " ") + p;
        out.emplace_back("mc:Ignorable", list);
    }
    return out;
}

// Rebuilds root under the same name. attrs come first, then root's own attributes except namespace
// declarations and names already in attrs, then root's children in order. Declarations on root
// itself are dropped, so only those in attrs remain.
xml::Node with_attrs(xml::Document& doc, const xml::Node& root, const AttrList& attrs) {
    ElementBuilder b(root.name());
    for (const auto& [k, v] : attrs) b.attr(k, v);
    for (const auto& a : root.attrs())
        if (a.name.substr(0, 6) != "xmlns:" && a.name != "xmlns") {
            bool dup = false;
            for (const auto& [k, v] : attrs)
                if (k == a.name) dup = true;
            if (!dup) b.attr(a.name, a.value);
        }
    std::vector<xml::Node> kids(root.children().begin(), root.children().end());
    b.children(kids);
    return b.build(doc);
}

void blocks_into(RenderContext& ctx, const Blocks& blocks, ElementBuilder& b) {
    std::vector<xml::Node> kids;
    renderBlocks(ctx, blocks, kids);
    b.children(kids);
}

}  // namespace

// The non-settings form of merged_declarations, applied to a built root; it returns a new node and
// leaves root as it was.
xml::Node declareNamespaces(xml::Document& doc, const xml::Node& root, const AttrList& readAttrs, bool withR) {
    return with_attrs(doc, root, merged_declarations(root, readAttrs, withR, false));
}

xml::Node renderStyles(RenderContext& ctx, const Styles& s) {
    auto& d = ctx.doc;
    std::vector<xml::Node> defaults, styles;
    // docDefaults is written when the source had one, even an empty one, or when either default
    // exists; rPrDefault goes before pPrDefault.
    if (s.hasDocDefaults || s.defaultRPr || s.defaultPPr) {
        ElementBuilder dd("w:docDefaults");
        if (s.defaultRPr) dd.child(ElementBuilder("w:rPrDefault").child(*renderRunProperties(ctx, *s.defaultRPr)).build(d));
        if (s.defaultPPr) dd.child(ElementBuilder("w:pPrDefault").child(renderParagraphProperties(ctx, *s.defaultPPr)).build(d));
        defaults.push_back(dd.build(d));
    }
    for (const auto& st : s.styles) {
        ElementBuilder b("w:style");
        // _noType is an internal marker among the style's attributes: it keeps w:type off the
        // element and is never written itself.
        bool noType = false;
        for (const auto& [k, v] : st.attrs)
            if (k == "_noType") noType = true;
        if (!noType) b.attr("w:type", st.type);
        b.attr("w:styleId", st.styleId);
        if (st.isDefault) b.attr("w:default", "1");
        for (const auto& [k, v] : st.attrs)
            if (k != "_noType") b.attr(k, v);
        std::vector<xml::Node> k;
        if (st.name) k.push_back(val_element(d, "w:name", st.name));
        if (st.basedOn) k.push_back(val_element(d, "w:basedOn", st.basedOn));
        if (st.next) k.push_back(val_element(d, "w:next", st.next));
        if (st.pPr) k.push_back(renderParagraphProperties(ctx, *st.pPr));
        if (st.rPr) k.push_back(*renderRunProperties(ctx, *st.rPr));
        if (st.tblPr) k.push_back(renderTableProperties(ctx, *st.tblPr));
        // Raw children are appended after the built ones, and orderChildren then orders the whole
        // list against the source style element.
        k.insert(k.end(), st.extras.begin(), st.extras.end());
        orderChildren(Container::style, k, st.source.node);
        b.children(k);
        styles.push_back(b.build(d));
    }
    ElementBuilder root("w:styles");
    // The source's order of defaults, styles and raw elements; new records: defaults, styles, raw.
    std::string order = s.order;
    // Each letter of order takes the next item of its kind: 'd' a docDefaults, 's' a style, 'x' a
    // raw extra. Letters for a used-up kind, or any other letter, are skipped, and the loops below
    // append what is left as defaults, styles, then extras. Example: order "sxs" with one default,
    // three styles and one extra gives style 0, extra 0, style 1, defaults, style 2.
    if (order.empty()) order = std::string(defaults.size(), 'd') + std::string(styles.size(), 's') + std::string(s.extras.size(), 'x');
    std::size_t di = 0, si = 0, xi = 0;
    for (char c : order) {
        if (c == 'd' && di < defaults.size()) root.child(defaults[di++]);
        else if (c == 's' && si < styles.size()) root.child(styles[si++]);
        else if (c == 'x' && xi < s.extras.size()) root.child(s.extras[xi++]);
    }
    for (; di < defaults.size(); ++di) root.child(defaults[di]);
    for (; si < styles.size(); ++si) root.child(styles[si]);
    for (; xi < s.extras.size(); ++xi) root.child(s.extras[xi]);
    return declareNamespaces(d, root.build(d), s.rootAttrs, false);
}

// Uses the same scheme as renderStyles: build abstract definitions and numbering instances, then
// place them by nb.order with 'a', 'n' and 'x', leftovers last.
xml::Node renderNumbering(RenderContext& ctx, const Numbering& nb) {
    auto& d = ctx.doc;
    std::vector<xml::Node> abstracts, nums;
    for (const auto& a : nb.abstractNums) {
        ElementBuilder b("w:abstractNum");
        b.num("w:abstractNumId", a.abstractNumId);
        for (const auto& [k, v] : a.attrs) b.attr(k, v);
        // The known children, raw extras and every w:lvl of an abstractNum go into one list, which
        // orderChildren then places. Each lvl's children are ordered the same way against its own
        // source.
        std::vector<xml::Node> k;
        if (a.multiLevelType) k.push_back(val_element(d, "w:multiLevelType", a.multiLevelType));
        if (a.name) k.push_back(val_element(d, "w:name", a.name));
        k.insert(k.end(), a.extras.begin(), a.extras.end());
        for (const auto& l : a.levels) {
            ElementBuilder lb("w:lvl");
            lb.num("w:ilvl", l.ilvl);
            for (const auto& [kk, v] : l.attrs) lb.attr(kk, v);
            std::vector<xml::Node> lk;
            if (l.start) lk.push_back(ElementBuilder("w:start").num("w:val", l.start).build(d));
            if (l.numFmt) lk.push_back(val_element(d, "w:numFmt", l.numFmt));
            if (l.lvlText) lk.push_back(val_element(d, "w:lvlText", l.lvlText));
            if (l.lvlJc) lk.push_back(val_element(d, "w:lvlJc", l.lvlJc));
            if (l.pPr) lk.push_back(renderParagraphProperties(ctx, *l.pPr));
            if (l.rPr) lk.push_back(*renderRunProperties(ctx, *l.rPr));
            lk.insert(lk.end(), l.extras.begin(), l.extras.end());
            orderChildren(Container::lvl, lk, l.source.node);
            lb.children(lk);
            k.push_back(lb.build(d));
        }
        orderChildren(Container::abstractNum, k, a.source.node);
        b.children(k);
        abstracts.push_back(b.build(d));
    }
    for (const auto& n : nb.nums) {
        ElementBuilder b("w:num");
        b.num("w:numId", n.numId);
        for (const auto& [k, v] : n.attrs) b.attr(k, v);
        // A w:num's children skip orderChildren. They come out as abstractNumId, then each
        // lvlOverride (startOverride before its raw extras), then raw extras.
        if (n.abstractNumId) b.child(ElementBuilder("w:abstractNumId").num("w:val", n.abstractNumId).build(d));
        for (const auto& o : n.lvlOverrides) {
            ElementBuilder ob("w:lvlOverride");
            ob.num("w:ilvl", o.ilvl);
            if (o.startOverride) ob.child(ElementBuilder("w:startOverride").num("w:val", o.startOverride).build(d));
            ob.children(o.extras);
            b.child(ob.build(d));
        }
        b.children(n.extras);
        nums.push_back(b.build(d));
    }
    ElementBuilder root("w:numbering");
    std::string order = nb.order;
    if (order.empty()) order = std::string(abstracts.size(), 'a') + std::string(nums.size(), 'n') + std::string(nb.extras.size(), 'x');
    std::size_t ai = 0, ni = 0, xi = 0;
    for (char c : order) {
        if (c == 'a' && ai < abstracts.size()) root.child(abstracts[ai++]);
        else if (c == 'n' && ni < nums.size()) root.child(nums[ni++]);
        else if (c == 'x' && xi < nb.extras.size()) root.child(nb.extras[xi++]);
    }
    for (; ai < abstracts.size(); ++ai) root.child(abstracts[ai]);
    for (; ni < nums.size(); ++ni) root.child(nums[ni]);
    for (; xi < nb.extras.size(); ++xi) root.child(nb.extras[xi]);
    return declareNamespaces(d, root.build(d), nb.rootAttrs, false);
}

// Only settings use the settings rules of merged_declarations, so this can throw a RenderError for
// an unknown prefix; r is declared only when used.
xml::Node renderSettings(RenderContext& ctx, const Settings& s) {
    auto& d = ctx.doc;
    std::vector<xml::Node> k;
    if (s.defaultTabStop) k.push_back(ElementBuilder("w:defaultTabStop").num("w:val", s.defaultTabStop).build(d));
    if (s.evenAndOddHeaders) k.push_back(toggle_element(d, "w:evenAndOddHeaders", *s.evenAndOddHeaders));
    if (s.updateFields) k.push_back(toggle_element(d, "w:updateFields", *s.updateFields));
    if (s.trackChanges) k.push_back(toggle_element(d, "w:trackRevisions", *s.trackChanges));
    if (s.zoom) k.push_back(ElementBuilder("w:zoom").attr("w:val", s.zoom->val).num("w:percent", s.zoom->percent).build(d));
    if (s.footnotePr) k.push_back(*s.footnotePr);
    if (s.endnotePr) k.push_back(*s.endnotePr);
    k.insert(k.end(), s.extras.begin(), s.extras.end());
    orderChildren(Container::settings, k, s.source.node);
    xml::Node root = ElementBuilder("w:settings").children(k).build(d);
    return with_attrs(d, root, merged_declarations(root, s.rootAttrs, false, true));
}

// Each comment writes id, author, date and initials first, then its read attributes, its blocks
// and its raw extras. The root's raw extras follow the last comment.
xml::Node renderComments(RenderContext& ctx, const Comments& c) {
    ElementBuilder root("w:comments");
    for (const auto& cm : c.comments) {
        ElementBuilder b("w:comment");
        b.num("w:id", cm.id).attr("w:author", cm.author).attr("w:date", cm.date).attr("w:initials", cm.initials);
        for (const auto& [k, v] : cm.attrs) b.attr(k, v);
        // A comment holds no section properties.
        Blocks body;
        for (const auto& bl : cm.body) {
            // Only section properties kept as raw unknown blocks are filtered out; all other
            // blocks keep their order.
            if (const auto* u = std::get_if<UnknownBlock>(&bl.v); u && u->node.name() == "w:sectPr") continue;
            body.push_back(bl);
        }
        blocks_into(ctx, body, b);
        b.children(cm.extras);
        root.child(b.build(ctx.doc));
    }
    root.children(c.extras);
    return declareNamespaces(ctx.doc, root.build(ctx.doc), c.rootAttrs, true);
}

xml::Node renderNotes(RenderContext& ctx, const Notes& n) {
    // endnotes picks both the root name and the item name; the rest is shared.
    ElementBuilder root(n.endnotes ? "w:endnotes" : "w:footnotes");
    for (const auto& note : n.notes) {
        ElementBuilder b(n.endnotes ? "w:endnote" : "w:footnote");
        // Word writes the type first: keep the source's place for it.
        b.attr("w:type", note.noteType).num("w:id", note.id);
        for (const auto& [k, v] : note.attrs) b.attr(k, v);
        blocks_into(ctx, note.body, b);
        b.children(note.extras);
        root.child(b.build(ctx.doc));
    }
    root.children(n.extras);
    return declareNamespaces(ctx.doc, root.build(ctx.doc), n.rootAttrs, true);
}

xml::Node renderHeaderFooter(RenderContext& ctx, const HeaderFooter& h) {
    // Any type other than "footer", an empty one included, yields a header root.
    ElementBuilder root(h.type == "footer" ? "w:ftr" : "w:hdr");
    blocks_into(ctx, h.body, root);
    root.children(h.extras);
    return declareNamespaces(ctx.doc, root.build(ctx.doc), h.rootAttrs, true);
}

// Builds the custom XML properties root on its own: ds is declared on it directly, no other
// namespace is merged in, and there is one ds:schemaRef per entry of refs, in order. An empty refs
// still writes an empty ds:schemaRefs.
xml::Node renderCustomXmlProps(xml::Document& doc, const std::string& storeItemID, const std::vector<std::string>& refs) {
    ElementBuilder sr("ds:schemaRefs");
    for (const auto& r : refs) sr.child(ElementBuilder("ds:schemaRef").attr("ds:uri", r).build(doc));
    return ElementBuilder("ds:datastoreItem")
        .attr("ds:itemID", storeItemID)
        .attr("xmlns:ds", "http://schemas.openxmlformats.org/officeDocument/2006/customXml")
        .child(sr.build(doc))
        .build(doc);
}

}  // namespace oru::docx
