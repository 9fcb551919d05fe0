// Run, paragraph, table, cell and section properties. A property element becomes a typed field
// only when it has the shape the field describes; any other form stays raw, so nothing is lost.
#include <cmath>

#include "docx/parse.h"
#include "docx/xml_util.h"

namespace oru::docx {

namespace {

// Unlike the parts reader's plain_val, w:val may be absent here; callers that need it also check
// c.attr("w:val").
bool plain_val(const xml::Node& c) { return attrs_within(c, {"w:val"}) && !has_content(c); }

// True only for a present value that is NaN; an absent value passes.
bool is_nan(const OptNum& v) { return v && std::isnan(*v); }

// Gives nothing when none of the three theme attributes is present, so an element with only w:val
// gets no theme.
std::optional<ThemeColor> theme_of(const xml::Node& c) {
    ThemeColor t{opt_attr(c, "w:themeColor"), opt_attr(c, "w:themeTint"), opt_attr(c, "w:themeShade")};
    if (!t.themeColor && !t.themeTint && !t.themeShade) return std::nullopt;
    return t;
}

// Attributes without their "w:" prefix; nothing when one has another prefix.
std::optional<AttrList> unprefixed(const xml::Node& c) {
    AttrList out;
    for (const auto& a : c.attrs()) {
        // Checked attribute by attribute: w:ascii becomes ascii, and a single attribute with any
        // other prefix makes the whole element fail.
        if (a.name.substr(0, 2) != "w:") return std::nullopt;
        out.emplace_back(std::string(a.name.substr(2)), std::string(a.value));
    }
    return out;
}

// Every attribute is accepted. A repeated known attribute overwrites the earlier value, and
// unknown ones stay in extraAttrs in order.
Border parse_border(const xml::Node& c) {
    Border b;
    for (const auto& a : c.attrs()) {
        if (a.name == "w:val") b.val = std::string(a.value);
        else if (a.name == "w:sz") b.sz = to_number(a.value);
        else if (a.name == "w:space") b.space = to_number(a.value);
        else if (a.name == "w:color") b.color = std::string(a.value);
        else b.extraAttrs.emplace_back(std::string(a.name), std::string(a.value));
    }
    return b;
}

std::optional<Width> width_of(const xml::Node& c) {
    // Only w:w and w:type are allowed, with no content. A missing w:w passes, a non-numeric one
    // gives nothing, and callers that need a type check it themselves.
    if (!attrs_within(c, {"w:w", "w:type"}) || has_content(c)) return std::nullopt;
    Width w{opt_num(c, "w:w"), opt_attr(c, "w:type")};
    if (w.w && std::isnan(*w.w)) return std::nullopt;
    return w;
}

}  // namespace

double parseMeasure(std::string_view s) {
    // Factors are twentieths of a point per unit: 1440 per inch, 20 per point, 240 per pica, and
    // 1440 / 2.54 per centimetre.
    static const struct {
        const char* unit;
        double factor;
    } units[] = {{"in", 1440}, {"pt", 20}, {"pc", 240}, {"pi", 240}, {"cm", 566.9291338582677}, {"mm", 56.69291338582677}};
    for (const auto& u : units) {
        std::string_view unit(u.unit);
        // The string must be longer than the suffix, so a bare "pt" is not taken as a unit.
        // "0.5in" gives round(0.5 × 1440) = 720, and "1cm" gives round(566.93) = 567.
        if (s.size() > unit.size() && s.substr(s.size() - unit.size()) == unit) {
            double v = to_number(s.substr(0, s.size() - unit.size()));
            return std::isnan(v) ? v : std::round(v * u.factor);
        }
    }
    // Without a unit suffix the number is returned as written, not rounded.
    return to_number(s);
}

RunProperties parseRunProperties(const xml::Node& rPr) {
    RunProperties r;
    r.source.node = rPr;
    for (const auto& c : rPr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        bool typed = false;
        // Each branch types only the first occurrence in the matched form. Anything left untyped,
        // repeats included, goes to extras in source order.
        if (n == "w:rStyle" && !r.rStyle && plain_val(c)) {
            r.rStyle = opt_attr(c, "w:val");
            typed = r.rStyle.has_value();
        } else if (n == "w:rFonts" && !r.fonts && !has_content(c)) {
            // fonts keeps every attribute, and font is the first of ascii, hAnsi and cs that is
            // present.
            if (auto f = unprefixed(c)) {
                r.fonts = *f;
                for (const char* k : {"w:ascii", "w:hAnsi", "w:cs"})
                    if (!r.font) r.font = opt_attr(c, k);
                typed = true;
            }
        } else if ((n == "w:b" || n == "w:i" || n == "w:strike") && plain_val(c)) {
            // A repeat of b, i or strike fails the !f check and stays raw.
            OptBool& f = n == "w:b" ? r.bold : n == "w:i" ? r.italic : r.strike;
            if (!f) {
                f = toggle_value(c);
                typed = true;
            }
        } else if (n == "w:color" && !r.color && !r.colorTheme && !has_content(c) &&
                   attrs_within(c, {"w:val", "w:themeColor", "w:themeTint", "w:themeShade"})) {
            // An empty w:color with none of the four attributes is left untyped and stays raw.
            r.color = opt_attr(c, "w:val");
            r.colorTheme = theme_of(c);
            typed = r.color || r.colorTheme;
        } else if (n == "w:sz" && !r.size && plain_val(c) && c.attr("w:val") && !is_nan(opt_num(c, "w:val"))) {
            r.size = opt_num(c, "w:val");
            typed = true;
        } else if (n == "w:u" && !r.underline && !has_content(c) &&
                   attrs_within(c, {"w:val", "w:color", "w:themeColor", "w:themeTint", "w:themeShade"})) {
            // A w:u without w:val is typed with the underline "single".
            r.underline = c.attr_or("w:val", "single");
            r.underlineColor = opt_attr(c, "w:color");
            r.underlineTheme = theme_of(c);
            typed = true;
        } else if (n == "w:highlight" && !r.highlight && plain_val(c) && c.attr("w:val")) {
            r.highlight = opt_attr(c, "w:val");
            typed = true;
        } else if (n == "w:vertAlign" && !r.vertAlign && plain_val(c) && c.attr("w:val")) {
            r.vertAlign = opt_attr(c, "w:val");
            typed = true;
        }
        if (!typed) r.extras.push_back(c);
    }
    return r;
}

ParagraphProperties parseParagraphProperties(const xml::Node& pPr) {
    ParagraphProperties p;
    p.source.node = pPr;
    for (const auto& c : pPr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        bool typed = false;
        if (n == "w:pStyle" && !p.pStyle && plain_val(c) && c.attr("w:val")) {
            p.pStyle = opt_attr(c, "w:val");
            typed = true;
        } else if (n == "w:jc" && !p.align && plain_val(c) && c.attr("w:val")) {
            p.align = opt_attr(c, "w:val");
            typed = true;
        } else if (n == "w:ind" && !p.indent && !has_content(c)) {
            // Every attribute of w:ind is read. A non-numeric left, right, firstLine or hanging
            // keeps the whole element raw.
            Indent ind;
            for (const auto& a : c.attrs()) {
                if (a.name == "w:left") ind.left = to_number(a.value);
                else if (a.name == "w:right") ind.right = to_number(a.value);
                else if (a.name == "w:firstLine") ind.firstLine = to_number(a.value);
                else if (a.name == "w:hanging") ind.hanging = to_number(a.value);
                else ind.extraAttrs.emplace_back(std::string(a.name), std::string(a.value));
            }
            // Measures with units (strict documents) stay as written.
            if (!is_nan(ind.left) && !is_nan(ind.right) && !is_nan(ind.firstLine) && !is_nan(ind.hanging)) {
                p.indent = ind;
                typed = true;
            }
        } else if (n == "w:spacing" && !p.spacing && !has_content(c)) {
            // The same rule holds for before, after and line; lineRule is kept as a string.
            Spacing sp;
            for (const auto& a : c.attrs()) {
                if (a.name == "w:before") sp.before = to_number(a.value);
                else if (a.name == "w:after") sp.after = to_number(a.value);
                else if (a.name == "w:line") sp.line = to_number(a.value);
                else if (a.name == "w:lineRule") sp.lineRule = std::string(a.value);
                else sp.extraAttrs.emplace_back(std::string(a.name), std::string(a.value));
            }
            if (!is_nan(sp.before) && !is_nan(sp.after) && !is_nan(sp.line)) {
                p.spacing = sp;
                typed = true;
            }
        } else if (n == "w:numPr" && !p.numPr && c.attrs().empty()) {
            // numPr is typed only as at most one ilvl followed by at most one numId, both plain
            // and with w:val, so an empty numPr is typed with neither. seen records 'l' and 'n':
            // numId before ilvl, a repeat, or any other child keeps the element raw.
            NumPr np;
            bool ok = true;
            std::string seen;
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                if (k.name() == "w:ilvl" && seen.empty() && plain_val(k) && k.attr("w:val")) {
                    np.ilvl = opt_num(k, "w:val");
                    seen += 'l';
                } else if (k.name() == "w:numId" && seen.find('n') == std::string::npos && plain_val(k) && k.attr("w:val")) {
                    np.numId = opt_num(k, "w:val");
                    seen += 'n';
                } else {
                    ok = false;
                }
            }
            if (ok) {
                p.numPr = np;
                typed = true;
            }
        } else if (n == "w:rPr" && !p.rPr && c.attrs().empty()) {
            // An attribute-free rPr inside pPr is always typed, and its children are sorted by
            // parseRunProperties.
            p.rPr = parseRunProperties(c);
            typed = true;
        } else if ((n == "w:keepNext" || n == "w:keepLines" || n == "w:pageBreakBefore") && plain_val(c)) {
            OptBool& f = n == "w:keepNext" ? p.keepNext : n == "w:keepLines" ? p.keepLines : p.pageBreakBefore;
            if (!f) {
                f = toggle_value(c);
                typed = true;
            }
        } else if (n == "w:outlineLvl" && !p.outlineLvl && plain_val(c) && c.attr("w:val")) {
            p.outlineLvl = opt_num(c, "w:val");
            typed = true;
        }
        if (!typed) p.extras.push_back(c);
    }
    return p;
}

