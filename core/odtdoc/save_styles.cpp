// Named paragraph styles the writer defined (its style panel): a style based on itself that
// styles.xml already has gets its paragraph and text properties updated in place; any other is
// written as a named style, replacing one of the same name.
#include <cstdio>

#include "odf/shared.h"
#include "odtdoc/render_context.h"

namespace oru::odtdoc {

using model::Value;

namespace {

// Bytes 0x80 and above pass, so the bytes of UTF-8 characters are allowed in a name as they stand.
bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

// An empty string is not valid, and neither is a name starting with a digit, "." or "-".
bool validName(const std::string& s) {
    if (s.empty()) return false;
    char f = s[0];
    if (!((f >= 'a' && f <= 'z') || (f >= 'A' && f <= 'Z') || f == '_' || static_cast<unsigned char>(f) >= 0x80)) return false;
    for (char c : s)
        if (!nameChar(c)) return false;
    return true;
}

// A style name made from a display name: other characters as "_", their code in hex, "_"; an "S"
// in front of one not starting with a letter or "_"; a number appended while it is taken.
std::string idFromName(const std::string& name, const std::set<std::string>& taken) {
    std::string id;
    for (unsigned char c : name) {
        // Letters, digits, "_", "." and "-" are kept. Every other byte, including each byte of a
        // UTF-8 character, becomes "_<hex>_", so "Body Text" gives "Body_20_Text".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-') {
            id += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "_%x_", c);
            id += buf;
        }
    }
    // An id starting with a digit, "." or "-" gets an "S" in front: "1 Heading" becomes
    // "S1_20_Heading".
    if (id.empty() || !((id[0] >= 'a' && id[0] <= 'z') || (id[0] >= 'A' && id[0] <= 'Z') || id[0] == '_')) id = "S" + id;
    std::string out = id;
    // Numbers are appended from 1 until the name is free. With "Quote" and "Quote1" taken, the
    // result is "Quote2".
    for (int n = 1; taken.count(out); ++n) out = id + std::to_string(n);
    return out;
}

std::vector<odf::OwnedAttr> layoutAttributes(const Value& props, std::vector<odf::OwnedAttr> attrs) {
    // Edits come from comparing props with an empty object. Each edit with a value sets its
    // attribute, and each without one removes it.
    for (const auto& e : layoutEdits(Value::empty_object(), props)) {
        if (e.value) setAttr(attrs, e.attr, *e.value);
        else removeAttr(attrs, e.attr);
    }
    return attrs;
}

std::vector<odf::OwnedAttr> ownedOf(const xml::Node& n) {
    std::vector<odf::OwnedAttr> out;
    for (const auto& a : n.attrs()) out.push_back({std::string(a.name), std::string(a.value)});
    return out;
}

// The style element with its paragraph and text properties updated.
xml::Node updatedInPlace(xml::Document& x, const xml::Node& el, const Value& def) {
    Value props = def.get("props"), marks = def.get("marks");
    std::vector<xml::Node> kids(el.children().begin(), el.children().end());
    bool hasPara = false, hasText = false;
    for (auto& k : kids) {
        // Paragraph properties are rewritten whenever props is an object, even an empty one; text
        // properties only when there is at least one mark.
        if (k.name() == "style:paragraph-properties" && props.is_object()) {
            hasPara = true;
            k = odf::buildElement(x, k.name(), layoutAttributes(props, ownedOf(k)),
                                  std::vector<xml::Node>(k.children().begin(), k.children().end()));
        } else if (k.name() == "style:text-properties" && marks.is_object() && marks.size() > 0) {
            hasText = true;
            std::vector<odf::OwnedAttr> attrs = ownedOf(k);
            setMarkAttributes(attrs, marks);
            k = odf::buildElement(x, k.name(), attrs, std::vector<xml::Node>(k.children().begin(), k.children().end()));
        }
    }
    // A missing paragraph-properties element is added at the front.
    if (!hasPara && props.is_object() && props.size() > 0) {
        std::size_t at = 0;
        kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), odf::buildElement(x, "style:paragraph-properties", layoutAttributes(props, {}), {}));
    }
    if (!hasText && marks.is_object() && marks.size() > 0) {
        std::vector<odf::OwnedAttr> attrs;
        setMarkAttributes(attrs, marks);
        std::size_t at = 0;
        // A new text-properties element goes just after the last paragraph-properties, or first
        // when there is none.
        for (std::size_t k = 0; k < kids.size(); ++k)
            if (kids[k].name() == "style:paragraph-properties") at = k + 1;
        kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), odf::buildElement(x, "style:text-properties", attrs, {}));
    }
    return x.el(el.name(), el.attrs(), std::span<const xml::Node>(kids));
}

}  // namespace

