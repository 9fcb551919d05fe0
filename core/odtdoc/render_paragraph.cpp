// A changed paragraph written afresh: its style (the source automatic style kept, or a new "ORP"
// one), its runs (unchanged source runs as they were, changed text in the chain of spans and links
// its marks imply, or in a new "ORT" span), images, islands and the markers put back in place.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/utf.h"
#include "model/marks.h"
#include "odt/picture.h"
#include "odtdoc/render_context.h"
#include "odtdoc/units.h"

namespace oru::odtdoc {

using model::Value;

namespace {

// ---- paragraph style ----

std::optional<double> numberAt(const Value& v, std::string_view key) {
    // Returns nothing when the key is absent or holds a non-number, so the callers treat "absent"
    // and "not a number" alike.
    const Value* n = v.find(key);
    if (!n || !n->is_number()) return std::nullopt;
    return n->as_number();
}

// Maps the model's alignment words to fo:text-align values: "left" gives "start", "right" gives
// "end", "both" gives "justify". Any other string, "center" included, is written unchanged.
std::string alignValue(const std::string& a) {
    if (a == "left") return "start";
    if (a == "right") return "end";
    if (a == "both") return "justify";
    return a;  // "center", or a source value carried through
}

}  // namespace

// The attribute edits that turn the layout `before` into `after`.
std::vector<LayoutEdit> layoutEdits(const Value& before, const Value& after) {
    // Each edit names an attribute plus a value to set, or no value, meaning the attribute is
    // removed. Only keys whose values differ between the two layouts produce an edit.
    std::vector<LayoutEdit> out;
    // An align that is gone or not a string in `after` removes fo:text-align rather than writing a
    // value.
    if (!(before.get("align") == after.get("align"))) {
        const Value* a = after.find("align");
        out.push_back({"fo:text-align", a && a->is_string() ? std::optional<std::string>(alignValue(a->as_string())) : std::nullopt});
    }
    // Both sides are compared as booleans, so only a change in truth value makes an edit. Turning
    // true writes the fixed value (e.g. keepNext writes fo:keep-with-next="always"), and turning
    // false removes the attribute.
    auto flag = [&](const char* key, const char* attr, const char* value) {
        if (before.get(key).as_bool() == after.get(key).as_bool()) return;
        out.push_back({attr, after.get(key).as_bool() ? std::optional<std::string>(value) : std::nullopt});
    };
    flag("keepNext", "fo:keep-with-next", "always");
    flag("pageBreakBefore", "fo:break-before", "page");
    // A number that changed is written through cmText, and a number that went away removes the
    // attribute. For example, indent.left going from 1 to 1.5 sets fo:margin-left to cmText(1.5).
    auto length = [&](const Value& b, const Value& a, const char* key, const char* attr) {
        auto x = numberAt(b, key), y = numberAt(a, key);
        if (x == y) return;
        out.push_back({attr, y ? std::optional<std::string>(cmText(*y)) : std::nullopt});
    };
    Value bi = before.get("indent"), ai = after.get("indent");
    length(bi, ai, "left", "fo:margin-left");
    length(bi, ai, "right", "fo:margin-right");
    // firstLine wins over hanging. A hanging indent becomes a negative first-line indent, so
    // hanging 0.5 gives -0.5.
    auto indentOf = [](const Value& v) -> std::optional<double> {
        if (auto f = numberAt(v, "firstLine")) return *f;
        if (auto h = numberAt(v, "hanging")) return -*h;
        return std::nullopt;
    };
    auto fb = indentOf(bi), fa = indentOf(ai);
    // A first-line indent that became zero removes fo:text-indent instead of writing 0.
    if (fb != fa) out.push_back({"fo:text-indent", fa && *fa != 0 ? std::optional<std::string>(cmText(*fa)) : std::nullopt});
    Value bs = before.get("spacing"), as = after.get("spacing");
    length(bs, as, "before", "fo:margin-top");
    length(bs, as, "after", "fo:margin-bottom");
    return out;
}

namespace {

// Only the five layout keys count. Other props such as outlineLevel never force a new paragraph
// style.
bool layoutEqual(const Value& a, const Value& b) {
    for (const char* k : {"align", "keepNext", "pageBreakBefore", "indent", "spacing"})
        if (!(a.get(k) == b.get(k))) return false;
    return true;
}

// A style is empty when it has no extras and every property group has neither attributes nor
// property children. Its family and parent name are not looked at, so a style that only names a
// parent counts as empty.
bool isEmptyStyle(const odt::AutoStyle& s) {
    if (!s.extras.empty()) return false;
    for (const auto& [g, attrs] : s.properties) {
        if (!attrs.empty()) return false;
        auto pc = s.propertyChildren.find(g);
        if (pc != s.propertyChildren.end() && !pc->second.empty()) return false;
    }
    return true;
}

// Looks the style up by family first, then by name. Returns null when there is no name, no
// automatic-style table, or no entry.
const odt::AutoStyle* autoStyle(const RenderContext& ctx, const std::string& family, const std::optional<std::string>& name) {
    if (!name || !ctx.autos) return nullptr;
    auto f = ctx.autos->find(family);
    if (f == ctx.autos->end()) return nullptr;
    auto s = f->second.find(*name);
    return s == f->second.end() ? nullptr : &s->second;
}

// The paragraph's style name: the source automatic style when nothing of the layout changed, else
// a new automatic style (or the writer style alone).
std::optional<std::string> paragraphStyle(RenderContext& ctx, const model::Block& p, const odt::Paragraph* source,
                                          const model::Block* opened) {
    // The source automatic style is looked up first, so its other attributes can be carried into a
    // replacement.
    const odt::AutoStyle* sourceAuto = source ? autoStyle(ctx, "paragraph", source->styleName) : nullptr;
    // A paragraph that was not open before compares against an empty object, so every layout key
    // it sets becomes an edit.
    Value before = opened ? opened->props : Value::empty_object();
    // The source style name is reused only when the paragraph was open, keeps its writer style,
    // and has the same layout keys.
    if (source && opened && p.style == opened->style && layoutEqual(p.props, before)) return source->styleName;
    std::vector<LayoutEdit> edits = layoutEdits(before, p.props);
    odt::AutoStyle s;
    // Starting from a copy of the source automatic style keeps the attributes that no layout key
    // governs.
    if (sourceAuto) s = *sourceAuto;
    s.family = "paragraph";
    s.parentStyleName = ctx.styleName(p.style);
    if (!sourceAuto && source && source->styleName && p.style != source->styleName) {
        // The source named style was replaced by the writer style: nothing to carry over.
    }
    for (const auto& e : edits) {
        // When the edits leave the paragraph group with no attributes and no property children,
        // the group is erased, so isEmptyStyle can recognise a style that is left with nothing.
        auto& attrs = s.properties["paragraph"];
        if (e.value) setAttr(attrs, e.attr, *e.value);
        else removeAttr(attrs, e.attr);
        if (attrs.empty() && !s.propertyChildren.count("paragraph")) s.properties.erase("paragraph");
    }
    // With nothing left to hold, no new style is made and the paragraph takes the writer style
    // name directly.
    if (isEmptyStyle(s)) return ctx.styleName(p.style);
    return ctx.styles.request("ORP", std::move(s));
}

// ---- runs ----

// One wrapper of a piece of text: a copy of a source span or link, or a new one.
struct Wrap {
    // When set, this run's copy supplies the wrapper, and link, style and href are not used by
    // wrapper().
    odt::RunPtr source;  // the source span or link to copy, or null
    bool link = false;
    std::string style;  // new span: its style name
    std::string href;   // new link
    // emit() merges neighbouring pieces whose wrappers compare equal. A source run is compared by
    // pointer, so two copies of the same source span join into one.
    bool operator==(const Wrap& o) const {
        return source == o.source && link == o.link && style == o.style && href == o.href;
    }
};

// One leaf run plus the wrappers around it, outermost first, because emit() treats index 0 as the
// outer level.
struct Piece {
    std::vector<Wrap> chain;
    odt::RunPtr run;
};

// Lowers only the ASCII letters A–Z, so "#FF00aA" becomes "#ff00aa" while digits and '#' stay as
// they are.
std::string hexLower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Rounds to two decimals, then trims trailing zeros and a bare point. For example, 10.5 gives
// "10.50" and then "10.5", and 12 gives "12.00" and then "12".
std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Accepts only '#' followed by exactly six hex digits, so a short form like "#fff" is rejected and
// no colour is written.
bool isHexColour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

// These are the text attributes the marks own. They are cleared before the marks are applied, so a
// value copied from a source style cannot outlive a mark that was removed.
static const char* const kGoverned[] = {"fo:font-weight", "fo:font-style", "style:text-underline-style", "style:text-underline-width",
                           "style:text-underline-color", "style:text-underline-type", "style:text-line-through-style",
                           "style:text-line-through-type", "style:text-position", "fo:font-size", "fo:color",
                           "fo:background-color", "fo:font-family", "style:font-name"};

// Bold and italic are written only when the mark is an actual boolean. A false value writes
// "normal" explicitly, which overrides a bold or italic parent style.
void setMarkAttributes(std::vector<odf::OwnedAttr>& attrs, const Value& marks) {
    for (const char* a : kGoverned) removeAttr(attrs, a);
    if (const Value* b = marks.find("bold"); b && b->is_bool()) setAttr(attrs, "fo:font-weight", b->as_bool() ? "bold" : "normal");
    if (const Value* i = marks.find("italic"); i && i->is_bool()) setAttr(attrs, "fo:font-style", i->as_bool() ? "italic" : "normal");
    // Any non-empty underline other than "none" becomes the same solid, auto-width, font-coloured
    // underline. The underline kind is not carried over.
    if (const Value* u = marks.find("underline"); u && u->is_string() && !u->as_string().empty() && u->as_string() != "none") {
        setAttr(attrs, "style:text-underline-style", "solid");
        setAttr(attrs, "style:text-underline-width", "auto");
        setAttr(attrs, "style:text-underline-color", "font-color");
    }
    if (marks.get("strike").as_bool()) setAttr(attrs, "style:text-line-through-style", "solid");
    // When both are set, sup wins over sub. Either one is written as a 58% shifted position.
    if (marks.get("sup").as_bool()) setAttr(attrs, "style:text-position", "super 58%");
    else if (marks.get("sub").as_bool()) setAttr(attrs, "style:text-position", "sub 58%");
    // A size of 10.5 is written as "10.5pt". A size of zero or less writes nothing, so the
    // parent's size applies.
    if (const Value* z = marks.find("size"); z && z->is_number() && z->as_number() > 0)
        setAttr(attrs, "fo:font-size", numberText(z->as_number()) + "pt");
    if (const Value* c = marks.find("color"); c && c->is_string() && isHexColour(c->as_string()))
        setAttr(attrs, "fo:color", hexLower(c->as_string()));
    if (const Value* h = marks.find("highlight"); h && h->is_string() && isHexColour(h->as_string()))
        setAttr(attrs, "fo:background-color", hexLower(h->as_string()));
    // A font name containing a space is quoted, so "Times New Roman" becomes "'Times New Roman'".
    // style:font-name is cleared above but never set here.
    if (const Value* f = marks.find("font"); f && f->is_string() && !f->as_string().empty()) {
        const std::string& name = f->as_string();
        setAttr(attrs, "fo:font-family", name.find(' ') != std::string::npos ? "'" + name + "'" : name);
    }
}

namespace {

// The new automatic text style for marks, starting from the source automatic style; empty when it
// would hold nothing (the span then takes the character style alone).
std::string textStyleFor(RenderContext& ctx, const Value& marks, const odt::AutoStyle* sourceAuto) {
    // Copies the innermost source automatic text style so its unrelated attributes survive. The
    // mark-governed attributes are then rewritten from the marks.
    odt::AutoStyle s;
    if (sourceAuto) s = *sourceAuto;
    s.family = "text";
    auto& attrs = s.properties["text"];
    setMarkAttributes(attrs, marks);
    if (attrs.empty() && !s.propertyChildren.count("text")) s.properties.erase("text");
    const Value* cs = marks.find("charStyle");
    // The character style becomes the parent, so an automatic style that adds nothing beyond it is
    // found empty below.
    if (cs && cs->is_string()) s.parentStyleName = cs->as_string();
    if (isEmptyStyle(s)) return {};
    return ctx.styles.request("ORT", std::move(s));
}

// Walks the paragraph's current inlines and collects a flat list of pieces, each a leaf run plus
// its wrapper chain. emit() then nests consecutive pieces into shared spans and links. Markers and
// new comment ends are inserted into the same list in order.
class ParagraphWriter {
public:
    // Markers are found by the source paragraph's address. emitted_ runs parallel to them, so each
    // marker is written at most once.
    ParagraphWriter(RenderContext& ctx, const model::Block& p, const odt::Paragraph* source, const model::Block* opened)
        : ctx_(ctx), p_(p), source_(source), opened_(opened) {
        if (source_) {
            auto m = ctx_.origin.markers.find(static_cast<const void*>(source_));
            if (m != ctx_.origin.markers.end()) markers_ = &m->second;
        }
        if (markers_) emitted_.assign(markers_->size(), false);
        // The inlines each source top-level run made, in order, from the paragraph as opened.
        if (opened_)
            for (const auto& in : opened_->inlines) {
                // topInlines_ records, for each source top-level run, the inlines it produced at
                // open, in order. runs() uses this to recognise a run that is still intact.
                const RunInfo* info = infoOf(in->src);
                if (info) topInlines_[info->top.get()].push_back(in);
            }
    }

