/*
 * Keeps the sheets the flow has opened, stacked one below the other, pushing a Page and a Sheet
 * record together for each. new_page counts an entry's sheets and gives the second and later ones
 * the entry's follow geometry when it has one. share_page and switch_entry reassign the current
 * sheet without opening another. hold marks blocks on the current page, and reserve lowers limit()
 * by footnote space. The geometry vector is held by reference and must outlive the Paper.
 */
#include "pageflow/paper.h"

#include "base/error.h"
#include "pageflow/limits.h"

namespace oru::pageflow {

Paper::Paper(const std::vector<PageGeometry>& geometries, double page_gap, double note_gap)
    : geometries_(geometries), page_gap_(page_gap), note_gap_(note_gap) {}

int Paper::section_of(int entry) const {
    int s = geometries_[static_cast<std::size_t>(entry)].section;
    // A negative section means the entry is its own section, so entry 2 with section -1 reports
    // section 2.
    return s >= 0 ? s : entry;
}

void Paper::open(int entry, bool follow) {
    if (pages_.size() >= kMaxPages)
        throw Error("pageflow/limit-exceeded", "pageflow: the flow needs more than " + std::to_string(kMaxPages) + " pages");
    // Sheets stack downward: a 100 px sheet and a 20 px gap put the next sheet 120 px lower.
    if (sheet_) top_ += sheet().height + page_gap_;
    const PageGeometry& g = geometries_[static_cast<std::size_t>(entry)];
    entry_ = entry;
    follow_ = follow;
    sheet_ = follow ? g.follow.get() : &g;
    notes_space_ = 0;
    empty_ = true;
    Page p;
    p.index = static_cast<int>(pages_.size());
    p.section = section_of(entry);
    // An empty page shows the last block held so far, which is -1 before any block.
    p.first = p.last = last_block_;
    p.follow = follow;
    pages_.push_back(std::move(p));
    sheets_.push_back({top_, section_of(entry), follow});
}

void Paper::new_page(int entry, bool restart) {
    if (restart || !sheet_ || entry != entry_) sheets_in_entry_ = 1;
    else ++sheets_in_entry_;
    open(entry, sheets_in_entry_ >= 2 && geometries_[static_cast<std::size_t>(entry)].follow != nullptr);
}

void Paper::share_page(int entry) {
    // The sheet keeps its own geometry and section; the entry's next sheet is a later one.
    entry_ = entry;
    sheets_in_entry_ = 1;
    follow_ = false;
}

void Paper::switch_entry(int entry) {
    entry_ = entry;
    sheets_in_entry_ = 1;
    follow_ = false;
    sheet_ = &geometries_[static_cast<std::size_t>(entry)];
    page().section = section_of(entry);
    page().follow = false;
    sheets_.back().section = section_of(entry);
    sheets_.back().follow = false;
}

const PageGeometry& Paper::active(int entry) const {
    const PageGeometry& g = geometries_[static_cast<std::size_t>(entry)];
    return entry == entry_ && follow_ && g.follow ? *g.follow : g;
}

void Paper::hold(int block) {
    if (empty_) page().first = block;
    page().last = block;
    empty_ = false;
    last_block_ = block;
}

double Paper::note_space(const std::vector<const NoteRef*>& notes) const {
    if (notes.empty()) return 0;
    // The separator is counted only for the page's first notes.
    double h = pages_.back().notes.empty() ? note_gap_ : 0;
    for (const NoteRef* n : notes) h += n->h;
    return h;
}

void Paper::reserve(const std::vector<const NoteRef*>& notes) {
    notes_space_ += note_space(notes);
    for (const NoteRef* n : notes) page().notes.push_back(n->id);
}

}  // namespace oru::pageflow
