#pragma once
// Hand-built archives for hostile-input tests: every header field is set explicitly, so a test can
// make the directory lie about sizes, offsets, methods or names.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "deflate/deflate.h"
#include "zip/crc32.h"

namespace oru::zip::testing {

struct RawEntry {
    std::string name;
    Bytes data;                 // as stored (already compressed for method 8)
    unsigned method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0xFFFFFFFE;  // 0xFFFFFFFE = data.size()
    std::uint32_t size = 0;
    unsigned flags = 0;
    Bytes centralExtra;
    long localOffset = -1;  // -1 = where the entry is written
};

class ArchiveBuilder {
public:
    void u16(Bytes& b, unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(Bytes& b, std::uint32_t v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    }
    void u64(Bytes& b, std::uint64_t v) {
        u32(b, static_cast<std::uint32_t>(v));
        u32(b, static_cast<std::uint32_t>(v >> 32));
    }

    // Writes local headers and data for each entry, then the directory and the end record.
    Bytes build(std::vector<RawEntry> entries, const Bytes& trailing = {}) {
        Bytes out;
        std::vector<std::uint32_t> offsets;
        for (auto& e : entries) {
            if (e.compressedSize == 0xFFFFFFFE) e.compressedSize = static_cast<std::uint32_t>(e.data.size());
            offsets.push_back(e.localOffset >= 0 ? static_cast<std::uint32_t>(e.localOffset)
                                                 : static_cast<std::uint32_t>(out.size()));
            if (e.localOffset >= 0) continue;  // shares another entry's local header
            u32(out, 0x04034B50);              // local header signature
            u16(out, 20);                      // version needed
            u16(out, e.flags);                 // flags
            u16(out, e.method);                // method
            u32(out, 0);                       // time and date
            u32(out, e.crc);                   // CRC-32
            u32(out, e.compressedSize);        // compressed size
            u32(out, e.size);                  // uncompressed size
            u16(out, static_cast<unsigned>(e.name.size()));  // name length
            u16(out, 0);                                     // extra length
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.insert(out.end(), e.data.begin(), e.data.end());
        }
        std::size_t dir = out.size();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            u32(out, 0x02014B50);  // central header signature
            u16(out, 20);          // version made by
            u16(out, 20);          // version needed
            u16(out, e.flags);     // flags
            u16(out, e.method);    // method
            u32(out, 0);           // time and date
            u32(out, e.crc);
            u32(out, e.compressedSize);
            u32(out, e.size);
            u16(out, static_cast<unsigned>(e.name.size()));
            u16(out, static_cast<unsigned>(e.centralExtra.size()));
            u16(out, 0);  // comment length
            u16(out, 0);  // disk number start
            u16(out, 0);  // internal attributes
            u32(out, 0);  // external attributes
            u32(out, offsets[i]);
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.insert(out.end(), e.centralExtra.begin(), e.centralExtra.end());
        }
        endRecord(out, entries.size(), out.size() - dir, dir, trailing);
        return out;
    }

    void endRecord(Bytes& out, std::size_t count, std::size_t dirSize, std::size_t dirOffset, const Bytes& comment = {}) {
        u32(out, 0x06054B50);  // end record signature
        u16(out, 0);           // this disk
        u16(out, 0);           // disk with the directory
        u16(out, static_cast<unsigned>(count));  // entries on this disk
        u16(out, static_cast<unsigned>(count));  // entries in total
        u32(out, static_cast<std::uint32_t>(dirSize));
        u32(out, static_cast<std::uint32_t>(dirOffset));
        u16(out, static_cast<unsigned>(comment.size()));
        out.insert(out.end(), comment.begin(), comment.end());
    }
};

// A stored entry holding `data`, with its CRC and sizes.
inline RawEntry stored(std::string name, Bytes data) {
    RawEntry e;
    e.name = std::move(name);
    e.crc = crc32(data);
    e.size = static_cast<std::uint32_t>(data.size());
    e.data = std::move(data);
    return e;
}

// A deflated entry holding `plain`, with its CRC and uncompressed size.
inline RawEntry deflated(std::string name, const Bytes& plain) {
    RawEntry e;
    e.name = std::move(name);
    e.method = 8;
    e.crc = crc32(plain);
    e.size = static_cast<std::uint32_t>(plain.size());
    e.data = deflate::deflateSync(plain);
    return e;
}

}  // namespace oru::zip::testing
