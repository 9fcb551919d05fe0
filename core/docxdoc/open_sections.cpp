// Document-level records: the language, the sections of the body, style entries and lists.
#include <algorithm>
#include <cmath>

#include "docx/parse.h"
#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"

namespace oru::docxdoc::detail {

// The default run properties' language wins. Otherwise the language comes from the first default
// paragraph style, even when that style has none. No styles part gives "".
std::string documentLanguage(const docx::ReadResult& read) {
    if (!read.styles) return {};
    std::string lang = runLanguage(read.styles->defaultRPr);
    if (!lang.empty()) return lang;
    for (const auto& s : read.styles->styles)
        if (s.type == "paragraph" && s.isDefault) return runLanguage(s.rPr);
    return {};
}

namespace {

// Absent, NaN or infinite values are omitted rather than written as null.
void put(Value::Object& o, const char* key, const docx::OptNum& v) {
    if (finite(v)) o.emplace_back(key, Value(*v));
}

// Only default, first and even references are kept. A later reference of the same type replaces
// the earlier one and moves to the end, so default A, first B, default C gives {first: B, default:
// C}. Having none gives null.
Value refs(const std::vector<docx::HeaderFooterRef>& list) {
    Value::Object o;
    for (const auto& r : list)
        if (r.type == "default" || r.type == "first" || r.type == "even") {
            Value::Object next;
            for (auto& m : o)
                if (m.first != r.type) next.push_back(m);
            next.emplace_back(r.type, Value(r.rId));
            o = std::move(next);
        }
    return o.empty() ? Value() : Value::object(std::move(o));
}

void read_columns(const xml::Node& cols, Value::Object& o) {
    // The column count is kept only when it is an integer from 2 up to below 1e6, so "1" or "2.5"
    // leave it out.
    double num = docx::to_number(cols.attr_or("w:num", ""));
    if (num == num && num > 1 && num == std::floor(num) && num < 1e6) o.emplace_back("columns", Value(num));
    double space = docx::to_number(cols.attr_or("w:space", ""));
    if (space == space && space >= 0 && std::isfinite(space)) o.emplace_back("columnSpace", Value(space));
    auto eq = cols.attr("w:equalWidth");
    // Columns are equal unless equalWidth is explicitly "0", "false" or "off".
    bool equal = !eq || !(*eq == "0" || *eq == "false" || *eq == "off");
    auto colEls = cols.find_all("w:col");
    // Widths are written only for unequal columns whose w:col count matches num exactly. num 3
    // with two w:col elements gives no widths, and a column with unreadable attributes gives an
    // empty object.
    if (!equal && num == num && num > 1 && colEls.size() == static_cast<std::size_t>(num)) {
        Value::Array widths;
        for (const xml::Node* c : colEls) {
            Value::Object w;
            double cw = docx::to_number(c->attr_or("w:w", ""));
            double cs = docx::to_number(c->attr_or("w:space", ""));
            if (cw == cw && std::isfinite(cw)) w.emplace_back("w", Value(cw));
            if (cs == cs && std::isfinite(cs)) w.emplace_back("space", Value(cs));
            widths.push_back(Value::object(std::move(w)));
        }
        o.emplace_back("columnWidths", Value::array(std::move(widths)));
    }
}

}  // namespace

// Typed fields come first; raw extras then add columns and fill in titlePg or type where the typed
// section lacks them.
Value sectionProps(const docx::Section& s, bool evenAndOdd) {
    Value::Object o;
    if (s.pageSize) {
        Value::Object ps;
        put(ps, "w", s.pageSize->w);
        put(ps, "h", s.pageSize->h);
        if (s.pageSize->orient) ps.emplace_back("orient", Value(*s.pageSize->orient));
        o.emplace_back("pageSize", Value::object(std::move(ps)));
    }
    if (s.pageMargin) {
        Value::Object pm;
        const auto& m = *s.pageMargin;
        put(pm, "top", m.top);
        put(pm, "right", m.right);
        put(pm, "bottom", m.bottom);
        put(pm, "left", m.left);
        put(pm, "header", m.header);
        put(pm, "footer", m.footer);
        put(pm, "gutter", m.gutter);
        o.emplace_back("pageMargin", Value::object(std::move(pm)));
    }
    if (Value h = refs(s.headerReferences); !h.is_null()) o.emplace_back("headers", h);
    if (Value f = refs(s.footerReferences); !f.is_null()) o.emplace_back("footers", f);
    bool titlePg = s.titlePg.value_or(false);
    std::optional<std::string> type = s.type;
    for (const auto& x : s.extras) {
        if (!x.is_element()) continue;
        if (x.name() == "w:cols") read_columns(x, o);
        else if (x.name() == "w:titlePg") titlePg = titlePg || docx::toggle_value(x);
        else if (x.name() == "w:type" && !type) type = std::string(x.attr_or("w:val", ""));
    }
    if (titlePg) o.emplace_back("titlePg", Value(true));
    // Only these four types are written; any other value, such as "nextPage", is omitted.
    if (type && (*type == "continuous" || *type == "nextColumn" || *type == "oddPage" || *type == "evenPage"))
        o.emplace_back("type", Value(*type));
    if (evenAndOdd) o.emplace_back("evenAndOdd", Value(true));
    return Value::object(std::move(o));
}

// Each body block whose id appears in ends closes a section; the next section starts at the block
// after it, and the first has a null start. For [p1, p2 (end), p3], s1 starts null and s2 starts
// at p3, with the document-level properties.
std::vector<SectionOrigin> buildSections(const docx::ReadResult& read, const std::vector<model::BlockPtr>& body,
                                         const std::map<std::string, const xml::Node*>& ends) {
    bool evenAndOdd = read.settings && read.settings->evenAndOddHeaders.value_or(false);
    std::vector<SectionOrigin> out;
    std::optional<std::string> start;  // null for the first section
    bool afterEnd = true;              // a block follows the last end (or there was none)
    bool any = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        auto it = ends.find(body[i]->id);
        if (it == ends.end()) {
            afterEnd = true;
            continue;
        }
        auto sec = std::make_shared<model::Section>();
        sec->id = "s" + std::to_string(out.size() + 1);
        sec->start = any ? start : std::nullopt;
        sec->props = sectionProps(docx::parseSection(*it->second), evenAndOdd);
        SectionOrigin so;
        so.section = sec;
        so.raw = it->second;
        so.paragraph = static_cast<const docx::Paragraph*>(body[i]->src.get());
        out.push_back(so);
        any = true;
        afterEnd = false;
        // When the end is the last block, start is not updated; afterEnd stays false, so no
        // trailing section is made.
        if (i + 1 < body.size()) start = body[i + 1]->id;
    }
    // A trailing section is added when blocks follow the last end or when there is no end at all.
    // It uses the document's own sectPr, or empty props when there is none.
    if (afterEnd || out.empty()) {
        auto sec = std::make_shared<model::Section>();
        sec->id = "s" + std::to_string(out.size() + 1);
        sec->start = any ? start : std::nullopt;
        SectionOrigin so;
        if (read.document.sectPr) {
            sec->props = sectionProps(*read.document.sectPr, evenAndOdd);
            so.typed = &*read.document.sectPr;
        } else {
            sec->props = Value::empty_object();
        }
        so.section = sec;
        out.push_back(so);
    }
    return out;
}

