#pragma once
// The two blank documents every new document starts from, and the base of every text and
// Markdown document: file bytes written by the DOCX and ODT writers, opened like any file so that
// a new document has a real origin to save against.
#include <string_view>

#include "base/bytes.h"
#include "model/document.h"

namespace oru::formats {

// A4 (11906 x 16838 twentieths of a point), margins 1417, header and footer distance 709; the
// styles Normal (the default: 160 after, Calibri, 11 pt), Heading1..Heading6 ("heading 1".., based
// on and followed by Normal, outline levels 0 to 5, keep with next, bold, sizes 16, 13, 12, 11, 11,
// 11 pt, spacing before 240, 180, 120, 120, 120, 120 and after 60), the character style Hyperlink
// and the table style TableGrid; a body of one empty paragraph; the core properties (revision 0,
// created and modified `now`, an ISO 8601 time) carried as a part the writer does not model.
Bytes blank_docx(std::string_view now);

// Standard (0.28cm below, Carlito 11pt) and Heading_20_1..Heading_20_6 ("Heading 1".., parent and
// next Standard, outline levels 1 to 6, bold, 16, 13, 12, 11, 11, 11 pt); the page layout pm1 (21cm x
// 29.7cm, portrait, margins 2.5cm) used by the master page Standard; no automatic styles in the
// content; a body of one empty Standard paragraph.
Bytes blank_odt();

// The same page, styles and body as the blank DOCX, built directly as a model document without
// writing and opening the package (for callers that only need the model, such as tests).
model::DocPtr default_blank();

}  // namespace oru::formats
