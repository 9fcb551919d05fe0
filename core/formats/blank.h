#pragma once
// The document that text and Markdown files are read into until the blank DOCX document can be
// written and opened: the same page, styles and body that the blank DOCX describes, built directly
// as a model document.
//
// To be replaced by opening the blank DOCX bytes with the DOCX adapter once both exist; see
// interim_docx_adapter() in formats/wiring.h.
#include "model/document.h"

namespace oru::formats {

// A4 (11906 x 16838 twentieths of a point), margins 1417, header and footer distance 709; the
// paragraph styles Normal and Heading1..Heading6 (outline levels 1 to 6, followed by Normal), the
// character style Hyperlink; a body of one empty paragraph.
model::DocPtr default_blank();

}  // namespace oru::formats
