// The inline writer: a rebuilt paragraph's text, breaks, pictures and islands back to DOCX runs and
// containers. Runs whose text and properties did not change are written as they were read; others
// are copies of their source run with new children; links reuse the hyperlink they were read from;
// markers go back before what they stood before.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "base/utf.h"
#include "docx/xml_util.h"
#include "docxdoc/save_state.h"

namespace oru::docxdoc {

using model::Inline;
using model::InlineType;
using model::Value;

namespace {

// The link an item is written in: the source hyperlink it was read in, a new one, or none.
struct Link {
    // When source is set, the link is the hyperlink element the item was read in, and anchor and
    // href stay empty. Otherwise anchor or href describes a new link, and link_of fills at most
    // one of them.
    const docx::Hyperlink* source = nullptr;
    std::string anchor, href;
    bool any() const { return source || !anchor.empty() || !href.empty(); }
    bool operator==(const Link& o) const {
        // A link with a source equals only the same source pointer. So a new link never merges
        // with a read hyperlink, even when its href matches that hyperlink's target.
        if (source || o.source) return source == o.source;
        return anchor == o.anchor && href == o.href;
    }
};

// An output inline paired with its link. wrap later puts consecutive items with equal links into
// one hyperlink.
struct Item {
    docx::Inline node;
    Link link;
};

// Finds the run in ns.runs whose children vector holds child, by comparing its address against
// each run's child storage, and gives null when no listed run holds it. Runs without children are
// skipped because they have no range to test.
const docx::Run* holding_run(const NodeSource& ns, const docx::RunChild* child) {
    for (const docx::Run* r : ns.runs) {
        if (r->children.empty()) continue;
        const docx::RunChild* first = r->children.data();
        if (child >= first && child < first + r->children.size()) return r;
    }
    return nullptr;
}

// The first run inside a hyperlink (where a marker standing before it goes), else null.
const docx::Run* first_run(const docx::Inlines& inlines) {
    // Searches depth first, so a run inside nested hyperlinks is found before any run that comes
    // after the outer hyperlink.
    for (const auto& in : inlines) {
        if (const auto* r = std::get_if<docx::Run>(&in.v)) return r;
        if (const auto* h = std::get_if<docx::Hyperlink>(&in.v))
            if (const docx::Run* r = first_run(h->children)) return r;
    }
    return nullptr;
}

// The key a marker's `before` node is met under while writing: the run it is (or the first run of
// the hyperlink it is), else the container itself.
const void* anchor_key(const docx::Inline* before) {
    if (!before) return nullptr;
    if (const auto* r = std::get_if<docx::Run>(&before->v)) return r;
    if (const auto* h = std::get_if<docx::Hyperlink>(&before->v))
        if (const docx::Run* r = first_run(h->children)) return r;
    return before;
}

// The hyperlink the run was read in is reused when the mark's anchor equals its anchor, or when
// the mark's href equals the target of a hyperlink that has no anchor. Otherwise a new link is
// described, and anchor wins: href is dropped when both are set. If the marks have no object
// "link", there is no link, even for a run read inside a hyperlink. For example, a run read in a
// hyperlink with target "x" reuses it for href "x", but gets a new link for href "y".
Link link_of(const SaveState& st, const Value& marks, const docx::Run* run) {
    Link out;
    const docx::Hyperlink* h = nullptr;
    if (run)
        if (auto it = st.origin.runs.find(run); it != st.origin.runs.end()) h = it->second.hyperlink;
    const Value* link = marks.find("link");
    if (!link || !link->is_object()) return out;
    std::string anchor = link->get("anchor").as_string(), href = link->get("href").as_string();
    if (h && ((!anchor.empty() && h->anchor && *h->anchor == anchor) ||
              (!href.empty() && h->target && *h->target == href && !h->anchor))) {
        out.source = h;
        return out;
    }
    out.anchor = anchor;
    out.href = anchor.empty() ? href : std::string();
    return out;
}

// Rebuilds the "w:drawing" element with a new extent and description, so that the writer patches
// the drawing as read rather than rebuilding it.
xml::Node patch_drawing_xml(xml::Document& doc, const xml::Node& n, const std::string& cx, const std::string& cy,
                            const std::optional<std::string>& descr, bool inPicture) {
    // Non-element nodes are returned unchanged.
    if (!n.is_element()) return n;
    std::string_view name = n.name();
    std::vector<xml::Attr> attrs(n.attrs().begin(), n.attrs().end());
    // wp:extent is patched wherever it appears. a:ext is patched only below pic:spPr, because the
    // flag is set on entering pic:spPr and cleared for the children of a:graphic.
    bool extent = name == "wp:extent" || (inPicture && name == "a:ext");
    // An empty cx means no valid new size was given, so the extents keep their read values. cx and
    // cy are always set together.
    if (extent && !cx.empty()) {
        for (auto& a : attrs) {
            if (a.name == "cx") a.value = doc.intern(cx);
            if (a.name == "cy") a.value = doc.intern(cy);
        }
    }
    // The descr attribute is replaced in place, dropped when descr is null, or appended when it
    // was missing. All other attributes keep their order.
    if (name == "wp:docPr") {
        std::vector<xml::Attr> kept;
        bool had = false;
        for (const auto& a : attrs) {
            if (a.name == "descr") {
                had = true;
                if (descr) kept.push_back({a.name, doc.intern(*descr)});
                continue;
            }
            kept.push_back(a);
        }
        if (!had && descr) kept.push_back({"descr", doc.intern(*descr)});
        attrs = kept;
    }
    bool pic = inPicture || name == "pic:spPr";
    std::vector<xml::Node> kids;
    // Each child is patched recursively with the picture flag computed for this element, and the
    // element is then rebuilt from the patched children.
    for (const auto& c : n.children()) kids.push_back(patch_drawing_xml(doc, c, cx, cy, descr, pic && name != "a:graphic"));
    return doc.el(name, attrs, kids);
}

class InlineWriter {
public:
    InlineWriter(SaveState& st, const model::Block& p, const docx::Paragraph* source) : st_(st), p_(p), source_(source) {
        if (source_)
            if (auto it = st.origin.markers.find(source_); it != st.origin.markers.end()) markers_ = &it->second;
        if (markers_) {
            // Markers already put back (a paragraph split in two shares its source) are not repeated.
            first_ = st_.markersWritten.insert(source_).second;
            // pending_ is filled even when first_ is false. In that case meet and the final loop
            // never write the markers, so a split paragraph's second half writes none.
            for (const auto& m : *markers_)
                if (!st_.dropsMarker(*m.node)) pending_.push_back(&m);
        }
        // Range starts of comments made in the editor, at their offsets in this paragraph: text
        // inlines are cut there.
        for (const auto& [island, pos] : st_.options.ranges) {
            auto it = st_.newComments.find(island);
            if (it == st_.newComments.end() || pos.block != p_.id) continue;
            // Entries are keyed by offset in this paragraph. Several new comments starting at one
            // offset share an entry in the order options.ranges yields them.
            starts_[pos.offset].push_back(it->second);
        }
        // Each text inline that spans a range start is cut there. For example, a text at offset 10
        // with length 8 and a start at 13 gives text[0,3) at offset 10 and text[3..] at offset 13.
        // A start exactly at an inline's edge causes no cut, because range_starts emits it between
        // inlines.
        std::int64_t at = 0;
        for (const auto& in : p_.inlines) {
            std::int64_t len = static_cast<std::int64_t>(model::inline_length(*in));
            std::vector<std::int64_t> cuts;
            if (in->type == InlineType::Text)
                for (const auto& [off, ids] : starts_)
                    if (off > at && off < at + len) cuts.push_back(off - at);
            std::size_t from = 0;
            for (std::int64_t cut : cuts) {
                auto part = std::make_shared<Inline>(*in);
                part->text = in->text.substr(from, static_cast<std::size_t>(cut) - from);
                ins_.push_back(part);
                offsets_.push_back(at + static_cast<std::int64_t>(from));
                from = static_cast<std::size_t>(cut);
            }
            // An uncut inline keeps its original shared pointer, so write_group can still match it
            // against the inlines of its source run. Cut parts are new objects, so their run is
            // always rebuilt.
            if (from == 0) {
                ins_.push_back(in);
            } else {
                auto part = std::make_shared<Inline>(*in);
                part->text = in->text.substr(from);
                ins_.push_back(part);
            }
            offsets_.push_back(at + static_cast<std::int64_t>(from));
            at += len;
        }
        // Kept so that range starts at the very end of the paragraph are still written.
        length_ = at;
    }

