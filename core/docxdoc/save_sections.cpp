// Sections: only a new page size, new margins and added header or footer references can be written;
// each changed section is rebuilt from its source (the typed final section, or the raw "w:sectPr"
// of the paragraph that ends it), and each section's properties go to the block that ends it.
#include <algorithm>

#include "docx/xml_util.h"
#include "docxdoc/save_state.h"
#include "model/query.h"

namespace oru::docxdoc {

using model::Value;

namespace {

// The message each refused section edit raises through refuse, which does not return.
const char* const kSectionRefused = "a section change other than its page size, its margins or a header or footer added";
const char* const kMargins[] = {"top", "right", "bottom", "left", "header", "footer", "gutter"};

docx::OptNum num(const Value& v, std::string_view key) {
    const Value* x = v.find(key);
    if (x && x->is_number()) return x->as_number();
    return std::nullopt;
}

// Header or footer references added: type -> relationship id.
using NewRefs = std::vector<std::pair<std::string, std::string>>;

// Checks the references of one kind ("headers" or "footers") and returns the new ones.
NewRefs new_refs(SaveState& st, const Value& now, const Value& was) {
    NewRefs out;
    // Any reference of the opened section that is removed or pointed elsewhere is refused. A type
    // that is only in now must be a story that received a new id. For was {default:h1} and now
    // {default:h1, first:h2}, the result is [(first, rId of h2)].
    if (now == was) return out;
    // Every reference of the opened section stays as it was.
    if (was.is_object())
        for (const auto& [type, id] : was.as_object()) {
            const Value* n = now.find(type);
            if (!n || !(*n == id)) refuse(kSectionRefused);
        }
    // Once the value differs, it must still be an object.
    if (!now.is_object()) refuse(kSectionRefused);
    for (const auto& [type, id] : now.as_object()) {
        if (was.find(type)) continue;
        auto it = st.storyIds.find(id.as_string());
        if (it == st.storyIds.end()) refuse(kSectionRefused);
        out.emplace_back(type, it->second);
    }
    return out;
}

docx::PageSize page_size(const Value& v, const std::optional<docx::PageSize>& was) {
    // Keeps the other fields of the old size; w, h and orient follow the model, and a missing
    // orient clears it.
    docx::PageSize p = was ? *was : docx::PageSize{};
    p.w = num(v, "w");
    p.h = num(v, "h");
    const Value* o = v.find("orient");
    p.orient = o && o->is_string() ? docx::OptStr(o->as_string()) : std::nullopt;
    return p;
}

docx::PageMargin page_margin(const Value& v) {
    // Built fresh: a margin the model lacks stays unset.
    docx::PageMargin m;
    m.top = num(v, "top");
    m.right = num(v, "right");
    m.bottom = num(v, "bottom");
    m.left = num(v, "left");
    m.header = num(v, "header");
    m.footer = num(v, "footer");
    m.gutter = num(v, "gutter");
    return m;
}

// The raw "w:sectPr" with the new size, margins and references.
xml::Node rebuild_raw(SaveState& st, const xml::Node& raw, const Value& now, const Value& was, const NewRefs& headers,
                      const NewRefs& footers) {
    xml::Document& doc = *st.arena;
    // Works on copies of the element children only (text children are left out). The result is a
    // new element in the arena with raw's name and attributes.
    std::vector<xml::Node> kids;
    for (const auto& c : raw.children())
        if (c.is_element()) kids.push_back(c);
    auto is_ref = [](const xml::Node& n) { return n.name() == "w:headerReference" || n.name() == "w:footerReference"; };
    // The index of the last child whose name is one of names, or -1 if there is none.
    auto last_of = [&](std::initializer_list<std::string_view> names) -> std::ptrdiff_t {
        std::ptrdiff_t at = -1;
        for (std::size_t i = 0; i < kids.size(); ++i)
            for (auto n : names)
                if (kids[i].name() == n) at = static_cast<std::ptrdiff_t>(i);
        return at;
    };
    // New references after the last existing one (or first).
    std::vector<xml::Node> refs;
    for (const auto& [type, id] : headers)
        refs.push_back(doc.el("w:headerReference", {{"w:type", doc.intern(type)}, {"r:id", doc.intern(id)}}, {}));
    for (const auto& [type, id] : footers)
        refs.push_back(doc.el("w:footerReference", {{"w:type", doc.intern(type)}, {"r:id", doc.intern(id)}}, {}));
    if (!refs.empty()) {
        std::ptrdiff_t at = -1;
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (is_ref(kids[i])) at = static_cast<std::ptrdiff_t>(i);
        // New references go after the last existing reference, or at the front when there is none
        // (at = -1 gives 0).
        kids.insert(kids.begin() + (at + 1), refs.begin(), refs.end());
    }
    // Replaces the first child with the same name. Otherwise it inserts after the last child named
    // in after, or at the front, so the sectPr child order is kept.
    auto place = [&](std::string_view name, const xml::Node& el, std::initializer_list<std::string_view> after) {
        for (auto& k : kids)
            if (k.name() == name) {
                k = el;
                return;
            }
        std::ptrdiff_t at = last_of(after);
        kids.insert(kids.begin() + (at + 1), el);
    };
    Value size = now.get("pageSize");
    // Only a size that changed and is still an object is written.
    if (!(size == was.get("pageSize")) && size.is_object()) {
        docx::ElementBuilder b("w:pgSz");
        b.num("w:w", num(size, "w")).num("w:h", num(size, "h"));
        if (const Value* o = size.find("orient"); o && o->is_string()) b.attr("w:orient", o->as_string());
        place("w:pgSz", b.build(doc), {"w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type"});
    }
    Value margin = now.get("pageMargin");
    if (!(margin == was.get("pageMargin")) && margin.is_object()) {
        docx::ElementBuilder b("w:pgMar");
        for (const char* k : kMargins) b.num(std::string("w:") + k, num(margin, k));
        place("w:pgMar", b.build(doc),
              {"w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type", "w:pgSz"});
    }
    return doc.el(raw.name(), raw.attrs(), kids);
}

}  // namespace

std::optional<docx::Section> prepareSections(SaveState& st) {
    const model::Document& doc = st.doc;
    // Stories that are new get relationship ids now, headers first.
    for (const auto& [key, blocks] : doc.stories.headers)
        if (!st.read.headers.find(key)) st.storyIds[key] = st.ids.next();
    for (const auto& [key, blocks] : doc.stories.footers)
        if (!st.read.footers.find(key)) st.storyIds[key] = st.ids.next();
    // A header or footer read at opening but missing now refuses the save.
    for (const auto& [key, h] : st.read.headers.entries)
        if (!doc.stories.headers.contains(key)) refuse("removing one of the headers");
    for (const auto& [key, h] : st.read.footers.entries)
        if (!doc.stories.footers.contains(key)) refuse("removing one of the footers");

    const auto& now = doc.sections;
    const auto& was = st.origin.sections;
    // Sections are paired with the opened ones by position, so their count must match.
    if (now.size() != was.size()) refuse(kSectionRefused);
    std::vector<std::optional<xml::Node>> raws(now.size());
    std::optional<docx::Section> final;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const SectionOrigin& so = was[i];
        const model::Section& s = *now[i];
        // final ends up as the last typed section. raws starts with every opened raw sectPr, and
        // changed sections replace theirs.
        if (so.typed) final = *so.typed;
        if (so.raw) raws[i] = *so.raw;
        // The same record as opened means the section is unchanged.
        if (now[i] == so.section) continue;
        const model::Section& o = *so.section;
        if (s.start != o.start) refuse(kSectionRefused);
        // Only the page size, the margins and new references may differ.
        auto allowed = [](std::string_view k) { return k == "pageSize" || k == "pageMargin" || k == "headers" || k == "footers"; };
        // Both sides are scanned so that an added or removed key outside the four allowed ones is
        // refused too.
        for (const Value* props : {&s.props, &o.props})
            if (props->is_object())
                for (const auto& [k, v] : props->as_object())
                    if (!allowed(k) && !(s.props.get(k) == o.props.get(k))) refuse(kSectionRefused);
        NewRefs headers = new_refs(st, s.props.get("headers"), o.props.get("headers"));
        NewRefs footers = new_refs(st, s.props.get("footers"), o.props.get("footers"));
        Value size = s.props.get("pageSize"), margin = s.props.get("pageMargin");
        // A typed section is edited in place, and a raw one is rebuilt. A section with neither
        // source cannot be written.
        if (so.typed) {
            docx::Section sec = *so.typed;
            if (!(size == o.props.get("pageSize"))) {
                if (size.is_object()) sec.pageSize = page_size(size, sec.pageSize);
                else sec.pageSize.reset();
            }
            if (!(margin == o.props.get("pageMargin"))) {
                if (margin.is_object()) sec.pageMargin = page_margin(margin);
                else sec.pageMargin.reset();
            }
            for (const auto& [type, id] : headers) {
                sec.headerReferences.push_back(docx::HeaderFooterRef{type, id});
                if (!sec.refOrder.empty()) sec.refOrder += 'h';
            }
            for (const auto& [type, id] : footers) {
                sec.footerReferences.push_back(docx::HeaderFooterRef{type, id});
                if (!sec.refOrder.empty()) sec.refOrder += 'f';
            }
            final = sec;
        } else if (so.raw) {
            raws[i] = rebuild_raw(st, *so.raw, s.props, o.props, headers, footers);
        } else {
            refuse(kSectionRefused);
        }
    }
    // Each section but the last ends at the block before the next one's start.
    const model::BlockList& body = doc.stories.body;
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < body.size(); ++i) at.emplace(body[i]->id, i);
    // Section i-1's properties go to the block just before section i's start. With body [a,b,c]
    // and section 1 starting at c, b holds section 0. The last section is not placed here; its
    // typed form is returned.
    for (std::size_t i = 1; i < now.size(); ++i) {
        if (!now[i]->start || !raws[i - 1]) refuse(kSectionRefused);
        auto it = at.find(*now[i]->start);
        if (it == at.end() || it->second == 0) refuse(kSectionRefused);
        st.sectionEnds[body[it->second - 1]->id] = *raws[i - 1];
    }
    return final;
}

}  // namespace oru::docxdoc
