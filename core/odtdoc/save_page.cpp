/*
 * Applies section edits to styles.xml. checkSections refuses any section change beyond page size,
 * margins, headers and footers. updatePageLayouts rewrites the page-layout-properties of each
 * changed section's master page. updateHeaderFooters inserts new default headers or footers into
 * master pages and adds rendered content for them and for changed ones to out.headerFooters.
 * Master pages and page layouts are found by style:name, and every edit rebuilds the element
 * through the arena rather than changing nodes in place.
 */
#include "odtdoc/save_page.h"

#include <cmath>

#include "odf/shared.h"
#include "odtdoc/save_error.h"
#include "odtdoc/units.h"

namespace oru::odtdoc {

using model::Value;

namespace {

const char* kSectionText = "a section change other than its page size and margins";

// Drops the keys the save can write, so the remaining properties can be compared for equality.
Value withoutPageKeys(const Value& props) {
    Value v = props;
    for (const char* k : {"pageSize", "pageMargin", "headers", "footers"}) v = v.without(k);
    return v;
}

// Returns the first master page of that name, or null when none matches. When index is given, it
// receives the page's position in masterStyles.
xml::Node* masterNode(odf::Styles& styles, const std::string& name, std::size_t* index = nullptr) {
    for (std::size_t i = 0; i < styles.masterStyles.size(); ++i) {
        auto* n = std::get_if<xml::Node>(&styles.masterStyles[i]);
        if (n && n->name() == "style:master-page" && n->attr_or("style:name", "") == name) {
            if (index) *index = i;
            return n;
        }
    }
    return nullptr;
}

xml::Node* pageLayout(odf::Styles& styles, std::string_view name) {
    for (auto* list : {&styles.automaticStyles, &styles.styles})
        for (auto& e : *list) {
            auto* n = std::get_if<xml::Node>(&e);
            if (n && n->name() == "style:page-layout" && n->attr_or("style:name", "") == name) return n;
        }
    return nullptr;
}

// A section's own string "master" wins; otherwise the document's master is used, or an empty name
// when there is none.
std::string masterOf(const model::Section& s, const Origin& origin) {
    const Value* m = s.props.find("master");
    if (m && m->is_string()) return m->as_string();
    return origin.master ? origin.master->name : std::string();
}

std::optional<double> number(const Value& v, std::string_view key) {
    const Value* n = v.find(key);
    if (!n || !n->is_number()) return std::nullopt;
    return n->as_number();
}

// The value to write for a length: as an attribute already in the element spells the same length,
// else in cm.
std::string lengthText(const std::vector<xml::Attr>& attrs, double twips) {
    for (const auto& a : attrs) {
        auto t = toTwips(a.value);
        // Any attribute of the element counts, not only the one being set. A new top margin equal
        // in whole twips to an existing fo:margin-left of "2cm" is written as "2cm".
        if (t && std::lround(*t) == std::lround(twips)) return std::string(a.value);
    }
    return cmPage(twips);
}

// Replaces the value of an attribute already present, else appends one. Name and value are
// interned in x before being stored.
void setAttr(std::vector<xml::Attr>& attrs, xml::Document& x, std::string_view name, const std::string& value) {
    for (auto& a : attrs)
        if (a.name == name) {
            a.value = x.intern(value);
            return;
        }
    attrs.push_back({x.intern(name), x.intern(value)});
}

}  // namespace

void checkSections(const model::Document& doc, const Origin& origin) {
    // Sections are matched by position, so adding or removing one is refused outright.
    if (doc.sections.size() != origin.sections.size()) unsupported(kSectionText);
    for (std::size_t i = 0; i < doc.sections.size(); ++i) {
        const auto& a = doc.sections[i];
        const auto& b = origin.sections[i];
        // An identical section pointer means the section was not touched.
        if (a == b) continue;
        if (a->start != b->start || !(withoutPageKeys(a->props) == withoutPageKeys(b->props))) unsupported(kSectionText);
    }
}

void updatePageLayouts(const model::Document& doc, const Origin& origin, odf::Styles& styles, xml::Document& x) {
    // The loop stops at the shorter list, although checkSections has already refused unequal
    // counts.
    for (std::size_t i = 0; i < doc.sections.size() && i < origin.sections.size(); ++i) {
        const auto& now = *doc.sections[i];
        const auto& was = *origin.sections[i];
        if (doc.sections[i] == origin.sections[i]) continue;
        Value size = now.props.get("pageSize"), oldSize = was.props.get("pageSize");
        Value margin = now.props.get("pageMargin"), oldMargin = was.props.get("pageMargin");
        // Only size and margin matter here; header and footer edits are left to
        // updateHeaderFooters.
        if (size == oldSize && margin == oldMargin) continue;
        xml::Node* master = masterNode(styles, masterOf(now, origin));
        // A section whose master page or page layout cannot be found is skipped, not refused.
        if (!master) continue;
        xml::Node* layout = pageLayout(styles, master->attr_or("style:page-layout-name", ""));
        if (!layout) continue;
        std::vector<xml::Node> kids(layout->children().begin(), layout->children().end());
        std::size_t at = kids.size();
        // When several page-layout-properties children exist, the last one is the one edited.
        for (std::size_t k = 0; k < kids.size(); ++k)
            if (kids[k].name() == "style:page-layout-properties") at = k;
        // A layout without properties gets an empty properties element at the front, which the
        // edits below fill.
        if (at == kids.size()) {
            kids.insert(kids.begin(), x.el("style:page-layout-properties"));
            at = 0;
        }
        std::vector<xml::Attr> attrs(kids[at].attrs().begin(), kids[at].attrs().end());
        // The attributes from before any edit are kept apart, so lengthText matches only spellings
        // that were already there.
        const std::vector<xml::Attr> before = attrs;
        auto length = [&](const Value& v, const Value& old, const char* key, const char* attr) {
            auto n = number(v, key);
            // A length is written only when the new value is a number that differs from the old. A
            // value that is no longer a number leaves the attribute as it is.
            if (!n || number(old, key) == n) return;
            setAttr(attrs, x, attr, lengthText(before, *n));
        };
        length(size, oldSize, "w", "fo:page-width");
        length(size, oldSize, "h", "fo:page-height");
        // Any orientation string other than "landscape" is written as "portrait".
        if (!(size.get("orient") == oldSize.get("orient")) && size.is_object())
            setAttr(attrs, x, "style:print-orientation", size.get("orient").as_string() == "landscape" ? "landscape" : "portrait");
        length(margin, oldMargin, "top", "fo:margin-top");
        length(margin, oldMargin, "right", "fo:margin-right");
        length(margin, oldMargin, "bottom", "fo:margin-bottom");
        length(margin, oldMargin, "left", "fo:margin-left");
        // Nothing is edited in place. The properties element is rebuilt with the new attributes,
        // then the layout is rebuilt with the new child list and replaces the old layout in
        // styles.
        kids[at] = x.el(kids[at].name(), std::span<const xml::Attr>(attrs), kids[at].children());
        *layout = x.el(layout->name(), layout->attrs(), std::span<const xml::Node>(kids));
    }
}

// True when any current header or footer story is missing from origin or differs from it.
// Otherwise seen ends equal to the number of stories, and a story that was opened but is now gone
// shows as seen != opened.
bool sideStoriesChanged(const model::Document& doc, const Origin& origin) {
    auto changed = [&](const model::StoryMap& map, const char* prefix, std::size_t& seen) {
        for (const auto& [key, blocks] : map) {
            ++seen;
            auto it = origin.stories.find(prefix + key);
            if (it == origin.stories.end() || !it->second.same(blocks)) return true;
        }
        return false;
    };
    std::size_t seen = 0, opened = 0;
    for (const auto& [path, blocks] : origin.stories)
        if (path.rfind("headers/", 0) == 0 || path.rfind("footers/", 0) == 0) ++opened;
    if (changed(doc.stories.headers, "headers/", seen) || changed(doc.stories.footers, "footers/", seen)) return true;
    return seen != opened;
}

namespace {

// Schema order of a master page's header and footer children; orderOf gives a name's position in
// this list, or -1.
const char* kOrder[] = {"style:header", "style:header-left", "style:header-first",
                        "style:footer", "style:footer-left", "style:footer-first"};

int orderOf(std::string_view name) {
    for (int i = 0; i < 6; ++i)
        if (name == kOrder[i]) return i;
    return -1;
}

// Inserts an empty header or footer element into a master page, in schema order, and gives the
// page layout its header or footer style.
void insertSide(xml::Document& x, odf::Styles& styles, xml::Node& master, const std::string& kind) {
    // The new element goes after the last child that comes before it in kOrder. A footer added to
    // a master with a header and a header-left lands after header-left; with no such child it goes
    // first.
    std::vector<xml::Node> kids(master.children().begin(), master.children().end());
    int want = orderOf(kind);
    std::size_t at = 0;
    for (std::size_t k = 0; k < kids.size(); ++k) {
        int o = orderOf(kids[k].name());
        if (o >= 0 && o < want) at = k + 1;
    }
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), x.el(x.intern(kind)));
    master = x.el(master.name(), master.attrs(), std::span<const xml::Node>(kids));

