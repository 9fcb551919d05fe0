#pragma once
// Bounds on what the page flow accepts. The flow input comes from measurements of a document the
// user opened, so a hostile file can still make it claim absurd sizes; these keep the work and the
// result bounded instead of adding pages or columns without end.
#include <cstddef>

namespace oru::pageflow {

// Columns of one section. Page setups offer far fewer (a Word section allows 45); more cannot be
// read on any paper, so a larger count is taken as this many.
constexpr std::size_t kMaxColumns = 64;

// Pages of one flow. A document of this many pages is far beyond what the editor shows; a block
// that claims more (a measured height of 1e12 px) is refused rather than laid out.
constexpr std::size_t kMaxPages = 100000;

// Steps of the bisection that balances a column band, and the interval it stops at (px).
constexpr int kBalanceSteps = 40;
constexpr double kBalanceTolerance = 0.01;

}  // namespace oru::pageflow