    // `at` counts inline_length units from the paragraph start. endsAt(at) runs before each
    // inline, so a new comment end lands at the boundary where withEndsSplit cut the text.
    odt::Runs runs() {
        const model::Inlines ins = withEndsSplit();
        std::int64_t at = 0;
        for (std::size_t i = 0; i < ins.size();) {
            endsAt(at);
            const model::Inline& in = *ins[i];
            at += static_cast<std::int64_t>(model::inline_length(in));
            const RunInfo* info = infoOf(in.src);
            // A dropped change mark writes nothing, but its length was already added to `at`.
            if (droppedMark(in, info)) {
                ++i;
                continue;
            }
            if (info && info->top) {
                auto t = topInlines_.find(info->top.get());
                // The source top-level run is written as it was only when the exact inlines it
                // made sit here, compared by pointer, and none of them is an island whose inner
                // story changed.
                if (t != topInlines_.end() && wholeRunAt(ins, i, t->second) && !holdsChangedStory(t->second)) {
                    markersBeforeTop(info->top);
                    pieces_.push_back({{}, info->top});
                    atStart_ = false;
                    // The skipped inlines after the first still advance `at`, so later comment
                    // ends keep their offsets.
                    for (std::size_t k = 1; k < t->second.size(); ++k) at += static_cast<std::int64_t>(model::inline_length(*ins[i + k]));
                    i += t->second.size();
                    continue;
                }
            }
            inlineFresh(in, info);
            ++i;
        }
        // INT64_MAX flushes every remaining comment end, including any that fall exactly at the
        // paragraph's end.
        endsAt(INT64_MAX);
        // Markers whose run is gone go at the end.
        if (markers_)
            for (std::size_t m = 0; m < markers_->size(); ++m)
                if (!emitted_[m]) {
                    emitted_[m] = true;
                    if (!staleMarker((*markers_)[m])) pieces_.push_back({{}, (*markers_)[m].node});
                }
        // Depth 0 builds the outermost wrappers from the whole piece list.
        return emit(0, pieces_.size(), 0);
    }

private:
    // An end mark of a comment that is no longer in the document is left out.
    bool staleMarker(const Marker& m) const {
        // Only an office:annotation-end element can be stale. Its office:name must be missing from
        // liveAnnotations for it to be left out.
        if (m.node->type != odt::RunType::element) return false;
        const auto& el = static_cast<const odt::ElementRun&>(*m.node).element;
        return el.name() == "office:annotation-end" && !ctx_.liveAnnotations.count(std::string(el.attr_or("office:name", "")));
    }

