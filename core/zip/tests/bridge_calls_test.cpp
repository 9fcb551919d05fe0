// The page's deflate, zip and crc32 calls through the bridge dispatcher, with their binary framing.
#include <gtest/gtest.h>

#include "deflate/tests/test_data.h"
#include "wasm/dispatch.h"

namespace {

using oru::Bytes;
using oru::bridge::dispatch;

// Appends the low n bytes of v, least significant first. For example, le(s, 0x0102, 2) appends
// 0x02 and then 0x01. This is the byte order the bridge frames use.
void le(std::string& s, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads n bytes starting at `at` as a little-endian number and advances `at` past them. The loop
// walks from the last byte back to the first, so the first byte ends up in the lowest bits.
std::uint64_t readLe(const std::string& s, std::size_t& at, int n) {
    std::uint64_t v = 0;
    for (int i = n; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    at += static_cast<std::size_t>(n);
    return v;
}

// A deflate request is a level byte, a flags byte, a mem byte, a 4-byte dictionary length (with
// the dictionary, if any), and then the raw data.
TEST(BridgeCalls, DeflateAndInflateRoundTrip) {
    Bytes data = oru::deflate::testing::mixed(50000);
    std::string in;
    in.push_back(static_cast<char>(255));  // default level
    in.push_back(0);                       // no flags
    in.push_back(0);                       // mem
    le(in, 0, 4);                          // no dictionary
    in.append(data.begin(), data.end());
    auto z = dispatch("deflate.deflateSync", in);
    ASSERT_TRUE(z.ok) << z.bytes;
    EXPECT_LT(z.bytes.size(), data.size() / 2);
    // An inflate request is a byte saying whether a limit follows, the 8-byte maxOutput, the
    // 4-byte dictionary length, and then the compressed stream.
    std::string inf;
    inf.push_back(1);          // maxOutput given
    le(inf, data.size(), 8);   // exactly the size
    le(inf, 0, 4);             // no dictionary
    inf += z.bytes;
    auto back = dispatch("deflate.inflateSync", inf);
    ASSERT_TRUE(back.ok) << back.bytes;
    EXPECT_EQ(back.bytes, std::string(data.begin(), data.end()));
    // inf[1] is the lowest byte of maxOutput. Lowering it turns the limit of 50000 (0xC350) into
    // 49999 (0xC34F), one byte short of the real output.
    inf[1] = static_cast<char>(inf[1] - 1);  // one byte less
    auto over = dispatch("deflate.inflateSync", inf);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.bytes, R"({"code":"EMAXOUT","message":"output limit exceeded","errno":7})");
    // The 13 zero bytes fill the header, so 0x07 is the whole deflate stream. Its low bit sets
    // BFINAL, and the next two bits give block type 3, which is reserved.
    auto bad = dispatch("deflate.inflateSync", std::string(13, '\0') + "\x07");
    EXPECT_EQ(bad.bytes, R"({"code":"EBADBLOCK","message":"invalid block type","errno":1})");
    // The frame stops right after the flag byte, so the request fails in the bridge's own parsing
    // rather than in the codec.
    auto truncated = dispatch("deflate.inflateSync", "\x01");
    EXPECT_FALSE(truncated.ok);
    EXPECT_NE(truncated.bytes.find("bridge/bad-input"), std::string::npos);
}

TEST(BridgeCalls, ZipListAndUnzip) {
    std::string in;
    in.push_back(2);  // mtime given
    in.push_back(0);
    le(in, 946684800, 8);  // 2000-01-01
    le(in, 2, 4);          // two entries
    // A level of -1 stands for "no level given": the presence byte becomes 0 and the level byte is
    // still written as 0.
    for (auto [name, data, level] : {std::tuple<std::string, std::string, int>{"a.xml", "<a/><a/><a/><a/>", -1},
                                     {"b.bin", "bbbb", 0}}) {
        le(in, name.size(), 2);
        in += name;
        in.push_back(level >= 0 ? 1 : 0);
        in.push_back(static_cast<char>(level >= 0 ? level : 0));
        le(in, data.size(), 4);
        in += data;
    }
    auto z = dispatch("zip.zipSync", in);
    ASSERT_TRUE(z.ok) << z.bytes;

    auto list = dispatch("zip.list", z.bytes);
    ASSERT_TRUE(list.ok) << list.bytes;
    // An rfind anchored at position 0 is a prefix test, so the listing must begin with a.xml.
    EXPECT_EQ(list.bytes.rfind(R"([{"name":"a.xml","size":)", 0), 0u) << list.bytes;
    // a.xml is deflated, so its compressed size is not fixed and only the tail of its record is
    // matched. b.bin, written at level 0, is stored, so both of its sizes are 4.
    EXPECT_NE(list.bytes.find(R"("originalSize":16,"compression":8})"), std::string::npos) << list.bytes;
    EXPECT_NE(list.bytes.find(R"({"name":"b.bin","size":4,"originalSize":4,"compression":0})"), std::string::npos);

    std::string req;
    // After the flags come an 8-byte zero, a name count of 1, and a 2-byte name length of 5 before
    // the name. The archive follows the name.
    req.push_back(1 | 2 | 8);  // safe, verify, a list of names
    le(req, 0, 8);
    le(req, 1, 4);
    le(req, 5, 2);
    req += "b.bin";
    req += z.bytes;
    auto out = dispatch("zip.unzipSync", req);
    ASSERT_TRUE(out.ok) << out.bytes;
    std::size_t at = 0;
    // The reply holds an entry count, then for each entry a 4-byte name length, the name, a 4-byte
    // data length, and the data.
    ASSERT_EQ(readLe(out.bytes, at, 4), 1u);
    std::size_t nlen = readLe(out.bytes, at, 4);
    EXPECT_EQ(out.bytes.substr(at, nlen), "b.bin");
    at += nlen;
    std::size_t dlen = readLe(out.bytes, at, 4);
    EXPECT_EQ(out.bytes.substr(at, dlen), "bbbb");

    // The 9 zero bytes fill a header with no names, which leaves "nope" as the archive bytes.
    auto notZip = dispatch("zip.unzipSync", std::string(9, '\0') + "nope");
    EXPECT_EQ(notZip.bytes, R"({"code":"EBADFORMAT","message":"invalid zip data","errno":13})");
}

TEST(BridgeCalls, Crc32) {
    auto r = dispatch("crc32.compute", "123456789");
    ASSERT_TRUE(r.ok);
    std::size_t at = 0;
    // The CRC comes back as 4 little-endian bytes.
    EXPECT_EQ(readLe(r.bytes, at, 4), 0xCBF43926u);
}

}  // namespace
