// Hostile archives: each gets its code and message, never a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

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


// Each unsafe name must fail with EUNSAFEPATH, even under a filter that skips every entry, and
// must read as one entry once safe is false. Each safe name must pass isUnsafeName and unzip to
// one entry. Pairs such as "..a" against "..", "a/..b/c" against "a/../../x" and "C:x" against
// "c:/x" require that only whole ".." components, rooted paths and a drive letter followed by a
// separator count as unsafe.
TEST(UnzipHostile, UnsafeNames) {
    const char* unsafe[] = {"../x", "a/../../x", "a/..", "..", "/etc/passwd", "C:\\x", "c:/x", "\\\\server\\share",
                            "a\\..\\b"};
    const char* safe[] = {"..a", "a..", "a/..b/c", "...", "C:x", "", "a/./b"};
    ArchiveBuilder b;
    for (const char* n : unsafe) {
        Bytes z = b.build({stored(n, to_bytes("x"))});
        expectError([&] { unzipSync(z); }, "EUNSAFEPATH", 15,
                    std::string("zip-slip: unsafe entry path \"") + n + "\"");
        UnzipOptions o;
        o.filter = [](const EntryInfo&) { return false; };  // the name test runs before the filter
        expectError([&] { unzipSync(z, o); }, "EUNSAFEPATH", 15,
                    std::string("zip-slip: unsafe entry path \"") + n + "\"");
        UnzipOptions off;
        off.safe = false;
        EXPECT_EQ(unzipSync(z, off).size(), 1u) << n;
    }
    for (const char* n : safe) {
        EXPECT_FALSE(isUnsafeName(n)) << n;
        EXPECT_EQ(unzipSync(b.build({stored(n, to_bytes("x"))})).size(), 1u) << n;
    }
}

TEST(UnzipHostile, CrcMismatch) {
    RawEntry e = stored("a.xml", to_bytes("<a/>"));
    // Flipping only the lowest CRC bit must still be caught; with verify off, the stored bytes
    // come back unchanged.
    e.crc ^= 1;
    Bytes z = ArchiveBuilder().build({e});
    expectError([&] { unzipSync(z); }, "ECHECKSUM", 16,
                "zip: incorrect data check (CRC-32 or size mismatch) for \"a.xml\"");
    UnzipOptions o;
    o.verify = false;
    EXPECT_EQ(*unzipSync(z, o).find("a.xml"), to_bytes("<a/>"));
    RawEntry d = deflated("d.xml", deflate::testing::markupText(5000));
    // Flipping the top bit on a deflated entry requires the full 32-bit value to be compared after
    // inflating.
    d.crc ^= 0x80000000u;
    expectError([&] { unzipSync(ArchiveBuilder().build({d})); }, "ECHECKSUM", 16,
                "zip: incorrect data check (CRC-32 or size mismatch) for \"d.xml\"");
}

TEST(UnzipHostile, DeclaredSizesThatLie) {
    Bytes plain = deflate::testing::markupText(5000);
    RawEntry fewer = deflated("fewer", plain);
    // A declared size one above the real one inflates cleanly but falls short, so the check after
    // inflating reports ECHECKSUM.
    fewer.size += 1;  // inflates to one byte less than declared
    expectError([&] { unzipSync(ArchiveBuilder().build({fewer})); }, "ECHECKSUM", 16,
                "zip: incorrect data check (CRC-32 or size mismatch) for \"fewer\"");
    RawEntry more = deflated("more", plain);
    // One below, and the codec runs out of the output buffer sized from the declaration, so the
    // codec's own EBADSTREAM error surfaces.
    more.size -= 1;  // inflates to one byte more than declared
    expectError([&] { unzipSync(ArchiveBuilder().build({more})); }, "EBADSTREAM", 8, "output exceeds provided buffer");
    // A declaration of nearly 4 GiB over a few bytes: refused by the size check, nothing that large allocated.
    RawEntry huge = deflated("huge", to_bytes("tiny"));
    huge.size = 0xFFFFFFF0u;
    expectError([&] { unzipSync(ArchiveBuilder().build({huge})); }, "ECHECKSUM", 16,
                "zip: incorrect data check (CRC-32 or size mismatch) for \"huge\"");
    // A stored entry whose compressed size runs past the archive.
    RawEntry cut = stored("cut", to_bytes("abc"));
    // Only 3 data bytes follow the name, so 1000 bytes reach past the directory and the end
    // record.
    cut.compressedSize = 1000;
    expectError([&] { unzipSync(ArchiveBuilder().build({cut})); }, "EBADFORMAT", 13,
                "zip: data of \"cut\" runs past the end of the archive");
}

TEST(UnzipHostile, HighRatioBombMeetsTheLimit) {
    // 8 << 20 is 8,388,608 zero bytes; deflate shrinks a run this uniform to a few kilobytes.
    Bytes zeros(8 << 20, 0);
    RawEntry bomb = deflated("bomb.xml", zeros);
    Bytes z = ArchiveBuilder().build({bomb});
    // 8,388,608 / 40,000 is about 210, hence "over 200:1".
    EXPECT_LT(z.size(), 40000u);  // over 200:1
    UnzipOptions o;
    // A 1 MiB limit is an eighth of the 8 MiB the entry declares, so the limit must stop it.
    o.maxOutput = 1 << 20;
    expectError([&] { unzipSync(z, o); }, "EMAXOUT", 7, "zip: output limit exceeded (maxOutput) at \"bomb.xml\"");
    // The same bomb declaring a small size is stopped by its own declaration.
    bomb.size = 1000;
    // A declared 1000 bytes is below the 1 MiB limit, so the declared buffer fills first and the
    // codec error comes instead of EMAXOUT.
    expectError([&] { unzipSync(ArchiveBuilder().build({bomb}), o); }, "EBADSTREAM", 8, "output exceeds provided buffer");
}

