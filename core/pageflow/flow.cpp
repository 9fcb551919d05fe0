// The walk over the body's blocks: where each block starts (section starts, page and column
// breaks, keep-with-next runs, blocks that do not fit) before pieces.cpp cuts it over pages.
#include "pageflow/flow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pageflow/balance.h"
#include "pageflow/flow_run.h"

namespace oru::pageflow {

FlowResult flow(const FlowInput& input, const std::vector<PageGeometry>& geometries) {
    check_flow_input(input, geometries);
    return FlowRun(input, geometries).run();
}

FlowRun::FlowRun(const FlowInput& in, const std::vector<PageGeometry>& geometries)
    : in_(in), geometries_(geometries), paper_(geometries, in.page_gap, in.note_gap) {}

const std::vector<double>& FlowRun::split_offsets(std::size_t i) const {
    static const std::vector<double> none;
    return columns(i) > 1 ? none : list(in_.splits, i);
}

bool FlowRun::starts_with_break(std::size_t i) const {
    if (!flag(in_.leading, i)) return false;
    for (double f : list(in_.forced, i))
        if (f > 0 && f < height(i)) return true;
    return false;
}

FlowResult FlowRun::run() {
    const std::size_t n = count();
    tops_.assign(n, 0);
    bottoms_.assign(n, 0);
    cols_.assign(n, 0);
    const int first_entry = n > 0 ? entry(0) : 0;
    new_page(first_entry);
    first_l_ = l_ = paper_.text_top();
    // A sided first section that begins on a left-hand page leaves page 1 empty.
    const PageGeometry& first = geometries_[static_cast<std::size_t>(first_entry)];
    bool on_second_sheet = false;
    if (first.sided && first.type == SectionStart::evenPage) {
        new_page(first_entry, true);
        on_second_sheet = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        r_ = l_ + gap(i);
        if (i == 0 && on_second_sheet) r_ = paper_.text_top();
        place_block(i);
    }
    finish_band();
    bool trailing_page = false;
    if (in_.trailing && n > 0) {
        new_page(paper_.entry());
        trailing_page = true;
    }
    place_endnotes(trailing_page);

    FlowResult out;
    out.height = paper_.bottom();
    out.pages = paper_.take_pages();
    out.sheets = paper_.take_sheets();
    out.pushes = pushes();
    out.tops = std::move(tops_);
    out.cols = std::move(cols_);
    out.splits = std::move(splits_);
    return out;
}

void FlowRun::new_page(int entry, bool restart) {
    // A later sheet of the same entry, or the first of a new one; both start a fresh column band.
    paper_.new_page(entry, restart);
    r_ = paper_.text_top();
    col_ = 0;
    band_top_ = r_;
    band_.clear();
    column_used_ = false;
}

void FlowRun::next_column_or_page(std::size_t i) {
    if (col_ + 1 < columns(i)) {
        ++col_;
        r_ = band_top_;
        column_used_ = false;
    } else {
        new_page(entry(i));
    }
}

void FlowRun::place_block(std::size_t i) {
    const double m = height(i);
    const int e = entry(i);
    const PageGeometry& g = geometry(i);
    const bool section_change = i > 0 && e != entry(i - 1);
    bool pending = flag(in_.breaks, i) || carried_break_;
    carried_break_ = false;

    // 1. A hanging paragraph stays where it is; the block after it starts the new page.
    if (flag(in_.hangs, i) && pending && !paper_.empty()) {
        carried_break_ = true;
        pending = false;
    }

    // 2 and 3. Section starts that keep the page.
    bool started = false;
    if (section_change && !paper_.empty()) {
        const std::size_t before = paper_.active(entry(i - 1)).column_count();
        if (g.type == SectionStart::nextColumn && !pending && !overflowed_ && g.column_count() == before) {
            paper_.share_page(e);
            next_column_or_page(i);
            started = true;
        } else if (g.type == SectionStart::continuous) {
            end_band(i);
            paper_.share_page(e);
            band_top_ = r_;
            col_ = 0;
            band_.clear();
            column_used_ = false;
            started = true;
        }
    }

    // 4. A new page, with an empty one first when an odd or even start would land on the wrong side.
    if (!paper_.empty() && (overflowed_ || pending || (section_change && !started))) {
        if (section_change && (g.type == SectionStart::oddPage || g.type == SectionStart::evenPage)) {
            const bool next_even = (paper_.page_number() + 1) % 2 == 0;
            if ((g.type == SectionStart::oddPage) == next_even) new_page(paper_.entry());
        }
        new_page(e);
    } else {
        // 5. A column break moves on a column; an empty page simply takes the new section.
        if (!paper_.empty() && !started && flag(in_.column_breaks, i) && columns(i) > 1) next_column_or_page(i);
        if (paper_.empty() && e != paper_.entry()) {
            paper_.switch_entry(e);
            r_ = paper_.text_top();
            band_top_ = r_;
            col_ = 0;
        }
    }
    overflowed_ = false;

    // 6. A keep-with-next run that fits on an empty page but not here moves on as a whole.
    if (flag(in_.keeps, i) && !paper_.empty() && keep_run_starts(i)) {
        const double run = keep_run_height(i);
        if (run > 0 && r_ + run > paper_.limit() && run <= paper_.text_height()) next_column_or_page(i);
    }

    auto own_notes = [&] { return paper_.note_space(notes_between(i, 0, m)); };
    // 7. In columns, a block that does not fit below others moves to the next column.
    if (columns(i) > 1 && column_used_ && r_ + m > paper_.limit() - own_notes()) next_column_or_page(i);

    // 8. A block that does not fit and cannot be cut here moves to a new page, unless it is taller
    //    than any page and cannot be cut at all: then it stays and overflows.
    if (!starts_with_break(i) && !flag(in_.hangs, i) && !paper_.empty() && r_ + m > paper_.limit() - own_notes() &&
        !any_cut_fits(i)) {
        bool can_cut = !split_offsets(i).empty();
        for (double f : list(in_.forced, i)) can_cut = can_cut || (f > 0 && f < m);
        if (can_cut || m <= paper_.text_height()) new_page(e);
    }

    // 9. Place it.
    tops_[i] = r_;
    cols_[i] = static_cast<int>(col_);
    paper_.hold(i);
    const int pages_before = paper_.page_number();

    // 10 and 11. Pieces over pages, then its notes and what still lies below the page.
    double bottom = cut_into_pieces(i);
    settle_bottom(i, bottom);

    // 12.
    l_ = bottom;
    bottoms_[i] = bottom;
    if (paper_.page_number() != pages_before) {
        // Cut or overflowing: later blocks start a band below its last piece.
        band_top_ = bottom;
        col_ = 0;
        band_.clear();
        column_used_ = false;
    } else {
        if (columns(i) > 1) band_.push_back(i);
        column_used_ = true;
    }
}

bool FlowRun::keep_run_starts(std::size_t i) const {
    return i == 0 || !flag(in_.keeps, i - 1) || flag(in_.breaks, i) || entry(i) != entry(i - 1);
}

double FlowRun::keep_run_height(std::size_t i) const {
    std::size_t k = i;
    while (flag(in_.keeps, k) && k + 1 < count() && !flag(in_.breaks, k + 1) && entry(k + 1) == entry(i)) ++k;
    if (k == i) return 0;
    double h = height(i);
    for (std::size_t t = i + 1; t < k; ++t) h += gap(t) + height(t);
    // Of the last block only its first piece has to come along.
    double piece = height(k);
    for (double s : split_offsets(k))
        if (s > 0 && s < height(k)) {
            piece = s;
            break;
        }
    return h + gap(k) + piece;
}

bool FlowRun::any_cut_fits(std::size_t i) const {
    // What fits grows with the offset, so the smallest cut of each kind decides.
    auto smallest = [&](const std::vector<double>& offsets) {
        double best = std::numeric_limits<double>::infinity();
        for (double s : offsets)
            if (s > 0 && s < height(i)) best = std::min(best, s);
        return best;
    };
    // A page break inside the block is a cut too: what comes before it may stay here.
    const double cut = std::min(smallest(split_offsets(i)), smallest(list(in_.forced, i)));
    return std::isfinite(cut) && r_ + cut <= paper_.limit() - paper_.note_space(notes_between(i, 0, cut));
}

std::optional<double> FlowRun::balance_band_of(int p) {
    std::vector<BandBlock> blocks;
    for (std::size_t b : band_) blocks.push_back({height(b), gap(b), flag(in_.column_breaks, b)});
    auto placed = balance_band(blocks, band_top_, tops_[band_.front()] - band_top_, paper_.active(p).column_count());
    if (!placed) return std::nullopt;
    for (std::size_t k = 0; k < band_.size(); ++k) {
        tops_[band_[k]] = placed->tops[k];
        cols_[band_[k]] = placed->cols[k];
        bottoms_[band_[k]] = placed->tops[k] + height(band_[k]);
    }
    return placed->bottom;
}

void FlowRun::end_band(std::size_t before) {
    // A continuous start ends the band above it: balanced unless its section says not to, else at
    // its lowest block.
    const int p = entry(before - 1);
    if (band_.empty() || paper_.active(p).column_count() < 2) return;
    double bottom = l_;
    for (std::size_t b : band_) bottom = std::max(bottom, bottoms_[b]);
    if (geometries_[static_cast<std::size_t>(p)].balance.value_or(true))
        if (auto balanced = balance_band_of(p)) bottom = *balanced;
    l_ = bottom;
    r_ = l_ + gap(before);
}

void FlowRun::finish_band() {
    // The last band is balanced only when its section asks for it.
    if (count() == 0 || band_.empty()) return;
    const int p = entry(count() - 1);
    if (geometries_[static_cast<std::size_t>(p)].balance != true || paper_.active(p).column_count() < 2) return;
    if (auto balanced = balance_band_of(p)) l_ = *balanced;
}

std::vector<std::optional<double>> FlowRun::pushes() const {
    std::vector<std::optional<double>> out(count());
    for (std::size_t i = 0; i < count(); ++i) {
        const double before = i == 0 ? first_l_ : bottoms_[i - 1];
        if (std::fabs(tops_[i] - (before + gap(i))) > 1e-6) out[i] = tops_[i] - before;
    }
    return out;
}

}  // namespace oru::pageflow