    // Emits pending range starts before each inline. Text and breaks are grouped into runs, and
    // pictures and islands are written one by one. Range starts at the paragraph end come next,
    // then leftover markers, and finally the link wrapping.
    docx::Inlines run() {
        const model::Inlines& ins = ins_;
        for (std::size_t i = 0; i < ins.size();) {
            range_starts(offsets_[i]);
            const Inline& in = *ins[i];
            if (in.type == InlineType::Text || in.type == InlineType::Break) {
                std::size_t j = i + 1;
                // For text and breaks, src is the docx run they were read from, or null when made
                // in the editor.
                const docx::Run* run = static_cast<const docx::Run*>(in.src.get());
                // A break at the head has no marks yet, so the first text that joins the group
                // sets the marks it is compared against.
                bool haveMarks = in.type == InlineType::Text;
                Value marks = haveMarks ? in.marks : Value::empty_object();
                // Breaks go with the text around them when they came from the same run.
                while (j < ins.size()) {
                    const Inline& nx = *ins[j];
                    if (nx.type != InlineType::Text && nx.type != InlineType::Break) break;
                    // Inlines from different source runs never share a run. Editor-made inlines,
                    // whose src is null, can group together.
                    if (nx.src.get() != in.src.get()) break;
                    // A range start inside the group ends it, so the commentRangeStart lands
                    // between two runs.
                    if (starts_.count(offsets_[j])) break;
                    if (nx.type == InlineType::Text) {
                        // Text with different marks or a different link starts a new group. Breaks
                        // never split a group.
                        if (haveMarks && (!sameMarks(nx.marks, marks) || !(link_of(st_, nx.marks, run) == link_of(st_, marks, run))))
                            break;
                        marks = nx.marks;
                        haveMarks = true;
                    }
                    ++j;
                }
                write_group(i, j);
                i = j;
                continue;
            }
            if (in.type == InlineType::Image) write_image(in);
            else write_island(in);
            ++i;
        }
        range_starts(length_);
        // Markers whose node is gone, or that stood last.
        if (first_)
            for (const MarkerOrigin* m : pending_)
                if (!m->before || !anchors_.count(anchor_key(m->before))) push_marker(*m, Link{});
        return wrap();
    }

private:
    SaveState& st_;
    const model::Block& p_;
    const docx::Paragraph* source_;
    const std::vector<MarkerOrigin>* markers_ = nullptr;
    bool first_ = false;
    std::vector<const MarkerOrigin*> pending_;
    // Every key met so far. run() uses this set to find pending markers whose node never appeared.
    std::set<const void*> anchors_;
    std::vector<Item> items_;
    // The inlines, cut at range starts, and the offset of each.
    model::Inlines ins_;
    std::vector<std::int64_t> offsets_;
    std::int64_t length_ = 0;
    // Offset to new comment ids. range_starts erases each entry once written, so every start is
    // emitted once even when a zero-length inline shares its offset.
    std::map<std::int64_t, std::vector<double>> starts_;