TableProperties parseTableProperties(const xml::Node& tblPr) {
    TableProperties t;
    t.source.node = tblPr;
    for (const auto& c : tblPr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        bool typed = false;
        if (n == "w:tblStyle" && !t.style && plain_val(c) && c.attr("w:val")) {
            t.style = opt_attr(c, "w:val");
            typed = true;
        } else if (n == "w:tblW" && !t.width) {
            // A table width is typed only when it carries a w:type.
            if (auto w = width_of(c); w && w->type) {
                t.width = w;
                typed = true;
            }
        } else if (n == "w:tblBorders" && !t.borders && c.attrs().empty() && has_content(c)) {
            // Borders are typed only when the element has no attributes but has content, and every
            // child is one of the six known sides, at most once and without content. Each side
            // keeps all its attributes through parse_border.
            TableBorders b;
            bool ok = true;
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                std::optional<Border>* slot = nullptr;
                auto kn = k.name();
                if (kn == "w:top") slot = &b.top;
                else if (kn == "w:left") slot = &b.left;
                else if (kn == "w:bottom") slot = &b.bottom;
                else if (kn == "w:right") slot = &b.right;
                else if (kn == "w:insideH") slot = &b.insideH;
                else if (kn == "w:insideV") slot = &b.insideV;
                if (!slot || slot->has_value() || has_content(k)) {
                    ok = false;
                    break;
                }
                *slot = parse_border(k);
            }
            // Written back in the schema's order: only a source in that order is typed.
            if (ok) {
                std::vector<std::string_view> names;
                for (const auto& k : c.children())
                    if (k.is_element()) names.push_back(k.name());
                static const std::string_view order[] = {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"};
                // at only moves forward, so the names must follow the order list. top, bottom,
                // left fails: left is not found after bottom, and at reaches 6.
                std::size_t at = 0;
                for (auto nm : names) {
                    while (at < 6 && order[at] != nm) ++at;
                    if (at == 6) ok = false;
                }
            }
            if (ok) {
                t.borders = b;
                typed = true;
            }
        } else if (n == "w:tblCellMar" && !t.cellMargins && c.attrs().empty()) {
            CellMargins m;
            bool ok = true;
            // Margins must follow this order with each side at most once, since at moves past each
            // match. An attribute-free w:tblCellMar with no children is typed with every side
            // empty.
            static const std::string_view order[] = {"w:top", "w:start", "w:left", "w:bottom", "w:end", "w:right"};
            std::size_t at = 0;
            for (const auto& k : c.children()) {
                if (!k.is_element()) continue;
                auto kn = k.name();
                while (at < 6 && order[at] != kn) ++at;
                // Each side needs only a valid width_of; unlike tblW, no w:type is required.
                auto w = width_of(k);
                if (at == 6 || !w) {
                    ok = false;
                    break;
                }
                std::optional<Width>* slots[] = {&m.top, &m.start, &m.left, &m.bottom, &m.end, &m.right};
                *slots[at] = w;
                ++at;
            }
            if (ok) {
                t.cellMargins = m;
                typed = true;
            }
        }
        if (!typed) t.extras.push_back(c);
    }
    return t;
}

