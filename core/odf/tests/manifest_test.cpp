// The manifest: what it models, what it keeps, and how it is written back.
#include <gtest/gtest.h>

#include "odf/errors.h"
#include "odf/manifest.h"
#include "xml/compare.h"

using namespace oru;
using namespace oru::odf;

namespace {
const char* kSource =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" manifest:version=\"1.3\" loext:x=\"1\">"
    "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\" manifest:size=\"120\" loext:odd=\"yes\">"
    "<manifest:encryption-data manifest:checksum-type=\"SHA1\"/></manifest:file-entry>"
    "<loext:extra/>"
    "</manifest:manifest>";
}

TEST(OdfManifest, ParseKeepsUnknownAttributesAndChildren) {
    // kSource has loext attributes on the root and on an entry, an encryption-data child and a
    // loext:extra element. The model has no fields for any of these, so each one must survive in
    // extras.
    Manifest m = manifest::parse(kSource);
    EXPECT_EQ(m.version, "1.3");
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[0].fullPath, "/");
    // The root entry's manifest:version is modelled per entry, apart from the root element's
    // version.
    EXPECT_EQ(m.entries[0].version, "1.3");
    // The second entry stores manifest:size in its own field. loext:odd and the encryption-data
    // child stay in its extras.
    const ManifestEntry& c = m.entries[1];
    EXPECT_EQ(c.size, "120");
    ASSERT_EQ(c.extras.attrs.size(), 1u);
    EXPECT_EQ(c.extras.attrs[0].name, "loext:odd");
    ASSERT_EQ(c.extras.children.size(), 1u);
    EXPECT_EQ(c.extras.children[0].name(), "manifest:encryption-data");
    // Root: loext:x and xmlns:loext kept, the extra child too.
    ASSERT_EQ(m.extras.attrs.size(), 2u);
    // The xmlns:manifest declaration is not among the root extras, so only xmlns:loext and loext:x
    // make up the two kept attributes.
    ASSERT_EQ(m.extras.children.size(), 1u);
}

TEST(OdfManifest, RoundTripIsTheSameTree) {
    Manifest m = manifest::parse(kSource);
    std::string out = manifest::serialize(m);
    xml::CompareOptions o;
    // Only attribute order is relaxed, so the serialized manifest must otherwise reproduce every
    // element, attribute and kept extra of kSource.
    o.ignoreAttributeOrder = true;
    EXPECT_EQ(xml::compareXml(kSource, out, o), std::nullopt) << out;
}

TEST(OdfManifest, VersionRules) {
    Manifest m = manifest::parse(
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>");
    // The root element here carries no manifest:version.
    EXPECT_EQ(m.version, "1.4");  // missing reads as the current version
    // An unset version writes no attribute. An empty string is written as 1.4 instead, so the two
    // states behave differently.
    m.version.reset();
    EXPECT_EQ(manifest::serialize(m).find("manifest:version"), std::string::npos);
    m.version = "";
    EXPECT_NE(manifest::serialize(m).find("manifest:version=\"1.4\""), std::string::npos);
}

TEST(OdfManifest, EmptyAndSetEntry) {
    // An empty ODT manifest starts with the root entry "/" alone, at version 1.4.
    Manifest m = manifest::empty(CT::ODT);
    ASSERT_EQ(m.entries.size(), 1u);
    EXPECT_EQ(m.entries[0].fullPath, "/");
    EXPECT_EQ(m.entries[0].version, "1.4");
    // Setting the same path twice leaves one entry with the later media type, so the count stays
    // at two rather than three.
    manifest::setEntry(m, "x.png", "");
    manifest::setEntry(m, "x.png", "image/png");
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[1].mediaType, "image/png");
    std::string s = manifest::serialize(m);
    // rfind with start position 0 only matches at the beginning, so this checks that the output
    // opens with the standalone declaration followed by CRLF.
    EXPECT_EQ(s.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n", 0), 0u);
    EXPECT_NE(s.find("manifest:media-type=\"image/png\""), std::string::npos);
}

TEST(OdfManifest, BadRootAndBadXml) {
    // A well-formed document with the wrong root is refused with the root's name. An unterminated
    // tag fails in the XML layer, and that detail lands in cause rather than in what.
    try {
        manifest::parse("<x:y/>");
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_EQ(e.code(), "odf/parse-error/manifest");
        EXPECT_STREQ(e.what(), "manifest: unexpected root <x:y>");
    }
    try {
        manifest::parse("<manifest:manifest");
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_EQ(e.code(), "odf/parse-error/manifest");
        EXPECT_FALSE(e.cause().empty());
    }
}
