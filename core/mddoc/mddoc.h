#pragma once
// Markdown and the writer document. Reading maps the Markdown tree onto a blank document and lists
// what the writer cannot keep (the open losses); writing builds a Markdown tree from a document,
// renders it, and lists what Markdown cannot express (the save losses).
//
//   auto [doc, losses] = mddoc::read(text, blank);   // text: UTF-8 Markdown
//   auto [md, lost] = mddoc::write(*doc);           // md: UTF-8 Markdown ending in a line feed
#include <string>
#include <string_view>

#include "model/document.h"
#include "losses/record.h"

namespace oru::mddoc {

struct ReadResult {
    model::DocPtr doc;
    losses::LossRecord losses;  // frontMatter, image, html, task, quote, rule
};

// The blank document with its body replaced by the blocks of the Markdown text (ids "m1", "m2",
// ...; new list definitions "ml1", "ml2", ...), its headers and footers kept, no notes and no text
// boxes, and the blank's lists plus the new ones. Headings take the blank's first paragraph style
// of that outline level. Fails only as the parser does (markdown::ContractError
// "md/limit-exceeded").
ReadResult read(std::string_view text, const model::Document& blank);

struct WriteResult {
    std::string text;
    losses::LossRecord losses;  // underline, color, ..., emphasis, headers, footers, page
};

// The document's body as Markdown. Never fails on a valid document.
WriteResult write(const model::Document& doc);

}  // namespace oru::mddoc
