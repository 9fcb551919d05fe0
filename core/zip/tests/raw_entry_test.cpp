// Entries copied from one archive into another in their compressed form: kept only for data the
// reader inflated and checked, and written only when they match the entry's bytes.
#include <gtest/gtest.h>

#include "deflate/deflate.h"
#include "deflate/tests/expect_error.h"
#include "deflate/tests/test_data.h"
#include "zip/crc32.h"
#include "zip/tests/archive_builder.h"
#include "zip/zip.h"

namespace oru::zip {
namespace {

using deflate::testing::expectError;

EntryOptions at(int level) {
    EntryOptions o;
    o.mtime = 315532800;  // any fixed time
    o.level = level;
    return o;
}

Bytes deflated(const Bytes& data, int level) {
    deflate::DeflateOptions o;
    o.level = level;
    return deflate::deflateSync(data, o);
}

UnzipOptions keepingRaw() {
    UnzipOptions o;
    o.keepRaw = true;
    return o;
}

// A source archive deflated at level 1, so its data differs from what the default level gives.
struct Source {
    Bytes text = deflate::testing::markupText(40000);
    Bytes noise = deflate::testing::randomBytes(3000);
    Bytes archive = zipSync({FileEntry::file("a.xml", text), FileEntry::file("b.bin", noise),
                             FileEntry::file("stored.txt", text, at(0))},
                            at(1));
};

TEST(RawEntry, ReaderKeepsCheckedDeflatedDataOnlyWhenAsked) {
    Source src;
    ASSERT_NE(deflated(src.text, 1), deflated(src.text, 6));
    Unzipped plain = unzipSync(src.archive);
    EXPECT_EQ(plain.raw("a.xml"), nullptr);

    Unzipped files = unzipSync(src.archive, keepingRaw());
    RawEntryPtr a = files.raw("a.xml");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->method(), 8u);
    EXPECT_EQ(a->crc(), crc32(src.text));
    EXPECT_EQ(a->size(), src.text.size());
    EXPECT_EQ(a->data(), deflated(src.text, 1));
    EXPECT_NE(files.raw("b.bin"), nullptr);
    EXPECT_EQ(files.raw("stored.txt"), nullptr) << "stored entries gain nothing from a copy";
    EXPECT_EQ(*files.find("a.xml"), src.text);

    // Replacing an entry's bytes drops its compressed form.
    files.set("a.xml", Bytes{1, 2, 3});
    EXPECT_EQ(files.raw("a.xml"), nullptr);
}

TEST(RawEntry, WriterCopiesMatchingRawDataAndCompressesTheRest) {
    Source src;
    Unzipped files = unzipSync(src.archive, keepingRaw());
    Bytes changed = deflate::testing::markupText(20000, 9);
    struct Case {
        const char* what;
        FileEntry entry;
        Bytes expectData;  // the compressed data the new archive must hold
    } cases[] = {
        {"same bytes with their raw form", FileEntry::file("a.xml", src.text, {}, files.raw("a.xml")),
         deflated(src.text, 1)},
        {"other bytes of another size", FileEntry::file("a.xml", changed, {}, files.raw("a.xml")), deflated(changed, 6)},
        {"same size, other bytes", FileEntry::file("a.xml", [&] { Bytes b = src.text; b[100] ^= 1; return b; }(), {},
                                                 files.raw("a.xml")),
         [&] { Bytes b = src.text; b[100] ^= 1; return deflated(b, 6); }()},
        {"no raw form", FileEntry::file("a.xml", src.text), deflated(src.text, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = zipSync({c.entry}, at(6));
        Unzipped back = unzipSync(out, keepingRaw());
        ASSERT_NE(back.find("a.xml"), nullptr);
        EXPECT_EQ(*back.find("a.xml"), c.entry.data);
        ASSERT_NE(back.raw("a.xml"), nullptr);
        EXPECT_EQ(back.raw("a.xml")->data(), c.expectData);
    }

    // A stored entry asked for stays stored even with a raw form at hand.
    Bytes stored = zipSync({FileEntry::file("a.xml", src.text, at(0), files.raw("a.xml"))}, at(6));
    EXPECT_EQ(unzipSync(stored, keepingRaw()).raw("a.xml"), nullptr);
    EXPECT_EQ(*unzipSync(stored).find("a.xml"), src.text);
}

TEST(RawEntry, CopiedArchiveIsByteIdenticalAndDeterministic) {
    Source src;
    Unzipped files = unzipSync(src.archive, keepingRaw());
    FileMap again;
    for (const auto& [name, data] : files.entries())
        again.push_back(FileEntry::file(name, data, name == "stored.txt" ? std::optional(at(0)) : std::nullopt, files.raw(name)));
    Bytes out = zipSync(again, at(1));
    EXPECT_EQ(out, src.archive);
    EXPECT_EQ(zipSync(again, at(6)), zipSync(again, at(6)));
}

// Data that fails its check is never kept: a copy of it would carry a wrong CRC-32 or wrong bytes
// into the new archive.
TEST(RawEntry, UncheckedOrCorruptDataIsNeverKept) {
    Bytes text = deflate::testing::markupText(5000);
    zip::testing::RawEntry good;
    good.name = "a.xml";
    good.data = deflated(text, 6);
    good.method = 8;
    good.crc = crc32(text);
    good.size = static_cast<std::uint32_t>(text.size());
    zip::testing::RawEntry badCrc = good;
    badCrc.crc ^= 0x1;
    zip::testing::RawEntry badData = good;
    badData.data[badData.data.size() / 2] ^= 0x20;

    ASSERT_NE(unzipSync(zip::testing::ArchiveBuilder().build({good}), keepingRaw()).raw("a.xml"), nullptr);

    for (const auto* e : {&badCrc, &badData}) {
        Bytes archive = zip::testing::ArchiveBuilder().build({*e});
        EXPECT_THROW(unzipSync(archive, keepingRaw()), Error);
        // Without the check the bytes are returned, but no compressed form is kept to copy.
        UnzipOptions unchecked = keepingRaw();
        unchecked.verify = false;
        try {
            Unzipped files = unzipSync(archive, unchecked);
            EXPECT_EQ(files.raw("a.xml"), nullptr);
        } catch (const Error&) {
            // Damaged deflate data may not inflate at all: nothing is kept either.
        }
    }
    expectError([&] { unzipSync(zip::testing::ArchiveBuilder().build({badCrc}), keepingRaw()); }, "ECHECKSUM", 16,
                "zip: incorrect data check (CRC-32 or size mismatch) for \"a.xml\"");
}

}  // namespace
}  // namespace oru::zip