TEST(UnzipHostile, OverlappingEntriesAreRefusedBeforeTheLimit) {
    // Many directory entries pointing at one local header and its 256 KiB kernel: the second one's
    // name is not the local header's, which stops the read before anything is inflated.
    RawEntry kernel = deflated("k0", Bytes(256 << 10, 'a'));
    std::vector<RawEntry> entries = {kernel};
    for (int i = 1; i < 200; ++i) {
        RawEntry e = kernel;
        e.name = "k";
        e.name += std::to_string(i);
        e.localOffset = 0;
        entries.push_back(e);
    }
    Bytes z = ArchiveBuilder().build(entries);
    UnzipOptions o;
    // 10u << 18 is 2,621,440 bytes, ten 256 KiB kernels, while 200 entries would inflate to 50
    // MiB. Getting EHEADERMISMATCH at "k1" rather than EMAXOUT shows that the name comparison runs
    // before any inflating.
    o.maxOutput = 10u << 18;
    expectError([&] { unzipSync(z, o); }, "EHEADERMISMATCH", 19,
                "zip: local header disagrees with the central directory (name) for \"k1\"");
}

TEST(UnzipHostile, MaxOutputEqualToTheDeclaredTotalPasses) {
    Bytes a = deflate::testing::markupText(3000), b = deflate::testing::randomBytes(2000);
    Bytes z = zipSync({FileEntry::file("a", a), FileEntry::file("b", b)});
    UnzipOptions o;
    // The limit is inclusive: output exactly equal to it passes.
    o.maxOutput = a.size() + b.size();
    EXPECT_EQ(unzipSync(z, o).size(), 2u);
    o.maxOutput = a.size() + b.size() - 1;
    // One byte less fails at "b", the second entry, so the limit counts output summed over all
    // entries, not per entry.
    expectError([&] { unzipSync(z, o); }, "EMAXOUT", 7, "zip: output limit exceeded (maxOutput) at \"b\"");
    o.maxOutput = 0;
    // An empty archive yields no entries under a zero limit without any error.
    EXPECT_TRUE(unzipSync(zipSync({}), o).empty());
}

TEST(UnzipHostile, UnknownAndEncryptedMethods) {
    // Each method here, from 1 to 99, must be refused with its number in the message; only methods
    // 0 and 8 read back elsewhere.
    for (unsigned method : {1u, 9u, 12u, 14u, 99u}) {
        RawEntry e = stored("x", to_bytes("abc"));
        e.method = method;
        expectError([&] { unzipSync(ArchiveBuilder().build({e})); }, "EBADMETHOD", 14,
                    "unknown compression type " + std::to_string(method));
    }
}

TEST(UnzipHostile, BrokenDeflateDataPassesTheCodecError) {
    RawEntry e = deflated("x", deflate::testing::markupText(4000));
    e.data.resize(e.data.size() / 2);
    // Keeping compressedSize equal to the cut data keeps the archive framing valid, so the failure
    // comes from the deflate codec with its code 0.
    e.compressedSize = static_cast<std::uint32_t>(e.data.size());
    expectError([&] { unzipSync(ArchiveBuilder().build({e})); }, "EEOF", 0, "unexpected EOF");
}

TEST(UnzipHostile, DirectoryPointingOutsideTheArchive) {
    RawEntry e = stored("x", to_bytes("abc"));
    // 1 << 30 is a 1 GiB offset, far beyond the few dozen bytes of this archive.
    e.localOffset = 1 << 30;
    expectError([&] { unzipSync(ArchiveBuilder().build({e})); }, "EBADFORMAT", 13, "invalid zip data");
    // An end record claiming 65,534 entries in a directory of one.
    Bytes z = zipSync({FileEntry::file("a", to_bytes("x"))});
    // With no archive comment, the end record is the last 22 bytes, so size minus 14 is its offset
    // 8, the entry count for this disk.
    format::put16(z.data() + z.size() - 14, 65534);
    expectError([&] { unzipSync(z); }, "EBADFORMAT", 13, "invalid zip data");
}

TEST(UnzipHostile, CutAtEveryLength) {
    Bytes z = zipSync({FileEntry::file("a.xml", deflate::testing::markupText(2000)), FileEntry::file("b", to_bytes("b"))});
    // Every prefix, from empty up to one byte short of the whole, loses at least part of the end
    // record and must give the same EBADFORMAT.
    for (std::size_t n = 0; n < z.size(); ++n) {
        SCOPED_TRACE(n);
        expectError([&] { unzipSync(ByteView(z.data(), n)); }, "EBADFORMAT", 13, "invalid zip data");
    }
}

TEST(UnzipHostile, EveryByteFlippedIsAnErrorOrAResult) {
    Bytes z = zipSync({FileEntry::file("a.xml", deflate::testing::markupText(500)), FileEntry::file("b", to_bytes("bb"))});
    int errors = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        Bytes bad = z;
        // XOR with 0x5A changes the byte at every bit position where 0x5A has a one.
        bad[i] ^= 0x5A;
        UnzipOptions o;
        // The 1 MiB limit caps what a corrupted size field could make the reader produce.
        o.maxOutput = 1 << 20;
        try {
            unzipSync(bad, o);
        } catch (const Error&) {
            ++errors;
        }
    }
    EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace oru::zip
