// Archives that two readers could read differently: duplicate names, local headers that disagree
// with the central directory, entries sharing bytes, data past the end. Each is refused with its
// code before any entry is inflated; the legitimate forms next to them (data descriptors, ZIP64
// fields) still read.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "deflate/deflate.h"
#include "deflate/tests/expect_error.h"
#include "deflate/tests/test_data.h"
#include "zip/crc32.h"
#include "zip/tests/archive_builder.h"
#include "zip/zip.h"
#include "zip/zip_format.h"

namespace oru::zip {
namespace {

using deflate::testing::expectError;
using testing::ArchiveBuilder;
using testing::RawEntry;
using testing::deflated;
using testing::stored;


// The offset of the n-th local header (0-based) of an archive whose entries follow one another.
std::size_t localHeader(const Bytes& z, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at += format::kLocalSize + format::get16(z.data() + at + 26) + format::get16(z.data() + at + 28) +
              format::get32(z.data() + at + 18);
    }
    EXPECT_EQ(format::get32(z.data() + at), format::kLocalSig);
    return at;
}

TEST(UnzipAmbiguity, DuplicateNamesAreRefused) {
    ArchiveBuilder b;
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        std::string name;  // in the message
    };
    const Case cases[] = {
        {"the same name twice", {stored("word/document.xml", to_bytes("1")), stored("word/document.xml", to_bytes("2"))},
         "word/document.xml"},
        {"after another entry", {stored("a", to_bytes("1")), stored("b", to_bytes("2")), stored("a", to_bytes("3"))}, "a"},
        {"a backslash names the same entry", {stored("d/x", to_bytes("1")), stored("d\\x", to_bytes("2"))}, "d/x"},
        {"folders too", {stored("d/", {}), stored("d/", {})}, "d/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectError([&] { unzipSync(b.build(c.entries)); }, "EDUPNAME", 17, "zip: duplicate entry name \"" + c.name + "\"");
    }
    // A name differing in case is another entry for the ZIP layer (packages compare their own way).
    EXPECT_EQ(unzipSync(b.build({stored("a.xml", to_bytes("1")), stored("A.XML", to_bytes("2"))})).size(), 2u);
    // An entry the filter skips is not read, so it does not clash.
    UnzipOptions o;
    bool first = true;
    o.filter = [&](const EntryInfo&) { return std::exchange(first, false); };
    Unzipped u = unzipSync(b.build({stored("a", to_bytes("1")), stored("a", to_bytes("2"))}), o);
    EXPECT_EQ(*u.find("a"), to_bytes("1"));
}

