// Packages that two readers could read differently, and the ratio rule's floor: two entries for one
// part name (compared case-insensitively, as part names are), archives the ZIP layer finds
// ambiguous, and repetitive packages of our own writer that must open again.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "opc/package.h"
#include "opc/tests/fixtures.h"
#include "zip/crc32.h"
#include "zip/tests/archive_builder.h"
#include "zip/zip.h"

namespace oru::opc {
namespace {

using namespace testing;
using zip::testing::ArchiveBuilder;
using zip::testing::RawEntry;

RawEntry storedEntry(std::string name, const std::string& data) { return zip::testing::stored(std::move(name), to_bytes(data)); }

// Runs the read and returns the error it raised (fails the test when there was none).
template <class F>
std::optional<ParseError> failureOf(F&& read) {
    try {
        read();
    } catch (const ParseError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return std::nullopt;
}

// The code of the ZIP layer's error kept as the cause.
std::string causeCode(const OoxmlError& e) {
    try {
        if (e.cause()) std::rethrow_exception(e.cause());
    } catch (const Error& z) {
        return z.code();
    }
    return "";
}

TEST(OpcAmbiguity, TwoEntriesForOnePartAreRefused) {
    struct Case {
        const char* what;
        std::string first, second;
    };
    const Case cases[] = {
        {"the same name twice", "word/document.xml", "word/document.xml"},
        {"a case-only duplicate", "word/document.xml", "WORD/DOCUMENT.XML"},
        {"the content types", "[Content_Types].xml", "[content_types].XML"},
        {"a relationship part", "_rels/.rels", "_RELS/.rels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entries entries = minimalEntries();
        entries.emplace_back(c.second, kDocument);
        auto e = failureOf([&] { read(zipOf(entries)); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code(), "opc/duplicate-part");
        EXPECT_EQ(std::string(e->what()), "OPC: entries " + c.first + " and " + c.second + " name the same part");
        ASSERT_NE(e->contextValue("partName"), nullptr);
        EXPECT_EQ(e->contextValue("partName")->text(), c.second);
        EXPECT_EQ(e->contextValue("other")->text(), c.first);
    }
    // Folder entries are no parts: two of them differing in case are harmless.
    Entries folders = minimalEntries();
    folders.emplace_back("word/", "");
    folders.emplace_back("WORD/", "");
    EXPECT_EQ(read(zipOf(folders)).parts.size(), 2u);
}

TEST(OpcAmbiguity, AmbiguousArchivesAreInvalid) {
    ArchiveBuilder b;
    struct Case {
        const char* what;
        Bytes archive;
        const char* zipCode;
        std::string zipMessage;
    };
    std::vector<Case> cases;
    {
        auto entries = rawMinimal();
        entries[2].compressedSize = static_cast<std::uint32_t>(entries[2].data.size() + 40);  // runs over the next entry
        cases.push_back({"overlapping entries", b.build(entries), "EOVERLAP",
                         "zip: entries \"word/document.xml\" and \"word/_rels/document.xml.rels\" overlap"});
    }
    {
        auto entries = rawMinimal();
        for (int i = 0; i < 1000; ++i) {
            RawEntry shared = entries[2];
            shared.name = "word/copy" + std::to_string(i) + ".xml";
            shared.localOffset = 0;
            entries.push_back(shared);
        }
        cases.push_back({"1,000 entries sharing one local header", b.build(entries), "EHEADERMISMATCH",
                         "zip: local header disagrees with the central directory (name) for \"word/copy0.xml\""});
    }
    {
        auto entries = rawMinimal();
        entries.push_back(storedEntry("word/abcdefgh.xml", "<evil/>"));
        Bytes z = b.build(entries);
        // The local header, which a streaming reader follows, names "../../evil.xml".
        std::string name = "word/abcdefgh.xml", evil = "../../evil.xml___";
        auto at = std::search(z.begin(), z.end(), name.begin(), name.end());
        std::copy(evil.begin(), evil.end(), at);
        cases.push_back({"a local name climbing out", z, "EHEADERMISMATCH",
                         "zip: local header disagrees with the central directory (name) for \"word/abcdefgh.xml\""});
    }
    {
        auto entries = rawMinimal();
        entries[2].compressedSize = 0x7FFFFFFF;
        cases.push_back({"a compressed size of 0x7FFFFFFF", b.build(entries), "EBADFORMAT",
                         "zip: data of \"word/document.xml\" runs past the end of the archive"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = failureOf([&] { read(c.archive); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code(), "opc/invalid-zip");
        EXPECT_EQ(std::string(e->what()), "OPC: failed to unzip archive: " + c.zipMessage);
        EXPECT_EQ(causeCode(*e), c.zipCode);
    }
}

// document.xml of `count` equal paragraphs.
std::string repetitiveDocument(int count) {
    std::string body;
    for (int i = 0; i < count; ++i) body += "<w:p><w:r><w:t>2024-05-01 12:00:00 INFO worker: job done, status ok</w:t></w:r></w:p>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + "</w:body></w:document>";
}

// The largest ratio of declared to compressed size among an archive's entries.
double largestRatio(const Bytes& archive) {
    double most = 0;
    zip::UnzipOptions o;
    o.filter = [&](const zip::EntryInfo& e) {
        if (e.size > 0) most = std::max(most, static_cast<double>(e.originalSize) / static_cast<double>(e.size));
        return false;
    };
    zip::unzipSync(archive, o);
    return most;
}

TEST(OpcRatio, RepetitivePackagesOfOurWriterReopen) {
    // 20,000 equal lines, as a text file converted to a document gives them: far above 200:1.
    Package pkg = read(zipOf(minimalEntries()));
    std::string doc = repetitiveDocument(20000);
    pkg = setPart(pkg, "/word/document.xml", to_bytes(doc));
    Bytes written = write(pkg);
    ASSERT_GT(largestRatio(written), 200.0) << "the fixture must exceed the ratio to show anything";
    Package again = read(written);
    ASSERT_NE(again.part("/word/document.xml"), nullptr);
    EXPECT_EQ(*again.part("/word/document.xml"), to_bytes(doc));
}

TEST(OpcRatio, TheRatioRuleHoldsAboveItsFloor) {
    Limits defaults;
    EXPECT_EQ(defaults.ratioFloor, 64u << 20);
    ArchiveBuilder b;
    auto declaring = [&](std::uint32_t declared) {
        auto entries = rawMinimal();
        RawEntry lie = storedEntry("word/media/big.bin", std::string(1024, 'z'));
        lie.size = declared;
        entries.push_back(lie);
        return b.build(entries);
    };
    // 1 KiB declaring 100 MiB: refused on the ratio before anything is inflated.
    auto above = failureOf([&] { read(declaring(100u << 20)); });
    ASSERT_TRUE(above);
    EXPECT_EQ(above->code(), "opc/zip-bomb");
    EXPECT_EQ(std::string(above->what()), "OPC: per-entry compression ratio exceeds limit");
    EXPECT_EQ(above->contextValue("ratio")->toJson(), "102400");
    // At the floor the ratio is not taken; the lie is found when the entry is checked.
    auto at = failureOf([&] { read(declaring(64u << 20)); });
    ASSERT_TRUE(at);
    EXPECT_EQ(at->code(), "opc/invalid-zip");
    EXPECT_EQ(causeCode(*at), "ECHECKSUM");
    // The floor is the caller's: at 0 a small entry is held to the ratio again.
    Limits noFloor;
    noFloor.ratioFloor = 0;
    auto small = failureOf([&] { read(declaring(300u << 10), noFloor); });
    ASSERT_TRUE(small);
    EXPECT_EQ(small->code(), "opc/zip-bomb");
    EXPECT_EQ(small->contextValue("limit")->text(), "maxRatio");
}

}  // namespace
}  // namespace oru::opc