    // The remaining edge of an insertion whose other edge was deleted.
    bool droppedMark(const model::Inline& in, const RunInfo* info) const {
        // Only a "change" island made from a source element is checked. It is dropped when its
        // text:change-id is listed in droppedMarks.
        if (!info || in.type != model::InlineType::Island || in.kind != "change" || info->run->type != odt::RunType::element)
            return false;
        const auto& el = static_cast<const odt::ElementRun&>(*info->run).element;
        return ctx_.droppedMarks.count(std::string(el.attr_or("text:change-id", ""))) > 0;
    }

    const RunInfo* infoOf(const model::Src& src) const {
        // An inline without a source has no run info. Otherwise the lookup uses the same key as
        // origin.runs.
        if (!src) return nullptr;
        auto it = ctx_.origin.runs.find(keyOf(src));
        return it == ctx_.origin.runs.end() ? nullptr : &it->second;
    }

    bool wholeRunAt(const model::Inlines& ins, std::size_t i, const std::vector<model::InlinePtr>& want) const {
        // Fails early when fewer inlines remain than the source run made, so the pointer
        // comparison below never reads past the end.
        if (i + want.size() > ins.size()) return false;
        for (std::size_t k = 0; k < want.size(); ++k)
            if (ins[i + k] != want[k]) return false;
        return true;
    }

