#include <gtest/gtest.h>

#include <ctime>

#include "deflate/tests/expect_error.h"
#include "deflate/tests/test_data.h"
#include "zip/tests/archive_builder.h"
#include "zip/zip.h"
#include "zip/zip_format.h"

namespace oru::zip {
namespace {

using deflate::testing::expectError;

std::time_t localTime(int year, int month, int day, int h = 0, int m = 0, int s = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

EntryOptions at1980() {
    EntryOptions o;
    o.mtime = localTime(1980, 1, 1);
    return o;
}

TEST(Zip, EmptyArchiveIsTheEndRecordAlone) {
    Bytes z = zipSync({});
    ASSERT_EQ(z.size(), 22u);
    EXPECT_EQ(format::get32(z.data()), 0x06054B50u);
    EXPECT_TRUE(unzipSync(z).empty());
}

TEST(Zip, RoundTripOfStoredDeflatedAndFolders) {
    EntryOptions stored;
    stored.level = 0;
    FileMap files = {
        FileEntry::file("word/document.xml", deflate::testing::markupText(100000)),
        FileEntry::file("media/image1.png", deflate::testing::randomBytes(5000), stored),
        FileEntry::folder("d", {FileEntry::file("a.txt", to_bytes("A")), FileEntry::folder("e", {})}),
        FileEntry::file("empty", {}),
    };
    Bytes z = zipSync(files);
    Unzipped u = unzipSync(z);
    std::vector<std::string> names;
    for (const auto& [n, d] : u.entries()) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"word/document.xml", "media/image1.png", "d/", "d/a.txt", "d/e/", "empty"}));
    EXPECT_EQ(*u.find("word/document.xml"), files[0].data);
    EXPECT_EQ(*u.find("media/image1.png"), files[1].data);
    EXPECT_EQ(*u.find("d/a.txt"), to_bytes("A"));
    EXPECT_TRUE(u.find("d/")->empty());
    EXPECT_EQ(u.find("missing"), nullptr);
    EXPECT_LT(z.size(), 100000u / 3);
    // The stored entry's method is 0, the others 8 (local header offset 8).
    EXPECT_EQ(format::get16(z.data() + 8), 8u);
}

TEST(Zip, LocalAndCentralHeaderFields) {
    EntryOptions o = at1980();
    o.comment = "note";
    o.extra = std::map<std::uint16_t, Bytes>{{0xCAFE, Bytes{1, 2, 3}}};
    Bytes z = zipSync({FileEntry::file("a.txt", to_bytes("hello"))}, o);
    const std::uint8_t* l = z.data();
    EXPECT_EQ(format::get32(l), 0x04034B50u);
    EXPECT_EQ(format::get16(l + 4), 20u);        // version needed
    EXPECT_EQ(format::get16(l + 6), 0u);         // ASCII name: no bit 11
    EXPECT_EQ(format::get32(l + 10), 33u << 16);  // 1 January 1980 00:00:00: date 33, time 0
    EXPECT_EQ(format::get32(l + 14), 0x3610A686u);  // CRC-32 of "hello"
    EXPECT_EQ(format::get32(l + 22), 5u);
    EXPECT_EQ(format::get16(l + 28), 7u);  // one extra field: 4 + 3 bytes
    EXPECT_EQ(format::get16(l + 30 + 5), 0xCAFEu);
    std::size_t dir = format::get32(z.data() + z.size() - 6);
    const std::uint8_t* c = z.data() + dir;
    EXPECT_EQ(format::get32(c), 0x02014B50u);
    EXPECT_EQ(c[4], 20);
    EXPECT_EQ(c[5], 0);
    EXPECT_EQ(format::get16(c + 30), 7u);  // the same extra fields
    EXPECT_EQ(format::get16(c + 32), 4u);  // comment length
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c + 46 + 5 + 7), 4), "note");
    EXPECT_EQ(*unzipSync(z).find("a.txt"), to_bytes("hello"));
}

TEST(Zip, DeflateOptionBitsFollowTheLevel) {
    const std::pair<int, unsigned> cases[] = {{0, 2}, {1, 3}, {2, 2}, {5, 2}, {6, 0}, {8, 0}, {9, 1}};
    for (auto [level, bits] : cases) {
        EntryOptions o = at1980();
        o.level = level;
        Bytes z = zipSync({FileEntry::file("x", to_bytes("data data data"))}, o);
        std::size_t dir = format::get32(z.data() + z.size() - 6);
        EXPECT_EQ((format::get16(z.data() + dir + 8) >> 1) & 3, bits) << level;
        EXPECT_EQ(format::get16(z.data() + dir + 10), level == 0 ? 0u : 8u) << level;
    }
}

