// Hostile and broken streams: each gets its code and message, never a crash or a hang.
#include <gtest/gtest.h>

#include "deflate/deflate.h"
#include "deflate/tests/bit_builder.h"
#include "deflate/tests/expect_error.h"
#include "deflate/tests/test_data.h"

namespace oru::deflate {
namespace {

using testing::BitBuilder;
using testing::expectError;
using testing::fixedLiteral;

// A fixed block: literal 'a', then a match of length 3 at `distance`, then end of block.
Bytes fixedMatch(unsigned distanceCode) {
    BitBuilder b;
    b.bits(1, 1);           // BFINAL
    b.bits(1, 2);           // BTYPE 01: fixed codes
    fixedLiteral(b, 'a');   // literal 'a'
    fixedLiteral(b, 257);   // length 3
    b.code(distanceCode, 5);  // distance code (0 = distance 1, 1 = distance 2)
    fixedLiteral(b, 256);   // end of block
    return b.bytes();
}

// A dynamic block whose literal code has symbol 0 and end-of-block at length 2 (codes 00 and 01;
// 10 and 11 reach nothing) and no distance codes, followed by the given data bits.
BitBuilder incompleteLiteralBlock() {
    BitBuilder b;
    b.bits(1, 1);   // BFINAL
    b.bits(2, 2);   // BTYPE 10: dynamic
    b.bits(0, 5);   // HLIT - 257 = 0
    b.bits(0, 5);   // HDIST - 1 = 0
    b.bits(12, 4);  // HCLEN - 4 = 12: lengths for 16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2
    const unsigned order[16] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2};
    for (unsigned s : order) b.bits(s == 0 || s == 2 ? 1 : 0, 3);  // code-length code: 0 -> "0", 2 -> "1"
    b.code(1, 1);                                  // literal 0: length 2
    for (int i = 1; i < 256; ++i) b.code(0, 1);    // literals 1..255: length 0
    b.code(1, 1);                                  // end of block: length 2
    b.code(0, 1);                                  // distance 0: length 0
    return b;
}

TEST(InflateHostile, ValidHandBuiltStreamsDecode) {
    EXPECT_EQ(inflateSync(fixedMatch(0)), to_bytes("aaaa"));
    BitBuilder b = incompleteLiteralBlock();
    b.code(0, 2).code(1, 2);  // literal 0, end of block
    EXPECT_EQ(inflateSync(b.bytes()), Bytes{0});
}

TEST(InflateHostile, DistanceBeforeTheStart) {
    expectError([] { inflateSync(fixedMatch(1)); }, "EBADDISTANCE", 3, "invalid distance");
}

TEST(InflateHostile, BlockTypeThree) {
    BitBuilder b;
    b.bits(1, 1).bits(3, 2).byte(0);  // BFINAL, BTYPE 11
    expectError([&] { inflateSync(b.bytes()); }, "EBADBLOCK", 1, "invalid block type");
}

TEST(InflateHostile, StoredLenNlenMismatch) {
    BitBuilder b;
    b.bits(1, 1).bits(0, 2).align();  // BFINAL, stored
    b.bits(5, 16).bits(0, 16);        // LEN 5, NLEN 0 (should be 0xFFFA)
    for (int i = 0; i < 5; ++i) b.byte('x');
    expectError([&] { inflateSync(b.bytes()); }, "EBADSTREAM", 8, "stored block LEN/NLEN mismatch");
}

TEST(InflateHostile, LiteralSymbols286And287AndDistance30) {
    for (unsigned sym : {286u, 287u}) {
        BitBuilder b;
        b.bits(1, 1).bits(1, 2);
        fixedLiteral(b, sym);
        b.byte(0).byte(0);
        expectError([&] { inflateSync(b.bytes()); }, "EBADSYMBOL", 2, "invalid length/literal");
    }
    expectError([] { inflateSync(fixedMatch(30)); }, "EBADDISTANCE", 3, "invalid distance");
    expectError([] { inflateSync(fixedMatch(31)); }, "EBADDISTANCE", 3, "invalid distance");
}

TEST(InflateHostile, BadDynamicHeaders) {
    struct Case {
        const char* name;
        Bytes stream;
        const char* message;
    };
    std::vector<Case> cases;
    {
        BitBuilder b;
        b.bits(1, 1).bits(2, 2);
        b.bits(30, 5);  // HLIT = 287: more than 286
        b.bits(0, 5).bits(0, 4).byte(0).byte(0);
        cases.push_back({"hlit", b.bytes(), "too many length/distance codes"});
    }
    {
        BitBuilder b;
        b.bits(1, 1).bits(2, 2).bits(0, 5);
        b.bits(30, 5);  // HDIST = 31: more than 30
        b.bits(0, 4).byte(0).byte(0);
        cases.push_back({"hdist", b.bytes(), "too many length/distance codes"});
    }
    {
        BitBuilder b;
        b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5);
        b.bits(0, 4);                                   // HCLEN = 4: symbols 16, 17, 18, 0
        b.bits(1, 3).bits(1, 3).bits(1, 3).bits(0, 3);  // three codes of length 1: over-subscribed
        b.byte(0).byte(0);
        cases.push_back({"over-subscribed code-length code", b.bytes(), "invalid code-length code"});
    }
    {
        BitBuilder b;
        b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5);
        b.bits(0, 4);                                   // HCLEN = 4: symbols 16, 17, 18, 0
        b.bits(1, 3).bits(0, 3).bits(0, 3).bits(1, 3);  // 0 -> "0", 16 -> "1"
        b.code(1, 1).bits(0, 2);                        // symbol 16 first: repeat of nothing
        b.byte(0).byte(0);
        cases.push_back({"repeat first", b.bytes(), "code-length repeat with no previous length"});
    }
    {
        BitBuilder b;
        b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5);  // 257 + 1 = 258 lengths
        b.bits(0, 4);                                   // HCLEN = 4
        b.bits(0, 3).bits(0, 3).bits(1, 3).bits(1, 3);  // 0 -> "0", 18 -> "1"
        b.code(1, 1).bits(127, 7);                      // 138 zeros
        b.code(1, 1).bits(127, 7);                      // 138 more: 276 > 258
        b.byte(0).byte(0);
        cases.push_back({"repeat overrun", b.bytes(), "code-length repeat overruns the table"});
    }
    {
        BitBuilder b;
        b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5);
        b.bits(0, 4);                                   // HCLEN = 4
        b.bits(0, 3).bits(0, 3).bits(0, 3).bits(1, 3);  // only symbol 0 has a code ("0")
        b.code(1, 1).byte(0).byte(0);                   // "1" reaches nothing
        cases.push_back({"unreached code-length code", b.bytes(), "invalid code-length code"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectError([&] { inflateSync(c.stream); }, "EBADSTREAM", 8, c.message);
    }
}

