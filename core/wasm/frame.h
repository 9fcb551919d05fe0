#pragma once
// Reads the little-endian binary framing of the byte-oriented calls (deflate, zip): fixed-width
// fields in front of the payload. Running past the end is "bridge/bad-input", naming the call area.
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/error.h"

namespace oru::bridge {

struct Frame {
    ByteView in;
    const char* area;  // "deflate", "zip": named in the error message
    std::size_t at = 0;

    const std::uint8_t* take(std::size_t n) {
        if (n > in.size() - at)
            throw Error("bridge/bad-input", std::string("bridge: truncated ") + area + " call input");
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
    std::string text(std::size_t n) { return std::string(as_chars({take(n), n})); }
    ByteView rest() { return in.subspan(at); }
};

}  // namespace oru::bridge
