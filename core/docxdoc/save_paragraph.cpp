// The paragraph writer: an unchanged paragraph is written as read; a changed one is a copy of its
// source (or a new paragraph) whose style, layout, list membership, section end, paragraph-mark
// change and children follow the model.
#include <algorithm>

#include "docx/xml_util.h"
#include "docxdoc/save_state.h"

namespace oru::docxdoc {

using model::Value;

namespace {


// Builds the model object from a typed indent, keeping only the sides that are set. An indent with
// none of the four set gives null, the same as an absent indent, so layout_value sees no
// difference between them.
Value indent_value(const std::optional<docx::Indent>& i) {
    if (!i) return Value();
    Value v = Value::empty_object();
    if (i->left) v = v.with("left", *i->left);
    if (i->right) v = v.with("right", *i->right);
    if (i->firstLine) v = v.with("firstLine", *i->firstLine);
    if (i->hanging) v = v.with("hanging", *i->hanging);
    return v.size() ? v : Value();
}

// Builds the model object for spacing the same way (before, after, line, lineRule); an object with
// none of these set gives null.
Value spacing_value(const std::optional<docx::Spacing>& s) {
    if (!s) return Value();
    Value v = Value::empty_object();
    if (s->before) v = v.with("before", *s->before);
    if (s->after) v = v.with("after", *s->after);
    if (s->line) v = v.with("line", *s->line);
    if (s->lineRule) v = v.with("lineRule", *s->lineRule);
    return v.size() ? v : Value();
}

// The model value of one of the six layout keys in paragraph properties (null when absent).
Value layout_value(const std::optional<docx::ParagraphProperties>& p, std::string_view key) {
    if (!p) return Value();
    if (key == "align") return p->align ? Value(*p->align) : Value();
    if (key == "indent") return indent_value(p->indent);
    if (key == "spacing") return spacing_value(p->spacing);
    // Any key other than the first three falls through to pageBreakBefore, so callers must pass
    // one of the six layout keys.
    const docx::OptBool& b = key == "keepNext" ? p->keepNext : key == "keepLines" ? p->keepLines : p->pageBreakBefore;
    return b ? Value(*b) : Value();
}

// Same numbers (a number and its absence differ; keys in any order).
bool same_object(const Value& a, const Value& b) {
    // Two nulls are equal, and null never equals a non-null value. Non-objects use plain equality.
    // Objects are equal when they have the same size and each key of a is in b with an equal
    // value, so {left:720} and {left:720,right:0} differ.
    if (a.is_null() || b.is_null()) return a.is_null() == b.is_null();
    if (!a.is_object() || !b.is_object()) return a == b;
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a.as_object()) {
        const Value* o = b.find(k);
        if (!o || !(*o == v)) return false;
    }
    return true;
}

docx::OptNum opt_number(const Value& v, std::string_view key) {
    // A missing key, or one holding a non-number, reads as absent.
    const Value* x = v.find(key);
    if (x && x->is_number()) return x->as_number();
    return std::nullopt;
}

// Drops the extra attributes tied to a sub-value that changed.
void drop_attrs(docx::AttrList& attrs, std::initializer_list<std::string_view> names) {
    // Erase-remove: drops every attribute whose name is in names and keeps the order of the rest.
    attrs.erase(std::remove_if(attrs.begin(), attrs.end(),
                               [&](const auto& a) { return std::find(names.begin(), names.end(), a.first) != names.end(); }),
                attrs.end());
}

// Writes one model layout value into the properties. A value of the wrong kind (an align that is
// not a string, an indent that is not an object) clears that property.
void set_layout(docx::ParagraphProperties& p, std::string_view key, const Value& v) {
    if (key == "align") {
        if (v.is_string()) p.align = v.as_string();
        else p.align.reset();
        return;
    }
    if (key == "indent") {
        if (!v.is_object()) {
            p.indent.reset();
            return;
        }
        // Starts from the existing indent so its other extra attributes survive. Only the
        // attributes tied to a side whose number changed are dropped. For example, left 720 ->
        // 1440 drops w:start, w:leftChars and w:startChars but keeps w:rightChars while right is
        // unchanged.
        docx::Indent i = p.indent ? *p.indent : docx::Indent{};
        docx::OptNum left = opt_number(v, "left"), right = opt_number(v, "right"), first = opt_number(v, "firstLine"),
                     hanging = opt_number(v, "hanging");
        if (left != i.left) drop_attrs(i.extraAttrs, {"w:start", "w:leftChars", "w:startChars"});
        if (right != i.right) drop_attrs(i.extraAttrs, {"w:end", "w:rightChars", "w:endChars"});
        if (first != i.firstLine || hanging != i.hanging) drop_attrs(i.extraAttrs, {"w:firstLineChars", "w:hangingChars"});
        i.left = left;
        i.right = right;
        i.firstLine = first;
        i.hanging = hanging;
        p.indent = i;
        return;
    }
    if (key == "spacing") {
        if (!v.is_object()) {
            p.spacing.reset();
            return;
        }
        // Same approach as for indent: a changed before or after drops its lines and autospacing
        // attributes. line and lineRule are replaced without dropping any attribute.
        docx::Spacing s = p.spacing ? *p.spacing : docx::Spacing{};
        docx::OptNum before = opt_number(v, "before"), after = opt_number(v, "after"), line = opt_number(v, "line");
        if (before != s.before) drop_attrs(s.extraAttrs, {"w:beforeLines", "w:beforeAutospacing"});
        if (after != s.after) drop_attrs(s.extraAttrs, {"w:afterLines", "w:afterAutospacing"});
        s.before = before;
        s.after = after;
        s.line = line;
        const Value* rule = v.find("lineRule");
        if (rule && rule->is_string()) s.lineRule = rule->as_string();
        else s.lineRule.reset();
        p.spacing = s;
        return;
    }
    // Same fallthrough to pageBreakBefore as in layout_value.
    docx::OptBool& b = key == "keepNext" ? p.keepNext : key == "keepLines" ? p.keepLines : p.pageBreakBefore;
    if (v.is_bool()) b = v.as_bool();
    else b.reset();
}

bool is_change_element(std::string_view name) {
    // The tracked-change element names looked for in the paragraph mark's run properties.
    return name == "w:ins" || name == "w:del" || name == "w:moveTo" || name == "w:moveFrom";
}

// The raw elements that islands of the opened document were made from (they are written by
// the paragraph that still holds their island).
const std::set<const xml::Node*>& island_raws(SaveState& st) {
    // Computed once per save and cached in st.islandRaws. It walks every paragraph of the origin
    // and collects the raw nodes its island inlines point to. Entries are compared by address, so
    // they identify the very nodes held in the source paragraphs.
    if (st.islandRaws) return *st.islandRaws;
    std::set<const xml::Node*> cache;
    for (const auto& [id, node] : st.origin.nodes) {
        const auto* b = std::get_if<model::BlockPtr>(&node);
        if (!b || !*b || !(*b)->is_paragraph()) continue;
        for (const auto& in : (*b)->inlines)
            if (in->type == model::InlineType::Island && in->src)
                for (const NodeRef& r : src_nodes(*in)->nodes)
                    if (const auto* const* x = std::get_if<const xml::Node*>(&r)) cache.insert(*x);
    }
    st.islandRaws = std::move(cache);
    return *st.islandRaws;
}

}  // namespace

