/*
 * Tests the push-based archive writer ZipStream and the push-based reader ZipStreamReader. The
 * writer hands each chunk of output to an OnData callback, which Sink collects, and only the chunk
 * from finalize carries final true. Entries are added whole with add, or opened with openEntry and
 * fed through a ZipEntryWriter until a push with final true closes them. Only one entry may be
 * open at a time. The reader calls back once per entry and refuses input after its final push.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "deflate/tests/expect_error.h"
#include "deflate/tests/test_data.h"
#include "zip/zip.h"
#include "zip/zip_format.h"

namespace oru::zip {
namespace {

using deflate::testing::expectError;

struct Sink {
    Bytes bytes;
    std::vector<bool> finals;
    // The lambda captures this, so the Sink must outlive the ZipStream that holds the callback.
    ZipStream::OnData fn() {
        return [this](ByteView b, bool final) {
            bytes.insert(bytes.end(), b.begin(), b.end());
            finals.push_back(final);
        };
    }
};

TEST(ZipStream, WholeAndStreamedEntriesReadBack) {
    Bytes text = deflate::testing::markupText(200000);
    Bytes bin = deflate::testing::randomBytes(3000);
    Sink sink;
    ZipStream z(sink.fn());
    z.add("whole.xml", text);
    EntryOptions storedOpt;
    storedOpt.level = 0;
    ZipEntryWriter a = z.openEntry("streamed.xml");
    // 200,000 bytes go in twenty 10,000-byte pushes, none final, and an empty final push then
    // closes the entry.
    for (std::size_t i = 0; i < text.size(); i += 10000) a.push(ByteView(text).subspan(i, 10000), false);
    a.push({}, true);
    ZipEntryWriter b = z.openEntry("stored.bin", storedOpt);
    b.push(ByteView(bin).subspan(0, 1000));
    b.push(ByteView(bin).subspan(1000), true);
    z.finalize();
    ASSERT_FALSE(sink.finals.empty());
    EXPECT_TRUE(sink.finals.back());
    // Every callback but the last must have final false.
    for (std::size_t i = 0; i + 1 < sink.finals.size(); ++i) EXPECT_FALSE(sink.finals[i]);
    Unzipped u = unzipSync(sink.bytes);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(*u.find("whole.xml"), text);
    EXPECT_EQ(*u.find("streamed.xml"), text);
    EXPECT_EQ(*u.find("stored.bin"), bin);
    // The streamed entry's local header has bit 3 and zero CRC and sizes.
    std::size_t second = 30 + 9 + (sink.bytes.size() > 0 ? format::get32(sink.bytes.data() + 18) : 0);
    // Offset 6 holds the flags and offset 14 the CRC, both of the streamed entry.
    EXPECT_EQ(format::get16(sink.bytes.data() + second + 6) & 8u, 8u);
    EXPECT_EQ(format::get32(sink.bytes.data() + second + 14), 0u);
}

TEST(ZipStream, OneEntryAtATime) {
    Sink sink;
    ZipStream z(sink.fn());
    ZipEntryWriter a = z.openEntry("a");
    // Passes only if f throws std::logic_error with the open-entry message; returning normally
    // adds a failure.
    auto expectOpen = [](auto&& f) {
        try {
            f();
            ADD_FAILURE();
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "ZipStream: an entry is still open");
        }
    };
    expectOpen([&] { z.add("b", Bytes{1}); });
    expectOpen([&] { z.openEntry("b"); });
    expectOpen([&] { z.finalize(); });
    // The final push closes the entry; any later push on the same writer throws.
    a.push(Bytes{1}, true);
    try {
        a.push(Bytes{2});
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ZipStream entry already finalized");
    }
    z.finalize();
    EXPECT_EQ(*unzipSync(sink.bytes).find("a"), Bytes{1});
}

TEST(ZipStreamReader, CallsOnFileForEachEntryInOrder) {
    Bytes z = zipSync({FileEntry::file("a", to_bytes("1")), FileEntry::file("b", to_bytes("22"))});
    std::vector<std::tuple<std::string, Bytes, bool>> got;
    ZipStreamReader r([&](const std::string& n, const Bytes& d, bool last) { got.emplace_back(n, d, last); });
    r.push(ByteView(z).subspan(0, 10));
    // Ten bytes do not complete an entry, so no callback has run yet.
    EXPECT_TRUE(got.empty());
    r.push(ByteView(z).subspan(10), true);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(std::get<0>(got[0]), "a");
    EXPECT_FALSE(std::get<2>(got[0]));
    EXPECT_EQ(std::get<1>(got[1]), to_bytes("22"));
    EXPECT_TRUE(std::get<2>(got[1]));
    // A push after the final one fails with ESTREAMEND even when it carries no bytes.
    expectError([&] { r.push({}, true); }, "ESTREAMEND", 4, "stream finished");
}

}  // namespace
}  // namespace oru::zip
