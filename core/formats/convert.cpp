/*
 * Builds a new document in the blank's format from the source's content, and records in a loss
 * record what it drops. A Converter reads the blank once in its constructor: the default paragraph
 * style, the first paragraph style for each outline level, and the list ids already taken. run()
 * then converts the body, then the last section's default header and footer, through blocks(),
 * which dispatches to paragraph() and to table(). table() recurses back into blocks() for each
 * cell. paragraph() grows made_lists_ through list_for(), so run() appends the made lists only
 * after every story is converted.
 */
#include "formats/convert.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ids.h"
#include "model/node.h"
#include "model/query.h"

namespace oru::formats {

namespace {

using model::BlockPtr;
using model::Value;

// A whole number above 0, or 0.
std::int64_t level_of(const Value* v) {
    // Null and non-integer values give 0, and so do zero and negatives, so callers can read 0 as
    // "no outline level". For example, -1 gives 0 and 3 gives 3.
    if (!v || !v->is_integer()) return 0;
    std::int64_t n = v->as_int();
    return n > 0 ? n : 0;
}

std::int64_t style_outline(const model::Document& doc, const std::optional<std::string>& style) {
    // No style, a style id with no entry in doc.styles, or an entry whose outline is missing or
    // not positive all give 0.
    if (!style) return 0;
    const Value* entry = doc.styles.find(*style);
    return entry ? level_of(entry->find("outline")) : 0;
}

// convert() builds one per call, because run() moves losses_ out and the list and id counters keep
// their values. Both documents are held by reference and must outlive run().
class Converter {
public:
    Converter(const model::Document& source, const model::Document& blank) : src_(source), blank_(blank) {
        const auto& body = blank.stories.body;
        // Stays unset when the blank's body is empty or starts with something other than a
        // paragraph. Paragraphs with no heading or kept style get this value.
        if (!body.empty() && body.front()->is_paragraph()) default_style_ = body.front()->style;
        for (const auto& [id, entry] : blank.styles) {
            if (entry.get("kind").as_string() != "paragraph") continue;
            std::int64_t level = level_of(entry.find("outline"));
            // Styles are taken in the order blank.styles yields them, and the first style seen for
            // a level wins. A later style with the same outline level is ignored.
            if (level > 0 && !headings_.count(level)) headings_[level] = id;
        }
        // Seeding with the blank's list ids keeps list_for() from issuing an id that collides with
        // a list run() copies from the blank.
        for (const auto& [id, entry] : blank.lists) taken_lists_.insert(id);
    }

    Conversion run() {
        model::DocumentOptions o;
        o.format = blank_.format;
        // The body is converted first. It starts list_of_ and made_lists_, which the header and
        // footer conversion below extends.
        o.body = blocks(src_.stories.body);

        // One section: the blank's, with the page of the source's last one.
        const model::Section& last = *src_.sections.back();
        // Only the last section's page survives. Each other section counts once, so three source
        // sections record a `sections` loss of 2.
        if (src_.sections.size() > 1) losses_.add("sections", static_cast<int>(src_.sections.size() - 1));
        model::Section section = *blank_.sections.front();
        section.start = std::nullopt;
        // The blank's own header and footer references are removed. The section then refers only
        // to the stories carried below, or to none.
        Value props = section.props.without("headers").without("footers");
        if (const Value* size = last.props.find("pageSize")) props = props.with("pageSize", *size);
        if (const Value* margin = last.props.find("pageMargin")) {
            // Margins merge side by side. A side the source lacks keeps the blank's value, and
            // other keys of the blank's pageMargin stay as they are.
            Value m = props.get("pageMargin");
            for (const char* side : {"top", "right", "bottom", "left"})
                if (const Value* v = margin->find(side)) m = m.with(side, *v);
            props = props.with("pageMargin", m);
        }

        // Headers and footers: the default one of the last section, like the body.
        for (const char* which : {"headers", "footers"}) {
            const Value refs = last.props.get(which);
            // Each reference whose kind is not "default" adds one `sideKinds` loss, whether or not
            // a default exists beside it.
            for (const auto& [kind, key] : refs.as_object())
                if (kind != "default") losses_.add("sideKinds");
            const Value* key = refs.find("default");
            // A missing or non-string default reference, or one naming no story, leaves this side
            // without any header or footer, because the blank's were stripped above.
            if (!key || !key->is_string()) continue;
            const model::StoryMap& stories = std::string_view(which) == "headers" ? src_.stories.headers : src_.stories.footers;
            const model::BlockList* story = stories.find(key->as_string());
            if (!story) continue;
            std::string target = std::string("cv-") + which;
            auto converted = blocks(*story);
            if (std::string_view(which) == "headers") o.headers.emplace_back(target, std::move(converted));
            else o.footers.emplace_back(target, std::move(converted));
            // The section points its default at the fixed key under which the converted story was
            // just stored.
            props = props.with(which, Value::object({{"default", target}}));
        }
        section.props = props;
        o.sections = std::vector<model::SectionPtr>{std::make_shared<const model::Section>(std::move(section))};

        // Styles and lists come from the blank, not the source. A source style survives only when
        // the blank has the same id; otherwise it became a `style` loss.
        for (const auto& [id, entry] : blank_.styles) o.styles.emplace_back(id, entry);
        for (const auto& [id, entry] : blank_.lists) o.lists.emplace_back(id, entry);
        // Each made list gets at least 9 levels, and more when a paragraph went deeper. A deepest
        // level of 11 gives 12.
        for (const auto& made : made_lists_)
            o.lists.emplace_back(made.id, Value::object({{"levels", std::max<std::int64_t>(9, made.deepest + 1)},
                                                          {"kind", made.kind}}));
        // Blank assets come first, then every source asset, including those no carried picture
        // uses.
        for (const auto& [key, asset] : blank_.assets) o.assets.emplace_back(key, asset);
        for (const auto& [key, asset] : src_.assets) o.assets.emplace_back(key, asset);
        o.lang = src_.lang ? src_.lang : blank_.lang;
        o.source = blank_.source;
        return {model::create_document(std::move(o)), std::move(losses_)};
    }

private:
    // One list made for a source list. deepest is the highest list level any paragraph used with
    // it, and it sets the level count in run().
    struct MadeList {
        std::string id;
        std::string kind;
        std::int64_t deepest = 0;
    };

