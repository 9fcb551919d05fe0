/*
 * Tests deflateSync and inflateSync end to end. The cases are: round trips at every level, with
 * and without lazy matching; output size by level; the exact bytes for empty input and for splits
 * into stored blocks; clamping of out-of-range levels; dictionaries on both sides; the mem option;
 * length-limited codes for skewed input. On the inflate side they cover maxOutput limits, caller
 * buffers of exact and short size, and bytes after the final block.
 */
#include "deflate/deflate.h"

#include <gtest/gtest.h>

#include "deflate/bitstream.h"
#include "deflate/tests/expect_error.h"
#include "deflate/tests/test_data.h"

namespace oru::deflate {
namespace {

using testing::expectError;

TEST(Deflate, RoundTripsAtEveryLevelAndSize) {
    // The inputs are empty, one byte, a run, text, random bytes and mixed data, so stored, fixed
    // and dynamic blocks all get exercised.
    const std::vector<Bytes> inputs = {Bytes{}, Bytes{'x'}, Bytes(300, 'a'), testing::markupText(1000),
                                       testing::randomBytes(70000), testing::mixed(150000)};
    for (int level = 0; level <= 9; ++level)
        for (bool lazy : {false, true})
            for (const auto& in : inputs) {
                DeflateOptions o;
                o.level = level;
                o.lazy = lazy;
                Bytes z = deflateSync(in, o);
                ASSERT_EQ(inflateSync(z), in) << "level " << level << " lazy " << lazy << " size " << in.size();
            }
}

TEST(Deflate, HigherLevelsCompressSmaller) {
    Bytes in = testing::mixed(200000);
    auto size = [&](int level) {
        DeflateOptions o;
        o.level = level;
        return deflateSync(in, o).size();
    };
    EXPECT_LT(size(1), in.size() / 2);
    EXPECT_LE(size(6), size(1));
    // Level 9 may come out at most one percent larger than level 6.
    EXPECT_LE(size(9), size(6) + size(6) / 100);
    EXPECT_GT(size(0), in.size());  // stored blocks add their headers
}

TEST(Deflate, EmptyInputGivesTheShortestValidStream) {
    DeflateOptions stored;
    stored.level = 0;
    // One stored block: byte 0x01 holds BFINAL = 1 and BTYPE = 00, followed by LEN = 0 and NLEN =
    // 0xFFFF, both little-endian.
    EXPECT_EQ(deflateSync({}, stored), (Bytes{0x01, 0x00, 0x00, 0xFF, 0xFF}));
    // The expected 0x03 0x00 comes from BFINAL 1 and BTYPE 01 (bits 1, 1, 0, value 3), followed by
    // the seven zero bits of end-of-block: 10 bits, padded to two bytes.
    for (int level = 1; level <= 9; ++level) {
        DeflateOptions o;
        o.level = level;
        EXPECT_EQ(deflateSync({}, o), (Bytes{0x03, 0x00})) << level;  // fixed block with end-of-block only
    }
}

TEST(Deflate, LevelZeroSplitsIntoStoredBlocksOf65535) {
    Bytes in = testing::randomBytes(65536 * 2);
    DeflateOptions o;
    o.level = 0;
    Bytes z = deflateSync(in, o);
    // 131072 bytes need 65535 + 65535 + 2, and each stored block adds 5 header bytes.
    ASSERT_EQ(z.size(), in.size() + 3 * 5);  // three blocks: 65535, 65535, 2
    EXPECT_EQ(z[0], 0x00);  // not final, stored
    // LEN is little-endian in bytes 1 and 2 of the block.
    EXPECT_EQ(z[1] | (z[2] << 8), 65535);
    std::size_t second = 5 + 65535;
    EXPECT_EQ(z[second], 0x00);
    std::size_t third = second + 5 + 65535;
    EXPECT_EQ(z[third], 0x01);  // final
    EXPECT_EQ(z[third + 1] | (z[third + 2] << 8), 2);
    EXPECT_EQ(inflateSync(z), in);
}

TEST(Deflate, LevelIsClamped) {
    Bytes in = testing::markupText(5000);
    DeflateOptions high, low;
    high.level = 42;
    low.level = -3;
    EXPECT_EQ(inflateSync(deflateSync(in, high)), in);
    // Level -3 acts as level 0: a single stored block with 5 bytes of overhead.
    EXPECT_EQ(deflateSync(in, low).size(), in.size() + 5);  // stored
}

TEST(Deflate, DictionaryIsUsedOnBothSides) {
    Bytes dict = testing::markupText(40000, 5);
    // The input is a copy of dictionary bytes 20000 to 26000, so the compressor can match it at a
    // distance of about 20000 into the dictionary.
    Bytes in(dict.begin() + 20000, dict.begin() + 26000);
    DeflateOptions o;
    o.dictionary = dict;
    Bytes z = deflateSync(in, o);
    EXPECT_LT(z.size(), 100u);  // one long match into the dictionary
    InflateOptions io;
    io.dictionary = dict;
    EXPECT_EQ(inflateSync(z, io), in);
    Bytes out(in.size());
    // The caller-buffer overload returns the number of bytes written, and the dictionary applies
    // there too.
    EXPECT_EQ(inflateSync(z, out, io), in.size());
    EXPECT_EQ(out, in);
    // Without the dictionary the first match reaches before the start.
    expectError([&] { inflateSync(z); }, "EBADDISTANCE", 3, "invalid distance");
}

TEST(Deflate, MemOptionChangesHashSizeOnly) {
    Bytes in = testing::mixed(100000);
    // Each mem value must still produce a stream that inflates back to the input.
    for (int mem : {1, 9, 20}) {
        DeflateOptions o;
        o.mem = mem;
        EXPECT_EQ(inflateSync(deflateSync(in, o)), in) << mem;
    }
}

TEST(Deflate, RunOfOneByteIsTiny) {
    Bytes in(1 << 20, 'z');
    Bytes z = deflateSync(in);
    // The size bound is checked for one mebibyte of a single byte value.
    EXPECT_LT(z.size(), 1100u);
    EXPECT_EQ(inflateSync(z), in);
}

TEST(Deflate, SkewedFrequenciesGetLengthLimitedCodes) {
    // Byte k appears about fib(k) times, so a plain Huffman code would need more than 15 bits;
    // random order keeps matches rare so the literals decide the tree.
    Bytes in;
    std::uint64_t a = 1, b = 1;
    for (int k = 0; k < 26; ++k) {
        // Byte value k * 9 appears a times, with a following the Fibonacci numbers over 26
        // symbols.
        for (std::uint64_t i = 0; i < a; ++i) in.push_back(static_cast<std::uint8_t>(k * 9));
        std::uint64_t c = a + b;
        a = b;
        b = c;
    }
    Bytes r = testing::randomBytes(in.size(), 99);
    // A shuffle that swaps each index i with an index below i + 1, chosen from the seeded random
    // bytes.
    for (std::size_t i = in.size(); i-- > 1;) std::swap(in[i], in[r[i] * 65536u % (i + 1)]);
    for (int level : {1, 6}) {
        DeflateOptions o;
        o.level = level;
        EXPECT_EQ(inflateSync(deflateSync(in, o)), in);
    }
}

TEST(Inflate, EmptyInputIsEmptyOutput) {
    EXPECT_TRUE(inflateSync({}).empty());
    Bytes out(4);
    EXPECT_EQ(inflateSync({}, out), 0u);
}

TEST(Inflate, MaxOutputIsExact) {
    Bytes in = testing::markupText(100000);
    Bytes z = deflateSync(in);
    InflateOptions exact;
    // A limit equal to the output length passes; one byte less fails with EMAXOUT.
    exact.maxOutput = in.size();
    EXPECT_EQ(inflateSync(z, exact), in);
    InflateOptions less;
    less.maxOutput = in.size() - 1;
    expectError([&] { inflateSync(z, less); }, "EMAXOUT", 7, "output limit exceeded");
    InflateOptions zero;
    zero.maxOutput = 0;
    expectError([&] { inflateSync(z, zero); }, "EMAXOUT", 7, "output limit exceeded");
    EXPECT_TRUE(inflateSync(deflateSync({}), zero).empty());  // an empty stream passes a limit of 0
    DeflateOptions stored;
    stored.level = 0;
    // The limit is enforced on stored blocks as well.
    expectError([&] { inflateSync(deflateSync(in, stored), less); }, "EMAXOUT", 7, "output limit exceeded");
}

TEST(Inflate, CallerBufferOfExactSize) {
    Bytes in = testing::mixed(50000);
    for (int level : {0, 1, 6}) {
        DeflateOptions o;
        o.level = level;
        Bytes z = deflateSync(in, o);
        Bytes out(in.size());
        EXPECT_EQ(inflateSync(z, out), in.size());
        EXPECT_EQ(out, in);
        Bytes small(in.size() - 1);
        // A buffer one byte short raises EBADSTREAM rather than truncating the output.
        expectError([&] { inflateSync(z, small); }, "EBADSTREAM", 8, "output exceeds provided buffer");
    }
}

TEST(Inflate, BytesAfterTheFinalBlockAreIgnoredAndCounted) {
    Bytes in = testing::markupText(3000);
    Bytes z = deflateSync(in);
    std::size_t zlen = z.size();
    z.insert(z.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    std::size_t consumed = 0;
    InflateOptions o;
    o.onEnd = [&](std::size_t n) { consumed = n; };
    EXPECT_EQ(inflateSync(z, o), in);
    // onEnd reports the bytes consumed through the final block, not counting the four bytes
    // appended after it.
    EXPECT_EQ(consumed, zlen);
}

}  // namespace
}  // namespace oru::deflate