    bool holdsChangedStory(const std::vector<model::InlinePtr>& inlines) const {
        // If such an island's run were copied unchanged, it would carry the old inner story.
        // Rendering fresh lets boxFrame or noteRun rebuild it.
        for (const auto& in : inlines)
            if (in->type == model::InlineType::Island && ctx_.changedInnerStories.count(in->id)) return true;
        return false;
    }

    // The inlines, with a text cut where the end mark of a new comment falls inside it.
    model::Inlines withEndsSplit() {
        // Without new comment ends here, the inlines are returned untouched, so their pointers
        // still match topInlines_.
        auto e = ctx_.newEnds.find(p_.id);
        if (e == ctx_.newEnds.end()) return p_.inlines;
        ends_ = e->second;
        // Sorting by offset makes the cuts inside each text ascending and lets endsAt consume the
        // ends front to back.
        std::sort(ends_.begin(), ends_.end());
        model::Inlines out;
        std::int64_t at = 0;
        for (const auto& in : p_.inlines) {
            std::int64_t len = static_cast<std::int64_t>(model::inline_length(*in));
            std::vector<std::int64_t> cuts;
            // Only text is cut, and only at offsets strictly inside it. For example, a text of
            // length 5 starting at 10 with an end at 12 becomes pieces of length 2 and 3. An end
            // at 10 or 15 is not a cut.
            if (in->type == model::InlineType::Text)
                for (const auto& [offset, name] : ends_)
                    if (offset > at && offset < at + len) cuts.push_back(offset - at);
            std::size_t from = 0;
            for (std::int64_t c : cuts) {
                out.push_back(model::text_node(in->text.substr(from, static_cast<std::size_t>(c) - from), in->marks, in->src));
                from = static_cast<std::size_t>(c);
            }
            // An uncut inline stays the same object. A cut one becomes new nodes that keep its
            // marks and src, so its source top run no longer matches whole and its text is
            // rendered fresh.
            out.push_back(cuts.empty() ? in : model::text_node(in->text.substr(from), in->marks, in->src));
            at += len;
        }
        return out;
    }

    // The end marks of new comments at or before this offset.
    void endsAt(std::int64_t offset) {
        // nextEnd_ only moves forward, so each end is written once. The new annotation-end has no
        // chain and so sits outside any span.
        while (nextEnd_ < ends_.size() && ends_[nextEnd_].first <= offset) {
            auto run = std::make_shared<odt::ElementRun>();
            run->element = ctx_.arena->el("office:annotation-end", {{"office:name", ends_[nextEnd_].second}}, {});
            pieces_.push_back({{}, run});
            ++nextEnd_;
        }
    }

    // Markers that stood before a source top-level run written as it was; those inside it come
    // with it.
    void markersBeforeTop(const odt::RunPtr& top) {
        // A marker whose chain starts at this top run lies inside it and travels with the copy, so
        // it is only flagged done. A marker anchored before any run of this top run is placed
        // ahead of it.
        if (!markers_) return;
        for (std::size_t m = 0; m < markers_->size(); ++m) {
            const Marker& mk = (*markers_)[m];
            if (emitted_[m]) continue;
            if (!mk.chain.empty() && mk.chain.front() == top) {
                emitted_[m] = true;  // inside the run
                continue;
            }
            const RunInfo* b = mk.before ? infoOfRun(mk.before) : nullptr;
            if (b && b->top == top) {
                emitted_[m] = true;
                if (!staleMarker(mk)) pieces_.push_back({{}, mk.node});
            }
        }
    }

    // Writes the not-yet-written markers anchored directly before this exact source run, skipping
    // stale ones.
    void markersBefore(const odt::RunPtr& run) {
        if (!markers_ || !run) return;
        for (std::size_t m = 0; m < markers_->size(); ++m)
            if (!emitted_[m] && (*markers_)[m].before == run) {
                emitted_[m] = true;
                if (!staleMarker((*markers_)[m])) pieces_.push_back({{}, (*markers_)[m].node});
            }
    }

    const RunInfo* infoOfRun(const odt::RunPtr& r) const {
        auto it = ctx_.origin.runs.find(keyOf(r));
        return it == ctx_.origin.runs.end() ? nullptr : &it->second;
    }

