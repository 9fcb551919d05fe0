#pragma once
// Long documents of ordinary prose for the adapter benchmarks: an outline of headings, paragraphs
// with some bold and italic runs, bulleted and numbered lists and small tables, sized in pages of
// about 45 lines of 80 characters, then written as a .docx (through the DOCX tree's writer) or an
// .odt (through the ODT tree's writer), both on an A4 page.
#include <cstddef>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace oru::bench {

struct SampleRun {
    std::string text;
    bool bold = false, italic = false;
};

struct SampleBlock {
    enum class Kind { heading, paragraph, bullet, numbered, table };
    Kind kind = Kind::paragraph;
    int level = 1;                              // heading level
    std::vector<SampleRun> runs;                // heading, paragraph or list item
    std::vector<std::vector<std::string>> rows; // table: rows of cell texts
};

struct SampleOutline {
    std::vector<SampleBlock> blocks;
    std::size_t lines = 0;  // estimated printed lines
    std::size_t chars = 0;  // characters of text
    std::size_t paragraphs = 0, tables = 0, listItems = 0;
};

inline constexpr std::size_t kLinesPerPage = 45;
inline constexpr std::size_t kCharsPerLine = 80;

// The same outline for the same page count (a fixed pseudo-random sequence).
SampleOutline sample_outline(int pages);

Bytes sample_docx(const SampleOutline& outline);
Bytes sample_odt(const SampleOutline& outline);

}  // namespace oru::bench
