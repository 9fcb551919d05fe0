// Saving: the edited document written back into the package it was opened from. Unchanged blocks
// go back as their DOCX records, changed ones are rebuilt, side parts change only where the
// document changed them, and the parts this save did not touch get their source bytes back.
#include <algorithm>
#include <cctype>

#include "base/utf.h"
#include "docx/render.h"
#include "docx/walk.h"
#include "docx/writer.h"
#include "docxdoc/properties.h"
#include "docxdoc/restore.h"
#include "docxdoc/save_state.h"
#include "model/query.h"

namespace oru::docxdoc {

namespace {

const model::BlockList* opened_story(const Origin& o, const std::string& path) {
    auto it = o.stories.find(path);
    return it == o.stories.end() ? nullptr : &it->second;
}

bool story_unchanged(const SaveState& st, const model::BlockList& now, const model::BlockList* opened) {
    if (!opened || !now.same(*opened)) return false;
    if (st.changed.empty() && st.forced.empty()) return true;
    std::vector<std::string> ids;
    for (const auto& b : now) model::collect_block_ids(*b, ids);
    return std::none_of(ids.begin(), ids.end(), [&](const std::string& id) { return st.changed.count(id) > 0 || st.forced.count(id) > 0; });
}

// The text of a paragraph for the list of headings: style id, U+0001, text with U+FFFC per island.
std::string heading_key(const model::Block& b) {
    std::u16string t;
    for (const auto& in : b.inlines) {
        if (in->type == model::InlineType::Text) t += in->text;
        else if (in->type == model::InlineType::Island) t += u'\uFFFC';
    }
    return b.style.value_or("") + "\x01" + utf16_to_utf8(t);
}

bool has_toc(const model::BlockList& body) {
    for (const auto& b : body)
        if (b->is_paragraph())
            for (const auto& in : b->inlines)
                if (in->type == model::InlineType::Island && in->kind == "field" && in->label.size() >= 3) {
                    std::string head = in->label.substr(0, 3);
                    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    if (head == "TOC") return true;
                }
    return false;
}

std::vector<std::string> headings(const model::Document& doc, const model::BlockList& body) {
    std::vector<std::string> out;
    for (const auto& b : body) {
        if (!b->is_paragraph() || !b->style) continue;
        const model::Value* entry = doc.styles.find(*b->style);
        if (entry && entry->has("outline")) out.push_back(heading_key(*b));
    }
    return out;
}

// Writes a changed note story into its note.
void write_note(SaveState& st, docx::WriteOptions& wo, const std::string& key, const model::BlockList& blocks) {
    auto it = st.origin.notes.find(key);
    if (it == st.origin.notes.end()) return;
    bool foot = it->second.part == "footnotes";
    std::optional<docx::Notes>& notes = foot ? wo.footnotes : wo.endnotes;
    if (!notes) return;
    for (auto& n : notes->notes)
        if (n.id && *n.id == static_cast<double>(it->second.id)) {
            n.body = writeBlocks(st, blocks, opened_story(st.origin, "notes/" + key));
            st.changedParts.insert(foot ? "footnotes" : "endnotes");
            return;
        }
}

// A changed box story goes back into the first "w:txbxContent" of its text box, in every node of
// the island that holds the box.
void write_box(SaveState& st, const std::string& key, const model::BlockList& blocks,
               std::map<const xml::Node*, xml::Node>& swaps) {
    auto it = st.origin.boxes.find(key);
    if (it == st.origin.boxes.end() || it->second.contents.empty()) return;
    const BoxOrigin& box = it->second;
    docx::Blocks written = writeBlocks(st, blocks, opened_story(st.origin, "boxes/" + key));
    // Render the blocks as the children of the content element.
    docx::DocumentTree tmp;
    tmp.body = std::move(written);
    docx::RenderContext ctx{*st.arena, nullptr, {}};
    std::vector<xml::Node> kids;
    docx::renderBlocks(ctx, tmp.body, kids);
    const xml::Node* content = box.contents.front();
    swaps[content] = st.arena->el(content->name(), content->attrs(), kids);
}

// A copy of an element with the given descendants replaced.
xml::Node swap_in(xml::Document& doc, const xml::Node& n, const std::map<const xml::Node*, xml::Node>& swaps, bool& hit) {
    if (!n.is_element()) return n;
    std::vector<xml::Node> kids;
    bool any = false;
    for (const auto& c : n.children()) {
        if (auto it = swaps.find(&c); it != swaps.end()) {
            kids.push_back(it->second);
            any = true;
            continue;
        }
        bool inner = false;
        kids.push_back(swap_in(doc, c, swaps, inner));
        any = any || inner;
    }
    if (!any) return n;
    hit = true;
    return doc.el(n.name(), n.attrs(), kids);
}

// Records changed after the block writer ran (a text box patched in, a field end appended) are
// rendered again rather than written as the elements they were read from.
void render_again(docx::Inlines& inlines);
void render_again(docx::Blocks& blocks) {
    for (auto& b : blocks) {
        if (auto* p = std::get_if<docx::Paragraph>(&b.v)) {
            p->form.asRead = false;
            render_again(p->children);
        } else if (auto* t = std::get_if<docx::Table>(&b.v)) {
            t->form.asRead = false;
            for (auto& r : t->rows)
                if (auto* row = std::get_if<docx::Row>(&r.v))
                    for (auto& c : row->cells)
                        if (auto* cell = std::get_if<docx::Cell>(&c.v)) render_again(cell->children);
        } else if (auto* sdt = std::get_if<docx::BlockSdt>(&b.v)) {
            render_again(sdt->children);
        }
    }
}
void render_again(docx::Inlines& inlines) {
    for (auto& in : inlines)
        std::visit(
            [&](auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, docx::Run>) x.form.asRead = false;
                else if constexpr (std::is_same_v<T, docx::Hyperlink> || std::is_same_v<T, docx::Change> ||
                                   std::is_same_v<T, docx::InlineSdt> || std::is_same_v<T, docx::SmartTag> ||
                                   std::is_same_v<T, docx::FldSimple>)
                    render_again(x.children);
            },
            in.v);
}

// The fields left open after the body's paragraphs (begins less ends, never below 0).
void field_depth(const docx::Inlines& inlines, int& depth) {
    for (const auto& in : inlines)
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, docx::Run>) {
                    for (const auto& c : x.children)
                        if (const auto* f = std::get_if<docx::FldChar>(&c); f && f->kind) {
                            if (*f->kind == "begin") ++depth;
                            else if (*f->kind == "end" && depth > 0) --depth;
                        }
                } else if constexpr (std::is_same_v<T, docx::Hyperlink> || std::is_same_v<T, docx::Change> ||
                                     std::is_same_v<T, docx::InlineSdt> || std::is_same_v<T, docx::SmartTag>) {
                    field_depth(x.children, depth);
                }
            },
            in.v);
}

