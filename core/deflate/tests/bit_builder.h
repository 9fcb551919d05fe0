#pragma once
// Builds DEFLATE streams bit by bit for hostile-input tests.
#include "base/bytes.h"

namespace oru::deflate::testing {

class BitBuilder {
public:
    // A value of `count` bits, least-significant bit first (header fields, extra bits).
    BitBuilder& bits(unsigned value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) put((value >> i) & 1);
        return *this;
    }
    // A Huffman code, most-significant bit first.
    BitBuilder& code(unsigned value, unsigned length) {
        for (unsigned i = length; i-- > 0;) put((value >> i) & 1);
        return *this;
    }
    BitBuilder& align() {
        while (n_ & 7) put(0);
        return *this;
    }
    BitBuilder& byte(std::uint8_t b) { return bits(b, 8); }
    Bytes bytes() const { return out_; }

private:
    void put(unsigned bit) {
        if ((n_ & 7) == 0) out_.push_back(0);
        out_.back() |= static_cast<std::uint8_t>(bit << (n_ & 7));
        ++n_;
    }
    Bytes out_;
    std::size_t n_ = 0;
};

// Fixed-code helpers (RFC 1951 3.2.6).
inline void fixedLiteral(BitBuilder& b, unsigned sym) {
    if (sym < 144) b.code(0x30 + sym, 8);
    else if (sym < 256) b.code(0x190 + sym - 144, 9);
    else if (sym < 280) b.code(sym - 256, 7);
    else b.code(0xC0 + sym - 280, 8);
}

}  // namespace oru::deflate::testing
