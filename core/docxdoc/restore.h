#pragma once
// Restoring untouched parts: after the write, the side parts this save did not change (styles,
// settings, numbering, notes, comments) get the bytes and relationships they were read with.
#include "base/bytes.h"
#include "docxdoc/save_state.h"

namespace oru::docxdoc {

// The written package with the untouched side parts restored (the same bytes when none was).
Bytes restoreParts(const SaveState& st, Bytes written);

}  // namespace oru::docxdoc