TEST(Zip, PerEntryOptionsOverlayTheCallsOptions) {
    EntryOptions all = at1980();
    all.level = 0;
    EntryOptions deflated;
    deflated.level = 9;
    Bytes text = deflate::testing::markupText(10000);
    Bytes z = zipSync({FileEntry::file("a", text), FileEntry::file("b", text, deflated)}, all);
    EXPECT_EQ(format::get16(z.data() + 8), 0u);
    std::size_t second = 30 + 1 + text.size();
    EXPECT_EQ(format::get16(z.data() + second + 8), 8u);
    EXPECT_EQ(format::get32(z.data() + second + 10), 33u << 16);  // the call's mtime still applies
}

TEST(Zip, NamesInUtf8AndInOneBytePerCharacter) {
    Bytes z = zipSync({FileEntry::file("résumé/naïve.txt", to_bytes("x"))}, at1980());
    EXPECT_EQ(format::get16(z.data() + 6), 0x0800u);  // bit 11
    Unzipped u = unzipSync(z);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u.entries()[0].first, "résumé/naïve.txt");

    testing::ArchiveBuilder b;
    testing::RawEntry latin;
    latin.name = "caf\xE9\\menu.txt";  // no bit 11: one character per byte
    latin.data = to_bytes("x");
    latin.crc = 0x8CDC1683u;
    latin.size = 1;
    Bytes raw = b.build({latin});
    Unzipped v = unzipSync(raw);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.entries()[0].first, "café/menu.txt");  // byte E9 is U+00E9; backslash becomes slash
}

TEST(Zip, TwoEntriesOfOneNameAreWrittenButNotRead) {
    // Which of the two a reader took would decide the content: the archive is refused.
    Bytes z = zipSync({FileEntry::file("a", to_bytes("1")), FileEntry::file("b", to_bytes("2")),
                       FileEntry::file("a", to_bytes("3"))});
    expectError([&] { unzipSync(z); }, "EDUPNAME", 17, "zip: duplicate entry name \"a\"");
}

TEST(Zip, DatesOutsideTheDosRangeAreRefused) {
    EntryOptions o;
    o.mtime = localTime(1979, 12, 31, 23, 59, 59);
    expectError([&] { zipSync({FileEntry::file("a", {})}, o); }, "EBADDATE", 10, "date not in range 1980-2099");
    o.mtime = localTime(2100, 1, 1);
    expectError([&] { zipSync({FileEntry::file("a", {})}, o); }, "EBADDATE", 10, "date not in range 1980-2099");
    o.mtime = localTime(2099, 12, 31, 23, 59, 58);
    Bytes z = zipSync({FileEntry::file("a", {})}, o);
    EXPECT_EQ(format::get32(z.data() + 10), (119u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u);
}

TEST(Zip, OverlongNamesAndExtraFieldsAreRefused) {
    expectError([] { zipSync({FileEntry::file(std::string(65536, 'n'), {})}); }, "ENAMETOOLONG", 11,
                "filename too long");
    EXPECT_NO_THROW(zipSync({FileEntry::file(std::string(65535, 'n'), {})}));
    EntryOptions o;
    o.extra = std::map<std::uint16_t, Bytes>{{1, Bytes(65536, 0)}};
    expectError([&] { zipSync({FileEntry::file("a", {})}, o); }, "EEXTRATOOLONG", 9, "extra field too long");
}

TEST(Zip, EndRecordSearch) {
    Bytes z = zipSync({FileEntry::file("a", to_bytes("x"))});
    // A 65,535-byte archive comment is still found.
    Bytes withComment = z;
    withComment[withComment.size() - 2] = 0xFF;
    withComment[withComment.size() - 1] = 0xFF;
    withComment.insert(withComment.end(), 65535, 'c');
    EXPECT_EQ(*unzipSync(withComment).find("a"), to_bytes("x"));
    // One more trailing byte and it is not.
    withComment.push_back('c');
    expectError([&] { unzipSync(withComment); }, "EBADFORMAT", 13, "invalid zip data");
    // Not an archive at all, and shorter than an end record.
    expectError([] { unzipSync(deflate::testing::markupText(1000)); }, "EBADFORMAT", 13, "invalid zip data");
    expectError([] { unzipSync(Bytes(21, 0)); }, "EBADFORMAT", 13, "invalid zip data");
    expectError([] { unzipSync(Bytes{}); }, "EBADFORMAT", 13, "invalid zip data");
}

TEST(Zip, FilterSeesEveryEntryInOrderAndCanSkip) {
    Bytes text = deflate::testing::markupText(3000);
    Bytes z = zipSync({FileEntry::file("keep", text), FileEntry::file("skip", to_bytes("s"))});
    std::vector<EntryInfo> seen;
    UnzipOptions o;
    o.filter = [&](const EntryInfo& e) {
        seen.push_back(e);
        return e.name != "skip";
    };
    Unzipped u = unzipSync(z, o);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "keep");
    EXPECT_EQ(seen[0].originalSize, text.size());
    EXPECT_EQ(seen[0].compression, 8u);
    EXPECT_LT(seen[0].size, text.size());
    EXPECT_EQ(u.size(), 1u);
    EXPECT_NE(u.find("keep"), nullptr);
    // What the filter throws reaches the caller unchanged.
    o.filter = [](const EntryInfo&) -> bool { throw Error("opc/zip-bomb", "OPC: too many parts in archive"); };
    try {
        unzipSync(z, o);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "opc/zip-bomb");
    }
}