CellProperties parseCellProperties(const xml::Node& tcPr) {
    CellProperties p;
    p.source.node = tcPr;
    for (const auto& c : tcPr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        bool typed = false;
        if (n == "w:tcW" && !p.width) {
            if (auto w = width_of(c); w && w->type) {
                p.width = w;
                typed = true;
            }
        } else if (n == "w:gridSpan" && !p.gridSpan && plain_val(c) && c.attr("w:val")) {
            p.gridSpan = opt_num(c, "w:val");
            typed = true;
        } else if (n == "w:vMerge" && !p.vMerge && plain_val(c)) {
            // Any other value stays raw.
            auto v = c.attr("w:val");
            // "continue" is written without a value: only that form of it is typed.
            if (!v || *v == "restart") {
                p.vMerge = v ? "restart" : "continue";
                typed = true;
            }
        }
        if (!typed) p.extras.push_back(c);
    }
    return p;
}

RowProperties parseRowProperties(const xml::Node& trPr) {
    RowProperties p;
    p.source.node = trPr;
    for (const auto& c : trPr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        bool typed = false;
        if ((n == "w:cantSplit" || n == "w:tblHeader") && plain_val(c)) {
            OptBool& f = n == "w:cantSplit" ? p.cantSplit : p.tblHeader;
            if (!f) {
                f = toggle_value(c);
                typed = true;
            }
        } else if (n == "w:trHeight" && !p.height && !has_content(c) && attrs_within(c, {"w:val", "w:hRule"}) &&
                   !is_nan(opt_num(c, "w:val"))) {
            // The height must be numeric or absent; hRule is kept as a string.
            p.height = RowHeight{opt_num(c, "w:val"), opt_attr(c, "w:hRule")};
            typed = true;
        }
        if (!typed) p.extras.push_back(c);
    }
    return p;
}

