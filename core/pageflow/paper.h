#pragma once
// The sheets and pages the flow has opened so far: where the current sheet lies, which geometry it
// uses (a section's own for its first sheet, its follow geometry after that), the footnote space
// reserved on it, and the page records being filled.
#include <string>
#include <vector>

#include "pageflow/flow_types.h"
#include "pageflow/geometry.h"

namespace oru::pageflow {

class Paper {
public:
    Paper(const std::vector<PageGeometry>& geometries, double page_gap, double note_gap);

    // Opens a sheet for geometry entry `entry`: a later sheet when the current sheet already
    // belongs to it, else the entry's first one. `restart` makes it a first sheet in any case.
    void new_page(int entry, bool restart = false);
    // The entry begins on the current sheet (a continuous start, or the switch of an empty page).
    void share_page(int entry);
    // An empty page takes the new entry as its own section.
    void switch_entry(int entry);

    double text_top() const { return top_ + sheet().top; }
    double limit() const { return top_ + sheet().height - sheet().bottom - notes_space_; }
    double text_height() const { return sheet().text_height(); }
    int entry() const { return entry_; }
    int page_number() const { return static_cast<int>(pages_.size()); }
    bool empty() const { return empty_; }
    // The geometry whose columns the entry's blocks use here.
    const PageGeometry& active(int entry) const;

    // A block lies on the current page.
    void hold(int block);
    Page& page() { return pages_.back(); }

    // The height a list of notes takes on this page: their heights, plus the separator when the
    // page has no note yet. Reserving takes that space and lists the notes on the page.
    double note_space(const std::vector<const NoteRef*>& notes) const;
    void reserve(const std::vector<const NoteRef*>& notes);

    std::vector<Page> take_pages() { return std::move(pages_); }
    std::vector<Sheet> take_sheets() { return std::move(sheets_); }
    double bottom() const { return top_ + sheet().height; }

private:
    const PageGeometry& sheet() const { return *sheet_; }
    int section_of(int entry) const;
    void open(int entry, bool follow);

    const std::vector<PageGeometry>& geometries_;
    double page_gap_;
    double note_gap_;
    std::vector<Page> pages_;
    std::vector<Sheet> sheets_;
    const PageGeometry* sheet_ = nullptr;
    double top_ = 0;            // W: top of the current sheet
    int entry_ = 0;             // geometry entry of the current sheet
    int sheets_in_entry_ = 0;   // sheets the entry has had, the current one included
    bool follow_ = false;       // the current sheet uses the entry's follow geometry
    double notes_space_ = 0;    // U: footnote space reserved on the current page
    bool empty_ = true;
    int last_block_ = -1;
};

}  // namespace oru::pageflow
