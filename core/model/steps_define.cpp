// Steps on the document's other parts: sections, list definitions, stories, assets and styles.
#include <functional>

#include "model/marks.h"
#include "model/normalise.h"
#include "model/query.h"
#include "model/steps_internal.h"
#include "model/update.h"
#include "model/validate.h"

namespace oru::model::steps {
namespace {

// Visits the blocks in order and descends into every table's rows and cells, so paragraphs nested
// in tables also count as users of lists, assets and styles.
void each_block(const BlockList& blocks, const std::function<void(const Block&)>& f) {
    for (const auto& b : blocks) {
        f(*b);
        if (b->is_table())
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells) each_block(cell->blocks, f);
    }
}

// Every block of every story, nested ones included.
void each_document_block(const Document& doc, const std::function<void(const Block&)>& f) {
    for (const auto& path : story_paths(doc)) each_block(*story_blocks(doc, path), f);
}

}  // namespace

// The loop does not break, so if several sections share the id, the last one is edited. Only the
// keys props and start are accepted. The inverse carries the old value of each key given and no
// other, so undoing restores exactly the attributes this step named.
StepResult set_section(const DocPtr& doc, const Step& s, Touched& t) {
    std::size_t at = doc->sections.size();
    for (std::size_t i = 0; i < doc->sections.size(); ++i)
        if (doc->sections[i]->id == s.section) at = i;
    if (at == doc->sections.size()) bad_step("no section " + s.section);
    if (!s.attrs.is_object()) bad_step("setSection needs a record of attributes");
    const Section& old = *doc->sections[at];
    auto copy = std::make_shared<Section>(old);
    Value previous = Value::empty_object();
    for (const auto& [name, value] : s.attrs.as_object()) {
        if (name == "props") {
            previous = previous.with("props", old.props);
            // A null props resets the section's props to an empty object instead of removing them.
            copy->props = value.is_null() ? Value::empty_object() : value;
        } else if (name == "start") {
            // An absent start is recorded as null, which this step reads back as clearing start,
            // so the inverse restores the absence.
            previous = previous.with("start", old.start ? Value(*old.start) : Value());
            if (!value.is_null() && !value.is_string()) bad_step("section " + s.section + ": start is a block id or null");
            copy->start = value.is_string() ? std::optional<std::string>(value.as_string()) : std::nullopt;
        } else {
            bad_step("a section takes no " + quoted(name));
        }
    }
    // When every given value equals the current one, the document is returned unchanged, even
    // though previous has been filled.
    if (copy->props == old.props && copy->start == old.start) return unchanged(doc, s);
    auto sections = doc->sections;
    sections[at] = std::move(copy);
    t.sections = true;
    return {with_sections(doc, std::move(sections)), set_section_step(s.section, previous), nullptr, {}};
}

// A null def removes the list. Any other def must have an integer levels of at least 1 and an
// optional kind of bullet, number or other. Removal is refused while any paragraph in any story
// refers to the list. A new definition must have more levels than the highest level in use: with
// level 2 in use, levels must be at least 3.
StepResult define_list(const DocPtr& doc, const Step& s, Touched&) {
    if (s.list.empty()) bad_step("a list definition needs an id");
    if (!s.def.is_null()) {
        const Value levels = s.def.get("levels"), kind = s.def.get("kind");
        bool ok = s.def.is_object() && levels.is_integer() && levels.as_int() >= 1 &&
                  (kind.is_null() || (kind.is_string() && (kind.as_string() == "bullet" ||
                                                           kind.as_string() == "number" || kind.as_string() == "other")));
        if (!ok) bad_step("list " + s.list + ": a definition is { levels >= 1, kind? }");
    }
    const Value* current = doc->lists.find(s.list);
    Value previous = current ? *current : Value();
    // An equal definition is a no-op; this includes removing a list that is not defined, where
    // both sides are null.
    if (previous == s.def) return unchanged(doc, s);

    std::int64_t highest = -1;
    std::vector<std::string> users;
    each_document_block(*doc, [&](const Block& b) {
        if (b.is_paragraph() && b.list && b.list->listId == s.list) {
            highest = std::max(highest, b.list->level);
            users.push_back(b.id);
        }
    });
    if (s.def.is_null() && highest >= 0) throw ModelError("model/invariant", "list " + s.list + " is still used");
    if (!s.def.is_null() && highest >= s.def.get("levels").as_int())
        throw ModelError("model/invariant", "list " + s.list + ": level " + std::to_string(highest) + " is used, " +
                                                std::to_string(s.def.get("levels").as_int()) + " levels defined");
    // Every paragraph that refers to the list is reported as changed, so its rendering is
    // refreshed.
    auto lists = s.def.is_null() ? doc->lists.erase(s.list) : doc->lists.set(s.list, s.def);
    return {with_lists(doc, std::move(lists)), define_list_step(s.list, previous), nullptr, std::move(users)};
}