    // Markers that stood before this inline's source run go first, so they keep their place ahead
    // of the rewritten content.
    void inlineFresh(const model::Inline& in, const RunInfo* info) {
        if (info) markersBefore(info->run);
        switch (in.type) {
            case model::InlineType::Text:
                textFresh(in, info);
                break;
            case model::InlineType::Break:
                breakFresh(in, info);
                break;
            case model::InlineType::Image:
                imageFresh(in, info);
                break;
            case model::InlineType::Island:
                islandFresh(in, info);
                break;
        }
    }

    // The chain a source run implies, as wrappers (copies of its spans and links).
    static std::vector<Wrap> sourceChain(const RunInfo& info) {
        // Each run in the source chain becomes a wrapper that copies it. Link is set from the
        // run's type, so wrapper() can also rebuild it as a link.
        std::vector<Wrap> out;
        for (const auto& r : info.chain) out.push_back({r, r->type == odt::RunType::link, {}, {}});
        return out;
    }

    // Returns the first text inline the source run made at open, or null, which means the marks
    // comparison in textFresh cannot succeed.
    static const model::Inline* openedText(const RunInfo& info) {
        for (const auto& i : info.inlines)
            if (i->type == model::InlineType::Text) return i.get();
        return nullptr;
    }

    void textFresh(const model::Inline& in, const RunInfo* info) {
        std::string text = utf16_to_utf8(in.text);
        const model::Inline* was = info ? openedText(*info) : nullptr;
        // The marks are unchanged when the source run's first text inline had the same marks as
        // this one.
        if (info && was && was->marks == in.marks) {
            std::vector<Wrap> chain = sourceChain(*info);
            // When this run made exactly this one inline and it is still the same object, the
            // source run itself is reused inside its chain.
            if (info->inlines.size() == 1 && info->inlines[0].get() == &in) {
                pieces_.push_back({chain, info->run});
                atStart_ = false;
                return;
            }
            // The source span becomes the innermost wrapper. wrapper() drops its old content, so
            // the new text takes its place under the same style and attributes.
            if (info->run->type == odt::RunType::span) {
                // A copy of the source span holding the new text.
                chain.push_back({info->run, false, {}, {}});
            }
            addText(chain, text);
            return;
        }
        // Marks changed: the source spans are left out; a source link stays while the link does.
        std::vector<Wrap> chain;
        // A source link is kept only when the link mark is non-null and equal to the one at open.
        // Otherwise a new link, or none, is made below.
        Value link = in.marks.get("link");
        const odt::AutoStyle* sourceAuto = nullptr;
        if (info) {
            for (const auto& r : info->chain)
                if (r->type == odt::RunType::link && was && was->marks.get("link") == link && !link.is_null())
                    chain.push_back({r, true, {}, {}});
            // The innermost source span's automatic style.
            std::vector<odt::RunPtr> spans(info->chain);
            spans.push_back(info->run);
            for (auto it = spans.rbegin(); it != spans.rend() && !sourceAuto; ++it)
                if ((*it)->type == odt::RunType::span) {
                    const auto& s = static_cast<const odt::SpanRun&>(**it);
                    sourceAuto = autoStyle(ctx_, "text", s.styleName);
                }
        }
        // A new link is made only when no source link was kept. href wins over anchor, which
        // becomes "#anchor". With neither, no link is written.
        if (!link.is_null() && chain.empty()) {
            std::string href;
            if (const Value* h = link.find("href"); h && h->is_string()) href = h->as_string();
            else if (const Value* a = link.find("anchor"); a && a->is_string()) href = "#" + a->as_string();
            // Inserted at the front, so the link wraps the span instead of sitting inside it.
            if (!href.empty()) chain.insert(chain.begin(), Wrap{nullptr, true, {}, href});
        }
        std::string style = textStyleFor(ctx_, in.marks, sourceAuto);
        // When no automatic style is needed, the character style alone names the span. With
        // neither, the text goes unwrapped by a span.
        if (style.empty()) {
            const Value* cs = in.marks.find("charStyle");
            if (cs && cs->is_string()) style = cs->as_string();
        }
        if (!style.empty()) chain.push_back({nullptr, false, style, {}});
        addText(chain, text);
    }

    // Text as ODF keeps it: a run of spaces as one space and text:s for the others (all of them at
    // the start of the paragraph); tabs and line feeds as their elements.
    void addText(const std::vector<Wrap>& chain, const std::string& text) {
        // Example with atStart_ set and the text "  a  b": the pieces are a space run of count 2,
        // "a ", a space run of count 1, then "b". Scanning bytes is sound for UTF-8 because space,
        // tab and line feed never occur inside multibyte sequences.
        std::string pending;
        auto flush = [&] {
            if (pending.empty()) return;
            auto t = std::make_shared<odt::TextRun>();
            t->value = std::move(pending);
            pending.clear();
            pieces_.push_back({chain, t});
            atStart_ = false;
        };
        for (std::size_t i = 0; i < text.size();) {
            char c = text[i];
            if (c == ' ') {
                std::size_t j = i;
                while (j < text.size() && text[j] == ' ') ++j;
                std::int64_t n = static_cast<std::int64_t>(j - i);
                // Spaces count as leading only while nothing has been written in the paragraph and
                // nothing is pending. Then every space goes into the space run instead of one
                // literal space.
                bool leading = atStart_ && pending.empty();
                if (!leading) {
                    pending += ' ';
                    --n;
                }
                if (n > 0) {
                    // The pending text, including its one literal space, is flushed before the
                    // space run, so the order matches the source text.
                    flush();
                    auto s = std::make_shared<odt::SpaceRun>();
                    s->count = n;
                    pieces_.push_back({chain, s});
                    atStart_ = false;
                }
                i = j;
            } else if (c == '\t' || c == '\n') {
                flush();
                pieces_.push_back({chain, std::make_shared<odt::BreakRun>(c == '\t' ? odt::RunType::tab : odt::RunType::line_break)});
                atStart_ = false;
                ++i;
            } else {
                pending += c;
                ++i;
            }
        }
        flush();
    }

