/*
 * Tests the LZ77 token encoder by expanding its tokens back into bytes and comparing them with the
 * input. Tokens come in pairs in a flat int32 array: a zero first value means the second is a
 * literal byte, and otherwise the first is a match length and the second a distance. Each test
 * sets options, runs encodeTokens or the incremental Scanner, and checks token properties
 * alongside the round trip.
 */
#include "deflate/lz77.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "deflate/tests/test_data.h"

namespace oru::deflate {
namespace {

// Expands tokens and checks every match against the rules of the format.
Bytes expand(const lz77::TokenList& t, ByteView prefix = {}) {
    // Output starts with the prefix, so matches whose distance reaches into a dictionary resolve
    // against it.
    Bytes out(prefix.begin(), prefix.end());
    for (std::size_t i = 0; i < t.count; ++i) {
        int a = t.tokens[2 * i], b = t.tokens[2 * i + 1];
        if (a == 0) {
            out.push_back(static_cast<std::uint8_t>(b));
            continue;
        }
        // Length must be 3 to 258, and distance must be at least 1 and reach no further back than
        // the bytes already produced; these are non-fatal checks, so expansion carries on after a
        // failure.
        EXPECT_GE(a, 3);
        EXPECT_LE(a, 258);
        EXPECT_GE(b, 1);
        EXPECT_LE(static_cast<std::size_t>(b), out.size());
        // Copies one byte at a time so an overlapping match works: after 'a', distance 1 with
        // length 4 appends 'aaaa'.
        for (int k = 0; k < a; ++k) out.push_back(out[out.size() - static_cast<std::size_t>(b)]);
    }
    return out;
}

TEST(Lz77, TokensRebuildTheInputWithEveryOption) {
    Bytes data = testing::mixed(100000);
    struct Case {
        const char* name;
        lz77::Options o;
    };
    lz77::Options lazy;
    lazy.lazy = true;
    lazy.goodLength = 8;
    lz77::Options skip;
    skip.chainSkip = true;
    skip.minMatch = 3;
    skip.windowBits = 15;
    lz77::Options custom;
    custom.hashFn = [](const std::uint8_t* b) { return std::uint32_t{b[0]} * 31 + b[1]; };
    for (const auto& c : {Case{"default", lz77::DEFAULT}, Case{"lazy", lazy}, Case{"chainSkip", skip},
                          Case{"hashFn", custom}}) {
        auto t = lz77::encodeTokens(data, c.o);
        // Pure literals would give one token per byte, so fewer tokens than half the input shows
        // that matches replaced runs of bytes.
        EXPECT_LT(t.count, data.size() / 2) << c.name;  // it did find matches
        EXPECT_EQ(expand(t), data) << c.name;
    }
}

TEST(Lz77, WindowBitsBoundTheDistance) {
    Bytes data = testing::markupText(200000);
    lz77::Options o;
    o.windowBits = 15;
    o.minMatch = 3;
    auto t = lz77::encodeTokens(data, o);
    for (std::size_t i = 0; i < t.count; ++i)
        if (t.tokens[2 * i]) {
            // windowBits 15 gives a window of 2^15 bytes, and the test holds every distance to
            // 2^15 - 1 = 32767.
            ASSERT_LE(t.tokens[2 * i + 1], 32767);
        }
    EXPECT_EQ(expand(t), data);
}

TEST(Lz77, StartPrimesTheChainsWithADictionary) {
    Bytes dict = testing::markupText(5000, 11);
    Bytes all = dict;
    all.insert(all.end(), dict.begin(), dict.begin() + 1000);
    lz77::Options o;
    // start marks the first dict.size() bytes as already seen: they feed the match chains but get
    // no tokens, which is why expand receives dict as its prefix.
    o.start = dict.size();
    auto t = lz77::encodeTokens(all, o);
    EXPECT_LE(t.count, 40u);  // the copy is found in the primed window (1000 literals otherwise)
    EXPECT_EQ(expand(t, dict), all);
}

TEST(Lz77, RunOfOneByteIsLongMatchesAtDistanceOne) {
    Bytes data(1000, 'a');
    lz77::Options o;
    o.minMatch = 3;
    auto t = lz77::encodeTokens(data, o);
    ASSERT_GE(t.count, 2u);
    // The first byte has nothing behind it, so it is a literal; the run after it is covered by
    // maximum-length matches of 258 at distance 1.
    EXPECT_EQ(t.tokens[0], 0);
    EXPECT_EQ(t.tokens[2], 258);
    EXPECT_EQ(t.tokens[3], 1);
    EXPECT_EQ(expand(t), data);
}

TEST(Lz77, FillStopsAtTheBufferAndHoldsTheMatch) {
    Bytes data = testing::markupText(20000);
    lz77::Scanner s(data, lz77::DEFAULT);
    std::vector<std::int32_t> tokens(2 * 7);
    lz77::TokenList all;
    while (!s.done()) {
        // fill writes at most 7 token pairs into the 14-slot buffer, and only the first n pairs
        // are appended.
        std::size_t n = s.fill(tokens.data(), 7);
        ASSERT_LE(n, 7u);
        all.tokens.insert(all.tokens.end(), tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(2 * n));
        all.count += n;
    }
    EXPECT_EQ(expand(all), data);
}

TEST(Lz77, SmallTokenBufferIsRefused) {
    Bytes data(100, 1);
    std::vector<std::int32_t> small(10);
    try {
        // A caller-supplied buffer of 10 ints is too small for 100 bytes, so the call must throw
        // invalid_argument with exactly this message.
        lz77::encodeTokens(data, lz77::DEFAULT, small);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "lz77.encodeTokens: tokens buffer too small");
    }
}

}  // namespace
}  // namespace oru::deflate