TEST(InflateHostile, UnreachedLiteralCode) {
    BitBuilder b = incompleteLiteralBlock();
    b.code(0, 2).code(3, 2).byte(0).byte(0);  // literal 0, then "11", which no code reaches
    expectError([&] { inflateSync(b.bytes()); }, "EBADSYMBOL", 2, "invalid length/literal");
}

TEST(InflateHostile, OverSubscribedLiteralCode) {
    BitBuilder b;
    b.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5);
    b.bits(14, 4);  // HCLEN - 4 = 14: lengths for 16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2,14,1
    const unsigned order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (unsigned s : order) b.bits(s == 0 || s == 1 ? 1 : 0, 3);  // 0 -> "0", 1 -> "1"
    for (int i = 0; i < 3; ++i) b.code(1, 1);    // literals 0, 1, 2: length 1 (three 1-bit codes)
    for (int i = 3; i < 258; ++i) b.code(0, 1);  // the rest: 0
    b.byte(0).byte(0);
    expectError([&] { inflateSync(b.bytes()); }, "EBADSYMBOL", 2, "invalid length/literal");
}

TEST(InflateHostile, TruncatedAtEveryLengthIsEndOfInput) {
    Bytes in = testing::mixed(12000);
    for (int level : {0, 1, 6}) {
        DeflateOptions o;
        o.level = level;
        Bytes z = deflateSync(in, o);
        for (std::size_t cut = 1; cut < z.size(); cut += (level == 0 ? 37 : 1)) {
            ByteView part(z.data(), cut);
            try {
                inflateSync(part);
                FAIL() << "cut " << cut;
            } catch (const Error& e) {
                ASSERT_EQ(e.code(), "EEOF") << "cut " << cut << ": " << e.what();
                ASSERT_STREQ(e.what(), "unexpected EOF");
            }
        }
    }
}

TEST(InflateHostile, BombStopsAtTheLimitQuickly) {
    Bytes zeros(8 << 20, 0);
    Bytes z = deflateSync(zeros);
    EXPECT_LT(z.size(), 40000u);  // over 200:1
    InflateOptions o;
    o.maxOutput = 1 << 20;
    expectError([&] { inflateSync(z, o); }, "EMAXOUT", 7, "output limit exceeded");
}

TEST(InflateHostile, EndlessEmptyBlocksEndWithTheInput) {
    // Non-final empty fixed blocks (10 bits each) and no final one.
    BitBuilder b;
    for (int i = 0; i < 10000; ++i) b.bits(0, 1).bits(1, 2).code(0, 7);
    expectError([&] { inflateSync(b.bytes()); }, "EEOF", 0, "unexpected EOF");
}

}  // namespace
}  // namespace oru::deflate