    // Any break ends the paragraph's start, so spaces after it are not treated as leading.
    void breakFresh(const model::Inline& in, const RunInfo* info) {
        atStart_ = false;
        // The source break is reused only when its kind agrees: a tab for "tab", and a line break
        // for anything else.
        if (info && (info->run->type == odt::RunType::tab || info->run->type == odt::RunType::line_break) &&
            ((in.kind == "tab") == (info->run->type == odt::RunType::tab))) {
            pieces_.push_back({sourceChain(*info), info->run});
            return;
        }
        // Page and column breaks are reported as a loss and then written as line breaks. Any other
        // kind that is not "tab" becomes a line break without a report.
        if (in.kind == "page" || in.kind == "column") ctx_.loss("a " + in.kind + " break written as a line break");
        pieces_.push_back({{}, std::make_shared<odt::BreakRun>(in.kind == "tab" ? odt::RunType::tab : odt::RunType::line_break)});
    }

    void imageFresh(const model::Inline& in, const RunInfo* info) {
        atStart_ = false;
        // A source frame is reused or copied only when the source run really is a frame. An image
        // without one is built from its asset.
        const odt::FrameRun* frame = info && info->run->type == odt::RunType::frame ? static_cast<const odt::FrameRun*>(info->run.get()) : nullptr;
        if (frame) {
            const model::Inline* was = info->inlines.empty() ? nullptr : info->inlines.front().get();
            bool sameSize = was && was->size == in.size;
            bool sameAlt = was && was->alt == in.alt;
            // With size and alt unchanged, the source frame is reused as it is. Otherwise a copy
            // gets only the parts that changed.
            if (sameSize && sameAlt) {
                pieces_.push_back({sourceChain(*info), info->run});
                return;
            }
            auto copy = std::make_shared<odt::FrameRun>(*frame);
            if (!sameSize) setSize(*copy, in.size);
            if (!sameAlt) setAlt(*copy, in.alt);
            pieces_.push_back({sourceChain(*info), copy});
            return;
        }
        const model::AssetPtr* asset = ctx_.doc.assets.find(in.asset);
        // An asset that is missing, null or without bytes writes nothing except a loss report.
        if (!asset || !*asset || !(*asset)->bytes) {
            ctx_.loss("an image whose picture the document does not hold");
            return;
        }
        auto f = std::make_shared<odt::FrameRun>();
        f->anchorType = "as-char";
        // The counter is incremented before use, so the first new image here is named "Image1" if
        // the counter starts at zero.
        f->name = "Image" + std::to_string(++ctx_.imageCounter);
        setSize(*f, in.size);
        odt::FrameChild child;
        child.kind = odt::FrameChild::Kind::image;
        child.href = picturePath(in.asset, **asset);
        // The asset's declared type wins. The type is sniffed from the bytes only when none is
        // declared.
        child.mimeType = (*asset)->type.empty() ? odt::pictureMediaType(*(*asset)->bytes) : (*asset)->type;
        f->child = std::move(child);
        setAlt(*f, in.alt);
        pieces_.push_back({{}, f});
    }

    // Only the dimensions that are present as numbers are overwritten. A missing one keeps the
    // frame's current value.
    static void setSize(odt::FrameRun& f, const Value& size) {
        auto w = numberAt(size, "width"), h = numberAt(size, "height");
        if (w) f.width = cmText(*w);
        if (h) f.height = cmText(*h);
    }

    // The first svg:desc is replaced in place by one holding the alt text with its attributes
    // kept. Any later svg:desc is dropped, and every svg:desc is dropped when the alt is empty.
    void setAlt(odt::FrameRun& f, const std::string& alt) {
        std::vector<xml::Node> kids;
        bool done = false;
        std::size_t removedBefore = 0, index = 0;
        for (const auto& c : f.extras.children) {
            if (c.name() == "svg:desc") {
                if (!alt.empty() && !done) {
                    xml::Node t = ctx_.arena->text(alt);
                    kids.push_back(ctx_.arena->el("svg:desc", c.attrs(), std::span<const xml::Node>(&t, 1)));
                }
                else if (index < f.childIndex) ++removedBefore;
                done = true;
            } else {
                kids.push_back(c);
            }
            ++index;
        }
        // When there was no desc, the new one is appended after the existing children, so
        // childIndex needs no change.
        if (!done && !alt.empty()) kids.push_back(ctx_.arena->el("svg:desc", {}, {ctx_.arena->text(alt)}));
        // The adjustment is clamped so childIndex never goes below zero.
        f.childIndex -= std::min(f.childIndex, removedBefore);
        f.extras.children = std::move(kids);
    }

