// Opening a .docx: read the package, convert every story, give the islands their previews, build
// the document and the origin that ties its records to the DOCX tree.
#include <algorithm>
#include <set>

#include "docx/parse.h"
#include "docx/reader.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/open_internal.h"
#include "model/ids.h"

namespace oru::docxdoc {

using namespace detail;

namespace {

// The "w:txbxContent" elements of an island's nodes, each with whether it lies in an mc:Choice
// or an mc:Fallback (0 neither, 1 Choice, 2 Fallback).
std::vector<std::pair<const xml::Node*, int>> text_box_contents(const NodeSource& src) {
    // The walk is depth-first in document order: children are pushed in reverse so the first child
    // pops first. A w:txbxContent is recorded and not descended into, so box content nested inside
    // another box's content is never listed on its own.
    std::vector<std::pair<const xml::Node*, int>> out;
    RawVisit v;
    v.raw = [&](const xml::Node& root) {
        // Explicit stack of (node, where).
        std::vector<std::pair<const xml::Node*, int>> stack{{&root, 0}};
        while (!stack.empty()) {
            auto [n, where] = stack.back();
            stack.pop_back();
            if (n->name() == "w:txbxContent") {
                out.emplace_back(n, where);
                continue;
            }
            // Entering mc:Choice or mc:Fallback tags its whole subtree, and any other element
            // passes its parent's tag on. A box under both, such as a Choice inside a Fallback,
            // takes the innermost tag.
            int w = n->name() == "mc:Choice" ? 1 : n->name() == "mc:Fallback" ? 2 : where;
            auto kids = n->children();
            for (std::size_t i = kids.size(); i-- > 0;)
                if (kids[i].is_element()) stack.emplace_back(&kids[i], w);
        }
    };
    // Each of the island's source nodes goes to visitNode, and the search runs on whatever XML
    // roots it hands to the raw callback.
    for (const auto& n : src.nodes) visitNode(n, v);
    return out;
}

// Returns the first note whose id matches and whose type is absent or "normal", so a note of
// another type with the same id is passed over. Returns null when the notes part is missing or
// nothing matches.
const docx::Note* find_note(const std::optional<docx::Notes>& notes, double id) {
    if (!notes) return nullptr;
    for (const auto& n : notes->notes) {
        if (!n.id || *n.id != id) continue;
        if (n.noteType && *n.noteType != "normal") continue;
        return &n;
    }
    return nullptr;
}

// The note reference among an island's nodes, or null.
const docx::NoteReference* note_reference(const NodeSource& src) {
    // Only run children are examined, and the first NoteReference wins, so an island holding two
    // references yields only its first.
    for (const auto& n : src.nodes)
        if (const auto* c = std::get_if<const docx::RunChild*>(&n))
            if (const auto* r = std::get_if<docx::NoteReference>(*c)) return r;
    return nullptr;
}

void index_blocks(const model::BlockList& list, Origin& o);

// Records the block, each of its rows and cells, and recursively the blocks inside the cells in
// origin.nodes by id. A later node with the same id replaces the earlier entry.
void index_block(const model::BlockPtr& b, Origin& o) {
    o.nodes[b->id] = b;
    for (const auto& r : b->rows) {
        o.nodes[r->id] = r;
        for (const auto& c : r->cells) {
            o.nodes[c->id] = c;
            index_blocks(c->blocks, o);
        }
    }
}

void index_blocks(const model::BlockList& list, Origin& o) {
    for (const auto& b : list) index_block(b, o);
}

// Every run's model inlines, from the paragraphs of the built document.
void index_runs(const model::BlockList& list, Origin& o) {
    // Tables are entered cell by cell. Blocks that are neither tables nor paragraphs add nothing.
    for (const auto& b : list) {
        if (b->is_table()) {
            for (const auto& r : b->rows)
                for (const auto& c : r->cells) index_runs(c->blocks, o);
            continue;
        }
        if (!b->is_paragraph()) continue;
        for (const auto& in : b->inlines) {
            // The inline is added only to runs that conversion registered in origin.runs, and only
            // if it is not already the list's last entry. An inline spanning several runs is
            // listed once under each of them.
            auto add = [&](const docx::Run* run) {
                auto it = o.runs.find(run);
                if (it == o.runs.end()) return;
                auto& v = it->second.inlines;
                if (v.empty() || v.back() != in) v.push_back(in);
            };
            // Text and break inlines have a single run as source. Any other inline carries a node
            // group, and each of its runs is credited.
            if (in->type == model::InlineType::Text || in->type == model::InlineType::Break) {
                if (in->src) add(src_run(*in));
            } else if (in->src) {
                for (const auto* run : src_nodes(*in)->runs) add(run);
            }
        }
    }
}

}  // namespace

OpenResult open(ByteView bytes, std::string_view /*name*/, const OpenOptions& options) {
    // The same read result is held by the origin, the Keep and the document's source, so the DOCX
    // nodes that src aliases point into outlive whichever of them is dropped first.
    auto read = std::make_shared<const docx::ReadResult>(docx::read(bytes, docx::adapterReadOptions()));
    auto origin = std::make_shared<Origin>();
    origin->read = read;
    registerStrict(read);

    Shared sh;
    sh.read = read;
    sh.keep = std::make_shared<Keep>();
    sh.keep->read = read;
    // An empty prefix falls back to "w", so ids are never bare numbers.
    sh.next = model::id_generator(options.idPrefix.empty() ? "w" : options.idPrefix);
    sh.origin = origin.get();
    sh.lang = documentLanguage(*read);
    origin->lang = sh.lang;

    // Body, headers, footers.
    Converter bodyConv(sh, true);
    bodyConv.story = "body";
    bodyConv.part = read->documentPart;
    bodyConv.body = true;
    // Section ends are collected only here, because a converter records them only for the top
    // level of the body.
    std::vector<model::BlockPtr> body = bodyConv.blocks(read->document.body);
    origin->storySources["body"] = &read->document.body;
    origin->sectionEnds = bodyConv.sectionEnds;
    // Each header or footer part gets its own converter and the story key "headers/<rId>" or
    // "footers/<rId>", in part order. The part's trailing extras become trailing islands.
    auto side = [&](const docx::Ordered<docx::HeaderFooter>& parts, const char* map) {
        std::vector<std::pair<std::string, std::vector<model::BlockPtr>>> out;
        for (const auto& [rId, h] : parts.entries) {
            Converter c(sh, true);
            c.story = std::string(map) + "/" + rId;
            c.part = h.partName;
            out.emplace_back(rId, c.blocks(h.body, &h.extras));
            origin->storySources[c.story] = &h.body;
        }
        return out;
    };
    auto headers = side(read->headers, "headers");
    auto footers = side(read->footers, "footers");

    // Islands of these stories that hold a text box are text boxes.
    std::size_t storyIslands = sh.islands.size();
    for (std::size_t i = 0; i < storyIslands; ++i) {
        IslandRec& rec = sh.islands[i];
        if (rec.kind() == "textbox" || text_box_contents(*rec.src).empty()) continue;
        --sh.counts[rec.kind()];
        if (sh.counts[rec.kind()] == 0) sh.counts.erase(rec.kind());
        rec.kind() = "textbox";
        ++sh.counts["textbox"];
    }

    // Text box stories.
    std::vector<std::pair<std::string, std::vector<model::BlockPtr>>> boxes;
    // A box story is made only for exactly one content, or for two where one lies in a Choice and
    // the other in a Fallback. Any other island keeps its kind but gets no story.
    for (std::size_t i = 0; i < storyIslands; ++i) {
        if (sh.islands[i].kind() != "textbox") continue;
        auto contents = text_box_contents(*sh.islands[i].src);
        bool one = contents.size() == 1;
        bool pair = contents.size() == 2 && ((contents[0].second == 1 && contents[1].second == 2) ||
                                             (contents[0].second == 2 && contents[1].second == 1));
        if (!one && !pair) continue;
        // The first content in document order is the one converted; the other of a pair is only
        // remembered in box.contents.
        const xml::Node* first = contents[0].first;
        BoxOrigin box;
        for (const auto& c : contents) box.contents.push_back(c.first);
        for (const auto& c : first->children())
            if (c.is_element()) box.raws.push_back(c);
        // The typed blocks live in the Keep, so the aliases made while converting them stay valid
        // after open returns.
        auto typed = std::make_shared<const docx::Blocks>(docx::parseBlocks({}, first->children()));
        sh.keep->boxes.push_back(typed);
        bool clean = std::none_of(typed->begin(), typed->end(), [](const docx::Block& b) {
            return std::holds_alternative<docx::UnknownBlock>(b.v);
        });
        std::string id = sh.islands[i].id();
        std::string part = sh.islands[i].part;
        Converter c(sh, true);
        c.story = "boxes/" + id;
        c.part = part;
        boxes.emplace_back(id, c.blocks(*typed));
        // The typed tree is stored only when no block parsed as unknown.
        if (clean) box.typed = typed;
        origin->storySources[c.story] = typed.get();
        origin->boxes[id] = std::move(box);
    }

    // Note stories.
    std::vector<std::pair<std::string, std::vector<model::BlockPtr>>> notes;
    std::set<std::pair<bool, double>> seen;
    // The bound is fixed before the loop, so islands made while converting note bodies are not
    // visited here.
    std::size_t beforeNotes = sh.islands.size();
    for (std::size_t i = 0; i < beforeNotes; ++i) {
        if (sh.islands[i].kind() != "note") continue;
        const docx::NoteReference* ref = note_reference(*sh.islands[i].src);
        if (!ref || !finite(ref->id)) continue;
        // A second reference to the same note, in the same part, gets no story of its own.
        if (!seen.insert({ref->endnote, *ref->id}).second) continue;
        const auto& part = ref->endnote ? read->endnotes : read->footnotes;
        const docx::Note* note = find_note(part, *ref->id);
        if (!note) continue;
        std::string id = sh.islands[i].id();
        Converter c(sh, true);
        c.story = "notes/" + id;
        c.part = ref->endnote ? read->endnotesPart : read->footnotesPart;
        notes.emplace_back(id, c.blocks(note->body, &note->extras));
        origin->storySources[c.story] = &note->body;
        // The id passed finite() above, so the cast to an integer is defined.
        origin->notes[id] = NoteOrigin{ref->endnote ? "endnotes" : "footnotes", static_cast<long long>(*ref->id)};
    }

    makePreviews(sh);
    // makeNoteMarks and makeFloats both take these sections, so buildSections has to run before
    // them.
    origin->sections = buildSections(*read, body, origin->sectionEnds);
    std::vector<model::SectionPtr> sections;
    for (const auto& s : origin->sections) sections.push_back(s.section);
    makeNoteMarks(sh, origin->sections, body, notes);
    makeFloats(sh, origin->sections, body);

    model::DocumentOptions opts;
    opts.format = "docx";
    opts.body = body;
    opts.headers = std::move(headers);
    opts.footers = std::move(footers);
    opts.notes = std::move(notes);
    opts.boxes = std::move(boxes);
    opts.sections = sections;
    opts.styles = styleEntries(*read);
    opts.lists = listEntries(*read, sh.listLevels);
    opts.assets = sh.assets;
    if (!sh.lang.empty()) opts.lang = sh.lang;
    opts.source = read;
    // The document constructor may raise ModelError, which open lets through.
    model::DocPtr doc = model::create_document(std::move(opts));

    // The origin: every story, block, row and cell as opened, and the runs' inlines as built.
    const auto& st = doc->stories;
    origin->stories["body"] = st.body;
    for (const auto& [k, v] : st.headers.entries()) origin->stories["headers/" + k] = v;
    for (const auto& [k, v] : st.footers.entries()) origin->stories["footers/" + k] = v;
    for (const auto& [k, v] : st.notes.entries()) origin->stories["notes/" + k] = v;
    for (const auto& [k, v] : st.boxes.entries()) origin->stories["boxes/" + k] = v;
    // Every story is indexed before the run lists are rebuilt, so origin.nodes covers the document
    // as returned.
    for (auto& [path, list] : origin->stories) index_blocks(list, *origin);
    // The run inline lists are emptied and refilled from the document's stories, so they name only
    // inlines reachable in the returned document.
    for (auto& [run, ro] : origin->runs) ro.inlines.clear();
    for (auto& [path, list] : origin->stories) index_runs(list, *origin);

    OpenResult result;
    result.doc = doc;
    // The counts already include the text box reclassification made above.
    result.report.islands = sh.counts;
    result.report.unmodelledParts = static_cast<int>(read->unmodelledParts.size());
    result.origin = origin;
    return result;
}

}  // namespace oru::docxdoc
