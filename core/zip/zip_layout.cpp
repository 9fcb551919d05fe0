#include "zip/zip_layout.h"

#include <algorithm>
#include <cstring>

#include "deflate/codec_error.h"
#include "zip/zip_format.h"

namespace oru::zip::layout {
namespace {

using deflate::ErrNo;
using deflate::fail;
using format::get16;
using format::get32;
using format::get64;

constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

[[noreturn]] void disagree(const DirEntry& e, const char* field) {
    refuse(Ambiguity::HeaderMismatch,
         std::string("zip: local header disagrees with the central directory (") + field + ") for " + quoted(e.name));
}

// The ZIP64 field (id 1) of a local header holds the uncompressed size, then the compressed size
// (both, as the format asks; a shorter field holds only those whose header field is the marker).
// They replace the marked fields. False when they are missing.
bool takeZip64Sizes(const std::uint8_t* extra, unsigned extraLen, std::uint64_t& size, std::uint64_t& compressed) {
    for (unsigned k = 0; k + 4 <= extraLen;) {
        unsigned id = get16(extra + k), len = get16(extra + k + 2);
        if (k + 4 + len > extraLen) return false;
        if (id == 1) {
            const std::uint8_t* v = extra + k + 4;
            if (len >= 16) {
                if (size == kZip64Marker) size = get64(v);
                if (compressed == kZip64Marker) compressed = get64(v + 8);
                return true;
            }
            unsigned left = len;
            for (std::uint64_t* field : {&size, &compressed}) {
                if (*field != kZip64Marker) continue;
                if (left < 8) return false;
                *field = get64(v);
                v += 8;
                left -= 8;
            }
            return true;
        }
        k += 4 + len;
    }
    return false;
}

}  // namespace

void refuse(Ambiguity kind, const std::string& message) {
    const char* code = kind == Ambiguity::DupName ? "EDUPNAME" : kind == Ambiguity::Overlap ? "EOVERLAP" : "EHEADERMISMATCH";
    throw Error(code, message, static_cast<int>(kind));
}

void locate(ByteView a, DirEntry& e, bool compareCrc) {
    if (e.local > a.size() || a.size() - e.local < format::kLocalSize) fail(ErrNo::BadFormat, "invalid zip data");
    const std::uint8_t* h = a.data() + e.local;
    const unsigned flags = get16(h + 6), method = get16(h + 8), nameLen = get16(h + 26), extraLen = get16(h + 28);
    const std::uint64_t nameAt = e.local + format::kLocalSize;
    if (nameLen + extraLen > a.size() - nameAt) fail(ErrNo::BadFormat, "invalid zip data");
    if (get32(h) != format::kLocalSig) disagree(e, "signature");
    if (nameLen != e.rawName.size() || std::memcmp(h + format::kLocalSize, e.rawName.data(), nameLen) != 0)
        disagree(e, "name");
    if (method != e.method) disagree(e, "method");

    // Bit 3: the CRC-32 and sizes follow the data, so the header may hold zeros (or ZIP64 markers
    // with zeros in field 1) in their place. Markers without a field 1 tell nothing, which a reader
    // of local headers cannot take for other sizes either.
    const bool later = flags & format::kFlagDescriptor;
    std::uint32_t crc = get32(h + 14);
    std::uint64_t compressed = get32(h + 18), size = get32(h + 22);
    bool sizesKnown = true;
    if (compressed == kZip64Marker || size == kZip64Marker)
        sizesKnown = takeZip64Sizes(h + format::kLocalSize + nameLen, extraLen, size, compressed);
    auto agrees = [later](std::uint64_t local, std::uint64_t central) { return local == central || (later && local == 0); };
    if (compareCrc && !agrees(crc, e.crc)) disagree(e, "CRC-32");
    if (sizesKnown && !agrees(compressed, e.compressedSize)) disagree(e, "compressed size");
    if (sizesKnown && !agrees(size, e.size)) disagree(e, "uncompressed size");

    e.dataStart = nameAt + nameLen + extraLen;
    if (e.compressedSize > a.size() - e.dataStart)
        fail(ErrNo::BadFormat, "zip: data of " + quoted(e.name) + " runs past the end of the archive");
}

void checkNoOverlap(const std::vector<DirEntry>& entries) {
    std::vector<const DirEntry*> byOffset;
    byOffset.reserve(entries.size());
    for (const DirEntry& e : entries) byOffset.push_back(&e);
    std::sort(byOffset.begin(), byOffset.end(), [](const DirEntry* x, const DirEntry* y) { return x->local < y->local; });
    // Sorted by start, spans are apart when each starts at or after the furthest end before it.
    const DirEntry* furthest = nullptr;
    std::uint64_t end = 0;
    for (const DirEntry* e : byOffset) {
        if (furthest && e->local < end)
            refuse(Ambiguity::Overlap, "zip: entries " + quoted(furthest->name) + " and " + quoted(e->name) + " overlap");
        std::uint64_t last = e->dataStart + e->compressedSize;
        if (!furthest || last > end) {
            furthest = e;
            end = last;
        }
    }
}

}  // namespace oru::zip::layout
