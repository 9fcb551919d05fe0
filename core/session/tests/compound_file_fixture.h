#pragma once
// A compound file made by hand ([MS-CFB], version 3: 512-byte sectors): the header, one FAT
// sector (sector 0) and the directory (from sector 1) holding a root entry and one stream entry
// per name. Streams are empty; only the directory matters to the readers under test.
#include <cstdint>
#include <string>
#include <vector>

namespace fakes {

inline void put_u16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put_u32(std::string& b, std::size_t at, std::uint32_t v) {
    put_u16(b, at, v & 0xFFFF);
    put_u16(b, at + 2, v >> 16);
}

inline std::string compound_file(const std::vector<std::u16string>& streams) {
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    std::vector<std::u16string> names{u"Root Entry"};
    names.insert(names.end(), streams.begin(), streams.end());
    std::size_t dir_sectors = (names.size() + 3) / 4;
    std::string b(512 * (2 + dir_sectors), '\0');
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<char>(signature[i]);
    put_u16(b, 0x18, 0x3E);      // minor version
    put_u16(b, 0x1A, 3);         // major version: 512-byte sectors
    put_u16(b, 0x1C, 0xFFFE);    // byte order
    put_u16(b, 0x1E, 9);         // sector shift
    put_u16(b, 0x20, 6);         // mini sector shift
    put_u32(b, 0x2C, 1);         // FAT sectors
    put_u32(b, 0x30, 1);         // first directory sector
    put_u32(b, 0x38, 4096);      // mini stream cutoff
    put_u32(b, 0x3C, kEnd);      // no mini FAT
    put_u32(b, 0x44, kEnd);      // no DIFAT sectors
    put_u32(b, 0x4C, 0);         // the FAT is sector 0
    for (std::size_t i = 1; i < 109; ++i) put_u32(b, 0x4C + 4 * i, kFree);
    // The FAT: sector 0 is the FAT itself, then the directory's chain.
    std::size_t fat = 512;
    for (std::size_t i = 0; i < 128; ++i) put_u32(b, fat + 4 * i, kFree);
    put_u32(b, fat, kFatSector);
    for (std::size_t i = 0; i < dir_sectors; ++i)
        put_u32(b, fat + 4 * (1 + i), i + 1 == dir_sectors ? kEnd : static_cast<std::uint32_t>(2 + i));
    for (std::size_t n = 0; n < names.size(); ++n) {
        std::size_t e = 1024 + 128 * n;
        const auto& name = names[n];
        for (std::size_t i = 0; i < name.size() && i < 31; ++i) put_u16(b, e + 2 * i, name[i]);
        put_u16(b, e + 0x40, static_cast<std::uint32_t>(2 * (name.size() + 1)));
        b[e + 0x42] = n == 0 ? 5 : 2;  // root storage, streams
        put_u32(b, e + 0x44, kFree);    // siblings and child: none (the readers walk the list)
        put_u32(b, e + 0x48, kFree);
        put_u32(b, e + 0x4C, kFree);
        put_u32(b, e + 0x74, kEnd);     // first sector of the (empty) stream
    }
    return b;
}

}  // namespace fakes