// Only stories named headers/<id>, footers/<id> or boxes/<id> with a non-empty id can be added or
// removed here; "headers/" alone or "body" is refused. Removing an absent story is a no-op, and
// the inverse of a removal re-adds the old blocks. Adding a story refuses one that already exists
// and an empty block list.
StepResult define_story(const DocPtr& doc, const Step& s, Touched&) {
    auto slash = s.story.find('/');
    std::string field = slash == std::string::npos ? "" : s.story.substr(0, slash);
    // When there is no slash, field is "", so the first test fails before slash + 1 is ever relied
    // on.
    bool ok = (field == "headers" || field == "footers" || field == "boxes") && slash + 1 < s.story.size();
    if (!ok) bad_step("a story is added as headers/<id>, footers/<id> or boxes/<id>, not " + s.story);
    auto existing = story_blocks(*doc, s.story);
    if (s.no_blocks) {
        if (!existing) return unchanged(doc, s);
        std::vector<std::string> changed;
        for (const auto& b : *existing) collect_block_ids(*b, changed);
        return {with_story(doc, s.story, std::nullopt), define_story_step(s.story, existing->to_vector()), nullptr,
                std::move(changed)};
    }
    if (existing) bad_step("the story " + s.story + " is already there");
    if (s.blocks.empty()) throw ModelError("model/invariant", "story " + s.story + " would hold no block");
    for (const auto& b : s.blocks) validate_block(*b);
    std::vector<std::string> ids;
    for (const auto& b : s.blocks) collect_node_ids(*b, ids);
    // Ids are checked on the blocks as given, before normalising; the whole resulting document is
    // then validated.
    check_ids_unused(*doc, ids);
    BlockList blocks = normalise_blocks(BlockList(s.blocks));
    DocPtr out = with_story(doc, s.story, blocks);
    validate_document(*out);
    std::vector<std::string> changed;
    for (const auto& b : blocks) collect_block_ids(*b, changed);
    // The inverse passes no blocks, which the step record describes as removing the story.
    return {out, define_story_step(s.story, std::nullopt), nullptr, std::move(changed)};
}

namespace {

bool is_image_type(const std::string& t) {
    for (const char* m : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/svg+xml"})
        if (t == m) return true;
    return false;
}

// Two null assets are equal and a null and a present asset are not. Two present assets are
// compared by bytes, type and their fallbacks' bytes; two missing fallbacks are equal.
bool same_asset(const AssetPtr& a, const AssetPtr& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->bytes != b->bytes || a->type != b->type) return false;
    if (!a->fallback || !b->fallback) return a->fallback == b->fallback;
    return a->fallback->bytes == b->fallback->bytes;
}

}  // namespace

// A null value removes the asset. A present value needs bytes and one of the listed image types,
// and it may have a fallback only if it is an SVG, in which case the fallback must be a PNG with
// bytes.
StepResult define_asset(const DocPtr& doc, const Step& s, Touched&) {
    if (s.asset.empty()) bad_step("an asset needs a key");
    if (s.value) {
        if (!s.value->bytes || !is_image_type(s.value->type))
            bad_step("asset " + s.asset +
                     ": an asset is { bytes: Uint8Array, type } of image/png, image/jpeg, image/gif, image/webp, "
                     "image/bmp, image/svg+xml");
        const AssetPtr& fb = s.value->fallback;
        if (fb && (s.value->type != "image/svg+xml" || fb->type != "image/png" || !fb->bytes))
            bad_step("asset " + s.asset + ": only an SVG has a fallback, a PNG { bytes, type }");
    }
    const AssetPtr* current = doc->assets.find(s.asset);
    AssetPtr previous = current ? *current : nullptr;
    // Removing an absent asset compares null with null and returns the document unchanged.
    if (same_asset(previous, s.value)) return unchanged(doc, s);
    std::vector<std::string> users;
    // The break stops after the first matching image, so each block is reported once, however many
    // images it has with this key.
    each_document_block(*doc, [&](const Block& b) {
        for (const auto& in : b.inlines)
            if (in->type == InlineType::Image && in->asset == s.asset) {
                users.push_back(b.id);
                break;
            }
    });
    // Removal is refused while any image inline in any block, nested ones included, names this
    // key.
    if (!s.value && !users.empty())
        throw ModelError("model/invariant", "asset " + s.asset + " is still used by an image");
    auto assets = s.value ? doc->assets.set(s.asset, s.value) : doc->assets.erase(s.asset);
    return {with_assets(doc, std::move(assets)), define_asset_step(s.asset, previous), nullptr, std::move(users)};
}

