#pragma once
// Bit-level access over byte arrays (RFC 1951 section 3.1.1): bits are packed least-significant
// first, and Huffman codes, which DEFLATE sends most-significant bit first, are kept bit-reversed so
// that reading and writing both use the least-significant-first packing. A bit position counts bits
// from the start of the array. Bytes beyond the end read as 0; writing assumes a zero-filled buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytes.h"

namespace oru::deflate::bitstream {

// Two bytes at bitPos / 8, shifted right by bitPos % 8, masked (good for up to 9 bits).
inline unsigned readBits(ByteView bytes, std::size_t bitPos, unsigned mask) {
    std::size_t i = bitPos >> 3;
    unsigned v = (i < bytes.size() ? bytes[i] : 0u) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0u) << 8);
    return (v >> (bitPos & 7)) & mask;
}

// Three bytes: at least 17 valid bits, unmasked (callers mask).
inline unsigned readBits16(ByteView bytes, std::size_t bitPos) {
    std::size_t i = bitPos >> 3;
    unsigned v = (i < bytes.size() ? bytes[i] : 0u) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0u) << 8) |
                 ((i + 2 < bytes.size() ? bytes[i + 2] : 0u) << 16);
    return v >> (bitPos & 7);
}

// ORs value << (bitPos % 8) into two bytes (values up to 9 bits).
inline void writeBits(std::span<std::uint8_t> bytes, std::size_t bitPos, unsigned value) {
    std::size_t i = bitPos >> 3;
    unsigned v = value << (bitPos & 7);
    bytes[i] |= static_cast<std::uint8_t>(v);
    bytes[i + 1] |= static_cast<std::uint8_t>(v >> 8);
}

// ORs into three bytes (values up to 17 bits).
inline void writeBits16(std::span<std::uint8_t> bytes, std::size_t bitPos, unsigned value) {
    std::size_t i = bitPos >> 3;
    unsigned v = value << (bitPos & 7);
    bytes[i] |= static_cast<std::uint8_t>(v);
    bytes[i + 1] |= static_cast<std::uint8_t>(v >> 8);
    bytes[i + 2] |= static_cast<std::uint8_t>(v >> 16);
}

// The first whole byte at or after a bit position.
inline std::size_t byteOffset(std::size_t bitPos) { return (bitPos + 7) >> 3; }

// A copy of bytes[start, end), both clamped to the array.
inline Bytes slice(ByteView bytes, std::ptrdiff_t start = 0, std::ptrdiff_t end = -1) {
    std::size_t s = start < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(start), bytes.size());
    std::size_t e = end < 0 ? bytes.size() : std::min<std::size_t>(static_cast<std::size_t>(end), bytes.size());
    if (e < s) e = s;
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(s), bytes.begin() + static_cast<std::ptrdiff_t>(e));
}

template <class T>
T max(std::span<const T> list) {
    T m{};
    for (T v : list) m = std::max(m, v);
    return m;
}

// rev[k] is k's 15-bit reversal; a code c of length n reverses as rev[c] >> (15 - n).
struct RevTable {
    std::uint16_t v[32768];
    constexpr RevTable() : v{} {
        for (unsigned k = 1; k < 32768; ++k)
            v[k] = static_cast<std::uint16_t>(((k & 1u) << 14) | (v[k >> 1] >> 1));
    }
};
inline constexpr RevTable rev{};

inline unsigned reverse(unsigned code, unsigned length) { return rev.v[code] >> (15 - length); }

}  // namespace oru::deflate::bitstream