    std::vector<BlockPtr> blocks(const model::BlockList& list) {
        std::vector<BlockPtr> out;
        for (const auto& b : list) {
            switch (b->type) {
            // A dropped block island records a loss named after its kind: kind k gives "island.k".
            case model::BlockType::Island: losses_.add("island." + b->kind); break;
            case model::BlockType::Paragraph: out.push_back(paragraph(*b)); break;
            case model::BlockType::Table: out.push_back(table(*b)); break;
            }
        }
        // A story left with nothing, because it was empty or held only islands, still gets one
        // empty paragraph with a fresh id. Every cell and story thus keeps a block.
        if (out.empty()) out.push_back(model::paragraph_node({.id = fresh_id(), .style = default_style_}));
        return out;
    }

    BlockPtr table(const model::Block& t) {
        std::vector<model::RowPtr> rows;
        for (const auto& r : t.rows) {
            std::vector<model::CellPtr> cells;
            for (const auto& c : r->cells)
                cells.push_back(model::cell_node({.id = c->id, .props = c->props, .blocks = blocks(c->blocks)}));
            rows.push_back(model::row_node({.id = r->id, .props = r->props, .cells = std::move(cells)}));
        }
        return model::table_node({.id = t.id, .props = t.props, .rows = std::move(rows)});
    }