void writeDefinedStyles(RenderContext& ctx, odf::Styles& styles) {
    // Names of the named styles already in styles.xml, so that derived ids avoid them.
    std::set<std::string> taken;
    for (const auto& e : styles.styles)
        if (const auto* n = std::get_if<xml::Node>(&e)) taken.insert(std::string(n->attr_or("style:name", "")));
    for (const auto& [id, entry] : ctx.doc.styles) {
        const Value* def = entry.find("defined");
        if (!def || !def->is_object() || entry.get("kind").as_string() != "paragraph") continue;
        // The element of that name in styles.xml, if any.
        xml::Node* existing = nullptr;
        std::size_t at = styles.styles.size();
        // If several elements match, the last one is used.
        for (std::size_t i = 0; i < styles.styles.size(); ++i) {
            auto* n = std::get_if<xml::Node>(&styles.styles[i]);
            if (n && n->name() == "style:style" && n->attr_or("style:family", "") == "paragraph" && n->attr_or("style:name", "") == id) {
                existing = n;
                at = i;
            }
        }
        const Value base = def->get("base");
        // A style based on its own id that styles.xml already has is updated in place, keeping its
        // other attributes and children.
        if (existing && base.is_string() && base.as_string() == id) {
            *existing = updatedInPlace(*ctx.arena, *existing, *def);
            continue;
        }
        std::string name = entry.get("name").as_string();
        odf::NamedStyle st;
        // An existing element keeps its name. Otherwise the id is used when valid; if not, a name
        // is derived from the display name, or from the id when the display name is empty.
        st.name = existing || validName(id) ? id : idFromName(name.empty() ? id : name, taken);
        taken.insert(st.name);
        // The rename is recorded in ctx.styleNames, which maps this id to the name actually
        // written.
        if (st.name != id) ctx.styleNames[id] = st.name;
        st.family = "paragraph";
        st.className = "text";
        if (!name.empty() && name != st.name) st.displayName = name;
        // Parent and next go through ctx.styleName, so they pick up any renames recorded before
        // this point.
        if (base.is_string() && base.as_string() != id) st.parentStyleName = ctx.styleName(base.as_string());
        if (const Value* next = entry.find("next"); next && next->is_string()) st.nextStyleName = ctx.styleName(next->as_string());
        if (const Value* outline = entry.find("outline"); outline && outline->is_number())
            st.defaultOutlineLevel = std::to_string(outline->as_int());
        Value props = def->get("props"), marks = def->get("marks");
        if (props.is_object() && props.size() > 0) st.properties["paragraph"] = layoutAttributes(props, {});
        if (marks.is_object() && marks.size() > 0) {
            std::vector<odf::OwnedAttr> attrs;
            setMarkAttributes(attrs, marks);
            st.properties["text"] = attrs;
        }
        // A style of the same name is replaced at its position; otherwise the new style is
        // appended.
        if (at < styles.styles.size()) styles.styles[at] = st;
        else styles.styles.emplace_back(st);
    }
}

}  // namespace oru::odtdoc
