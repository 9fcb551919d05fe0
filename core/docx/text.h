#pragma once
// The plain text of a DOCX tree: paragraphs and tables joined by line feeds.
#include <string>

#include "docx/tree.h"

namespace oru::docx {

std::string toText(const Blocks& body);
inline std::string toText(const DocumentTree& d) { return toText(d.body); }

}  // namespace oru::docx