int open_fields(const docx::Blocks& body) {
    int depth = 0;
    for (const auto& b : body)
        if (const auto* p = std::get_if<docx::Paragraph>(&b.v)) field_depth(p->children, depth);
    return depth;
}

// Fields the edit left open (a paragraph holding a field's end deleted) are closed at the end of
// the body's last paragraph, one field end each.
void close_fields(SaveState& st, docx::Blocks& body) {
    int excess = open_fields(body) - open_fields(st.read.document.body);
    if (excess <= 0) return;
    st.loss(phrase::fieldOpen);
    docx::Paragraph* last = nullptr;
    for (auto& b : body)
        if (auto* p = std::get_if<docx::Paragraph>(&b.v)) last = p;
    if (!last) {
        body.push_back(docx::Block{docx::Paragraph{}});
        last = &std::get<docx::Paragraph>(body.back().v);
    }
    last->form.asRead = false;
    for (int i = 0; i < excess; ++i) {
        docx::Run r;
        docx::FldChar end;
        end.kind = "end";
        r.children.push_back(end);
        last->children.push_back(docx::Inline{std::move(r)});
    }
}

// Every relationship id of the package and every hyperlink id is taken.
void seed_ids(const docx::ReadResult& read, NewIds& ids) {
    for (const auto& [owner, list] : read.package.rels.entries())
        for (const auto& r : list) ids.reserve(r.Id);
    for (const auto& [id, t] : read.hyperlinks.entries) ids.reserve(id);
}

}  // namespace

