#pragma once
// A small page and a compact way to write flow cases: blocks as designated initialisers, results
// as short strings that read like the pages they describe.
//
// The test page is 100 px tall with 10 px margins and a 20 px page gap, so page k (from 1) has its
// text from 120(k-1)+10 to 120(k-1)+90: 80 px of text.
#include <sstream>
#include <string>
#include <vector>

#include "pageflow/flow.h"

namespace oru::pageflow::test {

inline PageGeometry small_page(SectionStart type = SectionStart::nextPage, std::size_t columns = 0) {
    PageGeometry g;
    g.width = 200;
    g.height = 100;
    g.top = g.bottom = g.left = g.right = 10;
    g.type = type;
    for (std::size_t k = 0; k < columns; ++k) g.columns.push_back({k * 95.0, 85});
    return g;
}

struct Block {
    double h = 0;
    double gap = 0;
    int section = 0;
    bool brk = false;
    bool colbrk = false;
    bool keep = false;
    std::vector<double> splits = {};
    std::vector<double> forced = {};
    bool leading = false;
    bool hang = false;
    double repeat = 0;
    std::vector<double> lifts = {};
    std::vector<NoteRef> notes = {};
};

struct Extras {
    bool trailing = false;
    std::vector<Endnote> endnotes = {};
    bool endnote_page = false;
};

inline FlowInput input_of(const std::vector<Block>& blocks, const Extras& extras = {}) {
    FlowInput in;
    for (const Block& b : blocks) {
        in.heights.push_back(b.h);
        in.gaps.push_back(b.gap);
        in.sections.push_back(b.section);
        in.breaks.push_back(b.brk);
        in.column_breaks.push_back(b.colbrk);
        in.keeps.push_back(b.keep);
        in.splits.push_back(b.splits);
        in.forced.push_back(b.forced);
        in.leading.push_back(b.leading);
        in.hangs.push_back(b.hang);
        in.repeats.push_back(b.repeat);
        in.lifts.push_back(b.lifts);
        in.notes.push_back(b.notes);
    }
    in.page_gap = 20;
    in.trailing = extras.trailing;
    in.endnotes = extras.endnotes;
    in.endnote_page = extras.endnote_page;
    return in;
}

inline std::string num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// "1:0-1 2f:1-1!1~2[n1]{e1@58}*": page number, f for a follow sheet, first-last block, then
// overflow (!), hang (~), footnotes ([...]), endnotes ({id@top}) and * for the first endnote.
inline std::string pages_of(const FlowResult& r) {
    std::string out;
    for (const Page& p : r.pages) {
        if (!out.empty()) out += ' ';
        out += std::to_string(p.index + 1) + (p.follow ? "f" : "") + ":" + std::to_string(p.first) + "-" +
               std::to_string(p.last);
        for (int b : p.overflow) out += "!" + std::to_string(b);
        for (int b : p.hang) out += "~" + std::to_string(b);
        if (!p.notes.empty()) {
            out += "[";
            for (std::size_t k = 0; k < p.notes.size(); ++k) out += (k ? "," : "") + p.notes[k];
            out += "]";
        }
        for (const PlacedEndnote& e : p.endnotes) out += "{" + e.id + "@" + num(e.top) + "}";
        if (p.end_first) out += "*";
    }
    return out;
}

// "1:+70 3:-50": the blocks that were moved and the space above each.
inline std::string pushes_of(const FlowResult& r) {
    std::string out;
    for (std::size_t i = 0; i < r.pushes.size(); ++i)
        if (r.pushes[i]) out += (out.empty() ? "" : " ") + std::to_string(i) + ":" + (*r.pushes[i] >= 0 ? "+" : "") + num(*r.pushes[i]);
    return out;
}

// "1@30/45,80/40": per cut block, each split offset and the gap after its piece.
inline std::string splits_of(const FlowResult& r) {
    std::string out;
    for (const auto& [block, cuts] : r.splits) {
        out += (out.empty() ? "" : " ") + std::to_string(block) + "@";
        for (std::size_t k = 0; k < cuts.size(); ++k) out += (k ? "," : "") + num(cuts[k].at) + "/" + num(cuts[k].gap);
    }
    return out;
}

inline std::string cols_of(const FlowResult& r) {
    std::string out;
    for (int c : r.cols) out += std::to_string(c);
    return out;
}

inline std::string tops_of(const FlowResult& r) {
    std::string out;
    for (double t : r.tops) out += (out.empty() ? "" : " ") + num(t);
    return out;
}

}  // namespace oru::pageflow::test
