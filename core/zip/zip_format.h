#pragma once
// Record layouts shared by the archive writer, the stream writer and the reader (APPNOTE 4.3).
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "zip/zip.h"

namespace oru::zip::format {

constexpr std::uint32_t kLocalSig = 0x04034B50, kCentralSig = 0x02014B50, kEndSig = 0x06054B50,
                        kDescriptorSig = 0x08074B50, kZip64EndSig = 0x06064B50;
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22, kDescriptorSize = 16;
constexpr std::uint16_t kFlagDescriptor = 0x0008, kFlagUtf8 = 0x0800;

inline void put16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
inline unsigned get16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t get32(const std::uint8_t* p) { return get16(p) | (std::uint32_t{get16(p + 2)} << 16); }
inline std::uint64_t get64(const std::uint8_t* p) { return get32(p) | (std::uint64_t{get32(p + 4)} << 32); }

// Everything the headers of one entry need, worked out before any byte is laid out.
struct EntryHeader {
    std::string name;     // UTF-8
    std::string comment;  // UTF-8
    Bytes extra;          // the extra fields, laid out
    std::uint16_t flags = 0;
    std::uint16_t centralFlags = 0;
    std::uint16_t method = 0;
    std::uint32_t dosTime = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0, size = 0;
    std::uint64_t offset = 0;  // of the local header
};

// Fills name, comment, extra, flags, method and time from the options; raises the writer's errors.
EntryHeader prepare(const std::string& name, const EntryOptions& options);

// Appends the local header (streamed: bit 3 and zero CRC and sizes) / the central header.
void appendLocal(Bytes& out, const EntryHeader& h);
void appendCentral(Bytes& out, const EntryHeader& h);
void appendEnd(Bytes& out, std::size_t count, std::uint64_t dirSize, std::uint64_t dirOffset);
inline std::size_t localSize(const EntryHeader& h) { return kLocalSize + h.name.size() + h.extra.size(); }
inline std::size_t centralSize(const EntryHeader& h) {
    return kCentralSize + h.name.size() + h.extra.size() + h.comment.size();
}

// The DOS date and time of a moment in local time, date in the high half; years 1980 to 2099 only.
std::uint32_t dosDateTime(std::time_t t);

}  // namespace oru::zip::format