    BlockPtr paragraph(const model::Block& p) {
        // The level the view shows: the paragraph's own outline level, else its style's.
        std::int64_t level = level_of(p.props.find("outlineLevel"));
        // The style's level is used only when the paragraph's own level is 0, that is absent,
        // non-integer or not positive.
        if (!level) level = style_outline(src_, p.style);
        std::optional<std::string> style = default_style_;
        if (level > 0) {
            // When the blank has no heading styles at all, a heading keeps the default style and
            // no loss is recorded.
            if (auto h = heading_style(level)) style = *h;
        } else if (p.style && *p.style != "Normal" && *p.style != "Standard") {
            if (blank_.styles.contains(*p.style)) {
                style = p.style;
            } else {
                const Value* entry = src_.styles.find(*p.style);
                const std::string& name = entry ? entry->get("name").as_string() : std::string();
                // The loss is reported under the source style's nonempty display name, else under
                // its id.
                losses_.add("style", 1, name.empty() ? *p.style : name);
            }
        }

        std::optional<model::ListRef> list;
        if (p.list) {
            const Value* def = src_.lists.find(p.list->listId);
            std::string kind = def ? def->get("kind").as_string() : std::string();
            bool known = kind == "bullet" || kind == "number";
            if (!known) losses_.add("listKind");
            // Bullet and number kinds carry over as they are. An unknown kind records `listKind`.
            // It becomes a bullet list only for a non-heading paragraph, so kind "x" at level 0
            // gives a bullet list, and at heading level 2 gives no list.
            if (known || level == 0) list = model::ListRef{list_for(p.list->listId, known ? kind : "bullet", p.list->level), p.list->level};
        }

        model::Inlines inlines;
        for (const auto& in : p.inlines) {
            switch (in->type) {
            case model::InlineType::Island: losses_.add("island." + in->kind); break;
            case model::InlineType::Text: {
                Value marks = in->marks;
                if (marks.has("charStyle")) {
                    losses_.add("charStyle");
                    // Only charStyle is removed; other marks stay. Each text inline that carries
                    // it adds one `charStyle` loss.
                    marks = marks.without("charStyle");
                }
                inlines.push_back(model::text_node(in->text, marks));
                break;
            }
            case model::InlineType::Break: inlines.push_back(model::break_node(in->kind)); break;
            case model::InlineType::Image:
                // A picture is kept only when the source holds its asset. run() copies every
                // source asset, so the key still resolves in the new document.
                if (src_.assets.contains(in->asset))
                    inlines.push_back(model::image_node({.id = in->id, .asset = in->asset, .size = in->size, .alt = in->alt}));
                else
                    losses_.add("island.drawing");
                break;
            }
        }
        // The source id, props and language are kept. outlineLevel is removed from the props, and
        // the chosen style alone sets the heading level.
        return model::paragraph_node({.id = p.id,
                                      .style = style,
                                      .props = p.props.without("outlineLevel"),
                                      .list = list,
                                      .inlines = std::move(inlines),
                                      .lang = p.lang});
    }

    // The blank's heading style of the level (capped at 6), else that of its highest level.
    std::optional<std::string> heading_style(std::int64_t level) const {
        // Level 8 looks up 6. If the blank has only levels 1 to 3, the lookup misses and the level
        // 3 style, the map's highest key, is returned.
        auto it = headings_.find(std::min<std::int64_t>(level, 6));
        if (it != headings_.end()) return it->second;
        if (headings_.empty()) return std::nullopt;
        return headings_.rbegin()->second;
    }

    // The new list standing for a source list, made on first use.
    std::string list_for(const std::string& source_id, const std::string& kind, std::int64_t level) {
        auto it = list_of_.find(source_id);
        if (it == list_of_.end()) {
            std::string id;
            // Ids count up from cl1 and skip taken ones. If the blank already has cl1, the first
            // made list is cl2.
            do id = "cl" + std::to_string(++list_counter_);
            while (taken_lists_.count(id));
            taken_lists_.insert(id);
            made_lists_.push_back({id, kind, 0});
            // The map stores an index rather than a reference, because made_lists_ can reallocate
            // as lists are added.
            it = list_of_.emplace(source_id, made_lists_.size() - 1).first;
        }
        MadeList& made = made_lists_[it->second];
        // The kind fixed at first use stays, and each later paragraph can only raise the deepest
        // level.
        made.deepest = std::max(made.deepest, level);
        return made.id;
    }

    std::string fresh_id() {
        // The source's ids are collected on the first empty story only, then reused.
        if (!ids_) ids_ = model::collect_ids(src_);
        std::string id;
        // cv1, cv2 and so on skip any id in the source. Issued ids are not added to the set; the
        // rising counter alone keeps them apart.
        do id = "cv" + std::to_string(++id_counter_);
        while (ids_->count(id));
        return id;
    }

    const model::Document& src_;
    const model::Document& blank_;
    std::optional<std::string> default_style_;
    std::map<std::int64_t, std::string> headings_;  // outline level -> first paragraph style
    // The blank's list ids plus every id list_for() has issued.
    std::set<std::string> taken_lists_;
    std::map<std::string, std::size_t> list_of_;  // source list id -> index in made_lists_
    std::vector<MadeList> made_lists_;
    std::shared_ptr<const model::IdSet> ids_;
    // Separate counters for list ids and block ids, each starting from 1 on first use.
    int list_counter_ = 0, id_counter_ = 0;
    session::LossRecord losses_;
};

}  // namespace

// A fresh Converter per call, so no state carries from one conversion to the next.
Conversion convert(const model::Document& source, const model::Document& blank) { return Converter(source, blank).run(); }

}  // namespace oru::formats
