// Inline conversion: runs with their marks and children, hyperlinks, fields across runs and
// paragraphs, tracked changes with their content, and the islands of everything else.
#include <cmath>

#include "base/utf.h"
#include "docx/xml_util.h"
#include "docxdoc/open_internal.h"
#include "model/model_json.h"
#include "base/strings.h"

namespace oru::docxdoc::detail {

namespace {

// Uppercases ASCII letters only and leaves every other byte as it is, so "ff00aa" becomes "FF00AA"
// and multibyte UTF-8 passes through unchanged.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// True for both marker alternatives. inlines() holds these back and attaches them to the next
// inline that makes output, instead of converting them.
bool is_marker(const docx::Inline& in) {
    return std::holds_alternative<docx::Marker>(in.v) || std::holds_alternative<docx::RangeMarker>(in.v);
}

// Unbalanced fields inside a change: more begins than ends, an end before its begin, or a
// separate outside any field.
struct FieldBalance {
    // Number of field begins not yet matched by an end.
    int depth = 0;
    bool bad = false;
    // Walks runs and, through the if-constexpr test, recurses into any container whose children
    // member is docx::Inlines, so fields inside hyperlinks and similar nest count too. For
    // example, begin, begin, end leaves depth 1, and an end arriving first sets bad; change()
    // locks the change in either case.
    void inlines(const docx::Inlines& list) {
        for (const auto& in : list) {
            if (const auto* r = std::get_if<docx::Run>(&in.v)) {
                for (const auto& c : r->children)
                    if (const auto* f = std::get_if<docx::FldChar>(&c)) {
                        // A field char with no kind is read as "" and matches no branch, so it is
                        // ignored.
                        std::string k = f->kind.value_or("");
                        if (k == "begin") ++depth;
                        else if (k == "end") {
                            if (depth == 0) bad = true;
                            else --depth;
                        } else if (k == "separate" && depth == 0) bad = true;
                    }
            } else {
                std::visit(
                    [&](const auto& x) {
                        if constexpr (requires { x.children; }) {
                            if constexpr (std::is_same_v<std::decay_t<decltype(x.children)>, docx::Inlines>)
                                inlines(x.children);
                        }
                    },
                    in.v);
            }
        }
    }
};

}  // namespace

// "ins" and "moveTo" give "insert"; any other kind, including "del" and "moveFrom", gives
// "delete". Members come in the order kind, author, date, id, then the optional mark and move
// flags. A missing or non-finite id becomes "" rather than being dropped.
Value changePreview(std::string_view kind, const docx::OptStr& author, const docx::OptStr& date,
                    const docx::OptNum& id, bool mark) {
    bool insert = kind == "ins" || kind == "moveTo";
    bool move = kind == "moveTo" || kind == "moveFrom";
    Value::Object o{{"kind", Value(insert ? "insert" : "delete")},
                    {"author", Value(author.value_or(""))},
                    {"date", Value(date.value_or(""))}};
    if (finite(id)) o.emplace_back("id", Value(*id));
    else o.emplace_back("id", Value(""));
    if (mark) o.emplace_back("mark", Value(true));
    if (move) o.emplace_back("move", Value(true));
    return Value::object(std::move(o));
}

// Shares the Keep with the new source so that the node and run pointers it holds stay valid as
// long as the source lives.
std::shared_ptr<NodeSource> Converter::source(std::vector<NodeRef> nodes, std::vector<const docx::Run*> runs) {
    auto s = std::make_shared<NodeSource>();
    s->nodes = std::move(nodes);
    s->runs = std::move(runs);
    s->keep = sh_.keep;
    return s;
}

// Builds an inline island with a fresh id from the shared counter. Outer converters record it in
// Shared and inner ones in their own lists, so a change's content never adds to the document's
// island counts.
std::shared_ptr<model::Inline> Converter::island(std::string kind, std::string label,
                                                 std::shared_ptr<NodeSource> src, InlineCtx* ctx) {
    auto n = std::make_shared<model::Inline>();
    n->type = model::InlineType::Island;
    n->id = sh_.next();
    n->kind = std::move(kind);
    n->label = std::move(label);
    // This copies src, and must come before the move into rec.src below, or the inline would get a
    // null source.
    n->src = src;
    ++(outer_ ? sh_.counts : counts)[n->kind];
    IslandRec rec;
    rec.inl = n;
    rec.src = std::move(src);
    rec.story = story;
    rec.part = part;
    rec.topIndex = topIndex;
    // Only set in the body when ctx's docx paragraph is the top-level paragraph being converted. A
    // null ctx or a paragraph inside a table cell gives false.
    rec.topLevelParagraph = body && ctx && ctx->docxParagraph && topParagraph == ctx->docxParagraph;
    (outer_ ? sh_.islands : islands).push_back(std::move(rec));
    // The record is always kept, but the island reaches the output only when ctx has an out
    // vector.
    if (ctx && ctx->out) ctx->out->push_back(n);
    return n;
}

// Same as island() for blocks, except there is no top-level paragraph flag and nothing is
// appended. The caller places the returned block.
std::shared_ptr<model::Block> Converter::blockIsland(std::string kind, std::string label,
                                                     std::shared_ptr<NodeSource> src) {
    auto b = std::make_shared<model::Block>();
    b->type = model::BlockType::Island;
    b->id = sh_.next();
    b->kind = std::move(kind);
    b->label = std::move(label);
    b->src = src;
    ++(outer_ ? sh_.counts : counts)[b->kind];
    IslandRec rec;
    rec.block = b;
    rec.src = std::move(src);
    rec.story = story;
    rec.part = part;
    rec.topIndex = topIndex;
    (outer_ ? sh_.islands : islands).push_back(std::move(rec));
    return b;
}

// Size is stored in half points, so a size of 24 yields 12. A color "ff0000" becomes "#FF0000",
// while "auto" (any case) is skipped. Underline "none" and highlight "none" are also omitted. The
// link mark, if not null, is always appended last.
Value Converter::runMarks(const docx::Run& r, const Value& link) const {
    Value::Object m;
    if (r.rPr) {
        const auto& p = *r.rPr;
        if (p.bold) m.emplace_back("bold", Value(*p.bold));
        if (p.italic) m.emplace_back("italic", Value(*p.italic));
        if (p.strike) m.emplace_back("strike", Value(*p.strike));
        if (p.underline && *p.underline != "none") m.emplace_back("underline", Value(*p.underline));
        if (p.vertAlign && *p.vertAlign == "superscript") m.emplace_back("sup", Value(true));
        if (p.vertAlign && *p.vertAlign == "subscript") m.emplace_back("sub", Value(true));
        if (p.font) m.emplace_back("font", Value(*p.font));
        if (finite(p.size)) m.emplace_back("size", Value(*p.size / 2));
        if (p.color && ascii_lower(*p.color) != "auto") m.emplace_back("color", Value("#" + upper(*p.color)));
        if (p.highlight && *p.highlight != "none") m.emplace_back("highlight", Value(*p.highlight));
        if (p.rStyle) m.emplace_back("charStyle", Value(*p.rStyle));
    }
    if (!link.is_null()) m.emplace_back("link", link);
    return Value::object(std::move(m));
}

// ---- fields ----

void Converter::fixFieldLabel() {
    // The label is the trimmed instruction cut to 120 code points. Islands made before the
    // instruction was complete were created with an empty label, so each one is relabelled here.
    field_->labelled = true;
    field_->label = cutCodePoints(trim(field_->instruction), 120);
    for (auto& i : field_->islands) i->label = field_->label;
}

// Gives a multi-island field its span flags. With three islands the first gets {after}, the middle
// {before, after} and the last {before}, while a single island gets no span. Resetting field_
// means the next begin starts a new field.
void Converter::closeField() {
    if (!field_) return;
    if (!field_->labelled) fixFieldLabel();
    auto& isl = field_->islands;
    if (isl.size() > 1)
        for (std::size_t i = 0; i < isl.size(); ++i) {
            Value::Object span;
            if (i > 0) span.emplace_back("before", Value(true));
            if (i + 1 < isl.size()) span.emplace_back("after", Value(true));
            isl[i]->span = Value::object(std::move(span));
        }
    field_.reset();
}

void Converter::addToField(NodeRef node, const docx::Run* run, InlineCtx& ctx, const docx::RunChild* child) {
    OpenField& f = *field_;
    // A new island starts when the field has none yet or has crossed into another paragraph, so a
    // field spanning two paragraphs yields two islands.
    if (f.islands.empty() || f.paragraph != ctx.paragraph) {
        auto src = source({});
        auto isl = island("field", f.labelled ? f.label : "", src, &ctx);
        f.islands.push_back(isl);
        f.sources.push_back(src);
        f.paragraph = ctx.paragraph;
    }
    NodeSource& s = *f.sources.back();
    s.nodes.push_back(node);
    // Each run is listed once even when several of its children join the field one after another.
    if (run && (s.runs.empty() || s.runs.back() != run)) s.runs.push_back(run);
    // For the outer converter, records that this run fed the field's current island, once per
    // island.
    if (run && outer_) {
        auto& inl = sh_.origin->runs[run].inlines;
        model::InlinePtr last = f.islands.back();
        if (inl.empty() || inl.back() != last) inl.push_back(last);
    }
    // A null child means a whole non-run inline was absorbed, which carries no field char to
    // track.
    if (!child) return;
    if (const auto* fc = std::get_if<docx::FldChar>(child)) {
        std::string k = fc->kind.value_or("");
        if (k == "begin") {
            ++f.depth;
        } else if (k == "separate") {
            // Reaching separate at the outermost level means the instruction is complete, so the
            // label is fixed now rather than at the end.
            if (f.depth == 1 && !f.labelled) fixFieldLabel();
        } else if (k == "end") {
            // Depth at or below zero closes the field. After a begin it goes 1, then to 0 at the
            // matching end.
            if (--f.depth <= 0) closeField();
        }
    } else if (const auto* it = std::get_if<docx::InstrText>(child)) {
        // Only the outermost field's instruction is collected; text from nested fields'
        // instructions is left out.
        if (f.depth == 1 && !f.labelled) f.instruction += it->value;
    } else if (const auto* dt = std::get_if<docx::Unknown>(child); dt && deletedAsText) {
        // Deleted instruction text counts as instruction only inside a deletion's content.
        if (dt->node.name() == "w:delInstrText" && f.depth == 1 && !f.labelled) f.instruction += dt->node.text_content();
    }
}

// ---- runs ----

void Converter::run(const docx::Run& r, InlineCtx& ctx, const docx::Inline* /*holder*/) {
    // Indexing the origin map creates an entry for every outer run, even one that makes nothing.
    // inlines() relies on that entry being present when it checks whether the run made output.
    RunOrigin* ro = outer_ ? &sh_.origin->runs[&r] : nullptr;
    if (ro) ro->hyperlink = ctx.hyperlink;
    // Marks are built lazily, once per run, on the first text child, so runs with no text never
    // compute them.
    Value marks;
    bool marksMade = false;
    auto emit = [&](model::InlinePtr in) {
        if (ro) ro->inlines.push_back(in);
        ctx.out->push_back(std::move(in));
    };
    auto text = [&](const std::string& s) {
        if (!marksMade) marks = runMarks(r, ctx.link), marksMade = true;
        emit(model::text_node(utf8_to_utf16(s), marks, alias(sh_.keep, &r)));
    };
    // island() already pushes the island into ctx.out. This lambda only adds it to the run's
    // origin.
    auto child_island = [&](const docx::RunChild& c, std::string kind, std::string label) {
        auto isl = island(std::move(kind), std::move(label), source({&c}, {&r}), &ctx);
        if (ro) ro->inlines.push_back(isl);
    };
    for (const auto& c : r.children) {
        bool begin = false;
        if (const auto* fc = std::get_if<docx::FldChar>(&c)) begin = fc->kind.value_or("") == "begin";
        // A begin opens a field. While a field is open, every child of this run, text included, is
        // absorbed into it until the matching end closes it.
        if (field_ || begin) {
            if (!field_) field_.emplace();
            addToField(&c, &r, ctx, &c);
            continue;
        }
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, docx::Text>) {
                    text(x.value);
                } else if constexpr (std::is_same_v<T, docx::DelText>) {
                    if (deletedAsText) text(x.value);
                    else child_island(c, "change", "");
                } else if constexpr (std::is_same_v<T, docx::InstrText>) {
                    child_island(c, "field", "");
                } else if constexpr (std::is_same_v<T, docx::Break>) {
                    std::string k = x.kind.value_or("");
                    // Only "page" and "column" are kept. An absent kind or any other value becomes
                    // "line".
                    emit(model::break_node(k == "page" || k == "column" ? k : "line", alias(sh_.keep, &r)));
                } else if constexpr (std::is_same_v<T, docx::Tab>) {
                    emit(model::break_node("tab", alias(sh_.keep, &r)));
                } else if constexpr (std::is_same_v<T, docx::NoBreakHyphen> || std::is_same_v<T, docx::SoftHyphen>) {
                    child_island(c, "character", "");
                } else if constexpr (std::is_same_v<T, docx::CommentReference>) {
                    child_island(c, "comment", finite(x.id) ? numberText(*x.id) : "");
                } else if constexpr (std::is_same_v<T, docx::NoteReference>) {
                    child_island(c, "note", finite(x.id) ? numberText(*x.id) : "");
                } else if constexpr (std::is_same_v<T, docx::FldChar>) {
                    // Reached only for a separate, end or kindless field char when no field is
                    // open, since a begin always opens one above.
                    child_island(c, "field", "");  // a separate or end outside a field
                } else if constexpr (std::is_same_v<T, docx::Drawing>) {
                    bool chart = x.fields.kind && *x.fields.kind == "chart";
                    // Only inline, non-chart drawings with an image become image nodes. Anchored
                    // drawings, charts and drawings without an image become islands.
                    if (x.fields.mode == "inline" && x.image && !chart) {
                        std::string key = sh_.assetFor(*x.image);
                        Value size;
                        // Extents are divided by 635 and rounded, so cx 1270000 gives a width of
                        // 2000. If either extent is not finite, size stays null.
                        if (finite(x.fields.cx) && finite(x.fields.cy))
                            size = Value::object({{"width", Value(std::round(*x.fields.cx / 635))},
                                                  {"height", Value(std::round(*x.fields.cy / 635))}});
                        auto img = model::image_node({.id = sh_.next(),
                                                      .asset = key,
                                                      .size = size,
                                                      .alt = x.fields.description.value_or(""),
                                                      .src = source({&c}, {&r})});
                        emit(img);
                    } else {
                        child_island(c, chart ? "chart" : "drawing", x.fields.docName.value_or(""));
                    }
                } else if constexpr (std::is_same_v<T, docx::Unknown>) {
                    auto n = x.node.name();
                    // These elements are dropped and produce nothing.
                    if (n == "w:lastRenderedPageBreak" || n == "w:proofErr") return;
                    if (n == "w:cr") {
                        emit(model::break_node("line", alias(sh_.keep, &r)));
                        return;
                    }
                    // Reached only when no field is open. Inside an open field, addToField takes
                    // this element as instruction text instead.
                    if (deletedAsText && n == "w:delInstrText") {
                        child_island(c, "field", "");
                        return;
                    }
                    // Any other element becomes an island labelled with its element name, for
                    // example "w:sym" as a "character" island.
                    std::string kind = "object";
                    if (n == "w:pict") kind = "drawing";
                    else if (n == "w:sym" || n == "w:ptab") kind = "character";
                    else if (n == "w:footnoteRef" || n == "w:endnoteRef") kind = "note";
                    child_island(c, kind, std::string(n));
                }
            },
            c);
    }
}

