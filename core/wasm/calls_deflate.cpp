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

namespace oru::bridge {
namespace {

struct Frame {
    ByteView in;
    std::size_t at = 0;
    const std::uint8_t* take(std::size_t n) {
        if (n > in.size() - at) throw Error("bridge/bad-input", "bridge: truncated deflate call input");
        const std::uint8_t* p = in.data() + at;
        at += n;
        return p;
    }
    unsigned u8() { return *take(1); }
    std::uint64_t le(std::size_t n) {
        const std::uint8_t* p = take(n);
        std::uint64_t v = 0;
        for (std::size_t i = n; i-- > 0;) v = (v << 8) | p[i];
        return v;
    }
    ByteView bytes(std::size_t n) { return {take(n), n}; }
    ByteView rest() { return in.subspan(at); }
};

std::string toString(const Bytes& b) { return std::string(b.begin(), b.end()); }

Registration deflateCall("deflate.deflateSync", [](std::string_view input) {
    Frame f{as_bytes(input)};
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
    Frame f{as_bytes(input)};
    deflate::InflateOptions o;
    unsigned flags = f.u8();
    std::uint64_t max = f.le(8);
    if (flags & 1) o.maxOutput = max;
    o.dictionary = f.bytes(static_cast<std::size_t>(f.le(4)));
    return toString(deflate::inflateSync(f.rest(), o));
});

}  // namespace
}  // namespace oru::bridge
