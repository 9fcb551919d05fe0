// The page's `deflate` module: raw DEFLATE both ways, bytes in and bytes out.
//
// "deflate.deflateSync" input, all numbers little-endian:
//   u8  level (0-9; 255 = the default, 6)
//   u8  flags: bit 0 lazy matching, bit 1 `mem` given
//   u8  mem
//   u32 dictionary length D, then D bytes of preset dictionary
//   the data to compress (the rest)
// Output: the compressed bytes.
//
// "deflate.inflateSync" input:
//   u8  flags: bit 0 `maxOutput` given
//   u64 maxOutput
//   u32 dictionary length D, then D bytes of preset dictionary
//   the compressed data (the rest)
// Output: the decompressed bytes.
//
// Errors cross as { code, message, errno } with the codec's E-codes.
#include <cstring>

#include "base/bytes.h"
#include "deflate/codec_error.h"
#include "deflate/deflate.h"
#include "wasm/dispatch.h"
#include "wasm/frame.h"

namespace oru::bridge {
namespace {

std::string toString(const Bytes& b) { return std::string(b.begin(), b.end()); }

Registration deflateCall("deflate.deflateSync", [](std::string_view input) {
    Frame f{as_bytes(input), "deflate"};
    deflate::DeflateOptions o;
    unsigned level = f.u8();
    if (level != 255) o.level = static_cast<int>(level);
    unsigned flags = f.u8();
    unsigned mem = f.u8();
    o.lazy = flags & 1;
    if (flags & 2) o.mem = static_cast<int>(mem);
    o.dictionary = f.bytes(static_cast<std::size_t>(f.le(4)));
    return toString(deflate::deflateSync(f.rest(), o));
});

Registration inflateCall("deflate.inflateSync", [](std::string_view input) {
    Frame f{as_bytes(input), "deflate"};
    deflate::InflateOptions o;
    unsigned flags = f.u8();
    std::uint64_t max = f.le(8);
    if (flags & 1) o.maxOutput = max;
    o.dictionary = f.bytes(static_cast<std::size_t>(f.le(4)));
    return toString(deflate::inflateSync(f.rest(), o));
});

}  // namespace
}  // namespace oru::bridge
