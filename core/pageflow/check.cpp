// What flow() refuses before it starts: input that would index past the geometry list, sizes that
// are not finite, and lists that do not line up with the blocks.
#include <cmath>
#include <string>

#include "base/error.h"
#include "pageflow/flow.h"

namespace oru::pageflow {
namespace {

// Every failure throws the one code pageflow/bad-input with a message naming the field, such as
// "pageflow: gaps has 5 entries for 3 blocks".
[[noreturn]] void bad(const std::string& what) { throw Error("pageflow/bad-input", "pageflow: " + what); }

// Formats a field name with its index: at("heights", 3) gives "heights[3]".
std::string at(const char* name, std::size_t i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

void finite(double v, const std::string& name) {
    if (!std::isfinite(v)) bad(name + " is not a finite number");
}

// Sizes must be finite and at least 0, whereas plain finite values such as gaps and column x may
// be negative.
void size(double v, const std::string& name) {
    if (!std::isfinite(v) || v < 0) bad(name + " is not a finite size of at least 0");
}

// Per-block lists may be shorter than heights, never longer.
template <typename T>
void not_longer(const std::vector<T>& v, std::size_t n, const char* name) {
    if (v.size() > n) bad(std::string(name) + " has " + std::to_string(v.size()) + " entries for " + std::to_string(n) + " blocks");
}

// Offsets inside a block must be finite and not decreasing; equal neighbours pass, and negative
// values are not rejected here.
void offsets(const std::vector<double>& v, const std::string& name) {
    for (std::size_t k = 0; k < v.size(); ++k) {
        finite(v[k], name);
        if (k > 0 && v[k] < v[k - 1]) bad(name + " is not in ascending order");
    }
}

// Paper width and height must be above 0 and all six margins at least 0.
void geometry(const PageGeometry& g, const std::string& name) {
    if (!std::isfinite(g.width) || !std::isfinite(g.height) || g.width <= 0 || g.height <= 0)
        bad(name + " has no paper size");
    for (double v : {g.top, g.right, g.bottom, g.left, g.header, g.footer}) size(v, name + " margins");
    for (const Column& c : g.columns) {
        finite(c.x, name + " columns");
        size(c.width, name + " columns");
    }
}

}  // namespace

// Validates the input before flow() walks the blocks; a geometry's follow geometry is checked like
// the geometry itself, and each section index must lie in 0 to geometries.size() - 1.
void check_flow_input(const FlowInput& in, const std::vector<PageGeometry>& geometries) {
    if (geometries.empty()) bad("no page geometry");
    for (std::size_t e = 0; e < geometries.size(); ++e) {
        geometry(geometries[e], at("geometries", e));
        if (geometries[e].follow) geometry(*geometries[e].follow, at("geometries", e) + ".follow");
    }
    // heights fixes the block count n against which every other per-block list is measured.
    const std::size_t n = in.heights.size();
    not_longer(in.gaps, n, "gaps");
    not_longer(in.sections, n, "sections");
    not_longer(in.breaks, n, "breaks");
    not_longer(in.column_breaks, n, "columnBreaks");
    not_longer(in.keeps, n, "keeps");
    not_longer(in.splits, n, "splits");
    not_longer(in.forced, n, "forced");
    not_longer(in.leading, n, "leading");
    not_longer(in.hangs, n, "hangs");
    not_longer(in.repeats, n, "repeats");
    not_longer(in.lifts, n, "lifts");
    not_longer(in.notes, n, "notes");
    for (std::size_t i = 0; i < n; ++i) size(in.heights[i], at("heights", i));
    for (std::size_t i = 0; i < in.gaps.size(); ++i) finite(in.gaps[i], at("gaps", i));
    // The negative test comes first, since the unsigned cast would turn -1 into a huge index.
    for (std::size_t i = 0; i < in.sections.size(); ++i)
        if (in.sections[i] < 0 || static_cast<std::size_t>(in.sections[i]) >= geometries.size())
            bad(at("sections", i) + " names no page geometry");
    for (std::size_t i = 0; i < in.splits.size(); ++i) offsets(in.splits[i], at("splits", i));
    for (std::size_t i = 0; i < in.forced.size(); ++i) offsets(in.forced[i], at("forced", i));
    for (std::size_t i = 0; i < in.repeats.size(); ++i) size(in.repeats[i], at("repeats", i));
    for (std::size_t i = 0; i < in.lifts.size(); ++i)
        for (double v : in.lifts[i]) size(v, at("lifts", i));
    for (std::size_t i = 0; i < in.notes.size(); ++i)
        for (const NoteRef& note : in.notes[i]) {
            finite(note.at, at("notes", i));
            size(note.h, at("notes", i));
        }
    // noteGap and pageGap are sizes too, and every endnote height must be at least 0.
    size(in.note_gap, "noteGap");
    size(in.page_gap, "pageGap");
    for (std::size_t k = 0; k < in.endnotes.size(); ++k) size(in.endnotes[k].h, at("endnotes", k));
}

}  // namespace oru::pageflow