// ---- containers ----

void Converter::hyperlink(const docx::Hyperlink& h, const docx::Inline& holder, InlineCtx& ctx) {
    (void)holder;
    // The copy keeps the link scoped to this hyperlink's children while still writing into the
    // same out vector. An anchor wins over a target, and having neither sets a null link, which
    // clears any link inherited from an outer context.
    InlineCtx inner = ctx;
    inner.hyperlink = &h;
    if (h.anchor) inner.link = Value::object({{"anchor", Value(*h.anchor)}});
    else if (h.target) inner.link = Value::object({{"href", Value(*h.target)}});
    else inner.link = Value();
    inlines(h.children, inner);
}

void Converter::change(const docx::Change& c, const docx::Inline& holder, InlineCtx& ctx) {
    Value preview = changePreview(c.kind, c.author, c.date, c.id, false);
    FieldBalance bal;
    bal.inlines(c.children);
    Value change = preview;
    // An unbalanced change gets no content, only locked:true.
    if (bal.bad || bal.depth != 0) {
        change = change.with("locked", Value(true));
    } else {
        // The inner converter is not outer, so it counts nothing, records no origin and keeps its
        // islands to itself.
        Converter inner(sh_, false);
        inner.story = story;
        inner.part = part;
        inner.deletedAsText = c.kind == "del" || c.kind == "moveFrom";
        std::vector<model::InlinePtr> out;
        InlineCtx ictx;
        ictx.out = &out;
        // The change itself serves as the paragraph identity for field islands. docxParagraph
        // stays null, so no marker origins are recorded.
        ictx.paragraph = &c;
        inner.inlines(c.children, ictx);
        // fieldOpen() must be read before closeField(), which would otherwise hide an unclosed
        // field.
        bool collapse = inner.sawRawContent || inner.sawNestedMarker || inner.fieldOpen();
        inner.closeField();
        // The output is cleared before the fallback island is made, because island() pushes into
        // the same out vector. The whole change then shows as a single object island.
        if (collapse) {
            out.clear();
            inner.island("object", "", inner.source({&holder}), &ictx);
        }
        // Inner ids are drawn from the shared counter first, so they precede the ids of this
        // paragraph and of the change island below.
        auto para = model::paragraph_node({.id = sh_.next(), .inlines = out});
        change = change.with("content",
                             Value::object({{"blocks", Value::array({model::block_to_json(*para)})}}));
    }
    // The outer island stands for the whole change element. Its preview carries the change record,
    // including content or locked.
    auto isl = island("change", "", source({&holder}), &ctx);
    isl->preview = Value::object({{"change", change}});
}

