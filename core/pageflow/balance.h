#pragma once
// Balancing a column band: the smallest height at which the band's blocks, taken in order, fill
// its columns without one left over, so that the columns end at about the same line.
#include <cstddef>
#include <optional>
#include <vector>

namespace oru::pageflow {

struct BandBlock {
    double height = 0;
    double gap = 0;             // space above it when it follows another block in its column
    bool column_break = false;  // it must start a new column
};

struct BandPlacement {
    std::vector<double> tops;
    std::vector<int> cols;
    double bottom = 0;  // the lowest block bottom
};

// Places the blocks from band_top over `columns` columns; the first block starts first_offset below
// the band top. None when even the band's whole height does not hold them (the band then keeps its
// unbalanced layout).
std::optional<BandPlacement> balance_band(const std::vector<BandBlock>& blocks, double band_top,
                                          double first_offset, std::size_t columns);

}  // namespace oru::pageflow
