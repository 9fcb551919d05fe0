// The page's `zip` and `crc32` modules: archives in and out as bytes.
//
// All numbers little-endian.
//
// "zip.zipSync" input:
//   u8  flags: bit 0 `level` given, bit 1 `mtime` given
//   u8  level
//   i64 mtime, seconds since 1970 (UTC)
//   u32 entry count, then per entry:
//     u16 name length, the UTF-8 name (a folder is a name ending in "/" with no data)
//     u8  flags: bit 0 the entry has its own `level`
//     u8  level
//     u32 data length, the data
// Output: the archive.
//
// "zip.list" input: the archive. Output: JSON
//   [{"name":..,"size":..,"originalSize":..,"compression":..}, ...] in directory order, with unsafe
//   names refused as unzipSync refuses them. The page runs its entry filter over this list.
//
// "zip.unzipSync" input:
//   u8  flags: bit 0 safe, bit 1 verify, bit 2 `maxOutput` given, bit 3 a list of names to read
//   u64 maxOutput
//   when bit 3: u32 name count, then per name u16 length and the UTF-8 name; other entries are
//   skipped as if the filter had answered false
//   the archive (the rest)
// Output: u32 entry count, then per entry u32 name length, the name, u32 data length, the data.
//
// "crc32.compute" input: bytes. Output: the CRC-32 as u32.
#include <string>
#include <unordered_set>

#include "base/bytes.h"
#include "base/error.h"
#include "wasm/dispatch.h"
#include "wasm/frame.h"
#include "zip/crc32.h"
#include "zip/zip.h"

namespace oru::bridge {
namespace {

void putLe(std::string& out, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

Registration zipCall("zip.zipSync", [](std::string_view input) {
    Frame f{as_bytes(input), "zip"};
    zip::EntryOptions all;
    unsigned flags = f.u8();
    unsigned level = f.u8();
    auto mtime = static_cast<std::int64_t>(f.le(8));
    if (flags & 1) all.level = static_cast<int>(level);
    if (flags & 2) all.mtime = static_cast<std::time_t>(mtime);
    auto count = static_cast<std::size_t>(f.le(4));
    zip::FileMap files;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = f.text(static_cast<std::size_t>(f.le(2)));
        unsigned eflags = f.u8();
        unsigned elevel = f.u8();
        auto len = static_cast<std::size_t>(f.le(4));
        const std::uint8_t* data = f.take(len);
        std::optional<zip::EntryOptions> own;
        if (eflags & 1) {
            own.emplace();
            own->level = static_cast<int>(elevel);
        }
        files.push_back(zip::FileEntry::file(std::move(name), Bytes(data, data + len), own));
    }
    Bytes out = zip::zipSync(files, all);
    return std::string(out.begin(), out.end());
});

Registration listCall("zip.list", [](std::string_view input) {
    std::string json = "[";
    zip::UnzipOptions o;
    o.filter = [&](const zip::EntryInfo& e) {
        if (json.size() > 1) json += ",";
        json += "{\"name\":" + json_quote(e.name) + ",\"size\":" + std::to_string(e.size) +
                ",\"originalSize\":" + std::to_string(e.originalSize) +
                ",\"compression\":" + std::to_string(e.compression) + "}";
        return false;
    };
    zip::unzipSync(as_bytes(input), o);
    return json + "]";
});

Registration unzipCall("zip.unzipSync", [](std::string_view input) {
    Frame f{as_bytes(input), "zip"};
    zip::UnzipOptions o;
    unsigned flags = f.u8();
    std::uint64_t max = f.le(8);
    o.safe = flags & 1;
    o.verify = flags & 2;
    if (flags & 4) o.maxOutput = max;
    std::unordered_set<std::string> wanted;
    if (flags & 8) {
        auto n = static_cast<std::size_t>(f.le(4));
        for (std::size_t i = 0; i < n; ++i) wanted.insert(f.text(static_cast<std::size_t>(f.le(2))));
        o.filter = [&](const zip::EntryInfo& e) { return wanted.count(e.name) != 0; };
    }
    zip::Unzipped files = zip::unzipSync(f.rest(), o);
    std::string out;
    putLe(out, files.size(), 4);
    for (const auto& [name, data] : files.entries()) {
        putLe(out, name.size(), 4);
        out += name;
        putLe(out, data.size(), 4);
        out.append(data.begin(), data.end());
    }
    return out;
});

Registration crcCall("crc32.compute", [](std::string_view input) {
    std::string out;
    putLe(out, zip::crc32(as_bytes(input)), 4);
    return out;
});

}  // namespace
}  // namespace oru::bridge
