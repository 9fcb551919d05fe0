#pragma once
// Plain text and the writer document: every line a paragraph, tabs as tab breaks; and back, with
// the list of what plain text could not keep.
#include <string_view>

#include "base/bytes.h"
#include "model/document.h"
#include "losses/record.h"
#include "text/codec.h"

namespace oru::text {

// The blank document with its body replaced by one paragraph per line of the text (ids "t1",
// "t2", ...), its headers and footers kept, and no notes and no text boxes. Format, sections,
// styles, lists, assets, language and source are the blank's, so a text document saves as a copy
// like any document of that format.
model::DocPtr read_document(std::u16string_view text, const model::Document& blank);

struct Written {
    Bytes bytes;
    losses::LossRecord losses;
};

// The document's body as lines of text in the description's encoding and end of line, and the
// losses: formatting, lists, paragraph layout, tables, pictures, islands, page breaks, headers,
// footers, page settings, and the encoding when Windows-1252 could not hold the text.
Written write_document(const model::Document& doc, const TextFileDescription& description);

// What a format that keeps only the body loses around it: headers and footers that hold anything,
// and page settings other than one A4 section with 1417-twip margins ("headers", "footers", "page").
void add_outside_body_losses(const model::Document& doc, losses::LossRecord& losses);

}  // namespace oru::text
