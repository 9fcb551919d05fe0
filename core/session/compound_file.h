#pragma once
// Just enough of the compound file format (the container of old Word documents, and of Word
// documents protected by a password, [MS-CFB]) to list the names in its directory. Every offset
// and chain comes from the file, so every read is bounds-checked and every chain walk is bounded
// by the number of sectors the file can hold: a damaged or hostile file gives a short list.
#include <string_view>

#include "base/bytes.h"

namespace oru::session {

// Whether the directory holds a stream of this name (names compare exactly); false when the bytes
// are not a compound file or its header is unusable.
bool compound_file_has_stream(ByteView bytes, std::u16string_view name);

}  // namespace oru::session
