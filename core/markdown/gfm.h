#pragma once
// The GitHub-flavoured additions that work on the finished block tree: pipe tables (found among
// paragraphs before the inline phase), task list items, and extended autolinks (after the inline
// phase of each block).
#include "markdown/md.h"

namespace oru::markdown::detail {

// Turns paragraphs holding a header row and a delimiter row into tables (cells keep their raw
// text in literal for the inline phase). A table may follow paragraph lines directly; those
// stay a paragraph before it.
void findTables(Tree& tree);
// Marks items whose first paragraph starts with "[ ]", "[x]" or "[X]" and a space or tab.
void findTaskItems(Tree& tree);
// Links bare URLs, "www." names and e-mail addresses in the text of one paragraph, heading or
// table cell, outside links and images.
void linkBareUrls(Tree& tree, Node* block);

}  // namespace oru::markdown::detail