Section parseSection(const xml::Node& sectPr) {
    Section s;
    s.source.node = sectPr;
    // Every sectPr attribute is kept as it is.
    for (const auto& a : sectPr.attrs()) s.attrs.emplace_back(std::string(a.name), std::string(a.value));
    for (const auto& c : sectPr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        bool typed = false;
        // A reference is typed only with both w:type and r:id and nothing else. Every such
        // reference is kept, and refOrder records the interleaving: header, footer, header gives
        // "hfh".
        if ((n == "w:headerReference" || n == "w:footerReference") && attrs_within(c, {"w:type", "r:id"}) &&
            c.attr("w:type") && c.attr("r:id") && !has_content(c)) {
            HeaderFooterRef ref{std::string(*c.attr("w:type")), std::string(*c.attr("r:id"))};
            bool header = n == "w:headerReference";
            (header ? s.headerReferences : s.footerReferences).push_back(ref);
            s.refOrder += header ? 'h' : 'f';
            typed = true;
        } else if (n == "w:type" && !s.type && plain_val(c) && c.attr("w:val")) {
            s.type = opt_attr(c, "w:val");
            typed = true;
        } else if (n == "w:pgSz" && !s.pageSize && !has_content(c) && attrs_within(c, {"w:w", "w:h", "w:orient", "w:code"})) {
            PageSize ps;
            // Width and height go through parseMeasure, so "8.5in" becomes 12240. A non-numeric w,
            // h or code keeps the element raw.
            if (auto v = c.attr("w:w")) ps.w = parseMeasure(*v);
            if (auto v = c.attr("w:h")) ps.h = parseMeasure(*v);
            ps.orient = opt_attr(c, "w:orient");
            ps.code = opt_num(c, "w:code");
            if (!is_nan(ps.w) && !is_nan(ps.h) && !is_nan(ps.code)) {
                s.pageSize = ps;
                typed = true;
            }
        } else if (n == "w:pgMar" && !s.pageMargin && !has_content(c) &&
                   attrs_within(c, {"w:top", "w:right", "w:bottom", "w:left", "w:header", "w:footer", "w:gutter"})) {
            PageMargin m;
            // slots and names pair by index. Only present attributes are read, so absent margins
            // stay empty, and any non-numeric one keeps the element raw.
            OptNum* slots[] = {&m.top, &m.right, &m.bottom, &m.left, &m.header, &m.footer, &m.gutter};
            const char* names[] = {"w:top", "w:right", "w:bottom", "w:left", "w:header", "w:footer", "w:gutter"};
            bool numeric = true;
            for (int i = 0; i < 7; ++i)
                if (auto v = c.attr(names[i])) {
                    *slots[i] = parseMeasure(*v);
                    if (std::isnan(**slots[i])) numeric = false;
                }
            if (numeric) {
                s.pageMargin = m;
                typed = true;
            }
        } else if (n == "w:titlePg" && !s.titlePg && plain_val(c)) {
            s.titlePg = toggle_value(c);
            typed = true;
        }
        if (!typed) s.extras.push_back(c);
    }
    return s;
}