    xml::Node* layout = pageLayout(styles, master.attr_or("style:page-layout-name", ""));
    if (!layout) return;
    // Only style:header counts as a header; updateHeaderFooters passes either style:header or
    // style:footer.
    bool header = kind == "style:header";
    std::string styleName = header ? "style:header-style" : "style:footer-style";
    std::vector<xml::Node> lk(layout->children().begin(), layout->children().end());
    // A layout that already has the header or footer style is left unchanged.
    for (const auto& c : lk)
        if (c.name() == styleName) return;
    std::size_t pos = 0;
    // The style goes after page-layout-properties, and a footer style also goes after a header
    // style. With both present, a new footer style lands after them.
    for (std::size_t k = 0; k < lk.size(); ++k)
        if (lk[k].name() == "style:page-layout-properties" || (!header && lk[k].name() == "style:header-style")) pos = k + 1;
    // The new style gets a zero minimum height and a 0.25cm gap toward the body: below a header,
    // above a footer.
    xml::Node props = x.el("style:header-footer-properties",
                           {{"fo:min-height", "0cm"}, {header ? "fo:margin-bottom" : "fo:margin-top", "0.25cm"}}, {});
    lk.insert(lk.begin() + static_cast<std::ptrdiff_t>(pos), x.el(x.intern(styleName), {}, {props}));
    *layout = x.el(layout->name(), layout->attrs(), std::span<const xml::Node>(lk));
}

}  // namespace

