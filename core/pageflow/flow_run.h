#pragma once
// One run of the page flow: the state the algorithm walks the blocks with. Split over
// flow.cpp (the walk over blocks and the steps before a block is placed), pieces.cpp (cutting a
// placed block over pages) and endnotes.cpp (the endnotes after the body).
#include <map>
#include <optional>
#include <vector>

#include "pageflow/flow_types.h"
#include "pageflow/geometry.h"
#include "pageflow/paper.h"

namespace oru::pageflow {

class FlowRun {
public:
    FlowRun(const FlowInput& in, const std::vector<PageGeometry>& geometries);
    FlowResult run();

private:
    // Per-block input, with the defaults of lists that stop short.
    std::size_t count() const { return in_.heights.size(); }
    double height(std::size_t i) const { return in_.heights[i]; }
    double gap(std::size_t i) const { return i < in_.gaps.size() ? in_.gaps[i] : 0; }
    int entry(std::size_t i) const { return i < in_.sections.size() ? in_.sections[i] : 0; }
    static bool flag(const std::vector<bool>& v, std::size_t i) { return i < v.size() && v[i]; }
    template <typename T>
    static const std::vector<T>& list(const std::vector<std::vector<T>>& v, std::size_t i) {
        static const std::vector<T> none;
        return i < v.size() ? v[i] : none;
    }
    const PageGeometry& geometry(std::size_t i) const { return geometries_[static_cast<std::size_t>(entry(i))]; }
    std::size_t columns(std::size_t i) const { return paper_.active(entry(i)).column_count(); }
    // Split offsets the block may be cut at here: none in a multi-column section.
    const std::vector<double>& split_offsets(std::size_t i) const;
    bool starts_with_break(std::size_t i) const;

    // flow.cpp
    void place_block(std::size_t i);
    void new_page(int entry, bool restart = false);
    void next_column_or_page(std::size_t i);
    void end_band(std::size_t before);
    std::optional<double> balance_band_of(int entry);
    double keep_run_height(std::size_t i) const;
    bool keep_run_starts(std::size_t i) const;
    bool any_cut_fits(std::size_t i) const;
    void finish_band();

    // pieces.cpp
    double cut_into_pieces(std::size_t i);
    void settle_bottom(std::size_t i, double bottom);
    std::vector<const NoteRef*> notes_between(std::size_t i, double from, double to) const;
    bool piece_fits(std::size_t i, double top, double from, double to) const;

    // endnotes.cpp
    void place_endnotes(bool trailing_page);

    // Pushes from the final tops and bottoms.
    std::vector<std::optional<double>> pushes() const;

    const FlowInput& in_;
    const std::vector<PageGeometry>& geometries_;
    Paper paper_;

    double r_ = 0;        // the current block's top
    double l_ = 0;        // bottom of the previous block
    double first_l_ = 0;  // where the body's first block would start
    std::size_t col_ = 0;             // j: current column
    double band_top_ = 0;             // D
    std::vector<std::size_t> band_;   // B: blocks of the current column band
    bool column_used_ = false;        // the current column holds a block
    bool carried_break_ = false;      // a hanging paragraph handed its page break on
    bool overflowed_ = false;         // the previous block overflowed its page

    std::vector<double> tops_, bottoms_;
    std::vector<int> cols_;
    std::map<int, std::vector<SplitAt>> splits_;
};

}  // namespace oru::pageflow
