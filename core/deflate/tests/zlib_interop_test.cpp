// zlib as the trusted peer: everything we write, zlib inflates to the same bytes; everything zlib
// writes at every level and strategy, we inflate.
#include <gtest/gtest.h>
#include <zlib.h>

#include "deflate/deflate.h"
#include "deflate/tests/test_data.h"

namespace oru::deflate {
namespace {

// Compresses in one deflate call with Z_FINISH; windowBits -15 asks zlib for raw deflate with no
// zlib header or checksum, the same framing that inflateSync and deflateSync use in these tests.
Bytes zlibRawDeflate(ByteView in, int level, int strategy = Z_DEFAULT_STRATEGY, int memLevel = 8) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, -15, memLevel, strategy), Z_OK);
    // deflateBound gives the largest output zlib can produce for this input, plus 16 spare bytes,
    // so one Z_FINISH call is expected to reach Z_STREAM_END.
    Bytes out(deflateBound(&s, in.size()) + 16);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(::deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Returns false when zlib refuses the stream.
bool zlibRawInflate(ByteView in, Bytes& out, std::size_t expected) {
    z_stream s{};
    // -15 again selects raw deflate with a 32 KiB window.
    if (inflateInit2(&s, -15) != Z_OK) return false;
    // One byte more than expected is allotted, so extra output shows up as a size mismatch in the
    // caller or as a stream that did not reach its end.
    out.assign(expected + 1, 0);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    int rc = ::inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
    return rc == Z_STREAM_END;
}

// Empty input, one byte, a long run of zeros, markup, random bytes and a mix of the two, covering
// repetitive and incompressible data.
std::vector<Bytes> inputs() {
    return {Bytes{}, Bytes{'a'}, Bytes(100000, 0), testing::markupText(200000), testing::randomBytes(100000),
            testing::mixed(200000)};
}

TEST(ZlibInterop, ZlibInflatesWhatWeWrite) {
    for (int level = 0; level <= 9; ++level)
        for (bool lazy : {false, true}) {
            // Lazy matching is tried only at levels 3, 6 and 9, never at level 0.
            if (lazy && (level == 0 || level % 3 != 0)) continue;
            for (const auto& in : inputs()) {
                DeflateOptions o;
                o.level = level;
                o.lazy = lazy;
                Bytes z = deflateSync(in, o);
                Bytes back;
                ASSERT_TRUE(zlibRawInflate(z, back, in.size())) << "level " << level << " size " << in.size();
                ASSERT_EQ(back, in) << "level " << level << " size " << in.size();
            }
        }
}

TEST(ZlibInterop, WeInflateWhatZlibWrites) {
    for (const auto& in : inputs()) {
        for (int level = 0; level <= 9; ++level) {
            Bytes z = zlibRawDeflate(in, level);
            ASSERT_EQ(inflateSync(z), in) << "level " << level << " size " << in.size();
        }
        for (int strategy : {Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
            Bytes z = zlibRawDeflate(in, 6, strategy);
            ASSERT_EQ(inflateSync(z), in) << "strategy " << strategy;
        }
        // memLevel 1 gives zlib its smallest internal buffers, which makes it close blocks often,
        // so many block headers get decoded.
        Bytes small = zlibRawDeflate(in, 9, Z_DEFAULT_STRATEGY, 1);  // small blocks, many headers
        ASSERT_EQ(inflateSync(small), in);
        Bytes out(in.size());
        // The overload that takes an output buffer returns the number of bytes written, which must
        // equal the input size.
        ASSERT_EQ(inflateSync(small, out), in.size());
        ASSERT_EQ(out, in);
    }
}

TEST(ZlibInterop, WeInflateZlibSyncFlushedStreams) {
    // Z_SYNC_FLUSH after every small piece: empty stored blocks and short blocks everywhere.
    Bytes in = testing::mixed(100000);
    z_stream s{};
    ASSERT_EQ(deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(in.size() * 2 + 100000);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    for (std::size_t i = 0; i < in.size(); i += 777) {
        std::size_t n = std::min<std::size_t>(777, in.size() - i);
        s.next_in = const_cast<Bytef*>(in.data() + i);
        s.avail_in = static_cast<uInt>(n);
        // Every piece except the last is sync-flushed and must return Z_OK; the last uses Z_FINISH
        // and must return Z_STREAM_END.
        ASSERT_EQ(::deflate(&s, i + n == in.size() ? Z_FINISH : Z_SYNC_FLUSH), i + n == in.size() ? Z_STREAM_END : Z_OK);
    }
    out.resize(s.total_out);
    deflateEnd(&s);
    EXPECT_EQ(inflateSync(out), in);
}

TEST(ZlibInterop, CompressedSizeIsCloseToZlib) {
    Bytes in = testing::mixed(1 << 20);
    std::size_t ours = deflateSync(in).size();
    // Ours may be up to 10% larger: if zlib gives 100000 bytes, ours passes at up to 109999.
    std::size_t theirs = zlibRawDeflate(in, 6).size();
    // A loose bound that catches a broken block coder; the benchmark holds the real budget.
    EXPECT_LT(ours, theirs * 110 / 100) << ours << " vs " << theirs;
}

}  // namespace
}  // namespace oru::deflate