void Converter::container(const docx::Inline& in, InlineCtx& ctx) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, docx::Change>) {
                change(x, in, ctx);
            } else if constexpr (std::is_same_v<T, docx::InlineSdt>) {
                std::string label;
                // An SDT's alias is preferred over its tag; with no properties the label stays "".
                if (x.properties) label = x.properties->alias ? *x.properties->alias : x.properties->tag.value_or("");
                island("control", label, source({&in}), &ctx);
            } else if constexpr (std::is_same_v<T, docx::OMath>) {
                island("equation", "", source({&in}), &ctx);
            } else if constexpr (std::is_same_v<T, docx::FldSimple>) {
                // Simple fields are labelled the same way as complex ones: the trimmed
                // instruction, cut to 120 code points.
                island("field", cutCodePoints(trim(x.instr), 120), source({&in}), &ctx);
            } else if constexpr (std::is_same_v<T, docx::SmartTag>) {
                island("object", "w:smartTag", source({&in}), &ctx);
            } else {
                island("object", "", source({&in}), &ctx);
            }
        },
        in.v);
}

// Runs go to run(), other inlines are absorbed while a field is open, hyperlinks recurse with a
// link context, raw content becomes islands, and every other inline goes to container().
void Converter::inlines(const docx::Inlines& list, InlineCtx& ctx) {
    // Markers and empty raw elements are remembered with the first node after them that made
    // something (runs that made no inline are skipped).
    std::vector<std::size_t> pending;
    auto record_pending = [&](const docx::Inline* before) {
        // Marker positions are recorded only for the outer converter inside a real docx paragraph.
        // Otherwise the pending list is just cleared.
        if (!outer_ || !ctx.docxParagraph) return;
        auto& list_ = sh_.origin->markers[ctx.docxParagraph];
        // before is the inline that made output, or null when the markers trail the list. For
        // marker, empty run, text run, the marker is recorded before the text run.
        for (std::size_t i : pending) list_.push_back(MarkerOrigin{&list[i], before, ctx.hyperlink});
        pending.clear();
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const docx::Inline& in = list[i];
        if (is_marker(in)) {
            if (!outer_) {
                // Inside a change: a marker directly in it becomes a hidden island; deeper, the
                // content cannot be shown as a paragraph.
                if (ctx.hyperlink) sawNestedMarker = true;
                else {
                    auto isl = island("object", "", source({&in}), &ctx);
                    isl->preview = Value::object({{"hidden", Value(true)}});
                }
                continue;
            }
            pending.push_back(i);
            continue;
        }
        const auto* raw = std::get_if<docx::UnknownInline>(&in.v);
        // In the outer converter, raw elements without content are deferred like markers; in an
        // inner conversion they are dropped.
        if (raw && !holdsContent(raw->node)) {
            if (outer_) pending.push_back(i);
            continue;
        }
        std::size_t before = ctx.out->size();
        if (const auto* r = std::get_if<docx::Run>(&in.v)) {
            run(*r, ctx, &in);
        } else if (field_) {
            addToField(&in, nullptr, ctx, nullptr);
        } else if (const auto* h = std::get_if<docx::Hyperlink>(&in.v)) {
            hyperlink(*h, in, ctx);
        } else if (raw) {
            if (!outer_) sawRawContent = true;
            std::string name(raw->node.name());
            island(rawInlineKind(name), name, source({&in}), &ctx);
        } else {
            container(in, ctx);
        }
        // An open field with islands counts as making output even when its island was pushed
        // before this inline.
        bool made = ctx.out->size() != before || (field_ && !field_->islands.empty());
        // For outer runs the run origin decides instead, so a run whose children all joined an
        // existing field island still counts as having made something.
        if (const auto* r = std::get_if<docx::Run>(&in.v); r && outer_) {
            auto it = sh_.origin->runs.find(r);
            made = it != sh_.origin->runs.end() && !it->second.inlines.empty();
        }
        if (made && !pending.empty()) record_pending(&in);
    }
    // Flushes markers left at the end of the list with a null successor.
    record_pending(nullptr);
}

}  // namespace oru::docxdoc::detail
