// Reading arbitrary bytes as a ZIP archive, with and without the safety checks, under an output
// limit: only codec and ZIP errors may come out.
#include <cstdint>

#include "base/error.h"
#include "zip/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru;
    ByteView in(data, size);
    zip::UnzipOptions strict;
    strict.maxOutput = 1 << 22;
    std::uint64_t declared = 0;
    strict.filter = [&](const zip::EntryInfo& e) {
        declared += e.originalSize;
        return e.name.size() % 7 != 3;  // skip some entries
    };
    try {
        zip::unzipSync(in, strict);
    } catch (const Error&) {
    }
    zip::UnzipOptions loose;
    loose.safe = false;
    loose.verify = false;
    loose.maxOutput = 1 << 22;
    try {
        zip::Unzipped u = zip::unzipSync(in, loose);
        // What was read writes back and reads again.
        zip::FileMap map;
        for (const auto& [n, d] : u.entries()) map.push_back(zip::FileEntry::file(n, d));
        zip::EntryOptions o;
        o.level = 1;
        o.mtime = 315532800 + 86400 * 365;  // 1981, inside the DOS range in any time zone
        Bytes again = zip::zipSync(map, o);
        zip::UnzipOptions back;
        back.safe = false;
        zip::unzipSync(again, back);
    } catch (const Error&) {
    }
    return 0;
}
