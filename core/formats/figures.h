#pragma once
// Figures of a writer document as the interface shows them: counts of paragraphs, tables,
// pictures and words, the kept content by island kind, and the text of each paragraph.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"

namespace oru::formats {

// Over the body and the text boxes, tables' cells included (a table inside a table counts too).
struct Figures {
    std::size_t paragraphs = 0;
    std::size_t tables = 0;
    std::size_t pictures = 0;  // image inlines
    std::size_t words = 0;     // count_words
};
Figures figures(const model::Document& doc);

// The word count of the status bar: over the body and all text boxes, each paragraph's text where
// an island counts as its shown text (preview text, unless struck or a note, comment or equation)
// with blanks around it and any other non-text inline as a blank; words are runs of characters
// other than white space. Block islands count their shown text.
std::size_t count_words(const model::Document& doc);

// The kept content by island kind, in order of first occurrence, over every story: island blocks
// and inline islands, except comments, islands whose preview carries a change, a log or a hidden
// flag, note references that can be edited (in a notes story, or whose id names a notes story),
// and page-number and page-count fields in headers and footers. Last, "macros" with the macro
// projects of the package the document was opened from, when it has any.
std::vector<std::pair<std::string, std::size_t>> kept_islands(const model::Document& doc);

// The body as lines of UTF-8 text, one per paragraph (a table's cells in order, each of their
// paragraphs a line): tabs as tab characters, other breaks as a space, islands as their shown
// text, pictures as nothing. A block island with shown text gives a line of it.
std::vector<std::string> paragraph_lines(const model::Document& doc);

}  // namespace oru::formats