    void range_starts(std::int64_t offset) {
        auto it = starts_.find(offset);
        if (it == starts_.end()) return;
        for (double id : it->second) {
            docx::Marker m;
            m.kind = "commentRangeStart";
            m.id = id;
            items_.push_back(Item{docx::Inline{m}, Link{}});
        }
        starts_.erase(it);
    }

    // A marker takes the link of the node it precedes only if it was read inside a hyperlink.
    // Otherwise it stands outside, which can split the hyperlink around it.
    void push_marker(const MarkerOrigin& m, const Link& link) {
        Link l = link;
        if (!m.hyperlink) l = Link{};
        items_.push_back(Item{*m.node, l});
    }

    // Puts back the markers that stood before the node met under this key.
    void meet(const void* key, const Link& link) {
        // A null key is never recorded. The key is recorded before the first_ check so that the
        // final leftover test works in every writer.
        if (!key) return;
        anchors_.insert(key);
        if (!first_) return;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if ((*it)->before && anchor_key((*it)->before) == key) {
                push_marker(**it, link);
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Text goes from UTF-16 to UTF-8. The break kinds "page" and "column" keep their type, and any
    // other kind that is not "tab" becomes a plain break.
    static docx::RunChild child_of(const Inline& in) {
        if (in.type == InlineType::Text) return docx::Text{utf16_to_utf8(in.text)};
        if (in.kind == "tab") return docx::Tab{};
        if (in.kind == "page" || in.kind == "column") return docx::Break{in.kind, std::nullopt};
        return docx::Break{};
    }

    void write_group(std::size_t from, std::size_t to) {
        const model::Inlines& ins = ins_;
        const Inline& head = *ins[from];
        const docx::Run* run = static_cast<const docx::Run*>(head.src.get());
        // The group's marks are those of its first text inline. A group of breaks alone keeps the
        // head's marks.
        Value marks = head.marks;
        for (std::size_t k = from; k < to; ++k)
            if (ins[k]->type == InlineType::Text) {
                marks = ins[k]->marks;
                break;
            }
        Link link = link_of(st_, marks, run);
        // Markers that stood before this run are put back before the run itself is pushed, so they
        // precede it.
        if (run) meet(run, link);
        if (run) {
            auto it = st_.origin.runs.find(run);
            // The run counts as unchanged only if its source recorded exactly these inline
            // objects, compared by pointer and in order. A run split across groups, or cut at a
            // range start, is therefore rebuilt.
            bool same = it != st_.origin.runs.end() && it->second.inlines.size() == to - from;
            for (std::size_t k = from; same && k < to; ++k) same = it->second.inlines[k - from] == ins[k];
            bool anyText = false;
            for (std::size_t k = from; k < to; ++k) anyText = anyText || ins[k]->type == InlineType::Text;
            // Groups of breaks alone do not compare properties, because they carry no marks of
            // their own.
            bool sameProps = !anyText || sameMarks(marksOfRun(run->rPr), marks);
            if (same && sameProps) {
                docx::Run as = *run;
                as.form.asRead = true;  // written as the element it was read from
                items_.push_back(Item{docx::Inline{std::move(as)}, link});
                return;
            }
        }
        docx::Run out;
        if (run) {
            // A rebuilt run keeps the source attributes. Its properties change only where the
            // text's marks differ from the source properties.
            out.attrs = run->attrs;
            bool anyText = false;
            for (std::size_t k = from; k < to; ++k) anyText = anyText || ins[k]->type == InlineType::Text;
            out.rPr = anyText ? runPropertiesFor(run->rPr, marks) : run->rPr;
        } else {
            // Editor-made text gets properties from its marks alone.
            out.rPr = runPropertiesFor(std::nullopt, marks);
        }
        for (std::size_t k = from; k < to; ++k) out.children.push_back(child_of(*ins[k]));
        items_.push_back(Item{docx::Inline{std::move(out)}, link});
    }

    // The island's or picture's source nodes: run children grouped into their runs (the run itself
    // when it holds nothing else), containers as they are; raw paragraph elements stay where the
    // paragraph writer keeps them.
    void write_nodes(const NodeSource& ns, const std::function<bool(const docx::RunChild*, docx::RunChild&)>& patch) {
        const std::vector<NodeRef>& nodes = ns.nodes;
        for (std::size_t i = 0; i < nodes.size();) {
            if (const auto* const* child = std::get_if<const docx::RunChild*>(&nodes[i])) {
                const docx::Run* run = holding_run(ns, *child);
                std::size_t j = i;
                std::vector<const docx::RunChild*> mine;
                while (j < nodes.size()) {
                    const auto* const* c = std::get_if<const docx::RunChild*>(&nodes[j]);
                    // A group ends at the first non-child node or at a child of another run.
                    // Children with no holding run gather into one group with a null run.
                    if (!c || holding_run(ns, *c) != run) break;
                    mine.push_back(*c);
                    ++j;
                }
                Link link;
                // Island and picture runs take the hyperlink they were read in directly, without
                // consulting marks.
                if (run)
                    if (auto it = st_.origin.runs.find(run); it != st_.origin.runs.end() && it->second.hyperlink)
                        link.source = it->second.hyperlink;
                if (run) meet(run, link);
                bool patched = false;
                std::vector<docx::RunChild> kids;
                for (const docx::RunChild* c : mine) {
                    docx::RunChild copy = *c;
                    if (patch && patch(c, copy)) patched = true;
                    kids.push_back(std::move(copy));
                }
                // The source run is reused whole when nothing was patched and this node source
                // holds as many of its children as the run has. Otherwise a run is rebuilt from
                // the source attributes and properties.
                if (run && !patched && mine.size() == run->children.size()) {
                    items_.push_back(Item{docx::Inline{*run}, link});
                } else {
                    docx::Run out;
                    if (run) {
                        out.attrs = run->attrs;
                        out.rPr = run->rPr;
                    }
                    out.children = std::move(kids);
                    items_.push_back(Item{docx::Inline{std::move(out)}, link});
                }
                i = j;
                continue;
            }
            if (const auto* const* in = std::get_if<const docx::Inline*>(&nodes[i])) {
                meet(*in, Link{});
                // Both the container and, for a run, the run itself are met. This places markers
                // keyed to either.
                if (const auto* r = std::get_if<docx::Run>(&(*in)->v)) meet(r, Link{});
                items_.push_back(Item{**in, Link{}});
            }
            // Blocks and raw elements are not inline content here.
            ++i;
        }
    }

    void write_island(const Inline& in) {
        // An editor-made comment has no src. Its comment id is found in newComments, and unknown
        // ids write nothing.
        if (in.kind == "comment" && !in.src) {
            // A comment made in the editor: its range end (when it has a range) and its reference.
            auto it = st_.newComments.find(in.id);
            if (it == st_.newComments.end()) return;
            // The range end is written only when a range was given for this comment. This matches
            // the start the constructor scheduled from the same ranges.
            if (st_.options.ranges.count(in.id)) {
                docx::Marker m;
                m.kind = "commentRangeEnd";
                m.id = it->second;
                items_.push_back(Item{docx::Inline{m}, Link{}});
            }
            docx::Run r;
            docx::RunProperties rp;
            rp.rStyle = "CommentReference";
            // rStyle is set only when the document's styles define CommentReference. Otherwise the
            // reference run has no properties.
            if (st_.read.styles)
                for (const auto& s : st_.read.styles->styles)
                    if (s.styleId && *s.styleId == "CommentReference") r.rPr = rp;
            r.children.push_back(docx::CommentReference{it->second});
            items_.push_back(Item{docx::Inline{std::move(r)}, Link{}});
            return;
        }
        const NodeSource* ns = static_cast<const NodeSource*>(in.src.get());
        if (!ns || ns->paragraphMark) return;  // nothing to write / the paragraph writer's part
        write_nodes(*ns, nullptr);
    }

    void write_image(const Inline& in) {
        const NodeSource* ns = static_cast<const NodeSource*>(in.src.get());
        if (ns) {
            // The picture as opened: found among the model inlines of its run.
            const Inline* was = nullptr;
            // If several origin inlines match the id, the last one found wins.
            for (const docx::Run* r : ns->runs)
                if (auto it = st_.origin.runs.find(r); it != st_.origin.runs.end())
                    for (const auto& x : it->second.inlines)
                        if (x && x->type == InlineType::Image && x->id == in.id) was = x.get();
            // A picture is written as read when its size and alt text are unchanged. Any change
            // patches the drawings in its runs.
            bool same = was && was->size == in.size && was->alt == in.alt;
            if (same) {
                write_nodes(*ns, nullptr);
                return;
            }
            write_nodes(*ns, [&](const docx::RunChild*, docx::RunChild& copy) {
                auto* d = std::get_if<docx::Drawing>(&copy);
                if (!d) return false;
                double w = in.size.get("width").as_number(), h = in.size.get("height").as_number();
                std::string cx, cy;
                // Example: width 100 and height 50 give cx 63500 and cy 31750. A non-positive
                // width or height leaves both the fields and the XML extents as read.
                if (w > 0 && h > 0) {
                    d->fields.cx = std::round(w * 635);
                    d->fields.cy = std::round(h * 635);
                    cx = docx::format_number(*d->fields.cx);
                    cy = docx::format_number(*d->fields.cy);
                }
                std::optional<std::string> descr;
                // Empty alt text makes descr null, which removes the description from the fields
                // and the descr attribute from the XML.
                if (!in.alt.empty()) descr = in.alt;
                d->fields.description = descr;
                // The retained source XML is patched alongside the parsed fields, and the read
                // copy is updated to the same values.
                if (d->source) {
                    d->source = patch_drawing_xml(*st_.arena, *d->source, cx, cy, descr, false);
                    if (d->read) {
                        d->read->cx = d->fields.cx;
                        d->read->cy = d->fields.cy;
                        d->read->description = d->fields.description;
                    }
                }
                return true;
            });
            return;
        }
        // A picture added in the editor.
        const model::AssetPtr* asset = st_.doc.assets.find(in.asset);
        // A missing asset, a null pointer or absent bytes reports a loss and writes nothing for
        // the picture.
        if (!asset || !*asset || !(*asset)->bytes) {
            st_.loss(phrase::missingPicture);
            return;
        }
        const model::Asset& a = **asset;
        docx::Drawing d;
        d.fields.mode = "inline";
        double w = in.size.get("width").as_number(), h = in.size.get("height").as_number();
        // A non-positive size falls back to 1440 per side. Example: cx = 1440 × 635 = 914400.
        d.fields.cx = std::round((w > 0 ? w : 1440) * 635);
        d.fields.cy = std::round((h > 0 ? h : 1440) * 635);
        d.fields.docName = "Picture";
        d.fields.prstGeom = "rect";
        if (!in.alt.empty()) d.fields.description = in.alt;
        docx::ImageRef img;
        // An SVG with a raster fallback is written as the fallback image with the SVG attached.
        // Without a fallback, the SVG bytes become the image itself and a loss is reported.
        if (a.type == "image/svg+xml") {
            if (a.fallback && a.fallback->bytes) {
                img.data = *a.fallback->bytes;
                img.contentType = a.fallback->type;
                docx::ImageRef::Svg svg;
                svg.data = *a.bytes;
                img.svg = svg;
            } else {
                st_.loss(phrase::svgNoFallback);
                img.data = *a.bytes;
                img.contentType = a.type;
            }
        } else {
            img.data = *a.bytes;
            img.contentType = a.type;
        }
        d.image = std::move(img);
        docx::Run run;
        run.children.push_back(std::move(d));
        items_.push_back(Item{docx::Inline{std::move(run)}, Link{}});
    }

    // Consecutive items with the same link go into one hyperlink.
    docx::Inlines wrap() {
        docx::Inlines out;
        for (std::size_t i = 0; i < items_.size();) {
            const Link& link = items_[i].link;
            if (!link.any()) {
                out.push_back(std::move(items_[i].node));
                ++i;
                continue;
            }
            docx::Hyperlink h;
            // A reused hyperlink is copied with all its attributes, and its old children are
            // cleared before the grouped items go in.
            if (link.source) {
                h = *link.source;
                h.children.clear();
            } else if (!link.anchor.empty()) {
                h.anchor = link.anchor;
            } else {
                // External links share one relationship id per href across the whole save. Each
                // new id is recorded in newLinks.
                auto it = st_.linkIds.find(link.href);
                if (it == st_.linkIds.end()) {
                    std::string id = st_.ids.next();
                    it = st_.linkIds.emplace(link.href, id).first;
                    st_.newLinks.push_back(NewLink{id, link.href});
                }
                h.rId = it->second;
                h.target = link.href;
                h.external = true;
            }
            std::size_t j = i;
            while (j < items_.size() && items_[j].link == link) h.children.push_back(std::move(items_[j++].node));
            out.push_back(docx::Inline{std::move(h)});
            i = j;
        }
        return out;
    }
};

}  // namespace

// Runs one writer per paragraph. With a null source, no markers are put back.
docx::Inlines writeInlines(SaveState& st, const model::Block& p, const docx::Paragraph* source) {
    return InlineWriter(st, p, source).run();
}

}  // namespace oru::docxdoc