TEST(UnzipAmbiguity, LocalHeaderMustAgreeWithTheDirectory) {
    Bytes good = zipSync({FileEntry::file("a.xml", deflate::testing::markupText(400)),
                          FileEntry::file("word/document.xml", deflate::testing::markupText(900))});
    const std::size_t at = localHeader(good, 1);
    struct Case {
        const char* field;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        {"signature", [&](Bytes& z) { z[at] = 'Q'; }},
        {"name", [&](Bytes& z) { z[at + format::kLocalSize] = 'W'; }},
        {"method", [&](Bytes& z) { format::put16(z.data() + at + 8, 0); }},
        {"CRC-32", [&](Bytes& z) { z[at + 14] ^= 1; }},
        {"compressed size", [&](Bytes& z) { format::put32(z.data() + at + 18, format::get32(z.data() + at + 18) - 1); }},
        {"uncompressed size", [&](Bytes& z) { format::put32(z.data() + at + 22, 0x7FFFFFFF); }},
        // Zeros stand for values that follow the data only when bit 3 says so.
        {"CRC-32", [&](Bytes& z) { format::put32(z.data() + at + 14, 0); }},
        {"compressed size", [&](Bytes& z) { format::put32(z.data() + at + 18, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Bytes bad = good;
        c.change(bad);
        expectError([&] { unzipSync(bad); }, "EHEADERMISMATCH", 19,
                    std::string("zip: local header disagrees with the central directory (") + c.field +
                        ") for \"word/document.xml\"");
    }
    // The CRC-32 is compared only when the data is verified.
    Bytes crc = good;
    crc[at + 14] ^= 1;
    UnzipOptions noVerify;
    noVerify.verify = false;
    EXPECT_EQ(unzipSync(crc, noVerify).size(), 2u);
}

TEST(UnzipAmbiguity, LocalNameClimbingOutIsRefusedWhateverTheDirectorySays) {
    // The directory names a harmless entry; the local header, which a streaming reader uses, names
    // "../../evil.xml" in the same number of bytes.
    ArchiveBuilder b;
    Bytes z = b.build({stored("word/document.xml", to_bytes("<w/>")), stored("abcdefghijklmn", to_bytes("<evil/>"))});
    const std::size_t at = localHeader(z, 1);
    const std::string evil = "../../evil.xml";
    std::copy(evil.begin(), evil.end(), z.begin() + static_cast<long>(at + format::kLocalSize));
    expectError([&] { unzipSync(z); }, "EHEADERMISMATCH", 19,
                "zip: local header disagrees with the central directory (name) for \"abcdefghijklmn\"");
}

TEST(UnzipAmbiguity, DescriptorsAndZip64FieldsStillRead) {
    Bytes plain = deflate::testing::markupText(2000);
    // Streamed entries: bit 3, zeros in the local header, a data descriptor after the data.
    Bytes streamed;
    {
        ZipStream s([&](ByteView chunk, bool) { streamed.insert(streamed.end(), chunk.begin(), chunk.end()); });
        ZipEntryWriter w = s.openEntry("a.xml");
        w.push(plain, true);
        s.add("b.txt", to_bytes("b"));
        s.finalize();
    }
    ASSERT_EQ(format::get16(streamed.data() + 6) & format::kFlagDescriptor, format::kFlagDescriptor);
    ASSERT_EQ(format::get32(streamed.data() + 18), 0u);
    EXPECT_EQ(*unzipSync(streamed).find("a.xml"), plain);

    // Bit 3 with the real values in the local header as well.
    ArchiveBuilder b;
    RawEntry withValues = deflated("c.xml", plain);
    withValues.flags = format::kFlagDescriptor;
    EXPECT_EQ(*unzipSync(b.build({withValues})).find("c.xml"), plain);

    // ZIP64 markers in the local header with field 1 holding the sizes; then the field disagreeing.
    RawEntry e = stored("z", to_bytes("zip64 data"));
    Bytes z = b.build({e});
    Bytes field;
    b.u16(field, 1);
    b.u16(field, 16);
    b.u64(field, e.data.size());
    b.u64(field, e.data.size());
    Bytes z64(z.begin(), z.begin() + static_cast<long>(format::kLocalSize + 1));
    format::put32(z64.data() + 18, 0xFFFFFFFF);
    format::put32(z64.data() + 22, 0xFFFFFFFF);
    format::put16(z64.data() + 28, static_cast<unsigned>(field.size()));
    z64.insert(z64.end(), field.begin(), field.end());
    z64.insert(z64.end(), e.data.begin(), e.data.end());
    std::size_t dir = z64.size();
    Bytes central(z.begin() + static_cast<long>(format::kLocalSize + 1 + e.data.size()), z.end() - 22);
    z64.insert(z64.end(), central.begin(), central.end());
    b.endRecord(z64, 1, central.size(), dir);
    EXPECT_EQ(*unzipSync(z64).find("z"), e.data);
    format::put32(z64.data() + format::kLocalSize + 1 + 4, 3);  // field 1: another uncompressed size
    expectError([&] { unzipSync(z64); }, "EHEADERMISMATCH", 19,
                "zip: local header disagrees with the central directory (uncompressed size) for \"z\"");
}

TEST(UnzipAmbiguity, EntriesSharingALocalHeaderAreRefused) {
    // 1,000 directory entries pointing at one local header: the names disagree with it, or, when
    // they are all the same name, they are duplicates.
    ArchiveBuilder b;
    RawEntry kernel = deflated("k0", Bytes(64 << 10, 'a'));
    std::vector<RawEntry> named = {kernel}, same = {kernel};
    for (int i = 1; i < 1000; ++i) {
        RawEntry e = kernel;
        e.localOffset = 0;
        same.push_back(e);
        e.name = "k" + std::to_string(i);
        named.push_back(e);
    }
    expectError([&] { unzipSync(b.build(named)); }, "EHEADERMISMATCH", 19,
                "zip: local header disagrees with the central directory (name) for \"k1\"");
    expectError([&] { unzipSync(b.build(same)); }, "EDUPNAME", 17, "zip: duplicate entry name \"k0\"");
}

// A "quoted overlap" bomb: each entry's deflate data begins with a stored block that quotes the
// next entry's local header and then runs on into that entry's data, down to one shared kernel.
Bytes quotedOverlap(int n, std::size_t kernelSize) {
    ArchiveBuilder b;
    Bytes kernelPlain(kernelSize, 'a');
    Bytes kernel = deflate::deflateSync(kernelPlain);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("f" + std::to_string(i));
    // Built from the last entry back: header i + quote + (header i+1 + ...) .
    std::vector<Bytes> headers(n);
    std::vector<std::uint32_t> crcs(n), sizes(n), csizes(n);
    Bytes tail = kernel;  // the data of entry i, once header i+1 is quoted in front
    Bytes plain = kernelPlain;
    for (int i = n - 1; i >= 0; --i) {
        crcs[i] = crc32(plain);
        sizes[i] = static_cast<std::uint32_t>(plain.size());
        csizes[i] = static_cast<std::uint32_t>(tail.size());
        Bytes h;
        b.u32(h, format::kLocalSig);
        b.u16(h, 20);
        b.u16(h, 0);
        b.u16(h, 8);
        b.u32(h, 0);
        b.u32(h, crcs[i]);
        b.u32(h, csizes[i]);
        b.u32(h, sizes[i]);
        b.u16(h, static_cast<unsigned>(names[i].size()));
        b.u16(h, 0);
        h.insert(h.end(), names[i].begin(), names[i].end());
        headers[i] = h;
        if (i == 0) break;
        // Entry i-1's data: a non-final stored block holding header i, then entry i's data.
        Bytes quote = {0x00};
        b.u16(quote, static_cast<unsigned>(h.size()));
        b.u16(quote, static_cast<unsigned>(~h.size() & 0xFFFF));
        quote.insert(quote.end(), h.begin(), h.end());
        tail.insert(tail.begin(), quote.begin(), quote.end());
        plain.insert(plain.begin(), h.begin(), h.end());
    }
    Bytes out = headers[0];
    out.insert(out.end(), tail.begin(), tail.end());
    std::vector<std::uint32_t> offsets(n);
    for (int i = 0, at = 0; i < n; ++i) {
        offsets[i] = static_cast<std::uint32_t>(at);
        at += static_cast<int>(headers[i].size()) + 5;  // the next header follows this one's quote block
    }
    std::size_t dir = out.size();
    for (int i = 0; i < n; ++i) {
        b.u32(out, format::kCentralSig);
        b.u16(out, 20);
        b.u16(out, 20);
        b.u16(out, 0);
        b.u16(out, 8);
        b.u32(out, 0);
        b.u32(out, crcs[i]);
        b.u32(out, csizes[i]);
        b.u32(out, sizes[i]);
        b.u16(out, static_cast<unsigned>(names[i].size()));
        for (int k = 0; k < 4; ++k) b.u16(out, 0);
        b.u32(out, 0);
        b.u32(out, offsets[i]);
        out.insert(out.end(), names[i].begin(), names[i].end());
    }
    b.endRecord(out, n, out.size() - dir, dir);
    return out;
}

TEST(UnzipAmbiguity, OverlappingEntriesAreRefusedBeforeInflating) {
    // 100 entries over one 1 MiB kernel: read, they would come to 100 MiB from a few KiB.
    Bytes bomb = quotedOverlap(100, 1 << 20);
    EXPECT_LT(bomb.size(), 16u << 10);
    expectError([&] { unzipSync(bomb); }, "EOVERLAP", 18, "zip: entries \"f0\" and \"f1\" overlap");
    // The fixture is sound apart from the overlap: its last entry alone reads.
    UnzipOptions last;
    last.filter = [](const EntryInfo& e) { return e.name == "f99"; };
    EXPECT_EQ(unzipSync(bomb, last).find("f99")->size(), 1u << 20);

    // A plain case: the first entry's data runs over the second entry.
    ArchiveBuilder b;
    RawEntry a = stored("a", to_bytes("aaaa")), c = stored("b", to_bytes("bbbb"));
    a.compressedSize = 4 + 30 + 1 + 2;
    expectError([&] { unzipSync(b.build({a, c})); }, "EOVERLAP", 18, "zip: entries \"a\" and \"b\" overlap");
}

TEST(UnzipAmbiguity, DataPastTheEndOfTheArchiveIsRefused) {
    // A deflated entry whose sizes claim 0x7FFFFFFF compressed bytes: its stream ends early, so only
    // the sizes tell that the data runs past the archive.
    ArchiveBuilder b;
    RawEntry e = deflated("word/document.xml", deflate::testing::markupText(3000));
    e.compressedSize = 0x7FFFFFFF;
    expectError([&] { unzipSync(b.build({e})); }, "EBADFORMAT", 13,
                "zip: data of \"word/document.xml\" runs past the end of the archive");
    RawEntry cut = stored("cut", to_bytes("abc"));
    cut.compressedSize = 1000;
    expectError([&] { unzipSync(b.build({cut})); }, "EBADFORMAT", 13, "zip: data of \"cut\" runs past the end of the archive");
}

TEST(UnzipAmbiguity, TheDirectoryIsCheckedBeforeAnyEntryIsInflated) {
    // The first entry's data is broken and would fail with the codec's error if it were inflated;
    // the refusal of the later entries comes first.
    ArchiveBuilder b;
    RawEntry broken = deflated("a", deflate::testing::markupText(4000));
    broken.data.resize(broken.data.size() / 2);
    broken.compressedSize = static_cast<std::uint32_t>(broken.data.size());
    expectError([&] { unzipSync(b.build({broken, stored("b", to_bytes("1")), stored("b", to_bytes("2"))})); },
                "EDUPNAME", 17, "zip: duplicate entry name \"b\"");
    RawEntry other = stored("c", to_bytes("c"));
    other.method = 12;
    expectError([&] { unzipSync(b.build({broken, other})); }, "EBADMETHOD", 14, "unknown compression type 12");
    // The filter sees the whole directory before any data is touched.
    std::vector<std::string> seen;
    UnzipOptions o;
    o.filter = [&](const EntryInfo& e) {
        seen.push_back(e.name);
        return true;
    };
    expectError([&] { unzipSync(b.build({broken, stored("b", to_bytes("1"))}), o); }, "EEOF", 0, "unexpected EOF");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace oru::zip