    // The key is sanitised to letters, digits, '_' and '-'. The extension follows the declared
    // type, or "bin" when the type is not listed.
    std::string picturePath(const std::string& key, const model::Asset& asset) {
        std::string base = "Pictures/";
        for (char c : key) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
            base += ok ? c : '_';
        }
        const std::string& t = asset.type;
        std::string ext = t == "image/png" ? "png" : t == "image/jpeg" ? "jpg" : t == "image/gif" ? "gif"
                        : t == "image/webp" ? "webp" : t == "image/bmp" ? "bmp" : t == "image/svg+xml" ? "svg" : "bin";
        // For example, key "a b" as PNG tries "Pictures/a_b.png", then "Pictures/a_b-2.png", and
        // so on. The first path that is free, or that already holds identical bytes, is taken.
        for (int n = 1;; ++n) {
            std::string path = n == 1 ? base + "." + ext : base + "-" + std::to_string(n) + "." + ext;
            auto given = ctx_.pictures.find(path);
            if (given != ctx_.pictures.end()) {
                // A path already written in this render is shared when its bytes match. Different
                // bytes move on to the next number.
                if (given->second == *asset.bytes) return path;
                continue;
            }
            // A path known from the source package is reused only when that package part holds
            // identical bytes. The write into pictures below is skipped then.
            if (ctx_.picturePaths.count(path)) {
                const Bytes* was = ctx_.origin.read && ctx_.origin.read->package
                                       ? ctx_.origin.read->package->parts.find(path) : nullptr;
                if (was && *was == *asset.bytes) return path;
                continue;
            }
            ctx_.pictures[path] = *asset.bytes;
            ctx_.picturePaths.insert(path);
            return path;
        }
    }

    void islandFresh(const model::Inline& in, const RunInfo* info) {
        atStart_ = false;
        // Only an office:annotation element counts as the comment's source. Any other element
        // leaves `el` null.
        if (in.kind == "comment" && in.comment.is_object()) {
            const xml::Node* el = nullptr;
            if (info && info->run->type == odt::RunType::element) {
                el = &static_cast<const odt::ElementRun&>(*info->run).element;
                if (el->name() != "office:annotation") el = nullptr;
            }
            const model::Inline* was = info && !info->inlines.empty() ? info->inlines.front().get() : nullptr;
            // A comment is rebuilt when it is new or its text changed. An unchanged comment falls
            // through, and its source run is reused.
            bool edited = el && was && !(was->comment.get("text") == in.comment.get("text"));
            if (!info || edited) {
                auto run = std::make_shared<odt::ElementRun>();
                run->element = annotationElement(ctx_, in, el);
                pieces_.push_back({info ? sourceChain(*info) : std::vector<Wrap>{}, run});
                return;
            }
        }
        // Other islands exist only when they came from a source run, so one without run info
        // writes nothing.
        if (!info) return;  // nothing else made in the editor has anything to write
        odt::RunPtr run = info->run;
        if (in.kind == "textbox" && run->type == odt::RunType::frame) run = boxFrame(in, run);
        else if (in.kind == "note" && run->type == odt::RunType::note) run = noteRun(in, run);
        pieces_.push_back({sourceChain(*info), run});
    }

    // A text box whose story changed, with its content rendered anew.
    odt::RunPtr boxFrame(const model::Inline& in, const odt::RunPtr& run) {
        auto g = ctx_.origin.boxGroups.find(in.id);
        const model::BlockList* now = ctx_.doc.stories.boxes.find(in.id);
        auto was = ctx_.origin.stories.find("boxes/" + in.id);
        // The source frame is kept when there is no group record, no current story, or the story
        // is the same as at open.
        if (g == ctx_.origin.boxGroups.end() || !now || (was != ctx_.origin.stories.end() && was->second.same(*now))) return run;
        const auto& f = static_cast<const odt::FrameRun&>(*run);
        // Only a text-box child has content to replace. A frame with any other child is returned
        // unchanged.
        if (!f.child || f.child->kind != odt::FrameChild::Kind::text_box) return run;
        auto copy = std::make_shared<odt::FrameRun>(f);
        auto body = std::make_shared<odt::Body>();
        body->nodes = renderStory(ctx_, g->second.groups, *now);
        copy->child->content = body;
        return copy;
    }

    odt::RunPtr noteRun(const model::Inline& in, const odt::RunPtr& run) {
        auto g = ctx_.origin.noteGroups.find(in.id);
        const model::BlockList* now = ctx_.doc.stories.notes.find(in.id);
        auto was = ctx_.origin.stories.find("notes/" + in.id);
        // Follows the same rule as boxFrame: the note's body is re-rendered only when its story
        // exists and differs from the one at open.
        if (g == ctx_.origin.noteGroups.end() || !now || (was != ctx_.origin.stories.end() && was->second.same(*now))) return run;
        auto copy = std::make_shared<odt::NoteRun>(static_cast<const odt::NoteRun&>(*run));
        auto body = std::make_shared<odt::Body>();
        body->nodes = renderStory(ctx_, g->second.groups, *now);
        copy->body = body;
        return copy;
    }

