#include "session/compound_file.h"

#include <cstdint>
#include <optional>

namespace oru::session {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMaxSector = 0xFFFFFFFA;  // larger values are markers, not sectors
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderDifat = 109;  // FAT sector numbers held by the header itself
constexpr std::size_t kEntrySize = 128;
constexpr std::uint8_t kStream = 2;  // the object type of a stream entry

class CompoundFile {
public:
    explicit CompoundFile(ByteView bytes) : bytes_(bytes) {}

    bool open() {
        static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (bytes_.size() < kHeaderSize) return false;
        for (std::size_t i = 0; i < sizeof kSignature; ++i)
            if (bytes_[i] != kSignature[i]) return false;
        std::uint32_t shift = u16(0x1E);
        if (shift != 9 && shift != 12) return false;  // 512- or 4096-byte sectors
        sector_size_ = std::size_t{1} << shift;
        sectors_ = (bytes_.size() - kHeaderSize + sector_size_ - 1) / sector_size_;
        return true;
    }

    // The FAT entry of a sector: the next sector of its chain.
    std::optional<std::uint32_t> next(std::uint32_t sector) {
        std::size_t per_sector = sector_size_ / 4;
        auto fat_sector = fat_sector_of(sector / per_sector);
        if (!fat_sector) return std::nullopt;
        return at(*fat_sector, (sector % per_sector) * 4);
    }

    // The directory: 128-byte entries along the chain from the header's first directory sector.
    bool has_stream(std::u16string_view wanted) {
        std::uint32_t sector = u32(0x30);
        for (std::size_t walked = 0; sector <= kMaxSector && walked < sectors_; ++walked) {
            if (!in_file(sector)) break;
            for (std::size_t e = 0; e + kEntrySize <= sector_size_; e += kEntrySize) {
                std::size_t base = offset(sector) + e;
                std::size_t length = u16(base + 0x40);  // in bytes, with the terminating zero
                if (bytes_[base + 0x42] != kStream || length != (wanted.size() + 1) * 2) continue;
                bool same = true;
                for (std::size_t i = 0; same && i < wanted.size(); ++i) same = u16(base + 2 * i) == wanted[i];
                if (same) return true;
            }
            auto n = next(sector);
            if (!n || *n == kEndOfChain) break;
            sector = *n;
        }
        return false;
    }

private:
    std::size_t offset(std::uint32_t sector) const { return kHeaderSize + std::size_t{sector} * sector_size_; }
    bool in_file(std::uint32_t sector) const { return sector < sectors_ && offset(sector) + sector_size_ <= bytes_.size(); }

    std::uint32_t u16(std::size_t at) const { return bytes_[at] | (std::uint32_t{bytes_[at + 1]} << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    std::optional<std::uint32_t> at(std::uint32_t sector, std::size_t within) const {
        if (!in_file(sector)) return std::nullopt;
        return u32(offset(sector) + within);
    }

    // The sector holding the n-th part of the FAT: the header lists the first 109, a chain of
    // DIFAT sectors (each ending with the number of the next) the rest.
    std::optional<std::uint32_t> fat_sector_of(std::size_t n) const {
        if (n < kHeaderDifat) return u32(0x4C + n * 4);
        n -= kHeaderDifat;
        std::size_t per_sector = sector_size_ / 4 - 1;
        std::uint32_t difat = u32(0x44);
        for (std::size_t walked = 0; walked < sectors_; ++walked) {
            if (difat > kMaxSector) return std::nullopt;
            if (n < per_sector) return at(difat, n * 4);
            auto following = at(difat, per_sector * 4);
            if (!following) return std::nullopt;
            difat = *following;
            n -= per_sector;
        }
        return std::nullopt;
    }

    ByteView bytes_;
    std::size_t sector_size_ = 512;
    std::size_t sectors_ = 0;
};

}  // namespace

bool compound_file_has_stream(ByteView bytes, std::u16string_view name) {
    if (name.empty() || name.size() > 31) return false;  // a directory name holds 31 characters at most
    CompoundFile file(bytes);
    return file.open() && file.has_stream(name);
}

}  // namespace oru::session