void updateHeaderFooters(RenderContext& ctx, odt::OdtDocument& out, odf::Styles& styles) {
    const model::Document& doc = ctx.doc;
    const Origin& origin = ctx.origin;
    xml::Document& x = *ctx.arena;
    // Paths of the headers and footers inserted here, so the second loop does not render them
    // again.
    std::set<std::string> inserted;
    for (std::size_t i = 0; i < doc.sections.size() && i < origin.sections.size(); ++i) {
        if (doc.sections[i] == origin.sections[i]) continue;
        for (const char* field : {"headers", "footers"}) {
            bool header = std::string_view(field) == "headers";
            Value now = doc.sections[i]->props.get(field), was = origin.sections[i]->props.get(field);
            // Any key present before and missing now is a removal, which is refused.
            if (was.is_object())
                for (const auto& [key, v] : was.as_object())
                    if (!now.has(key)) unsupported(std::string("removing ") + (header ? "a header" : "a footer"));
            const Value* def = now.find("default");
            // Only a default set in this edit is inserted; a default the section already had is
            // handled as a changed story below.
            if (!def || !def->is_string() || was.has("default")) continue;
            std::string masterName = masterOf(*doc.sections[i], origin);
            std::size_t index = 0;
            // An empty master name goes straight to the refusal without searching.
            xml::Node* master = masterName.empty() ? nullptr : masterNode(styles, masterName, &index);
            if (!master) unsupported("a header or a footer without a master page");
            std::string kind = header ? "style:header" : "style:footer";
            // A master page that already holds this element would get a second default, so that is
            // refused.
            if (master->find_child(kind)) unsupported(std::string("a second default ") + (header ? "header" : "footer"));
            insertSide(x, styles, *master, kind);
            const model::BlockList* blocks = (header ? doc.stories.headers : doc.stories.footers).find(def->as_string());
            auto body = std::make_shared<odt::Body>();
            // A default that names no story gets an empty body.
            if (blocks) body->nodes = renderStory(ctx, StoryGroups{}, *blocks);
            // The master's position found by masterNode is recorded with the new content.
            out.headerFooters.push_back({masterName, kind, index, body, nullptr});
            inserted.insert(std::string(field) + "/" + def->as_string());
        }
    }
    // Changed header and footer stories are rendered into their master-page children.
    for (const char* field : {"headers", "footers"}) {
        const model::StoryMap& map = std::string_view(field) == "headers" ? doc.stories.headers : doc.stories.footers;
        for (const auto& [key, blocks] : map) {
            std::string path = std::string(field) + "/" + key;
            if (inserted.count(path)) continue;
            auto was = origin.stories.find(path);
            // Stories that are the same as the opened ones are left as read.
            if (was != origin.stories.end() && was->second.same(blocks)) continue;
            auto side = origin.sideGroups.find(path);
            // Stories with no recorded master-page child, or whose recorded position lies beyond
            // out.headerFooters, are skipped.
            if (side == origin.sideGroups.end() || side->second.headerFooter >= out.headerFooters.size()) continue;
            auto body = std::make_shared<odt::Body>();
            // The story is rendered against the groups recorded for it when it was opened.
            body->nodes = renderStory(ctx, side->second.groups, blocks);
            auto& hf = out.headerFooters[side->second.headerFooter];
            hf.content = body;
        }
    }
}

}  // namespace oru::odtdoc
