/*
 * Tests the push-based InflateStream and DeflateStream against the one-shot inflateSync and
 * deflateSync. Each stream gets an OnData callback, here built by Collected, which appends every
 * piece, counts the calls and checks that no piece follows one flagged final. Input goes through
 * push in chunks, with final set on the last push. The tests then compare the collected bytes with
 * the one-shot result and check ended, rest, flush, output limits, dictionaries, and the errors
 * raised for pushes after the end or without a handler.
 */
#include <gtest/gtest.h>

#include "deflate/deflate.h"
#include "deflate/tests/expect_error.h"
#include "deflate/tests/test_data.h"

namespace oru::deflate {
namespace {

using testing::expectError;

// Holds the state the sink lambda writes to; the lambda captures this, so a Collected must outlive
// any stream that uses its sink.
struct Collected {
    Bytes bytes;
    int calls = 0;
    bool sawFinal = false;
    OnData sink() {
        return [this](ByteView b, bool final) {
            bytes.insert(bytes.end(), b.begin(), b.end());
            ++calls;
            EXPECT_FALSE(sawFinal);  // nothing after the final piece
            sawFinal = final;
        };
    }
};

// Splits z into pieces of chunk bytes, the last possibly shorter, and sets final on the push that
// ends at z.size(). For 10 bytes and chunk 4 the pushes are 4, 4 and 2, with the last one final.
// An empty z makes no push at all.
Bytes inflateInChunks(ByteView z, std::size_t chunk, Collected& c, const InflateStreamOptions& o = {}) {
    InflateStream s(o, c.sink());
    for (std::size_t i = 0; i < z.size(); i += chunk) {
        std::size_t n = std::min(chunk, z.size() - i);
        s.push(z.subspan(i, n), i + n == z.size());
    }
    return c.bytes;
}

TEST(InflateStream, AnyChunkingGivesTheOneShotResult) {
    Bytes in = testing::mixed(150000);
    for (int level : {0, 1, 6}) {
        DeflateOptions o;
        o.level = level;
        Bytes z = deflateSync(in, o);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, z.size()}) {
            if (chunk == 1 && level == 6) continue;  // covered by the level-1 run; keeps the test quick
            Collected c;
            EXPECT_EQ(inflateInChunks(z, chunk, c), in) << level << " " << chunk;
            EXPECT_TRUE(c.sawFinal);
        }
    }
}

TEST(InflateStream, OneBytePerPushEqualsOneShot) {
    Bytes in = testing::markupText(20000);
    Bytes z = deflateSync(in);
    Collected c;
    EXPECT_EQ(inflateInChunks(z, 1, c), in);
    EXPECT_EQ(c.calls, static_cast<int>(z.size()));  // ondata runs on every push, even with nothing new
}

TEST(InflateStream, RestAndEndedAfterTheData) {
    Bytes in = testing::markupText(5000);
    Bytes z = deflateSync(in);
    z.insert(z.end(), {'t', 'a', 'i', 'l'});
    Collected c;
    InflateStream s(c.sink());
    // Ten bytes do not finish the stream, so ended stays false and no trailing bytes are reported
    // yet.
    s.push(ByteView(z.data(), 10));
    EXPECT_FALSE(s.ended());
    EXPECT_TRUE(s.rest().empty());
    s.push(ByteView(z.data() + 10, z.size() - 10));
    EXPECT_TRUE(s.ended());
    // Bytes after the end of the deflate data are kept as rest and are not decoded.
    EXPECT_EQ(s.rest(), to_bytes("tail"));
    // One empty final push after the end is accepted; a second one fails with ESTREAMEND.
    s.push({}, true);
    EXPECT_EQ(c.bytes, in);
    expectError([&] { s.push({}, true); }, "ESTREAMEND", 4, "stream finished");
}

TEST(InflateStream, FinalPushInsideTheDataIsEndOfInput) {
    Bytes z = deflateSync(testing::markupText(5000));
    Collected c;
    InflateStream s(c.sink());
    // Marking the push final while one byte of the stream is still missing gives EEOF instead of
    // waiting for more input.
    expectError([&] { s.push(ByteView(z.data(), z.size() - 1), true); }, "EEOF", 0, "unexpected EOF");
}

TEST(InflateStream, NoHandler) {
    InflateStream s(OnData{});
    // A default-constructed OnData is empty, and push refuses it with ENOHANDLER.
    expectError([&] { s.push(Bytes{1}); }, "ENOHANDLER", 5, "no stream handler");
}