docx::Paragraph writeParagraph(SaveState& st, const model::Block& p, const xml::Node* sectionEnd) {
    const docx::Paragraph* sp = src_paragraph(p);
    const xml::Node* openedEnd = nullptr;
    if (auto it = st.origin.sectionEnds.find(p.id); it != st.origin.sectionEnds.end()) openedEnd = it->second;
    // Both absent, or both present with equal nodes. A paragraph that gains, loses or changes its
    // section break is rebuilt even when the editor left it alone.
    bool sameEnd = (!sectionEnd && !openedEnd) || (sectionEnd && openedEnd && *sectionEnd == *openedEnd);
    if (sp && st.unchanged(p) && sameEnd) {
        docx::Paragraph same = *sp;
        same.form.asRead = true;  // written as the element it was read from
        return same;
    }

    // The rebuilt paragraph keeps the source's ids and attributes; its properties, children and
    // extras are rebuilt below.
    docx::Paragraph out;
    if (sp) {
        out.paraId = sp->paraId;
        out.textId = sp->textId;
        out.attrs = sp->attrs;
    }
    // pp starts from the source properties so that parts the model does not hold stay. was keeps
    // them untouched as the baseline for the layout comparison.
    docx::ParagraphProperties pp = sp && sp->pPr ? *sp->pPr : docx::ParagraphProperties{};
    std::optional<docx::ParagraphProperties> was = sp ? sp->pPr : std::nullopt;
    // Style.
    if (p.style != pp.pStyle) pp.pStyle = p.style;
    // The six layout keys.
    for (std::string_view key : {"align", "indent", "spacing", "keepNext", "keepLines", "pageBreakBefore"}) {
        Value want = p.props.get(key);
        // A key is rewritten only when the model differs from what the source gives. An untouched
        // key therefore keeps its source form, including its extra attributes.
        if (!same_object(want, layout_value(was, key))) set_layout(pp, key, want);
    }
    // List membership.
    if (p.list) {
        docx::NumPr n = pp.numPr ? *pp.numPr : docx::NumPr{};
        double numId = 0;
        // A list id mapped by prepareLists wins. Otherwise the model list id itself is read as the
        // number.
        if (auto it = st.listIds.find(p.list->listId); it != st.listIds.end()) numId = it->second;
        else numId = docx::to_number(p.list->listId);
        n.numId = numId;
        n.ilvl = static_cast<double>(p.list->level);
        pp.numPr = n;
    } else if (pp.numPr && pp.numPr->numId && *pp.numPr->numId != 0) {
        pp.numPr.reset();
    }
    // Section end.
    pp.extras.erase(std::remove_if(pp.extras.begin(), pp.extras.end(), [](const xml::Node& n) { return n.name() == "w:sectPr"; }),
                    pp.extras.end());
    // Any old w:sectPr was removed above, so the paragraph now carries only the section end passed
    // in, if any.
    if (sectionEnd) pp.extras.push_back(*sectionEnd);
    // Paragraph-mark changes: the last one left in the paragraph.
    const NodeSource* markChange = nullptr;
    int markChanges = 0;
    for (const auto& in : p.inlines)
        if (in->type == model::InlineType::Island && in->src && src_nodes(*in)->paragraphMark) {
            markChange = src_nodes(*in);
            ++markChanges;
        }
    // The last mark island wins. A second one means two paragraph marks were joined, and that is
    // recorded as a loss.
    if (markChanges > 1) st.loss(phrase::markJoined);
    bool hadMarkChange = pp.rPr && std::any_of(pp.rPr->extras.begin(), pp.rPr->extras.end(),
                                               [](const xml::Node& n) { return is_change_element(n.name()); });
    // Rebuilds the mark's run properties when an old change must be removed or a new one added.
    // Other mark properties stay.
    if (hadMarkChange || markChange) {
        docx::RunProperties r = pp.rPr ? *pp.rPr : docx::RunProperties{};
        r.extras.erase(std::remove_if(r.extras.begin(), r.extras.end(), [](const xml::Node& n) { return is_change_element(n.name()); }),
                       r.extras.end());
        if (markChange)
            for (const NodeRef& ref : markChange->nodes)
                if (const auto* const* x = std::get_if<const xml::Node*>(&ref)) r.extras.push_back(**x);
        // Mark run properties left with nothing in them are dropped entirely.
        if (r == docx::RunProperties{}) pp.rPr.reset();
        else pp.rPr = r;
    }
    // The properties element is kept when it has content, or when the source had one, even if it
    // is now empty.
    if (!(pp == docx::ParagraphProperties{}) || (sp && sp->pPr)) out.pPr = pp;

    out.children = writeInlines(st, p, sp);

    // Raw elements of the source paragraph: those whose island left the paragraph are dropped.
    if (sp) {
        const auto& raws = island_raws(st);
        std::set<const xml::Node*> live;
        // index counts inlines from 1. lastOther is the position of the last inline that is not a
        // raw island.
        std::size_t lastOther = 0, index = 0;
        std::vector<std::pair<std::size_t, const xml::Node*>> rawIslands;
        for (const auto& in : p.inlines) {
            ++index;
            bool raw = false;
            if (in->type == model::InlineType::Island && in->src && !src_nodes(*in)->paragraphMark)
                for (const NodeRef& r : src_nodes(*in)->nodes)
                    if (const auto* const* x = std::get_if<const xml::Node*>(&r)) {
                        live.insert(*x);
                        rawIslands.emplace_back(index, *x);
                        raw = true;
                    }
            if (!raw) lastOther = index;
        }
        // Raw extras are written after the children, so a raw island followed by other content
        // cannot stay in place. For inlines [raw, text], the raw island is at 1 and lastOther is
        // 2, which records the loss.
        for (const auto& [at, node] : rawIslands)
            if (at < lastOther) st.loss(phrase::rawAtEnd);
        // A paragraph split in two keeps its other raw elements once, in its first part.
        bool first = st.extrasWritten.insert(sp).second;
        for (const xml::Node& e : sp->extras) {
            // An extra that came from an island is written only while that island is still in this
            // paragraph. Any other extra is written only by the first part of a split.
            if (raws.count(&e) ? !live.count(&e) : !first) continue;
            out.extras.push_back(e);
        }
    }
    return out;
}

}  // namespace oru::docxdoc
