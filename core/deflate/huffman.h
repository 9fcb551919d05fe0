#pragma once
// Canonical Huffman codes (RFC 1951 section 3.2.2) and length-limited code construction.
#include <cstdint>
#include <span>
#include <vector>

namespace oru::deflate::huffman {

// With decode false: the bit-reversed canonical code of every symbol (0 where the length is 0).
// With decode true: a decode table of 2^maxBits entries, entry = symbol * 16 + code length, 0 where no
// code reaches; every index whose low n bits equal a symbol's reversed n-bit code holds its entry.
// Codes that do not fit the table (over-subscribed lengths) are left out.
std::vector<std::uint16_t> buildMap(std::span<const std::uint8_t> lengths, unsigned maxBits, bool decode);

struct Tree {
    std::vector<std::uint8_t> lengths;  // as long as the last used symbol + 1
    unsigned leastFrequentLength = 0;   // the length given to the least frequent symbol
};

// Code lengths from frequencies: a two-queue Huffman tree, and optimal length-limited lengths by
// package-merge when a code would be longer than maxLength.
Tree buildTree(std::span<const std::uint32_t> frequencies, unsigned maxLength);

enum class Kraft { Complete, OverSubscribed, Incomplete };
Kraft kraft(std::span<const std::uint8_t> lengths);

}  // namespace oru::deflate::huffman
