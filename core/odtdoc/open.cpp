// Opening: ODT bytes to a writer document and its origin.
#include <set>

#include "odt/odt.h"
#include "odtdoc/open_context.h"
#include "odtdoc/units.h"

namespace oru::odtdoc {

namespace detail {
namespace {

// ASCII-only checks that do not depend on the locale, so a tag is judged the same way on every
// system.
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A whole language tag (the meta record's dc:language): two or three letters, then subtags of two
// to eight letters or digits; never "zxx", "none" or "und".
std::optional<std::string> metaLanguage(std::string_view v) {
    std::string s(v);
    // When there is no dash, npos makes substr take the whole string as the primary subtag, and
    // the loop below never runs.
    auto dash = s.find('-');
    auto first = s.substr(0, dash);
    if (first.size() < 2 || first.size() > 3) return std::nullopt;
    for (char c : first)
        if (!isAlpha(c)) return std::nullopt;
    std::string low;
    // OR-ing 0x20 lowercases an ASCII letter, and every character here has just been checked to be
    // one; so "ZXX" and "Und" are refused like "zxx" and "und".
    for (char c : first) low += static_cast<char>(c | 0x20);
    if (low == "zxx" || low == "und") return std::nullopt;
    // Each pass takes the text between this dash and the next one (or the end); for
    // "en-GB-oxendict" that is "GB", then "oxendict". A doubled or trailing dash gives an empty
    // part, which fails the length check.
    while (dash != std::string::npos) {
        auto next = s.find('-', dash + 1);
        auto part = s.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
        if (part.size() < 2 || part.size() > 8) return std::nullopt;
        for (char c : part)
            if (!isAlnum(c)) return std::nullopt;
        dash = next;
    }
    // The tag is returned exactly as written, with its case kept, not the lowercased copy.
    return s;
}

// The paragraph default style's fo:language and fo:country are tried first; the meta record's
// dc:language is used only when languageTag makes nothing of them.
std::optional<std::string> documentLanguage(const Origin& origin, const odt::OdtDocument& read) {
    if (auto d = origin.defaults.find("paragraph"); d != origin.defaults.end())
        if (const auto* t = d->second.group("text")) {
            auto l = attrOf(*t, "fo:language");
            auto c = attrOf(*t, "fo:country");
            if (auto tag = languageTag(l ? std::optional<std::string_view>(*l) : std::nullopt,
                                       c ? std::optional<std::string_view>(*c) : std::nullopt))
                return tag;
        }
    if (read.meta)
        for (const auto& c : read.meta->extras.children)
            if (c.name() == "dc:language")
                if (auto tag = metaLanguage(c.text_content())) return tag;
    return std::nullopt;
}

// `index` is the position in masterStyles, which counts entries that are not master pages too;
// header and footer records are matched on that same index.
struct Masters {
    struct Entry {
        std::string name;
        std::size_t index;
        const xml::Node* node;
    };
    std::vector<Entry> list;
    // emplace does not overwrite, so when a name appears more than once, lookups find its first
    // master page.
    std::map<std::string, std::size_t> byName;  // the first master page of each name
    const Entry* find(const std::string& name) const {
        auto it = byName.find(name);
        // Returns a pointer into `list`, so it holds only while the list is not grown.
        return it == byName.end() ? nullptr : &list[it->second];
    }
};

Masters mastersOf(const odt::OdtDocument& read) {
    Masters m;
    if (!read.styles) return m;
    for (std::size_t i = 0; i < read.styles->masterStyles.size(); ++i)
        if (const auto* n = std::get_if<xml::Node>(&read.styles->masterStyles[i]))
            if (n->name() == "style:master-page") {
                // A master page without style:name is listed under the empty name.
                m.list.push_back({std::string(n->attr_or("style:name", "")), i, n});
                m.byName.emplace(m.list.back().name, m.list.size() - 1);
            }
    return m;
}

// Automatic styles are searched before the common styles, and the first layout with the name wins.
const xml::Node* pageLayout(const odt::OdtDocument& read, std::string_view name) {
    if (!read.styles) return nullptr;
    for (const auto* list : {&read.styles->automaticStyles, &read.styles->styles})
        for (const auto& e : *list)
            if (const auto* n = std::get_if<xml::Node>(&e))
                if (n->name() == "style:page-layout" && n->attr_or("style:name", "") == name) return n;
    return nullptr;
}

// { pageSize, pageMargin } of a master page's layout (each only when known).
Value pageProps(const odt::OdtDocument& read, const xml::Node& master) {
    Value props = Value::empty_object();
    const xml::Node* layout = pageLayout(read, master.attr_or("style:page-layout-name", ""));
    const xml::Node* p = layout ? layout->find_child("style:page-layout-properties") : nullptr;
    if (!p) return props;
    // A length that is missing, or that modelTwips cannot convert, counts as absent.
    auto len = [&](std::string_view attr) -> std::optional<double> {
        auto v = p->attr(attr);
        return v ? modelTwips(*v) : std::nullopt;
    };
    auto w = len("fo:page-width"), h = len("fo:page-height");
    // pageSize needs both width and height. Only "landscape" adds an orientation, so portrait
    // stays implicit.
    if (w && h) {
        Value size = Value::object({{"w", *w}, {"h", *h}});
        if (p->attr_or("style:print-orientation", "") == "landscape") size = size.with("orient", "landscape");
        props = props.with("pageSize", size);
    }
    Value margin = Value::empty_object();
    for (auto [key, attr] : {std::pair{"top", "fo:margin-top"}, {"right", "fo:margin-right"}, {"bottom", "fo:margin-bottom"}, {"left", "fo:margin-left"}})
        if (auto v = len(attr)) margin = margin.with(key, *v);
    // pageMargin holds only the sides that were readable and is left out when none was.
    if (margin.size()) props = props.with("pageMargin", margin);
    return props;
}

// A section's page properties: the master's, plus `follow` and `pageUsage`.
Value sectionProps(const odt::OdtDocument& read, const Masters& masters, const Masters::Entry& m) {
    Value props = pageProps(read, *m.node);
    // `follow` is added only when the next style names another existing master page whose size or
    // margins differ. A page that names itself, or a follower with the same geometry, adds
    // nothing.
    if (auto next = m.node->attr("style:next-style-name"))
        if (const auto* f = masters.find(std::string(*next)); f && f->name != m.name) {
            Value fp = pageProps(read, *f->node);
            if (!(fp.get("pageSize") == props.get("pageSize")) || !(fp.get("pageMargin") == props.get("pageMargin")))
                props = props.with("follow", fp);
        }
    if (const xml::Node* layout = pageLayout(read, m.node->attr_or("style:page-layout-name", "")))
        if (auto u = layout->attr("style:page-usage"); u && (*u == "left" || *u == "right")) props = props.with("pageUsage", *u);
    return props;
}

// Walks every block of a list (nested tables included).
template <class F>
void eachBlock(const model::BlockList& blocks, F&& f) {
    // Depth first: a table is passed to f before the blocks of its cells, and nested tables
    // recurse the same way.
    for (const auto& b : blocks) {
        f(b);
        if (b->is_table())
            for (const auto& r : b->rows)
                for (const auto& c : r->cells) eachBlock(c->blocks, f);
    }
}

}  // namespace
}  // namespace detail

OpenResult open(ByteView bytes, std::string_view name, const OpenOptions& options) {
    (void)name;
    using namespace detail;
    // The read tree is shared so that the document's `source` (set below) keeps it alive after
    // this function returns.
    auto read = std::make_shared<const odt::OdtDocument>(odt::read(bytes, odt::ReadOptions::forAdapter()));
    auto origin = std::make_shared<Origin>();
    Context ctx(read, *origin, options);
    // The document language and the change log are set up before any story is converted.
    ctx.docLang = documentLanguage(*origin, *read);
    ctx.readChangeLog(read->body);

    // The body.
    StoryScope bodyScope{&origin->autoStyles, false, true};
    // convertStory also fills origin->body with the groups that tie each top-level ODT node to its
    // blocks.
    std::vector<BlockPtr> body = ctx.convertStory(read->body, bodyScope, origin->body);

    // Sections: the first block that is not the change log decides the first master page.
    Masters masters = mastersOf(*read);
    // The master page named "Standard" is preferred, then the first master page; with none at all,
    // origin->master stays unset and the first section gets no page properties.
    const Masters::Entry* fallback = masters.find("Standard");
    if (!fallback && !masters.list.empty()) fallback = &masters.list.front();
    if (fallback) origin->master = MasterPage{fallback->name, fallback->index};
    std::size_t first = 0;
    while (first < body.size() && origin->changeLog && body[first]->id == *origin->changeLog) ++first;
    const Masters::Entry* firstMaster = fallback;
    if (first < body.size())
        if (auto m = ctx.masterOf.find(body[first]->id); m != ctx.masterOf.end())
            if (const auto* e = masters.find(m->second)) firstMaster = e;

    std::vector<std::pair<std::string, std::vector<BlockPtr>>> headers, footers;
    Value firstProps = Value::empty_object();
    if (firstMaster) {
        firstProps = sectionProps(*read, masters, *firstMaster);
        // "master" is recorded only when the first block picked a master page other than the
        // fallback.
        if (firstMaster != fallback) firstProps = firstProps.with("master", firstMaster->name);
        // Its header and footer become stories.
        std::string key = firstMaster->name.empty() ? "Standard" : firstMaster->name;
        StoryScope sideScope{&origin->headerAuto, true, false};
        for (std::size_t i = 0; i < read->headerFooters.size(); ++i) {
            const auto& hf = read->headerFooters[i];
            if (hf.masterIndex != firstMaster->index) continue;
            bool header = hf.kind == "style:header";
            // Only the plain style:header and style:footer records become stories; other kinds are
            // skipped here.
            if (!header && hf.kind != "style:footer") continue;
            auto& stories = header ? headers : footers;
            bool taken = false;
            for (const auto& s : stories) taken = taken || s.first == key;
            // Only the first header and the first footer of the first master page are kept.
            if (taken) continue;
            SideStory side;
            side.headerFooter = i;
            side.masterPage = hf.masterPage;
            side.kind = hf.kind;
            odt::Nodes none;
            // A header or footer without content is converted from an empty list, which
            // convertStory turns into one empty paragraph.
            auto blocks = ctx.convertStory(hf.content ? hf.content->nodes : none, sideScope, side.groups);
            stories.emplace_back(key, std::move(blocks));
            origin->sideGroups.emplace(std::string(header ? "headers/" : "footers/") + key, std::move(side));
            firstProps = firstProps.with(header ? "headers" : "footers", Value::object({{"default", key}}));
        }
    }
    std::vector<model::SectionPtr> sections;
    // The first section has no start block. It covers the change log, the first block and
    // everything before the next block that names a known master page.
    sections.push_back(std::make_shared<model::Section>(model::Section{"s1", std::nullopt, firstProps}));
    std::map<std::string, Value> propsOfMaster;  // many blocks may name the same master page
    // Starting after `first` means the block that already decided the first section does not open
    // a second one.
    for (std::size_t i = first + 1; i < body.size(); ++i) {
        auto m = ctx.masterOf.find(body[i]->id);
        if (m == ctx.masterOf.end()) continue;
        const auto* e = masters.find(m->second);
        if (!e) continue;
        auto cached = propsOfMaster.find(e->name);
        if (cached == propsOfMaster.end())
            cached = propsOfMaster.emplace(e->name, sectionProps(*read, masters, *e).with("master", e->name)).first;
        Value props = cached->second;
        // Only sections that return to the first master page repeat its header and footer
        // references; other master pages have no stories.
        if (e == firstMaster) {
            if (firstProps.has("headers")) props = props.with("headers", firstProps.get("headers"));
            if (firstProps.has("footers")) props = props.with("footers", firstProps.get("footers"));
        }
        sections.push_back(std::make_shared<model::Section>(
            model::Section{"s" + std::to_string(sections.size() + 1), body[i]->id, props}));
    }

    // Floating pictures of top-level paragraphs: the column width and the page margins of their
    // section.
    if (!ctx.floats.empty()) {
        std::map<std::string, std::size_t> at;
        for (std::size_t i = 0; i < body.size(); ++i) at[body[i]->id] = i;
        std::map<std::string, std::size_t> sectionStart;
        // Sections from index 1 on always have a start block; s1 has none.
        for (std::size_t s = 1; s < sections.size(); ++s) sectionStart[*sections[s]->start] = s;
        std::vector<std::size_t> sectionOfBlock(body.size(), 0);
        // `s` carries forward, so each block belongs to the last section started at or before it.
        // Blocks before any start belong to section 0.
        for (std::size_t i = 0, s = 0; i < body.size(); ++i) {
            if (auto it = sectionStart.find(body[i]->id); it != sectionStart.end()) s = it->second;
            sectionOfBlock[i] = s;
        }
        for (const auto& pf : ctx.floats) {
            auto it = at.find(pf.blockId);
            if (it == at.end()) continue;
            // The body slot is read again on each pass, so a second float in the same paragraph
            // builds on the copy made for the first.
            const model::Block& para = *body[it->second];
            const Value& sp = sections[sectionOfBlock[it->second]]->props;
            double pw = sp.get("pageSize").get("w").as_number();
            Value margin = sp.get("pageMargin");
            double left = margin.get("left").as_number(), right = margin.get("right").as_number();
            model::Inlines inlines = para.inlines;
            for (auto& in : inlines) {
                if (in->type != model::InlineType::Island || in->id != pf.islandId) continue;
                Value fl = in->preview.get("float");
                // For example, a page 12240 twips wide with left and right margins of 1440 each
                // gives a column of 9360. A width of 0 or less adds no column.
                if (pw - left - right > 0) fl = fl.with("column", pw - left - right);
                // The margins are added only when the float's x position is measured from the
                // page.
                if (fl.get("x").get("from").as_string() == "page")
                    fl = fl.with("margins", Value::object({{"left", left}, {"right", right}}));
                // The matching inline and its paragraph are copied and swapped in; the original
                // Block and Inline objects are not modified.
                auto copy = std::make_shared<model::Inline>(*in);
                copy->preview = in->preview.with("float", fl);
                in = copy;
            }
            auto p = std::make_shared<model::Block>(para);
            p->inlines = std::move(inlines);
            body[it->second] = p;
        }
    }

    // Named paragraph and text styles.
    std::vector<std::pair<std::string, Value>> styles;
    if (read->styles)
        for (const auto& e : read->styles->styles) {
            const auto* n = std::get_if<xml::Node>(&e);
            // Only named paragraph and text styles from the common styles become model styles;
            // automatic styles are not listed.
            if (!n || n->name() != "style:style") continue;
            auto family = n->attr_or("style:family", "");
            if (family != "paragraph" && family != "text") continue;
            std::string id(n->attr_or("style:name", ""));
            if (id.empty()) continue;
            std::string display(n->attr_or("style:display-name", ""));
            // The display name is shown when there is one. The ODT "text" family becomes the
            // model's "character" kind.
            Value entry = Value::object({{"name", display.empty() ? id : display}, {"kind", family == "paragraph" ? "paragraph" : "character"}});
            if (family == "paragraph") {
                // An outline level of 0 or below is ignored, and levels above 9 are clamped to 9.
                if (auto level = odf::intAttr(*n, "style:default-outline-level"); level && *level > 0)
                    entry = entry.with("outline", *level > 9 ? 9 : *level);
                if (auto next = n->attr("style:next-style-name"); next && !next->empty()) entry = entry.with("next", std::string(*next));
            }
            styles.emplace_back(id, entry);
        }

    // The start numbers must be written into ctx.lists before that list is moved into the options
    // below.
    ctx.finishLists();
    model::DocumentOptions o;
    o.format = "odt";
    o.body = std::move(body);
    o.headers = std::move(headers);
    o.footers = std::move(footers);
    o.notes = std::move(ctx.notes);
    o.boxes = std::move(ctx.boxes);
    o.sections = sections;
    o.styles = std::move(styles);
    o.lists = std::move(ctx.lists);
    o.assets = std::move(ctx.assets);
    o.lang = ctx.docLang;
    // A type-erased pointer that keeps the whole read tree alive as long as the document.
    o.source = std::static_pointer_cast<const void>(read);
    // This is where the document constructor's ModelError can come from.
    model::DocPtr doc = model::create_document(std::move(o));

    // The origin: every story, block, row and cell as built, and the inlines made from each run.
    origin->sections = doc->sections;
    // The blocks are taken from the created document's stories, and each block, row and cell is
    // indexed by its id in origin->nodes.
    auto addStory = [&](const std::string& path, const model::BlockList& blocks) {
        origin->stories.emplace(path, blocks);
        eachBlock(blocks, [&](const BlockPtr& b) {
            origin->nodes[b->id].block = b;
            if (b->is_table())
                for (const auto& r : b->rows) {
                    origin->nodes[r->id].row = r;
                    for (const auto& c : r->cells) origin->nodes[c->id].cell = c;
                }
            if (b->is_paragraph())
                for (const auto& in : b->inlines) {
                    if (!in->src) continue;
                    // A paragraph inline whose src matches a recorded run is added to that run's
                    // list of inlines.
                    auto it = ctx.runs.find(keyOf(in->src));
                    if (it != ctx.runs.end()) it->second.inlines.push_back(in);
                }
        });
    };
    addStory("body", doc->stories.body);
    for (const auto& [k, v] : doc->stories.headers) addStory("headers/" + k, v);
    for (const auto& [k, v] : doc->stories.footers) addStory("footers/" + k, v);
    for (const auto& [k, v] : doc->stories.notes) addStory("notes/" + k, v);
    for (const auto& [k, v] : doc->stories.boxes) addStory("boxes/" + k, v);
    // Runs that produced no inline are dropped from the origin.
    for (auto& [key, info] : ctx.runs)
        if (!info.inlines.empty()) origin->runs.emplace(key, std::move(info));

    return OpenResult{doc, origin, std::move(ctx.report)};
}

}  // namespace oru::odtdoc
