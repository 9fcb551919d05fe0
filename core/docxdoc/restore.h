#pragma once
// Restoring untouched parts: after the write, every part whose record this save left as it was
// read (the main document, headers and footers, styles, settings, numbering, notes, comments)
// gets the bytes it was read with.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "docx/writer.h"
#include "docxdoc/save_state.h"

namespace oru::docxdoc {

// The source part names of the parts written from records equal to those read: the document tree
// (`tree`), and the headers, footers and side parts of the write options.
std::vector<std::string> untouchedParts(const SaveState& st, const docx::DocumentTree& tree, const docx::WriteOptions& wo);

// The written package with those parts restored from `source` (the package the write carried)
// (the same bytes when none was).
Bytes restoreParts(const opc::Package& source, Bytes written, const std::vector<std::string>& untouched);

}  // namespace oru::docxdoc
