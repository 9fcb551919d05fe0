// The bridge calls behind the page's `opcPackage` module.
#include <gtest/gtest.h>

#include "json/json.h"
#include "opc/package.h"
#include "opc/tests/fixtures.h"
#include "wasm/dispatch.h"

namespace oru::opc {
namespace {

using bridge::dispatch;
using Json = json::Value;

// Each call takes a JSON options header, a newline, and then the archive bytes passed as
// characters.
std::string envelope(const std::string& header, ByteView bytes) { return header + "\n" + std::string(as_chars(bytes)); }

TEST(OpcCalls, ReadGivesTheRecordAndPartFetchesBytes) {
    Bytes archive = testing::zipOf(testing::minimalEntries());
    auto r = dispatch("opcPackage.read", envelope("{}", archive));
    ASSERT_TRUE(r.ok) << r.bytes;
    Json record = json::parse_json(r.bytes);
    const Json* parts = record.find("parts");
    ASSERT_TRUE(parts && parts->is_object());
    // Parts form an object keyed by part name; the second part has no content type, and the record
    // gives it as JSON null rather than leaving the key out.
    ASSERT_EQ(parts->as_object().size(), 2u);
    EXPECT_EQ(parts->as_object()[0].first, "/word/document.xml");
    EXPECT_EQ(parts->as_object()[0].second.find("size")->as_number(), std::string(testing::kDocument).size());
    EXPECT_EQ(parts->as_object()[0].second.find("contentType")->as_string(), CT::mainDocument);
    EXPECT_EQ(parts->as_object()[1].second.find("contentType")->kind(), Json::Kind::Null);
    const Json* docRels = record.find("rels")->find("/word/document.xml");
    ASSERT_TRUE(docRels && docRels->is_array());
    EXPECT_EQ(docRels->as_array()[0].find("TargetMode")->as_string(), "External");
    // The key is missing entirely, not null, for a relationship without TargetMode.
    EXPECT_EQ(docRels->as_array()[1].find("TargetMode"), nullptr) << "TargetMode only when the source has one";
    EXPECT_EQ(record.find("contentTypes")->find("defaults")->find("xml")->as_string(), "application/xml");

    auto part = dispatch("opcPackage.part", envelope("{\"name\":\"/word/document.xml\"}", archive));
    ASSERT_TRUE(part.ok) << part.bytes;
    EXPECT_EQ(part.bytes, testing::kDocument);
    // A part name that is absent from the archive makes the call fail, with a JSON error object
    // carrying the code and message.
    auto missing = dispatch("opcPackage.part", envelope("{\"name\":\"/nope.xml\"}", archive));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.bytes, R"({"code":"opc/invalid-input","message":"OPC part: no part /nope.xml"})");
}

TEST(OpcCalls, LimitsCrossAsOptions) {
    Bytes archive = testing::zipOf(testing::minimalEntries());
    // Depth 2 is below the nesting of the fixture's XML, so the read fails on depth; the null
    // maxParts does not produce an invalid-input error here.
    auto shallow = dispatch("opcPackage.read", envelope("{\"maxDepth\":2,\"maxParts\":null}", archive));
    EXPECT_FALSE(shallow.ok);
    EXPECT_NE(shallow.bytes.find("\"code\":\"opc/xml-too-deep\""), std::string::npos) << shallow.bytes;
    // 3 is below the fixture's entry count, so the read is refused as a zip bomb.
    auto few = dispatch("opcPackage.read", envelope("{\"maxParts\":3}", archive));
    EXPECT_EQ(few.bytes, R"({"code":"opc/zip-bomb","message":"OPC: too many parts in archive"})");
    // A maxParts of 0 lets the read succeed, so 0 does not mean that no parts are allowed.
    EXPECT_TRUE(dispatch("opcPackage.read", envelope("{\"maxParts\":0,\"maxRatio\":1e300}", archive)).ok);
    // A value of the wrong type is rejected as invalid input.
    auto bad = dispatch("opcPackage.read", envelope("{\"maxParts\":\"many\"}", archive));
    EXPECT_NE(bad.bytes.find("\"code\":\"opc/invalid-input\""), std::string::npos) << bad.bytes;
    // Two bytes with no newline give no header to read, so the call fails.
    auto noHeader = dispatch("opcPackage.read", std::string(as_chars(archive)).substr(0, 2));
    EXPECT_FALSE(noHeader.ok);
}

TEST(OpcCalls, WriteTakesAPackedPackage) {
    std::string doc = testing::kDocument;
    std::string png = "PNGDATA";
    // The header describes the content types, the relationships by owner, and the entries with
    // their sizes; the body after the newline holds the parts back to back in entry order, and the
    // sizes divide it.
    std::string header =
        R"({"contentTypes":{"defaults":{"rels":"application/vnd.openxmlformats-package.relationships+xml","xml":"application/xml"},)"
        R"("overrides":{"/word/document.xml":"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}},)"
        R"("rels":{"/":[{"Id":"rId1","Type":"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument","Target":"word/document.xml"}],)"
        R"("/word/document.xml":[{"Id":"rId5","Type":"t","Target":"https://x/","TargetMode":"External"}]},)"
        R"("entries":[{"name":"/word/document.xml","size":)" +
        std::to_string(doc.size()) + R"(},{"name":"/word/media/a.png","size":7}]})";
    auto w = dispatch("opcPackage.write", header + "\n" + doc + png);
    ASSERT_TRUE(w.ok) << w.bytes;
    Package pkg = read(as_bytes(w.bytes));
    EXPECT_EQ(std::string(as_chars(*pkg.part("/word/document.xml"))), doc);
    EXPECT_EQ(std::string(as_chars(*pkg.part("/word/media/a.png"))), png);
    EXPECT_EQ(officeDocumentPart(pkg), "/word/document.xml");
    EXPECT_EQ(pkg.relsOf("/word/document.xml")[0].TargetMode, "External");
    // Writing the same input twice must produce byte-identical archives.
    EXPECT_EQ(dispatch("opcPackage.write", header + "\n" + doc + png).bytes, w.bytes) << "same package, same bytes";

    auto notObject = dispatch("opcPackage.write", "[1]\n");
    EXPECT_EQ(notObject.bytes, R"({"code":"opc/invalid-input","message":"OPC write: pkg must be an object"})");
    // The body lacks the 7 png bytes the header declares, so the bridge itself rejects it before
    // OPC sees it.
    auto short_ = dispatch("opcPackage.write", header + "\n" + doc);
    EXPECT_NE(short_.bytes.find("\"code\":\"bridge/bad-input\""), std::string::npos) << short_.bytes;
    // A relationship without Type and Target is refused by the OPC layer as invalid input.
    auto badRel = dispatch("opcPackage.write", R"({"rels":{"/":[{"Id":"rId1"}]}})" "\n");
    EXPECT_NE(badRel.bytes.find("\"code\":\"opc/invalid-input\""), std::string::npos) << badRel.bytes;
}

}  // namespace
}  // namespace oru::opc