namespace {

// An entry needs a string name that is not blank and a kind of paragraph or character; only space,
// tab, newline and carriage return count as blank. Its optional defined part is allowed only for
// paragraph styles. It may hold base, props limited to layout properties, and marks limited to
// style marks.
void check_style_entry(const Document& doc, const std::string& id, const Value& entry) {
    const Value name = entry.get("name"), kind = entry.get("kind");
    bool blank = true;
    for (char c : name.as_string())
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) blank = false;
    if (!entry.is_object() || !name.is_string() || blank || !kind.is_string() ||
        (kind.as_string() != "paragraph" && kind.as_string() != "character"))
        bad_step("style " + id + ": an entry is { name, kind: paragraph | character, … }");
    const Value defined = entry.get("defined");
    if (defined.is_null()) return;
    if (kind.as_string() != "paragraph") bad_step("style " + id + ": only a paragraph style is defined here");
    bool shape = defined.is_object();
    for (const auto& [key, value] : defined.as_object())
        if (key != "base" && key != "props" && key != "marks") shape = false;
    const Value base = defined.get("base");
    if (!base.is_null() && (!base.is_string() || base.as_string().empty())) shape = false;
    if (!shape) bad_step("style " + id + ": a definition is { base, props?, marks? }");
    const Value props = defined.get("props"), marks = defined.get("marks");
    if (!props.is_null()) {
        bool ok = props.is_object();
        for (const auto& [key, value] : props.as_object()) ok = ok && is_layout_prop(key);
        if (!ok)
            bad_step("style " + id + ": its properties are align, indent, spacing, keepNext, keepLines, pageBreakBefore");
    }
    if (!marks.is_null()) {
        bool ok = marks.is_object();
        for (const auto& [key, value] : marks.as_object()) ok = ok && is_style_mark(key);
        if (!ok) bad_step("style " + id + ": its marks are bold, italic, underline, strike, font, size, color");
    }
    // A base equal to the style's own id means: on top of this style as the source file defines it.
    if (base.is_null() || base.as_string() == id) return;
    std::set<std::string> seen{id};
    std::string current = base.as_string();
    for (;;) {
        if (seen.count(current)) throw ModelError("model/invariant", "style " + id + ": its bases loop");
        const Value* under = doc.styles.find(current);
        if (!under) throw ModelError("model/invariant", "style " + id + ": no style " + current + " under it");
        seen.insert(current);
        const Value next = under->get("defined").get("base");
        if (!next.is_string() || next.as_string() == current) return;
        current = next.as_string();
    }
}

}  // namespace

// A null entry removes the style. Removal is refused while a paragraph uses the style, or while
// another style's defined base names it. The entry is checked before the no-op test, so even an
// unchanged entry must be well formed.
StepResult define_style(const DocPtr& doc, const Step& s, Touched&) {
    if (s.style.empty()) bad_step("a style needs an id");
    if (!s.entry.is_null()) check_style_entry(*doc, s.style, s.entry);
    const Value* current = doc->styles.find(s.style);
    Value previous = current ? *current : Value();
    if (previous == s.entry) return unchanged(doc, s);
    std::vector<std::string> users;
    // Every paragraph with this style, nested ones included, is reported as changed, whether the
    // entry is set or removed.
    each_document_block(*doc, [&](const Block& b) {
        if (b.is_paragraph() && b.style == s.style) users.push_back(b.id);
    });
    if (s.entry.is_null()) {
        if (!users.empty()) throw ModelError("model/invariant", "style " + s.style + " is still used");
        for (const auto& [key, entry] : doc->styles)
            if (key != s.style && entry.get("defined").get("base") == Value(s.style))
                throw ModelError("model/invariant", "style " + s.style + " is under another");
    }
    auto styles = s.entry.is_null() ? doc->styles.erase(s.style) : doc->styles.set(s.style, s.entry);
    return {with_styles(doc, std::move(styles)), define_style_step(s.style, previous), nullptr, std::move(users)};
}

}  // namespace oru::model::steps