TEST(Zip, Zip64EndRecordAndSizes) {
    // One stored entry whose directory header announces ZIP64 sizes (field 1), behind a ZIP64 end
    // record and locator; the classic end record says 0xFFFF entries at offset 0xFFFFFFFF.
    testing::ArchiveBuilder b;
    Bytes data = to_bytes("zip64 data");
    Bytes out;
    b.u32(out, 0x04034B50);  // local header
    b.u16(out, 45);
    b.u16(out, 0);
    b.u16(out, 0);  // stored
    b.u32(out, 0);
    b.u32(out, 0x475F0DE0u);  // CRC-32 of "zip64 data", as in the directory
    b.u32(out, 0xFFFFFFFF);
    b.u32(out, 0xFFFFFFFF);
    b.u16(out, 1);  // name length
    b.u16(out, 0);
    out.push_back('z');
    out.insert(out.end(), data.begin(), data.end());
    std::size_t dir = out.size();
    b.u32(out, 0x02014B50);  // central header
    b.u16(out, 45);
    b.u16(out, 45);
    b.u16(out, 0);
    b.u16(out, 0);
    b.u32(out, 0);
    b.u32(out, 0x475F0DE0u);  // CRC-32 of "zip64 data"
    b.u32(out, 0xFFFFFFFF);  // compressed size: see field 1
    b.u32(out, 0xFFFFFFFF);  // uncompressed size: see field 1
    b.u16(out, 1);
    b.u16(out, 8 + 32);  // extra length: an unrelated field, then field 1
    b.u16(out, 0);
    b.u16(out, 0);
    b.u16(out, 0);
    b.u32(out, 0);
    b.u32(out, 0xFFFFFFFF);  // local header offset: see field 1
    out.push_back('z');
    b.u16(out, 0x7777);  // unrelated field, 4 bytes
    b.u16(out, 4);
    b.u32(out, 0);
    b.u16(out, 1);  // ZIP64 field: uncompressed, compressed, offset (8 bytes each), then disk (4)
    b.u16(out, 28);
    b.u64(out, data.size());
    b.u64(out, data.size());
    b.u64(out, 0);
    b.u32(out, 0);
    std::size_t dirSize = out.size() - dir;
    std::size_t z64 = out.size();
    b.u32(out, 0x06064B50);  // ZIP64 end record
    b.u64(out, 44);          // its size after this field
    b.u16(out, 45);
    b.u16(out, 45);
    b.u32(out, 0);
    b.u32(out, 0);
    b.u64(out, 1);  // entries on this disk
    b.u64(out, 1);  // entries in total (offset 32)
    b.u64(out, dirSize);
    b.u64(out, dir);  // directory offset (offset 48)
    b.u32(out, 0x07064B50);  // ZIP64 locator
    b.u32(out, 0);
    b.u64(out, z64);
    b.u32(out, 1);
    b.u32(out, 0x06054B50);  // end record with the ZIP64 markers
    b.u16(out, 0);
    b.u16(out, 0);
    b.u16(out, 0xFFFF);
    b.u16(out, 0xFFFF);
    b.u32(out, 0xFFFFFFFF);
    b.u32(out, 0xFFFFFFFF);
    b.u16(out, 0);
    Unzipped u = unzipSync(out);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(*u.find("z"), data);

    // The same entry without field 1 cannot be read.
    Bytes broken = out;
    broken[dir + 46 + 1 + 8] = 0x09;  // field 1's id becomes 9
    expectError([&] { unzipSync(broken); }, "EBADFORMAT", 13, "invalid zip data");
}

}  // namespace
}  // namespace oru::zip
