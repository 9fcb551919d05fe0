/*
 * Tests the text forms of content types and relationship parts. Parsing keeps the last value of a
 * duplicate Default and ignores unknown children. Lookup prefers overrides and matches without
 * regard to case. Serializing follows the maps' insertion order, escapes attribute values and
 * parses back equal. The resolveTarget table shows how relative targets are normalized.
 */
#include "opc/content_types.h"

#include <gtest/gtest.h>

#include "opc/errors.h"
#include "opc/relationships.h"
#include "xml/compare.h"

namespace oru::opc {
namespace {

TEST(OpcContentTypes, ParseLaterDuplicatesWinOtherChildrenIgnored) {
    ContentTypes t = contentTypes::parse(
        "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
        "<Default Extension='png' ContentType='image/png'/><Default Extension='XML' ContentType='application/xml'/>"
        "<Other Extension='bin' ContentType='x/y'/>"
        "<Override PartName='/word/document.xml' ContentType='a/b'/><Default Extension='png' ContentType='image/x-png'/>"
        "</Types>");
    // The second png Default overwrites the first in its original position instead of moving to
    // the end, and the key "XML" keeps its case as written.
    EXPECT_EQ(t.defaults.entries(), (std::vector<std::pair<std::string, std::string>>{{"png", "image/x-png"}, {"XML", "application/xml"}}));
    // The Other element's attributes land in neither map.
    EXPECT_EQ(t.overrides.size(), 1u);
    EXPECT_EQ(contentTypes::NS, "http://schemas.openxmlformats.org/package/2006/content-types");
}

TEST(OpcContentTypes, LookupOverrideBeforeDefault) {
    ContentTypes t;
    t.defaults.set("xml", "application/xml");
    t.defaults.set("JPEG", "image/jpeg");
    t.overrides.set("/word/document.xml", "main");
    t.overrides.set("/Word/Styles.xml", "styles");
    struct Row {
        const char* part;
        std::optional<std::string> type;
    };
    // "/word/styles.xml" finds the override stored as "/Word/Styles.xml"; "jpeg" finds the "JPEG"
    // default; png has no default, so nullopt; "/word.d/noext" has no extension because its only
    // dot is in a folder name.
    const Row rows[] = {
        {"/word/document.xml", "main"},
        {"/word/settings.xml", "application/xml"},
        {"/word/SETTINGS.XML", "application/xml"},  // the extension is lower-cased
        {"/word/styles.xml", "styles"},             // part names match without regard to case
        {"/word/media/photo.jpeg", "image/jpeg"},   // as do extensions written in another case
        {"/word/media/image.png", std::nullopt},
        {"/word/noext", std::nullopt},
        {"/word.d/noext", std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(contentTypes::lookup(t, r.part), r.type) << r.part;
    // Only the text after the last dot counts, lower-cased, so "Tar.GZ" gives "gz"; a name without
    // a dot gives "".
    EXPECT_EQ(partExt("/a/b.Tar.GZ"), "gz");
    EXPECT_EQ(partExt("/a/b"), "");
}

TEST(OpcContentTypes, SerializeInMapOrder) {
    ContentTypes t;
    t.defaults.set("rels", "application/vnd.openxmlformats-package.relationships+xml");
    t.defaults.set("xml", "application/xml");
    // The ampersand and quotes in the value must come out as &amp; and &quot; in the serialized
    // attribute.
    t.overrides.set("/word/document.xml", "main&\"x\"");
    std::string out = contentTypes::serialize(t);
    EXPECT_EQ(out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" ContentType=\"main&amp;&quot;x&quot;\"/></Types>");
    // Parsing the serialized text gives back a ContentTypes equal to the original.
    EXPECT_EQ(contentTypes::parse(out), t);
}

TEST(OpcRelationships, ParseAndSerialize) {
    // The source lists Target first and escapes the ampersand; Ignored is skipped, which leaves
    // two entries.
    Relationships list = relationships::parse(
        "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>\n"
        "  <Relationship Target='https://example.org/?a=1&amp;b=2' TargetMode='External' Id='rId2' Type='t/link'/>\n"
        "  <Ignored Id='x'/>\n"
        "  <Relationship Id='rId1' Type='t/doc' Target='word/document.xml'/>\n"
        "</Relationships>");
    ASSERT_EQ(list.size(), 2u);
    // The entity is decoded in Target, and TargetMode is kept because the source has it.
    EXPECT_EQ(list[0], (Relationship{"rId2", "t/link", "https://example.org/?a=1&b=2", "External"}));
    EXPECT_EQ(list[1], (Relationship{"rId1", "t/doc", "word/document.xml", std::nullopt}));
    std::string out = relationships::serialize(list);
    // Output uses the fixed Id, Type, Target, TargetMode order, re-escapes the ampersand, and
    // starts with a declaration ending in CRLF.
    EXPECT_EQ(out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId2\" Type=\"t/link\" Target=\"https://example.org/?a=1&amp;b=2\" TargetMode=\"External\"/>"
              "<Relationship Id=\"rId1\" Type=\"t/doc\" Target=\"word/document.xml\"/></Relationships>");
    EXPECT_EQ(relationships::parse(out), list);
    // A root with no children parses to an empty list rather than an error.
    EXPECT_TRUE(relationships::parse("<Relationships/>").empty());
    try {
        // A root that is not Relationships throws the bad-root ParseError with the name it found.
        relationships::parse("<Types/>");
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_EQ(e.code(), "opc/relationships-bad-root");
        EXPECT_STREQ(e.what(), "OPC: expected <Relationships>, got <Types>");
    }
}

TEST(OpcRelationships, ResolveTarget) {
    struct Row {
        const char* owner;
        const char* target;
        const char* resolved;
    };
    // The empty target with "/word/sub/part.xml" builds "word/sub/", whose trailing empty segment
    // is dropped, giving "/word/sub". Surplus ".." segments, as in the passwd row, are ignored
    // once the root is reached.
    const Row rows[] = {
        {"/word/document.xml", "media/image1.png", "/word/media/image1.png"},
        {"/word/document.xml", "../customXml/item1.xml", "/customXml/item1.xml"},
        {"/word/document.xml", "/word/styles.xml", "/word/styles.xml"},
        {"/word/document.xml", "/../odd", "/../odd"},  // absolute targets are returned as they are
        {"/", "word/document.xml", "/word/document.xml"},
        {"", "word/document.xml", "/word/document.xml"},
        {"/root.xml", "a.xml", "/a.xml"},
        {"/word/document.xml", "./media//a.png", "/word/media/a.png"},
        {"/word/document.xml", "../../../../etc/passwd", "/etc/passwd"},  // never above the root
        {"/word/document.xml", "media/../../x.xml", "/x.xml"},
        {"/word/document.xml", "media/a%20b.png", "/word/media/a%20b.png"},  // not percent-decoded
        {"/word/document.xml", "..", "/"},
        {"/word/sub/part.xml", "", "/word/sub"},
    };
    for (const Row& r : rows) EXPECT_EQ(resolveTarget(r.owner, r.target), r.resolved) << r.owner << " + " << r.target;
}

}  // namespace
}  // namespace oru::opc
