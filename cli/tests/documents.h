#pragma once
// One small document in the four formats, written by this project's own tree writers (DOCX and
// ODT) or by hand (Markdown, text): a heading, a paragraph with bold and italic words, a bulleted
// list of two items, a table of two rows and two columns, and a closing paragraph.
#include <string>
#include <vector>

#include "base/bytes.h"

namespace oru::cli::test {

Bytes report_docx();
Bytes report_odt();
std::string report_md();
std::string report_txt();

// The bytes of the report in a format ("docx", "odt", "md" or "txt").
std::string report_in(const std::string& format);

// Its words in reading order, as every format must give them back.
std::vector<std::string> report_words();

// The words of a text that hold a letter or a digit (list bullets, table rules and the like are
// left out: formats and other programs may add them around the same text).
std::vector<std::string> text_words(std::string_view text);

}  // namespace oru::cli::test
