#pragma once
// Where each entry of an archive being read lies, and the rules that make that unambiguous: the
// local header must agree with the central directory, the data must lie inside the archive, and no
// two entries may share bytes. An archive that breaks them reads differently in a reader that walks
// the local headers, or expands the same compressed bytes many times over (overlap bombs), so it
// is refused before any entry is inflated.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace oru::zip::layout {

// The refusals of archives that two readers could read differently. Their errno values continue the
// codecs' table (deflate/codec_error.h): EDUPNAME 17, EOVERLAP 18, EHEADERMISMATCH 19.
enum class Ambiguity : int { DupName = 17, Overlap = 18, HeaderMismatch = 19 };
[[noreturn]] void refuse(Ambiguity kind, const std::string& message);

// One entry as the central directory gives it.
struct DirEntry {
    std::string name;  // decoded, with "\" turned into "/"
    ByteView rawName;  // the name's bytes as stored in the directory
    unsigned method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0, size = 0;
    std::uint64_t local = 0;      // offset of the local header
    std::uint64_t dataStart = 0;  // set by locate()
};

// Reads the entry's local header and sets dataStart. The header must carry the local signature and
// the directory's name and method; its CRC-32 (when compareCrc) and sizes must be the directory's,
// or zero when bit 3 says they follow the data (ZIP64 sizes come from its own field 1). A
// disagreement raises EHEADERMISMATCH naming the field; a header or data outside the archive
// EBADFORMAT.
void locate(ByteView archive, DirEntry& entry, bool compareCrc);

// Raises EOVERLAP when the spans of two entries (local header to the end of the data) share a byte.
void checkNoOverlap(const std::vector<DirEntry>& entries);

}  // namespace oru::zip::layout
