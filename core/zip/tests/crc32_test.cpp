/*
 * Tests for the CRC-32 functions. They compare results against fixed check values and a
 * bit-at-a-time reference written from the definition. They also check that feeding bytes piece by
 * piece through the accumulator, or continuing from a previous value, gives the same result as one
 * pass. Finally they require the CPU-specific path to agree with the table method at every offset
 * and length tried.
 */
#include "zip/crc32.h"

#include <gtest/gtest.h>

#include "deflate/tests/test_data.h"

namespace oru::zip {
namespace {

TEST(Crc32, KnownValues) {
    EXPECT_EQ(crc32(as_bytes("123456789")), 0xCBF43926u);  // the check value of CRC-32/ISO-HDLC
    EXPECT_EQ(crc32(as_bytes("")), 0u);
    EXPECT_EQ(crc32(as_bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    EXPECT_EQ(crc32Table(Bytes(32, 0)), 0x190A55ADu);
    EXPECT_EQ(crc32Table(Bytes(32, 0xFF)), 0xFF6CAB0Bu);
}

// Bit at a time, straight from the definition.
std::uint32_t reference(ByteView data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (auto b : data) {
        c ^= b;
        // Reflected form: each step drops the low bit, and when that bit was 1 it XORs in the
        // reflected polynomial.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

TEST(Crc32, TableMethodMatchesTheDefinitionOnShortAndLaneSizedInputs) {
    Bytes data = deflate::testing::randomBytes(20000, 3);
    // The lengths straddle the 16-byte step of the table method. The subspan(1) check repeats each
    // case starting one byte later.
    for (std::size_t n : {1u, 15u, 16u, 17u, 255u, 3071u, 3072u, 3073u, 3088u, 9999u, 20000u}) {
        ByteView v(data.data(), n);
        EXPECT_EQ(crc32Table(v), reference(v)) << n;
        EXPECT_EQ(crc32Table(v.subspan(1)), reference(v.subspan(1))) << n;
    }
    // Continuing from a previous value equals one pass over both parts.
    ByteView all(data);
    // The CRC of the first 7000 bytes is passed as `previous` for the rest of the data.
    EXPECT_EQ(crc32Table(all.subspan(7000), crc32Table(all.subspan(0, 7000))), reference(all));
}

TEST(Crc32, AccumulatorOverPiecesEqualsOneCall) {
    Bytes data = deflate::testing::mixed(100000);
    Crc32 acc;
    std::size_t step = 1;
    // The step sizes run 1, 4, 13, 40, 121, 364, 93, and so on, staying between 1 and 1000. The
    // last piece is clipped by min.
    for (std::size_t i = 0; i < data.size(); i += step, step = step * 3 % 1000 + 1)
        acc.append(ByteView(data).subspan(i, std::min(step, data.size() - i)));
    EXPECT_EQ(acc.get(), crc32(data));
    // A fresh accumulator complements the all-ones register to 0, matching the CRC of empty input.
    EXPECT_EQ(Crc32().get(), 0u);
}

TEST(Crc32, FastPathAgreesWithTheTableAtEveryLengthAndAlignment) {
    if (!crc32HasFastPath()) GTEST_SKIP() << "no CPU-specific path on this machine";
    Bytes data = deflate::testing::randomBytes(5000);
    for (std::size_t off = 0; off < 17; ++off)
        for (std::size_t len = 0; len + off <= 700; len += (len < 200 ? 1 : 37)) {
            ByteView v(data.data() + off, len);
            ASSERT_EQ(crc32(v), crc32Table(v)) << off << " " << len;
            ASSERT_EQ(crc32(v, 0x12345678u), crc32Table(v, 0x12345678u)) << off << " " << len;
        }
    EXPECT_EQ(crc32(data), crc32Table(data));
}

}  // namespace
}  // namespace oru::zip
