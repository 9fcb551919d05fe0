/*
 * Turns an entry's options into an EntryHeader and lays the ZIP records out as little-endian
 * bytes. prepare checks the name, comment and extra lengths, builds the extra area and picks
 * flags, method and DOS time. It leaves CRC-32, sizes and offset at zero, and appendLocal and
 * appendCentral write those as the header holds them. appendEnd closes the archive after the
 * central headers.
 */
#include "zip/zip_format.h"

#include <ctime>

#include "deflate/codec_error.h"

namespace oru::zip::format {
namespace {

using deflate::ErrNo;
using deflate::fail;

bool hasNonAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return true;
    return false;
}

// Deflate option bits 1-2 of the central header's flags, by level.
std::uint16_t deflateOptionBits(int level) {
    // Worked trace: level 1 gives 3, so bits 0x6. Levels 0 and 2-5 give 2, so 0x4. Level 9 gives
    // 1, so 0x2. Level 6 and any other level give 0.
    unsigned v = level == 1 ? 3 : (level >= 2 && level <= 5) || level == 0 ? 2 : level == 9 ? 1 : 0;
    return static_cast<std::uint16_t>(v << 1);
}

}  // namespace

std::uint32_t dosDateTime(std::time_t t) {
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    int year = tm.tm_year + 1900;
    // The year goes in a 7-bit field as year - 1980, and 1980-2099 maps to 0-119.
    if (year < 1980 || year > 2099) fail(ErrNo::BadDate, "date not in range 1980-2099");
    // The fields are year 7 bits, month 4, day 5, hour 5, minute 6, then seconds halved into 5
    // bits, so 59 seconds is stored as 29.
    return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(tm.tm_mon + 1) << 21) |
           (static_cast<std::uint32_t>(tm.tm_mday) << 16) | (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
           (static_cast<std::uint32_t>(tm.tm_min) << 5) | static_cast<std::uint32_t>(tm.tm_sec / 2);
}

EntryHeader prepare(const std::string& name, const EntryOptions& o) {
    EntryHeader h;
    h.name = name;
    // The name's length field is 16 bits, like the comment's.
    if (h.name.size() > 65535) fail(ErrNo::NameTooLong, "filename too long");
    h.comment = o.comment.value_or("");
    // The length fields are 16 bits; a longer comment or extra area could not be read back.
    if (h.comment.size() > 65535) fail(ErrNo::ExtraTooLong, "comment too long");
    if (o.extra) {
        for (const auto& [id, field] : *o.extra) {
            if (field.size() > 65535) fail(ErrNo::ExtraTooLong, "extra field too long");
            std::uint8_t head[4];
            // Each field is laid out as id, length, then data, in ascending id order because the
            // options hold a std::map.
            put16(head, id);
            put16(head + 2, static_cast<unsigned>(field.size()));
            h.extra.insert(h.extra.end(), head, head + 4);
            h.extra.insert(h.extra.end(), field.begin(), field.end());
        }
        // Every field can pass the check above and the total can still be too long, since each
        // adds 4 header bytes.
        if (h.extra.size() > 65535) fail(ErrNo::ExtraTooLong, "extra field too long");
    }
    // The UTF-8 flag is set only when some byte is 0x80 or above, so all-ASCII names keep the flag
    // at zero.
    if (hasNonAscii(h.name) || hasNonAscii(h.comment)) h.flags |= kFlagUtf8;
    int level = o.level.value_or(6);
    // Any level other than 0 deflates, and that includes negative levels and the default of 6.
    h.method = level == 0 ? 0 : 8;
    h.centralFlags = static_cast<std::uint16_t>(h.flags | deflateOptionBits(level));
    // An mtime outside 1980-2099 raises BadDate here, before any byte is written.
    h.dosTime = dosDateTime(o.mtime.value_or(std::time(nullptr)));
    return h;
}

void appendLocal(Bytes& out, const EntryHeader& h) {
    std::size_t at = out.size();
    out.resize(at + kLocalSize);
    std::uint8_t* p = out.data() + at;
    put32(p, kLocalSig);
    put16(p + 4, 20);
    put16(p + 6, h.flags);
    put16(p + 8, h.method);
    put32(p + 10, h.dosTime);
    // prepare never sets bit 3; a caller that streams sets it, and then CRC-32 and sizes go out as
    // zeros.
    bool streamed = h.flags & kFlagDescriptor;
    put32(p + 14, streamed ? 0 : h.crc);
    // No ZIP64 is written, so only the low 32 bits of each size are kept.
    put32(p + 18, streamed ? 0 : static_cast<std::uint32_t>(h.compressedSize));
    put32(p + 22, streamed ? 0 : static_cast<std::uint32_t>(h.size));
    put16(p + 26, static_cast<unsigned>(h.name.size()));
    put16(p + 28, static_cast<unsigned>(h.extra.size()));
    out.insert(out.end(), h.name.begin(), h.name.end());
    out.insert(out.end(), h.extra.begin(), h.extra.end());
}

void appendCentral(Bytes& out, const EntryHeader& h) {
    std::size_t at = out.size();
    out.resize(at + kCentralSize);
    std::uint8_t* p = out.data() + at;
    put32(p, kCentralSig);
    p[4] = 20;  // version made by
    p[5] = 0;   // host system: MS-DOS
    put16(p + 6, 20);
    put16(p + 8, h.centralFlags);
    put16(p + 10, h.method);
    put32(p + 12, h.dosTime);
    put32(p + 16, h.crc);
    put32(p + 20, static_cast<std::uint32_t>(h.compressedSize));
    put32(p + 24, static_cast<std::uint32_t>(h.size));
    put16(p + 28, static_cast<unsigned>(h.name.size()));
    put16(p + 30, static_cast<unsigned>(h.extra.size()));
    put16(p + 32, static_cast<unsigned>(h.comment.size()));
    // Disk number start, internal attributes and external attributes are all written as zero.
    put16(p + 34, 0);
    put16(p + 36, 0);
    put32(p + 38, 0);
    put32(p + 42, static_cast<std::uint32_t>(h.offset));
    out.insert(out.end(), h.name.begin(), h.name.end());
    out.insert(out.end(), h.extra.begin(), h.extra.end());
    out.insert(out.end(), h.comment.begin(), h.comment.end());
}

void appendEnd(Bytes& out, std::size_t count, std::uint64_t dirSize, std::uint64_t dirOffset) {
    // No ZIP64 records are written: refuse what the 16- and 32-bit fields cannot hold.
    if (count > 0xFFFF) fail(ErrNo::BadFormat, "zip: too many entries (at most 65535)");
    // Worked case: an offset of 0xFFFFFFF0 with a 0x20-byte directory sums past 0xFFFFFFFF and is
    // refused.
    if (dirOffset + dirSize > 0xFFFFFFFFull) fail(ErrNo::BadFormat, "zip: archive too large (at most 4 GiB)");
    std::size_t at = out.size();
    // The record is zero-filled, so the disk numbers and the comment length stay 0.
    out.resize(at + kEndSize, 0);
    std::uint8_t* p = out.data() + at;
    put32(p, kEndSig);
    // Entries on this disk and total entries are the same count, because there is only one disk.
    put16(p + 8, static_cast<unsigned>(count));
    put16(p + 10, static_cast<unsigned>(count));
    put32(p + 12, static_cast<std::uint32_t>(dirSize));
    put32(p + 16, static_cast<std::uint32_t>(dirOffset));
}

}  // namespace oru::zip::format
