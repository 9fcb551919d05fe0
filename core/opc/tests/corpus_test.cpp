// Every Word document of the shared corpus read, written with no change and read again: the same
// parts and relationships, XML entries equal as trees, other entries byte for byte. The damaged
// and encrypted ones fail with their codes instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "opc/package.h"
#include "opc/tests/corpus.h"
#include "opc/tests/fixtures.h"
#include "xml/compare.h"
#include "zip/zip.h"

namespace oru::opc {
namespace {

namespace fs = std::filesystem;

// Package-level outcome of the files that must not read.
const std::map<std::string, std::string>& expectedFailures() {
    static const std::map<std::string, std::string> failures{
        {"damaged-truncated-zip.docx", "opc/invalid-zip"},
        {"damaged-bad-crc.docx", "opc/invalid-zip"},
        {"encrypted-password-pass.docx", "opc/invalid-zip"},
    };
    return failures;
}

TEST(OpcCorpus, ReadWriteReadKeepsEverything) {
    auto files = testing::corpusFiles("docx", ".docx");
    if (files.empty()) GTEST_SKIP() << "no corpus folder (ORU_CORPUS_DIR): nothing to check";
    int roundTrips = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        Bytes original = testing::readFile(file);
        auto failure = expectedFailures().find(name);
        if (failure != expectedFailures().end()) {
            try {
                read(original);
                ADD_FAILURE() << "read without error";
            } catch (const OoxmlError& e) {
                EXPECT_EQ(e.code(), failure->second) << e.what();
                EXPECT_STREQ(e.name(), "ParseError");
            }
            continue;
        }
        Package pkg;
        try {
            pkg = read(original);
        } catch (const Error& e) {
            ADD_FAILURE() << "read failed: " << e.code() << " " << e.what();
            continue;
        }
        Bytes written = write(pkg);
        Package again = read(written);
        EXPECT_EQ(again, pkg);
        if (auto d = testing::compareArchives(original, written)) ADD_FAILURE() << *d;
        ++roundTrips;
    }
    EXPECT_GT(roundTrips, 0);
    std::printf("[ opc ] %d corpus packages read, written and compared\n", roundTrips);
}

TEST(OpcCorpus, ArchiveComparisonCatchesLosses) {
    const Bytes original = testing::zipOf(testing::minimalEntries());
    const Package pkg = read(original);
    EXPECT_EQ(testing::compareArchives(original, write(pkg)), std::nullopt);

    Package noMode = pkg;
    Relationships rels = noMode.relsOf("/word/document.xml");
    rels[0].TargetMode.reset();
    noMode = setRels(std::move(noMode), "/word/document.xml", rels);
    EXPECT_EQ(testing::compareArchives(original, write(noMode)),
              "word/_rels/document.xml.rels: /Relationships/Relationship[1]/@TargetMode: 'External' vs (missing)");

    Package lostPart = pkg;
    lostPart.parts.erase("/word/media/image1.png");
    EXPECT_EQ(testing::compareArchives(original, write(lostPart)), "entry word/media/image1.png is missing after the round trip");

    Package changed = setPart(pkg, "/word/media/image1.png", to_bytes("GIF89a"));
    EXPECT_EQ(testing::compareArchives(original, write(changed)), "entry word/media/image1.png changed");

    Package reordered = pkg;
    reordered.contentTypes.overrides.set("/word/extra.xml", "application/xml");
    EXPECT_EQ(testing::compareArchives(original, write(reordered)),
              "[Content_Types].xml: /Types: 3 vs 4 children; the first unmatched is <Override>");
}

TEST(OpcCorpus, MalformedMainDocumentIsLeftToTheXmlReader) {
    // The package itself is sound: the fault is inside word/document.xml, which the package layer
    // carries as bytes and the document reader rejects when it parses them.
    auto dir = testing::corpusDir();
    if (!dir) GTEST_SKIP() << "no corpus folder";
    Package pkg = read(testing::readFile(*dir / "docx" / "damaged-malformed-document-xml.docx"));
    const Bytes* doc = pkg.part(officeDocumentPart(pkg));
    ASSERT_NE(doc, nullptr);
    try {
        xml::parse(bytesToString(*doc));
        FAIL() << "the main document parsed";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "xml/parse-error");
    }
}

}  // namespace
}  // namespace oru::opc
