// Cutting a placed block over pages: page breaks inside it, the largest piece that fits with its
// footnotes, repeated table header rows and row lifts on the next page, and what overflows.
#include <algorithm>
#include <optional>

#include "pageflow/flow_run.h"

namespace oru::pageflow {

std::vector<const NoteRef*> FlowRun::notes_between(std::size_t i, double from, double to) const {
    // A reference belongs to the piece its middle lies in; the last piece takes what lies at or
    // past the block's end.
    const double m = height(i);
    std::vector<const NoteRef*> out;
    for (const NoteRef& n : list(in_.notes, i)) {
        const double at = std::clamp(n.at, 0.0, m);
        if (at >= from && (at < to || to >= m)) out.push_back(&n);
    }
    return out;
}

bool FlowRun::piece_fits(std::size_t i, double top, double from, double to) const {
    return top + (to - from) <= paper_.limit() - paper_.note_space(notes_between(i, from, to));
}

double FlowRun::cut_into_pieces(std::size_t i) {
    const double m = height(i);
    const std::vector<double>& cuts = split_offsets(i);
    const std::vector<double>& forced = list(in_.forced, i);
    const std::vector<double>& lifts = list(in_.lifts, i);
    const double repeat = i < in_.repeats.size() ? in_.repeats[i] : 0;
    const bool break_first = starts_with_break(i);
    double from = 0, top = r_;
    for (bool first = true;; first = false) {
        std::optional<double> next_forced;
        for (double f : forced)
            if (f > from && f < m && (!next_forced || f < *next_forced)) next_forced = f;
        const double end = next_forced.value_or(m);
        double at = 0, lift = 0;
        if ((first && break_first && next_forced) || (next_forced && piece_fits(i, top, from, end))) {
            at = *next_forced;
        } else if (!next_forced && piece_fits(i, top, from, end)) {
            break;
        } else {
            // The largest allowed offset whose piece still fits; offsets ascend, and what fits
            // shrinks as the offset grows, so the fitting ones come first.
            auto lo = std::upper_bound(cuts.begin(), cuts.end(), from);
            auto hi = std::lower_bound(lo, cuts.end(), end);
            auto past = std::partition_point(lo, hi, [&](double s) { return piece_fits(i, top, from, s); });
            if (past == lo) break;
            at = *(past - 1);
            const auto k = static_cast<std::size_t>(past - 1 - cuts.begin());
            lift = k < lifts.size() ? lifts[k] : 0;
        }
        paper_.reserve(notes_between(i, from, at));
        const double piece_bottom = top + (at - from);
        new_page(entry(i));
        paper_.hold(i);
        splits_[static_cast<int>(i)].push_back({at, paper_.text_top() - piece_bottom});
        top = paper_.text_top() + repeat + lift;
        from = at;
    }
    paper_.reserve(notes_between(i, from, m));
    return top + (m - from);
}

void FlowRun::settle_bottom(std::size_t i, double bottom) {
    if (bottom <= paper_.limit()) return;
    if (flag(in_.hangs, i)) {
        // An empty paragraph before a section start may hang into the bottom margin.
        paper_.page().hang.push_back(static_cast<int>(i));
        return;
    }
    paper_.page().overflow.push_back(static_cast<int>(i));
    while (bottom > paper_.limit()) {
        new_page(entry(i));
        paper_.hold(static_cast<int>(i));
    }
    overflowed_ = true;
}

}  // namespace oru::pageflow
