#pragma once
// The records of the page flow: what the page measured (one entry per top-level body block, in
// order) and where the flow put everything. Positions are CSS pixels from the top of the paper.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace oru::pageflow {

// A footnote reference inside a block: the offset of the reference's middle from the block's top,
// and the height of the rendered note.
struct NoteRef {
    std::string id;
    double at = 0;
    double h = 0;
};

struct Endnote {
    std::string id;
    double h = 0;
};

// Per-block lists are indexed by block; an empty list means "none" for every block, and a shorter
// per-block list (splits, forced, lifts, notes) means "none" for the blocks past its end.
struct FlowInput {
    std::vector<double> heights;
    std::vector<double> gaps;
    std::vector<int> sections;  // index into the geometry list
    std::vector<bool> breaks;
    std::vector<bool> column_breaks;
    std::vector<bool> keeps;
    std::vector<std::vector<double>> splits;  // ascending offsets where the block may be split
    std::vector<std::vector<double>> forced;  // ascending offsets where it must be split
    std::vector<bool> leading;
    std::vector<bool> hangs;
    std::vector<double> repeats;
    std::vector<std::vector<double>> lifts;  // per split offset: the extra height the cut row needs
    std::vector<std::vector<NoteRef>> notes;
    double note_gap = 18;
    bool trailing = false;
    std::vector<Endnote> endnotes;
    bool endnote_page = false;
    double page_gap = 24;  // 0 when printing
};

struct PlacedEndnote {
    std::string id;
    double top = 0;
};

struct Page {
    int index = 0;
    int section = 0;  // the page section its sheet stands for
    int first = -1;   // block indices; -1 only when the body has no blocks
    int last = -1;
    bool follow = false;  // the sheet uses the section's follow geometry
    std::vector<std::string> notes;
    std::vector<PlacedEndnote> endnotes;
    bool end_first = false;  // the endnotes begin on this page
    std::vector<int> overflow;
    std::vector<int> hang;
};

struct Sheet {
    double top = 0;
    int section = 0;
    bool follow = false;
};

struct SplitAt {
    double at = 0;   // offset inside the block where the next piece starts
    double gap = 0;  // empty space from the end of the piece to the next page's text
    friend bool operator==(const SplitAt&, const SplitAt&) = default;
};

struct FlowResult {
    std::vector<Page> pages;
    std::vector<Sheet> sheets;
    std::vector<double> tops;
    std::vector<int> cols;
    std::vector<std::optional<double>> pushes;  // the space above a moved block, else none
    std::map<int, std::vector<SplitAt>> splits;
    double height = 0;  // bottom of the last sheet
};

}  // namespace oru::pageflow