SdtProperties parseSdtProperties(const xml::Node& sdtPr) {
    SdtProperties p;
    // Maps element names to kind strings; two names map to checkbox and two to repeatingSection.
    static const std::string_view kinds[][2] = {
        {"w:text", "text"},          {"w:richText", "richText"}, {"w:dropDownList", "dropDownList"},
        {"w:comboBox", "comboBox"},  {"w:date", "date"},         {"w14:checkbox", "checkbox"},
        {"w:checkbox", "checkbox"},  {"w:picture", "picture"},   {"w15:repeatingSection", "repeatingSection"},
        {"w:repeatingSection", "repeatingSection"},              {"w15:repeatingSectionItem", "repeatingSectionItem"}};
    for (const auto& c : sdtPr.children()) {
        if (!c.is_element()) continue;
        auto n = c.name();
        // Every child element's name is recorded in order, whether it is typed or not.
        p.order.emplace_back(n);
        bool typed = false;
        if ((n == "w:alias" || n == "w:tag") && plain_val(c) && c.attr("w:val")) {
            OptStr& f = n == "w:alias" ? p.alias : p.tag;
            if (!f) {
                f = opt_attr(c, "w:val");
                typed = true;
            }
        } else if (n == "w:id" && !p.id && plain_val(c) && c.attr("w:val")) {
            p.id = opt_num(c, "w:val");
            typed = true;
        } else if (n == "w:showingPlcHdr" && !p.showingPlcHdr && plain_val(c)) {
            p.showingPlcHdr = toggle_value(c);
            typed = true;
        } else if (n == "w:dataBinding" && !p.dataBinding && !has_content(c) &&
                   attrs_within(c, {"w:xpath", "w:prefixMappings", "w:storeItemID"})) {
            p.dataBinding = DataBinding{opt_attr(c, "w:xpath"), opt_attr(c, "w:prefixMappings"), opt_attr(c, "w:storeItemID")};
            typed = true;
        } else if (!p.kind) {
            for (const auto& k : kinds) {
                if (n != k[0]) continue;
                p.kind = std::string(k[1]);
                bool repeating = p.kind == "repeatingSection";
                bool simple = true;
                // Only an attribute-free w15:repeatingSection has its children read: a
                // sectionTitle with at most w15:val, and a doNotAllowInsertDeleteSection without
                // w15:val, each once. Any other child resets both fields.
                if (repeating && (n == "w15:repeatingSection") && c.attrs().empty()) {
                    for (const auto& g : c.children()) {
                        if (!g.is_element()) continue;
                        if (g.name() == "w15:sectionTitle" && attrs_within(g, {"w15:val"}) && !has_content(g) && !p.sectionTitle)
                            p.sectionTitle = opt_attr(g, "w15:val");
                        else if (g.name() == "w15:doNotAllowInsertDeleteSection" && attrs_within(g, {"w15:val"}) &&
                                 !has_content(g) && !p.doNotAllowInsertDeleteSection && !g.attr("w15:val"))
                            p.doNotAllowInsertDeleteSection = true;
                        else
                            simple = false;
                    }
                    if (!simple) p.sectionTitle.reset(), p.doNotAllowInsertDeleteSection.reset();
                } else {
                    // Every other kind, w:repeatingSection included, is simple only without
                    // attributes or content.
                    simple = c.attrs().empty() && !has_content(c);
                }
                // Only the kinds the writer can make from the name alone go without their element.
                bool writable = n == "w:text" || n == "w:richText" || n == "w:picture" ||
                                n == "w15:repeatingSection" || n == "w15:repeatingSectionItem";
                // kindNode keeps the element whenever it is not simple or its kind is not
                // writable. A w:dropDownList therefore always keeps its element, and so does a
                // w:text with attributes.
                if (!simple || !writable) p.kindNode = c;
                typed = true;
                break;
            }
        }
        if (!typed) p.extras.push_back(c);
    }
    return p;
}

}  // namespace oru::docx
