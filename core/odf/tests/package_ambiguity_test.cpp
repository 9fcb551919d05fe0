// OpenDocument packages that two readers could read differently, and the ratio rule's floor: a
// second content.xml, archives the ZIP layer finds ambiguous, repetitive packages of our own writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "odf/errors.h"
#include "odf/mimetype.h"
#include "odf/package.h"
#include "zip/crc32.h"
#include "zip/tests/archive_builder.h"
#include "zip/zip.h"

using namespace oru;
using namespace oru::odf;

namespace {

const char* kManifest =
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
    "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
    "</manifest:manifest>";

// Builds a raw entry whose CRC-32 and uncompressed size agree with its data, so each case below
// breaks only the field it sets by hand.
zip::testing::RawEntry stored(std::string name, std::string_view data) {
    zip::testing::RawEntry e;
    e.name = std::move(name);
    e.data = to_bytes(data);
    e.crc = zip::crc32(e.data);
    e.size = static_cast<std::uint32_t>(e.data.size());
    return e;
}

// The smallest package that reads: mimetype, content.xml at index 1 and the manifest, in that
// order.
std::vector<zip::testing::RawEntry> minimalEntries() {
    return {stored("mimetype", CT::ODT), stored("content.xml", "<a/>"), stored("META-INF/manifest.xml", kManifest)};
}

// "code | message | cause" of the error the read raises.
std::string failureOf(ByteView bytes, const Limits& limits = DEFAULT_LIMITS) {
    // The cause is appended even when empty, which is why several expected strings end in a bare
    // separator.
    try {
        package::read(bytes, limits);
    } catch (const OdfError& e) {
        return e.code() + " | " + e.what() + " | " + e.cause();
    }
    return "no error";
}

TEST(OdfPackageAmbiguity, AmbiguousArchivesAreRefused) {
    zip::testing::ArchiveBuilder b;
    struct Case {
        const char* what;
        Bytes archive;
        std::string expect;
    };
    std::vector<Case> cases;
    {
        auto entries = minimalEntries();
        // Two directory records with the same name would let two readers take different bodies, so
        // the package layer refuses the duplicate itself.
        entries.push_back(stored("content.xml", "<b/>"));
        cases.push_back({"a second content.xml", b.build(entries), "odf/parse-error/pkg | pkg: duplicate entry content.xml | "});
    }
    {
        auto entries = minimalEntries();
        // Declaring 40 more compressed bytes than content.xml holds makes its data range reach
        // into the manifest entry that follows. The ZIP layer names both entries as overlapping.
        entries[1].compressedSize = static_cast<std::uint32_t>(entries[1].data.size() + 40);  // runs over the manifest
        cases.push_back({"overlapping entries", b.build(entries),
                         "odf/parse-error/pkg | pkg: not a valid ZIP archive | "
                         "zip: entries \"content.xml\" and \"META-INF/manifest.xml\" overlap"});
    }
    {
        auto entries = minimalEntries();
        for (int i = 0; i < 100; ++i) {
            // Every copy points its local header at offset 0, which belongs to mimetype. The first
            // copy checked, content0.xml, therefore fails on the name comparison.
            auto shared = entries[1];
            shared.name = "content" + std::to_string(i) + ".xml";
            shared.localOffset = 0;
            entries.push_back(shared);
        }
        cases.push_back({"100 entries sharing one local header", b.build(entries),
                         "odf/parse-error/pkg | pkg: not a valid ZIP archive | "
                         "zip: local header disagrees with the central directory (name) for \"content0.xml\""});
    }
    {
        auto entries = minimalEntries();
        // A compressed size this large cannot fit inside the archive, so the ZIP layer reports
        // that the data runs past the end.
        entries[1].compressedSize = 0x7FFFFFFF;
        cases.push_back({"a compressed size of 0x7FFFFFFF", b.build(entries),
                         "odf/parse-error/pkg | pkg: not a valid ZIP archive | "
                         "zip: data of \"content.xml\" runs past the end of the archive"});
    }
    for (const Case& c : cases) EXPECT_EQ(failureOf(c.archive), c.expect) << c.what;
}

TEST(OdfPackageAmbiguity, RepetitivePackagesOfOurWriterReopen) {
    std::string body;
    // About 69 bytes a line times 20000 gives roughly 1.3 MB of highly repetitive text. That is
    // far below the 64 MiB floor, so the package must reopen even though its ratio exceeds 200.
    for (int i = 0; i < 20000; ++i) body += "<text:p>2024-05-01 12:00:00 INFO worker: job done, status ok</text:p>";
    std::string content = "<office:document-content><office:body><office:text>" + body +
                          "</office:text></office:body></office:document-content>";
    Package pkg = package::empty(CT::ODT);
    package::setPart(pkg, "content.xml", to_bytes(content), "text/xml");
    Bytes written = package::write(pkg);
    // The fixture has to go beyond the ratio to show anything.
    double most = 0;
    zip::UnzipOptions o;
    // The filter records the largest ratio of original to stored size and returns false, so
    // unzipSync only visits the entries without extracting them. Entries of size 0 are skipped so
    // the division never has a zero divisor.
    o.filter = [&](const zip::EntryInfo& e) {
        if (e.size > 0) most = std::max(most, static_cast<double>(e.originalSize) / static_cast<double>(e.size));
        return false;
    };
    zip::unzipSync(written, o);
    ASSERT_GT(most, 200.0);
    Package again = package::read(written);
    ASSERT_NE(package::getPart(again, "content.xml"), nullptr);
    EXPECT_EQ(*package::getPart(again, "content.xml"), to_bytes(content));
}

TEST(OdfPackageAmbiguity, TheRatioRuleHoldsAboveItsFloor) {
    EXPECT_EQ(DEFAULT_LIMITS.ratioFloor, 64.0 * 1024 * 1024);
    zip::testing::ArchiveBuilder b;
    // Each archive holds 1024 bytes under big.bin but declares the given uncompressed size, so the
    // declared size is a lie that grows with the argument.
    auto declaring = [&](std::uint32_t declared) {
        auto entries = minimalEntries();
        auto lie = stored("big.bin", std::string(1024, 'z'));
        lie.size = declared;
        entries.push_back(lie);
        return b.build(entries);
    };
    // 100 MiB declared is above the 64 MiB floor, so the ratio check runs and refuses the entry
    // with a zip-bomb code.
    EXPECT_EQ(failureOf(declaring(100u << 20)), "odf/parse-error/zip-bomb | pkg: per-entry compression ratio exceeds limit | ");
    // At the floor the ratio is not taken; the lie is found when the entry is checked.
    EXPECT_EQ(failureOf(declaring(64u << 20)),
              "odf/parse-error/pkg | pkg: not a valid ZIP archive | "
              "zip: incorrect data check (CRC-32 or size mismatch) for \"big.bin\"");
    // With the floor at 0, 300 KiB declared over 1 KiB of data gives a ratio of about 300, which
    // the default ratio limit refuses.
    Limits noFloor;
    noFloor.ratioFloor = 0;
    EXPECT_EQ(failureOf(declaring(300u << 10), noFloor), "odf/parse-error/zip-bomb | pkg: per-entry compression ratio exceeds limit | ");
    // A negative or NaN floor is a mistake by the caller, so it is reported as a contract error
    // rather than as a fault in the archive.
    for (double bad : {-1.0, std::nan("")}) {
        Limits l;
        l.ratioFloor = bad;
        EXPECT_EQ(failureOf(declaring(10), l), "odf/contract-error/pkg | pkg: ratioFloor must be a finite number >= 0 (0 disables) | ");
    }
}

}  // namespace
