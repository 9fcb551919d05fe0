/*
 * Finds the lowest column height at which a band's blocks, laid in order, fit its columns. place
 * fills one column top-down and opens the next on a column break or overflow, failing once columns
 * run out; balance_band bisects between the tallest block and the stacked total.
 */
#include "pageflow/balance.h"

#include <algorithm>

#include "pageflow/limits.h"

namespace oru::pageflow {
namespace {

// Fills the columns in order at column height h; none when a block is left over.
std::optional<BandPlacement> place(const std::vector<BandBlock>& blocks, double band_top, double first_offset,
                                   std::size_t columns, double h) {
    BandPlacement out;
    // kBalanceTolerance lets a block end slightly past h without moving on.
    const double limit = band_top + h + kBalanceTolerance;
    std::size_t col = 0;
    double bottom = band_top;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const BandBlock& b = blocks[k];
        // Only the first block takes first_offset; later ones sit gap below the previous bottom,
        // and a new column starts at band_top with no gap.
        double top = k == 0 ? band_top + first_offset : bottom + b.gap;
        if (k > 0 && (b.column_break || top + b.height > limit)) {
            ++col;
            top = band_top;
        }
        if (col >= columns || top + b.height > limit) return std::nullopt;
        out.tops.push_back(top);
        out.cols.push_back(static_cast<int>(col));
        bottom = top + b.height;
        out.bottom = std::max(out.bottom, bottom);
    }
    return out;
}

}  // namespace

std::optional<BandPlacement> balance_band(const std::vector<BandBlock>& blocks, double band_top,
                                          double first_offset, std::size_t columns) {
    if (blocks.empty() || columns == 0) return std::nullopt;
    double tallest = 0, total = first_offset;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        tallest = std::max(tallest, blocks[k].height);
        total += blocks[k].height + (k > 0 ? blocks[k].gap : 0);
    }
    double lo = tallest, hi = std::max(total, tallest);
    if (!place(blocks, band_top, first_offset, columns, hi)) return std::nullopt;
    if (place(blocks, band_top, first_offset, columns, lo)) return place(blocks, band_top, first_offset, columns, lo);
    // hi always places and lo never does; the search stops after kBalanceSteps halvings or once
    // the two are within tolerance.
    for (int step = 0; step < kBalanceSteps && hi - lo >= kBalanceTolerance; ++step) {
        double mid = (lo + hi) / 2;
        if (place(blocks, band_top, first_offset, columns, mid)) hi = mid;
        else lo = mid;
    }
    return place(blocks, band_top, first_offset, columns, hi);
}

}  // namespace oru::pageflow
