#pragma once
// Macros a package carries beside the document (a DOCX's VBA project, an ODT's Basic and script
// libraries). No writer document models them: the same format keeps them as untouched parts, a
// copy in another format cannot. The package adapters note them when a file is opened; the
// figures and the losses of copies ask here by the document's source.
#include <cstddef>

#include "docx/reader.h"
#include "model/document.h"
#include "odt/tree.h"

namespace oru::formats {

// The macro projects of a package as read: 1 when it holds any, else 0.
std::size_t macro_projects(const docx::ReadResult& read);
std::size_t macro_projects(const odt::OdtDocument& read);

// Remembers the count for the document opened on that source (kept while the source lives).
void note_macros(const model::Document& doc, std::size_t projects);

// The macro projects of the package a document was opened from; 0 for any other document (a new
// one, a copy, one opened outside the format table).
std::size_t macro_projects(const model::Document& doc);

}  // namespace oru::formats
