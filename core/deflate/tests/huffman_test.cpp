/*
 * Checks the RFC 1951 tables and distanceCode against every distance up to 32768, the
 * least-significant-first bit readers and writers, canonical code assignment from code lengths,
 * Huffman tree building with a length limit, and the Kraft classification of length sets.
 */
#include "deflate/huffman.h"

#include <gtest/gtest.h>

#include <numeric>

#include "deflate/bitstream.h"
#include "deflate/tables.h"

namespace oru::deflate {
namespace {

TEST(Tables, MatchRfc1951) {
    EXPECT_EQ(tables::length.base[0], 3);
    EXPECT_EQ(tables::length.base[8], 11);
    EXPECT_EQ(tables::length.extra[8], 1);
    EXPECT_EQ(tables::length.base[27], 227);
    EXPECT_EQ(tables::length.extra[27], 5);
    EXPECT_EQ(tables::length.base[28], 258);
    EXPECT_EQ(tables::length.extra[28], 0);
    EXPECT_EQ(tables::distance.base[29], 24577);
    EXPECT_EQ(tables::distance.extra[29], 13);
    EXPECT_EQ(tables::lengthCode.v[258], 28);  // never 27 with extra bits 31
    EXPECT_EQ(tables::lengthCode.v[257], 27);
    EXPECT_EQ(tables::lengthCode.v[3], 0);
    // Every distance maps to the code whose range holds it.
    for (unsigned d = 1; d <= 32768; ++d) {
        unsigned c = tables::distanceCode(d);
        ASSERT_GE(d, tables::distance.base[c]) << d;
        ASSERT_LT(d, tables::distance.base[c] + (1u << tables::distance.extra[c])) << d;
    }
    EXPECT_EQ(bitstream::rev.v[1], 1 << 14);
    // The bits 110 reversed over three bits give 011.
    EXPECT_EQ(bitstream::reverse(0b110, 3), 0b011u);
}

TEST(Bitstream, ReadsAndWritesLeastSignificantFirst) {
    Bytes buf(4, 0);
    // Sets five one bits at bits 3 to 7 of byte 0, which makes that byte 0xF8.
    bitstream::writeBits(buf, 3, 0x1F);       // bits 3..7
    // The 17-bit value starts at bit 8, so it spans bytes 1 to 3.
    bitstream::writeBits16(buf, 8, 0x1ABCD);  // 17 bits from byte 1
    EXPECT_EQ(buf[0], 0xF8);
    EXPECT_EQ(bitstream::readBits(buf, 3, 0x1F), 0x1Fu);
    EXPECT_EQ(bitstream::readBits16(buf, 8) & 0x1FFFF, 0x1ABCDu);
    // At bit 30 of a 32-bit buffer only two bits exist. The bits past the end must read as 0, so
    // masking the result to 3 leaves it unchanged.
    EXPECT_EQ(bitstream::readBits(buf, 30, 0xFF), bitstream::readBits(buf, 30, 0xFF) & 3u);  // past the end reads 0
    // Nine bits reach into the second byte, so the expected count is 2.
    EXPECT_EQ(bitstream::byteOffset(9), 2u);
    // Out-of-range bounds are clamped to the buffer, giving all four bytes.
    EXPECT_EQ(bitstream::slice(buf, -5, 99).size(), 4u);
    EXPECT_EQ(bitstream::slice(buf, 2).size(), 2u);
}

TEST(Huffman, CanonicalCodesOfRfcExample) {
    // RFC 1951 3.2.2: lengths (3,3,3,3,3,2,4,4) give F=00, A=010 ... G=1110, H=1111.
    std::vector<std::uint8_t> lens = {3, 3, 3, 3, 3, 2, 4, 4};
    auto codes = huffman::buildMap(lens, 15, false);
    const unsigned expect[] = {0b010, 0b011, 0b100, 0b101, 0b110, 0b00, 0b1110, 0b1111};
    // Codes are returned bit-reversed, since DEFLATE packs Huffman codes most-significant bit
    // first into a least-significant-first stream.
    for (std::size_t s = 0; s < lens.size(); ++s) EXPECT_EQ(codes[s], bitstream::reverse(expect[s], lens[s])) << s;
    // With the table flag and 4 bits, every index whose low bits equal a reversed code holds
    // symbol * 16 + length. For example, F (symbol 5, code 00, length 2) fills indices 0, 4, 8 and
    // 12 with 82.
    auto table = huffman::buildMap(lens, 4, true);
    ASSERT_EQ(table.size(), 16u);
    for (std::size_t s = 0; s < lens.size(); ++s) {
        unsigned r = bitstream::reverse(expect[s], lens[s]);
        for (unsigned hi = 0; hi < (16u >> lens[s]); ++hi)
            EXPECT_EQ(table[r | (hi << lens[s])], s * 16 + lens[s]);
    }
}

TEST(Huffman, TreeGivesOptimalCompleteCode) {
    std::vector<std::uint32_t> f = {5, 0, 9, 12, 13, 16, 45};
    auto t = huffman::buildTree(f, 15);
    ASSERT_EQ(t.lengths.size(), 7u);
    // A symbol with weight 0 gets no code.
    EXPECT_EQ(t.lengths[1], 0);
    EXPECT_EQ(huffman::kraft(t.lengths), huffman::Kraft::Complete);
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < f.size(); ++i) cost += std::uint64_t{f[i]} * t.lengths[i];
    EXPECT_EQ(cost, 224u);  // the textbook optimum for these weights
    // The heaviest weight, 45 out of 100, gets a one-bit code.
    EXPECT_EQ(t.lengths[6], 1);
    // Symbol 0 has the smallest nonzero weight, 5.
    EXPECT_EQ(t.leastFrequentLength, t.lengths[0]);
}

TEST(Huffman, SingleAndNoSymbol) {
    std::vector<std::uint32_t> one(30, 0);
    one[7] = 3;
    auto t = huffman::buildTree(one, 15);
    // The lengths stop at the last used symbol, index 7, and a lone symbol still gets a one-bit
    // code.
    ASSERT_EQ(t.lengths.size(), 8u);
    EXPECT_EQ(t.lengths[7], 1);
    // All weights zero give an empty length list.
    EXPECT_TRUE(huffman::buildTree(std::vector<std::uint32_t>(30, 0), 15).lengths.empty());
}

TEST(Huffman, FibonacciWeightsAreLengthLimited) {
    // Fibonacci frequencies make the plain Huffman tree as deep as there are symbols.
    std::vector<std::uint32_t> f(25);
    f[0] = f[1] = 1;
    for (std::size_t i = 2; i < f.size(); ++i) f[i] = f[i - 1] + f[i - 2];
    // For each limit the longest code equals the limit, the code stays complete, and heavier
    // symbols never get longer codes.
    for (unsigned limit : {7u, 15u}) {
        auto t = huffman::buildTree(f, limit);
        unsigned longest = 0;
        for (auto l : t.lengths) longest = std::max<unsigned>(longest, l);
        EXPECT_EQ(longest, limit);
        EXPECT_EQ(huffman::kraft(t.lengths), huffman::Kraft::Complete) << limit;
        for (std::size_t i = 1; i < f.size(); ++i) EXPECT_LE(t.lengths[i], t.lengths[i - 1]);
    }
}

TEST(Huffman, KraftTellsOverAndUnder) {
    // Three one-bit codes sum to 1.5, more than 1; lengths 1 and 2 sum to 0.75; lengths 1, 2 and 2
    // sum to exactly 1.
    EXPECT_EQ(huffman::kraft(std::vector<std::uint8_t>{1, 1, 1}), huffman::Kraft::OverSubscribed);
    EXPECT_EQ(huffman::kraft(std::vector<std::uint8_t>{1, 2}), huffman::Kraft::Incomplete);
    EXPECT_EQ(huffman::kraft(std::vector<std::uint8_t>{1, 2, 2}), huffman::Kraft::Complete);
}

}  // namespace
}  // namespace oru::deflate