TEST(InflateStream, LimitAndDictionary) {
    Bytes dict = testing::markupText(10000, 4);
    Bytes in(dict.begin() + 100, dict.begin() + 9000);
    DeflateOptions d;
    d.dictionary = dict;
    Bytes z = deflateSync(in, d);
    InflateStreamOptions o;
    o.dictionary = dict;
    Collected ok;
    EXPECT_EQ(inflateInChunks(z, 3, ok, o), in);
    // With the limit one byte below the input size, the same chunked decode must fail with
    // EMAXOUT.
    o.maxOutput = in.size() - 1;
    Collected over;
    expectError([&] { inflateInChunks(z, 3, over, o); }, "EMAXOUT", 7, "output limit exceeded");
}

TEST(InflateStream, LongStreamKeepsWorkingAcrossTheWindow) {
    // Matches reach back nearly 32 KiB across many pushes.
    Bytes unit = testing::randomBytes(32000, 5);
    Bytes in;
    for (int i = 0; i < 20; ++i) in.insert(in.end(), unit.begin(), unit.end());
    Bytes z = deflateSync(in);
    EXPECT_LT(z.size(), 40000u);
    Collected c;
    EXPECT_EQ(inflateInChunks(z, 1000, c), in);
}

TEST(DeflateStream, ChunksOfAnySizeInflateToTheInput) {
    Bytes in = testing::mixed(300000);
    for (int level : {0, 1, 6}) {
        for (std::size_t chunk : {std::size_t{1000}, std::size_t{70000}, in.size()}) {
            DeflateOptions o;
            o.level = level;
            Collected c;
            DeflateStream s(o, c.sink());
            for (std::size_t i = 0; i < in.size(); i += chunk)
                s.push(ByteView(in).subspan(i, std::min(chunk, in.size() - i)), false);
            s.push({}, true);
            EXPECT_TRUE(c.sawFinal);
            EXPECT_EQ(inflateSync(c.bytes), in) << level << " " << chunk;
        }
    }
}

TEST(DeflateStream, OnePushEqualsOneShot) {
    Bytes in = testing::markupText(50000);
    Collected c;
    DeflateStream s(c.sink());
    s.push(in, true);
    EXPECT_EQ(c.bytes, deflateSync(in));
    // A single final push gives exactly one output call, with the same bytes as deflateSync.
    EXPECT_EQ(c.calls, 1);
}

TEST(DeflateStream, FlushMakesEverythingSoFarDecodable) {
    Bytes a = testing::markupText(3000, 1), b = testing::markupText(3000, 2);
    for (int level : {0, 6}) {
        DeflateOptions o;
        o.level = level;
        Collected c;
        DeflateStream s(o, c.sink());
        s.push(a);
        s.flush();
        s.flush();  // an empty flush: at levels 1-9 an empty fixed block pushes out the carried bits
        // What is out so far decodes to a (the stream is not finished, so a stream decoder is used).
        Collected partial;
        InflateStream is(partial.sink());
        is.push(c.bytes);
        // The output so far has no final block, so the decoder has not ended, yet it has already
        // emitted all of a.
        EXPECT_FALSE(is.ended());
        EXPECT_EQ(partial.bytes, a) << level;
        s.push(b, true);
        Bytes both = a;
        both.insert(both.end(), b.begin(), b.end());
        EXPECT_EQ(inflateSync(c.bytes), both) << level;
    }
}

TEST(DeflateStream, RefusesWorkAfterFinalAndWithoutHandler) {
    Collected c;
    DeflateStream s(c.sink());
    s.push(Bytes{1, 2, 3}, true);
    // After the final push, both push and flush fail with ESTREAMEND.
    expectError([&] { s.push(Bytes{4}); }, "ESTREAMEND", 4, "stream finished");
    expectError([&] { s.flush(); }, "ESTREAMEND", 4, "stream finished");
    DeflateStream none(OnData{});
    expectError([&] { none.push(Bytes{4}); }, "ENOHANDLER", 5, "no stream handler");
}

TEST(DeflateStream, DictionaryPrimesTheWindow) {
    Bytes dict = testing::markupText(20000, 8);
    Bytes in(dict.begin() + 5000, dict.begin() + 15000);
    DeflateOptions o;
    o.dictionary = dict;
    Collected c;
    DeflateStream s(o, c.sink());
    s.push(in, true);
    InflateOptions io;
    io.dictionary = dict;
    EXPECT_EQ(inflateSync(c.bytes, io), in);
    // in is copied from inside the dictionary, so it encodes as a few long matches into the primed
    // window and stays under 200 bytes.
    EXPECT_LT(c.bytes.size(), 200u);
}

}  // namespace
}  // namespace oru::deflate