    // The wrapper element of a piece's chain at one depth.
    odt::RunPtr wrapper(const Wrap& w, odt::Runs inner) {
        // A copied span keeps its own attributes and style. Its text value and extra children are
        // cleared, so only the given inner runs remain.
        if (w.source && w.source->type == odt::RunType::span) {
            auto s = std::make_shared<odt::SpanRun>(static_cast<const odt::SpanRun&>(*w.source));
            s->value.reset();
            s->runs = std::move(inner);
            s->extras.children.clear();
            return s;
        }
        if (w.source && w.source->type == odt::RunType::link) {
            auto l = std::make_shared<odt::LinkRun>(static_cast<const odt::LinkRun&>(*w.source));
            l->runs = std::move(inner);
            l->extras.children.clear();
            return l;
        }
        // A new link carries only its href. A new span carries only its style name.
        if (w.link) {
            auto l = std::make_shared<odt::LinkRun>();
            l->href = w.href;
            l->runs = std::move(inner);
            return l;
        }
        auto s = std::make_shared<odt::SpanRun>();
        s->styleName = w.style;
        s->runs = std::move(inner);
        return s;
    }

    // Consecutive pieces with the same wrapper at a depth go inside one copy of it.
    odt::Runs emit(std::size_t from, std::size_t to, std::size_t depth) {
        // Example: pieces A and B with chain [L,S] and C with chain [L] become one L holding an S
        // around A and B, followed by C. A piece with no wrapper left at this depth is written
        // bare.
        odt::Runs out;
        for (std::size_t i = from; i < to;) {
            const Piece& p = pieces_[i];
            if (p.chain.size() <= depth) {
                out.push_back(p.run);
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < to && pieces_[j].chain.size() > depth && pieces_[j].chain[depth] == p.chain[depth]) ++j;
            out.push_back(wrapper(p.chain[depth], emit(i, j, depth + 1)));
            i = j;
        }
        return out;
    }

    RenderContext& ctx_;
    const model::Block& p_;
    const odt::Paragraph* source_;
    const model::Block* opened_;
    const std::vector<Marker>* markers_ = nullptr;
    std::vector<bool> emitted_;
    // Keyed by the address of the source top-level run, because topInlines_ is looked up by
    // info->top.get().
    std::map<const void*, std::vector<model::InlinePtr>> topInlines_;
    std::vector<Piece> pieces_;
    // Pairs of offset and comment name for new comment ends in this paragraph, sorted by offset.
    std::vector<std::pair<std::int64_t, std::string>> ends_;
    std::size_t nextEnd_ = 0;
    // Stays true until anything is written, so only spaces at the very start of the paragraph go
    // entirely into a space run.
    bool atStart_ = true;
};

// The outline level a writer paragraph's style gives, 0 when none.
std::int64_t styleOutline(const model::Document& doc, const std::optional<std::string>& style) {
    // A missing style, or an "outline" value that is not a number, gives 0.
    if (!style) return 0;
    const Value* s = doc.styles.find(*style);
    if (!s) return 0;
    const Value* o = s->find("outline");
    return o && o->is_number() ? o->as_int() : 0;
}

}  // namespace

odt::NodePtr renderParagraph(RenderContext& ctx, const model::Block& p) {
    const odt::Paragraph* source = nullptr;
    const model::Block* opened = nullptr;
    std::shared_ptr<const odt::Paragraph> sourcePtr;
    // A source exists only when the block's src maps to a paragraph block in blockOfSource. That
    // block is the paragraph as opened.
    if (p.src) {
        auto it = ctx.blockOfSource.find(keyOf(p.src));
        if (it != ctx.blockOfSource.end() && it->second->is_paragraph()) {
            sourcePtr = std::static_pointer_cast<const odt::Paragraph>(p.src);
            source = sourcePtr.get();
            opened = it->second.get();
        }
    }
    // True when this source paragraph was already rendered. The second copy then drops ids and
    // kept children and is written entirely afresh.
    bool second = source && !ctx.usedParagraphs.insert(source).second;

    std::int64_t own = p.props.get("outlineLevel").is_number() ? p.props.get("outlineLevel").as_int() : 0;
    // A positive outline level on the paragraph wins over the level its writer style gives.
    std::int64_t level = own > 0 ? own : styleOutline(ctx.doc, p.style);
    bool heading = level > 0;
    // With the style and outline level unchanged since opening, the source's kind is kept. A
    // source heading also keeps its own level.
    if (source && opened && opened->style == p.style && opened->props.get("outlineLevel") == p.props.get("outlineLevel")) {
        heading = source->type == odt::NodeType::heading;
        if (heading) level = source->outlineLevel;
    }
    auto out = std::make_shared<odt::Paragraph>(heading ? odt::NodeType::heading : odt::NodeType::paragraph);
    // A plain paragraph still gets level 1, so outlineLevel is never below 1.
    out->outlineLevel = level > 0 ? level : 1;
    out->styleName = paragraphStyle(ctx, p, source, opened);
    if (source) {
        for (const auto& a : source->extras.attrs)
            if (!second || (a.name != "xml:id" && a.name != "text:id")) out->extras.attrs.push_back(a);
        // Kept children stay while the paragraph still holds the islands made from them.
        if (!second && opened) {
            bool islandsKept = true;
            for (const auto& in : opened->inlines) {
                // Only islands without a src count, because these are the ones made from the
                // source paragraph's kept children.
                if (in->type != model::InlineType::Island || in->src) continue;
                bool still = false;
                for (const auto& now : p.inlines) still = still || now == in;
                islandsKept = islandsKept && still;
            }
            // If any such island was removed, no kept children are copied, so the removed content
            // does not reappear.
            if (islandsKept) out->extras.children = source->extras.children;
        }
    }
    // On a second use, the writer gets no source, so no source runs or markers are reused.
    ParagraphWriter w(ctx, p, second ? nullptr : source, second ? nullptr : opened);
    out->runs = w.runs();
    return out;
}

}  // namespace oru::odtdoc