// The default paragraph style's id is found first, so a next style equal to it can be written as
// null.
std::vector<std::pair<std::string, Value>> styleEntries(const docx::ReadResult& read) {
    std::vector<std::pair<std::string, Value>> out;
    if (!read.styles) return out;
    std::string defaultPara;
    for (const auto& s : read.styles->styles)
        if (s.type == "paragraph" && s.isDefault && s.styleId) {
            defaultPara = *s.styleId;
            break;
        }
    for (const auto& s : read.styles->styles) {
        // Only paragraph and character styles with a non-empty id are listed; the name falls back
        // to the id.
        if ((s.type != "paragraph" && s.type != "character") || !s.styleId || s.styleId->empty()) continue;
        Value::Object e;
        std::string name = s.name && !s.name->empty() ? *s.name : *s.styleId;
        e.emplace_back("name", Value(name));
        e.emplace_back("kind", Value(s.type));
        // Outline levels 0 to 8 become 1 to 9, so outlineLvl 2 becomes outline 3; values outside
        // that range are omitted.
        if (s.pPr && finite(s.pPr->outlineLvl) && *s.pPr->outlineLvl >= 0 && *s.pPr->outlineLvl < 9)
            e.emplace_back("outline", Value(std::floor(*s.pPr->outlineLvl) + 1));
        if (s.type == "paragraph" && s.next)
            e.emplace_back("next", *s.next == defaultPara ? Value() : Value(*s.next));
        out.emplace_back(*s.styleId, Value::object(std::move(e)));
    }
    return out;
}

// The kind comes from the level-0 format: "bullet" gives bullet, "none" or a missing level-0
// format gives other, and any other format gives number. Levels start at 9 and are raised by the
// abstract's level count and by the highest level used, so 12 abstract levels with 3 used gives
// 12.
std::vector<std::pair<std::string, Value>> listEntries(const docx::ReadResult& read,
                                                       const std::map<std::string, long long>& used) {
    std::vector<std::pair<std::string, Value>> out;
    if (!read.numbering) return out;
    for (const auto& n : read.numbering->nums) {
        // Nums without a finite id are skipped, and ids are matched to the used map through their
        // number text.
        if (!finite(n.numId)) continue;
        std::string id = numberText(*n.numId);
        const docx::AbstractNum* abs = nullptr;
        if (finite(n.abstractNumId))
            for (const auto& a : read.numbering->abstractNums)
                if (a.abstractNumId && *a.abstractNumId == *n.abstractNumId) {
                    abs = &a;
                    break;
                }
        std::string kind = "other";
        long long levels = 9;
        if (abs) {
            for (const auto& l : abs->levels)
                if (l.ilvl && *l.ilvl == 0 && l.numFmt) {
                    kind = *l.numFmt == "bullet" ? "bullet" : *l.numFmt == "none" ? "other" : "number";
                    break;
                }
            levels = std::max<long long>(levels, static_cast<long long>(abs->levels.size()));
        }
        if (auto it = used.find(id); it != used.end()) levels = std::max(levels, it->second);
        out.emplace_back(id, Value::object({{"levels", Value(static_cast<double>(levels))}, {"kind", Value(kind)}}));
    }
    return out;
}

}  // namespace oru::docxdoc::detail