SaveResult save(const model::Document& doc, const Origin& origin, const SaveOptions& options) {
    SaveState st(doc, origin, options);
    const docx::ReadResult& read = st.read;
    seed_ids(read, st.ids);

    std::optional<docx::Section> finalSection = prepareSections(st);
    std::optional<docx::Numbering> numbering = prepareLists(st);

    docx::WriteOptions wo = docx::optionsFromRead(read);
    wo.numbering = numbering;
    planComments(st, wo);

    // Text boxes whose story changed: their content elements patched, swapped in where written.
    std::map<const xml::Node*, xml::Node> boxSwaps;
    for (const auto& [key, blocks] : doc.stories.boxes)
        if (!story_unchanged(st, blocks, opened_story(origin, "boxes/" + key))) write_box(st, key, blocks, boxSwaps);

    // Body.
    docx::DocumentTree tree = read.document;
    const model::BlockList* openedBody = opened_story(origin, "body");
    bool endsMoved = false;
    for (const auto& [id, node] : st.sectionEnds) {
        auto it = origin.sectionEnds.find(id);
        endsMoved = endsMoved || it == origin.sectionEnds.end() || !(*it->second == node);
    }
    endsMoved = endsMoved || st.sectionEnds.size() != origin.sectionEnds.size();
    if (!story_unchanged(st, doc.stories.body, openedBody) || endsMoved || !boxSwaps.empty()) {
        tree.body = writeBlocks(st, doc.stories.body, openedBody);
        close_fields(st, tree.body);
    } else {
        // The body as read: its paragraphs and tables go back as the elements they were read from,
        // whatever else of the document part changes.
        for (auto& b : tree.body) {
            if (auto* p = std::get_if<docx::Paragraph>(&b.v)) p->form.asRead = true;
            else if (auto* t = std::get_if<docx::Table>(&b.v)) t->form.asRead = true;
        }
    }
    if (finalSection && !doc.stories.body.empty()) tree.sectPr = finalSection;

    // Text box contents: every raw node holding a patched content is replaced by its copy.
    if (!boxSwaps.empty()) {
        docx::Visitor v;
        bool patched = false;
        auto patch_node = [&](xml::Node& n) {
            bool hit = false;
            xml::Node copy = swap_in(*st.arena, n, boxSwaps, hit);
            if (hit) n = copy;
            patched = patched || hit;
        };
        v.inlineNode = [&](docx::Inline& in) {
            if (auto* u = std::get_if<docx::UnknownInline>(&in.v)) patch_node(u->node);
            if (auto* r = std::get_if<docx::Run>(&in.v))
                for (auto& c : r->children) {
                    if (auto* u = std::get_if<docx::Unknown>(&c)) patch_node(u->node);
                    if (auto* d = std::get_if<docx::Drawing>(&c)) {
                        if (d->source) patch_node(*d->source);
                        if (d->fields.wpsTxbx) patch_node(*d->fields.wpsTxbx);
                        if (d->alternate && d->alternate->fallback) patch_node(*d->alternate->fallback);
                    }
                }
        };
        v.paragraph = [&](docx::Paragraph& p) {
            for (auto& e : p.extras) patch_node(e);
        };
        // Block by block, so that a block holding a patched box is rendered again.
        auto patch_blocks = [&](docx::Blocks& blocks) {
            for (auto& b : blocks) {
                patched = false;
                docx::Blocks one{std::move(b)};
                docx::visit(one, v);
                b = std::move(one.front());
                if (patched) {
                    docx::Blocks again{std::move(b)};
                    render_again(again);
                    b = std::move(again.front());
                }
            }
        };
        patch_blocks(tree.body);
        for (auto& [key, h] : wo.headers.entries) patch_blocks(h.body);
        for (auto& [key, h] : wo.footers.entries) patch_blocks(h.body);
    }

    // Headers and footers.
    for (int k = 0; k < 2; ++k) {
        const model::StoryMap& stories = k == 0 ? doc.stories.headers : doc.stories.footers;
        docx::Ordered<docx::HeaderFooter>& parts = k == 0 ? wo.headers : wo.footers;
        std::string kind = k == 0 ? "headers" : "footers";
        for (const auto& [key, blocks] : stories) {
            const model::BlockList* opened = opened_story(origin, kind + "/" + key);
            if (docx::HeaderFooter* h = parts.find(key)) {
                if (!story_unchanged(st, blocks, opened)) h->body = writeBlocks(st, blocks, opened);
                continue;
            }
            auto id = st.storyIds.find(key);
            if (id == st.storyIds.end()) continue;
            docx::HeaderFooter h;
            h.type = k == 0 ? "header" : "footer";
            h.body = writeBlocks(st, blocks, nullptr);
            parts.set(id->second, std::move(h));
        }
    }

    // Notes.
    for (const auto& [key, blocks] : doc.stories.notes)
        if (!story_unchanged(st, blocks, opened_story(origin, "notes/" + key))) write_note(st, wo, key, blocks);

    // Links made in the editor.
    docx::Ordered<docx::HyperlinkTarget> links = read.hyperlinks;
    for (const auto& l : st.newLinks) links.set(l.rId, docx::HyperlinkTarget{l.target, true});
    wo.hyperlinks = links;

    // A table of contents whose headings changed is updated when the file is next opened.
    if (has_toc(doc.stories.body) && openedBody &&
        headings(doc, doc.stories.body) != headings(doc, *openedBody)) {
        docx::Settings s = wo.settings ? *wo.settings : docx::Settings{};
        if (!s.updateFields || !*s.updateFields) {
            s.updateFields = true;
            wo.settings = s;
            st.changedParts.insert("settings");
        }
    }

    // The carried package, with its document properties brought up to date.
    docx::ReadResult carry;
    carry.package = updateProperties(st, read.package);
    if (options.plainDocument) dropMacros(st, carry.package, read.documentPart);
    carry.documentPart = read.documentPart;
    carry.unmodelledParts = read.unmodelledParts;
    // The side parts' names as read: the writer writes them back under those names and ids.
    carry.stylesPart = read.stylesPart;
    carry.numberingPart = read.numberingPart;
    carry.settingsPart = read.settingsPart;
    carry.commentsPart = read.commentsPart;
    carry.footnotesPart = read.footnotesPart;
    carry.endnotesPart = read.endnotesPart;
    wo.carry = &carry;
    wo.envelopes = &read.envelopes;

    std::vector<std::string> untouched = untouchedParts(st, tree, wo);
    Bytes written = docx::write(tree, wo);
    SaveResult out;
    out.bytes = restoreParts(carry.package, std::move(written), untouched);
    out.losses = st.losses;
    return out;
}

}  // namespace oru::docxdoc
