// The block writer: a model block list back to DOCX blocks, with the markers that stood between
// the blocks put back before the block they preceded (or the next one still there).
#include <variant>

#include "base/error.h"
#include "docxdoc/save_state.h"

namespace oru::docxdoc {

// Throws, so a save that meets something it cannot write stops with no bytes at all. The message
// repeats the error code in front of the `what` text.
void refuse(const std::string& what) {
    throw Error("format/edit-unsupported", "format/edit-unsupported: " + what + " cannot be saved to DOCX yet");
}

// Ids are "rIdOrw" plus a counter that only grows. The loop skips any id already in `used_`, such
// as the ids `seed_ids` reserved from the package. Each id handed out is added to `used_`, so no
// id is returned twice. Example: with "rIdOrw1" reserved, the first call returns "rIdOrw2".
std::string NewIds::next() {
    for (;;) {
        std::string id = "rIdOrw" + std::to_string(++n_);
        if (used_.insert(id).second) return id;
    }
}

namespace {

// Returns null when the id is not in `origin.nodes`, or when its entry holds a different pointer
// kind, such as a row id looked up as a block.
template <typename Ptr>
Ptr opened_of(const Origin& o, const std::string& id) {
    auto it = o.nodes.find(id);
    if (it == o.nodes.end()) return nullptr;
    if (const auto* p = std::get_if<Ptr>(&it->second)) return *p;
    return nullptr;
}

// The empty paragraph that carries section properties after a table or an island.
docx::Block holder(SaveState& st, const xml::Node& sectPr) {
    st.loss(phrase::sectionHolder);
    docx::Paragraph p;
    docx::ParagraphProperties pp;
    pp.extras.push_back(sectPr);
    p.pPr = pp;
    return docx::Block{std::move(p)};
}

}  // namespace

model::BlockPtr SaveState::openedBlock(const std::string& id) const { return opened_of<model::BlockPtr>(origin, id); }
model::RowPtr SaveState::openedRow(const std::string& id) const { return opened_of<model::RowPtr>(origin, id); }
model::CellPtr SaveState::openedCell(const std::string& id) const { return opened_of<model::CellPtr>(origin, id); }

// The check is by identity: the block must be the very object recorded at opening, not an equal
// copy. Its id must also be in neither `changed` nor `forced`, which is how `force_path` makes a
// block be written again.
bool SaveState::unchanged(const model::Block& b) const {
    return openedBlock(b.id).get() == &b && !changed.count(b.id) && !forced.count(b.id);
}
bool SaveState::unchanged(const model::Row& r) const {
    return openedRow(r.id).get() == &r && !changed.count(r.id) && !forced.count(r.id);
}
bool SaveState::unchanged(const model::Cell& c) const {
    return openedCell(c.id).get() == &c && !changed.count(c.id) && !forced.count(c.id);
}

// The first block of the opened list that has an `origin.between` entry supplies the markers for
// the whole list. `order` holds the ids as opened; the `at` positions index into it.
docx::Blocks writeBlocks(SaveState& st, const model::BlockList& blocks, const model::BlockList* opened) {
    // The markers of the list as opened.
    const Between* between = nullptr;
    std::vector<std::string> order;
    if (opened) {
        for (const auto& b : *opened) {
            order.push_back(b->id);
            if (!between)
                if (auto it = st.origin.between.find(b->id); it != st.origin.between.end()) between = it->second.get();
        }
    }
    // `cursor` is the index in `order` of the next opened block whose leading markers are still
    // unwritten. It only moves forward, so each lead is written at most once.
    std::size_t cursor = 0;
    docx::Blocks out;
    // Writes the leads of the opened blocks from `cursor` to `end - 1`, including blocks since
    // deleted. Markers that stood before a deleted block therefore land before the next surviving
    // block. It is only called when `between` is set.
    auto leads_up_to = [&](std::size_t end) {
        for (; cursor < end && cursor < order.size(); ++cursor)
            if (auto it = between->leads.find(order[cursor]); it != between->leads.end())
                for (const docx::Block* m : it->second)
                    if (!st.dropsMarker(*m)) out.push_back(*m);
    };
    for (const auto& bp : blocks) {
        const model::Block& b = *bp;
        // A block writes the leads only if its recorded position still names it and is not behind
        // `cursor`. Example: opened A, B, C and now C, A. C (at 2) writes the leads of A, B and C;
        // A (at 0, cursor 3) writes none.
        if (between)
            if (auto it = between->at.find(b.id); it != between->at.end() && it->second >= cursor &&
                                                   it->second < order.size() && order[it->second] == b.id)
                leads_up_to(it->second + 1);
        // The section properties that end after this block, if any.
        const xml::Node* end = nullptr;
        if (auto it = st.sectionEnds.find(b.id); it != st.sectionEnds.end()) end = &it->second;
        // A paragraph carries its section end itself through `writeParagraph`, so the `continue`
        // skips the holder.
        if (b.is_paragraph()) {
            out.push_back(docx::Block{writeParagraph(st, b, end)});
            continue;
        }
        if (b.is_table()) {
            out.push_back(docx::Block{writeTable(st, b)});
        } else if (const NodeSource* ns = src_nodes(b)) {
            // Raw elements of a body or cell stay with their container, which writes them.
            for (const NodeRef& r : ns->nodes)
                if (const auto* const* blk = std::get_if<const docx::Block*>(&r)) out.push_back(**blk);
        }
        // Tables and raw nodes cannot hold section properties, so an empty holder paragraph
        // follows them.
        if (end) out.push_back(holder(st, *end));
    }
    // The leads of any opened blocks not yet passed are written, then the trailing markers, both
    // filtered by `dropsMarker`.
    if (between) {
        leads_up_to(order.size());
        for (const docx::Block* m : between->trail)
            if (!st.dropsMarker(*m)) out.push_back(*m);
    }
    return out;
}

}  // namespace oru::docxdoc
