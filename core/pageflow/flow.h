#pragma once
// The page-flow algorithm: given what the page measured of the body's blocks and the geometry of
// each section entry, decide where every page ends, which blocks are pushed down or split, where
// footnotes and endnotes go and which blocks overflow their page. Pure: no measuring, no DOM.
#include <vector>

#include "pageflow/flow_types.h"
#include "pageflow/geometry.h"

namespace oru::pageflow {

// Throws Error "pageflow/bad-input" for input it cannot lay out (a section index with no geometry,
// a list of the wrong length, a negative or non-finite size) and "pageflow/limit-exceeded" when
// the flow would need more than kMaxPages pages.
FlowResult flow(const FlowInput& input, const std::vector<PageGeometry>& geometries);

// The checks flow() makes before it starts (exposed for the bridge, which reports them as is).
void check_flow_input(const FlowInput& input, const std::vector<PageGeometry>& geometries);

}  // namespace oru::pageflow
