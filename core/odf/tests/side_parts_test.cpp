// meta.xml, settings.xml and styles.xml records; the version rule; side parts and carried parts.
#include <gtest/gtest.h>

#include "odf/errors.h"
#include "odf/sidecars.h"
#include "odf/side_parts.h"
#include "odf/version.h"
#include "xml/compare.h"
#include "xml/parser.h"
#include "zip/zip.h"

using namespace oru;
using namespace oru::odf;

namespace {
// The generator comes before the title here, the reverse of the written order checked below. The
// title holds an escaped ampersand.
const char* kMeta =
    "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:ooo=\"http://openoffice.org/2004/office\" office:version=\"1.2\"><office:meta>"
    "<meta:generator>Other/1.0</meta:generator><meta:editing-cycles>3</meta:editing-cycles>"
    "<dc:title>T &amp; U</dc:title><meta:user-defined meta:name=\"k\">v</meta:user-defined>"
    "<meta:document-statistic meta:word-count=\"2\"/></office:meta></office:document-meta>";

// Takes a plain function pointer, so only captureless lambdas can be passed. It reports code and
// message of an OdfError, or "no error".
std::string codeOf(void (*f)()) {
    try {
        f();
    } catch (const OdfError& e) {
        return e.code() + " | " + e.what();
    }
    return "no error";
}
}  // namespace

TEST(OdfMeta, ParseAndWriteInTheFixedOrder) {
    Meta m = meta::parse(kMeta);
    // The &amp; entity is decoded in the record, and creator stays unset because kMeta has no
    // dc:creator.
    EXPECT_EQ(m.title, "T & U");
    EXPECT_EQ(m.generator, "Other/1.0");
    EXPECT_FALSE(m.creator);
    // Three children of office:meta have no named field and are kept as extras.
    ASSERT_EQ(m.extras.children.size(), 3u);
    SerializeOptions o;
    o.version = "1.2";
    std::string out = meta::serialize(m, o);
    xml::Document d = xml::parse(out);
    const xml::Node* body = d.root().find_child("office:meta");
    ASSERT_NE(body, nullptr);
    std::vector<std::string> names;
    for (const auto& c : body->children()) names.emplace_back(c.name());
    // Written children follow a fixed order with dc:title first, although kMeta lists
    // meta:generator before it.
    EXPECT_EQ(names, (std::vector<std::string>{"dc:title", "meta:generator", "meta:editing-cycles", "meta:user-defined",
                                               "meta:document-statistic"}));
    EXPECT_EQ(d.root().attr("office:version"), "1.2");
    // A null version removes the attribute.
    o.version.reset();
    EXPECT_EQ(meta::serialize(m, o).find("office:version"), std::string::npos);
    // A fresh record names the writer's own generator.
    EXPECT_EQ(meta::empty().generator, "@orucloud/odf");
}

TEST(OdfSideParts, UnexpectedRootsAndBadXml) {
    // Each side part checks its own root element and reports it under the part's name.
    EXPECT_EQ(codeOf([] { meta::parse("<office:document-content/>"); }),
              "odf/parse-error/meta | meta: unexpected root <office:document-content>");
    EXPECT_EQ(codeOf([] { settings::parse("<x/>"); }), "odf/parse-error/settings | settings: unexpected root <x>");
    EXPECT_EQ(codeOf([] { styles::parse("<x/>"); }), "odf/parse-error/styles | styles: unexpected root <x>");
    // A styles.xml that is not well-formed fails in the XML layer, so only the fixed 46-character
    // prefix of the message is compared.
    EXPECT_EQ(codeOf([] { styles::parse("<office:document-styles>"); }).substr(0, 46),
              "odf/parse-error/styles | styles: styles.xml: X");
}

TEST(OdfSettings, OfficeSettingsOnlyWhenThereIsSomething) {
    Settings empty = settings::empty();
    // An empty record writes no office:settings element at all, rather than an empty one.
    EXPECT_EQ(settings::serialize(empty).find("office:settings"), std::string::npos);
    Settings s = settings::parse(
        "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
        "<config:config-item-set config:name=\"a\"/><other:x xmlns:other=\"urn:o\"/></office:settings></office:document-settings>");
    // The config item set becomes a record. other:x, with its own declaration, goes to extras and
    // is written after the item sets.
    ASSERT_EQ(s.itemSets.size(), 1u);
    ASSERT_EQ(s.extras.children.size(), 1u);
    std::string out = settings::serialize(s);
    EXPECT_NE(out.find("<office:settings><config:config-item-set config:name=\"a\"/><other:x xmlns:other=\"urn:o\"/>"),
              std::string::npos);
}

TEST(OdfStyles, ChildrenInOrderAndNamedStyleRecords) {
    Styles s = styles::parse(
        "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\">"
        "<office:scripts/><office:font-face-decls><style:font-face style:name=\"F\"/></office:font-face-decls>"
        "<office:styles><style:style style:name=\"A\" style:family=\"paragraph\"/></office:styles>"
        "</office:document-styles>");
    // The one style becomes a record, while office:scripts and office:font-face-decls are kept as
    // extras.
    EXPECT_EQ(s.styles.size(), 1u);
    ASSERT_EQ(s.extras.children.size(), 2u);
    NamedStyle n;
    n.name = "Quote";
    n.family = "paragraph";
    n.parentStyleName = "Standard";
    n.displayName = "My quote";
    n.className = "text";
    // Properties are grouped by kind, and each kind is written as its own style:<kind>-properties
    // element.
    n.properties["text"] = {{"fo:font-style", "italic"}};
    n.properties["paragraph"] = {{"fo:margin-left", "1cm"}};
    s.styles.emplace_back(n);
    std::string out = styles::serialize(s);
    xml::Document d = xml::parse(out);
    std::vector<std::string> names;
    for (const auto& c : d.root().children()) names.emplace_back(c.name());
    // Children are written in a fixed order whatever the source order was. scripts moves from
    // first to last, and automatic and master styles appear although the source had neither.
    EXPECT_EQ(names, (std::vector<std::string>{"office:font-face-decls", "office:styles", "office:automatic-styles",
                                               "office:master-styles", "office:scripts"}));
    // Attributes are written in a fixed sequence. Paragraph properties come before text properties
    // even though the text kind was filled first.
    EXPECT_NE(out.find("<style:style style:name=\"Quote\" style:display-name=\"My quote\" style:family=\"paragraph\" "
                       "style:parent-style-name=\"Standard\" style:class=\"text\"><style:paragraph-properties "
                       "fo:margin-left=\"1cm\"/><style:text-properties fo:font-style=\"italic\"/></style:style>"),
              std::string::npos)
        << out;
    // fo: is used by the properties and declared from the table.
    EXPECT_EQ(d.root().attr("xmlns:fo"), "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

    // A style without a name cannot be written, so serialize throws a ContractError instead of
    // emitting it.
    NamedStyle bad;
    bad.family = "paragraph";
    s.styles.emplace_back(bad);
    try {
        styles::serialize(s);
        FAIL();
    } catch (const ContractError& e) {
        EXPECT_EQ(e.code(), "odf/contract-error/styles");
        EXPECT_STREQ(e.what(), "styles: named style needs a string name and family");
    }
}

namespace {
// Builds a source whose content.xml carries the given version, or no version attribute when it is
// empty. Its manifest version stays unset unless one is given. styles.xml is at 1.3 and binds
// loext to a URI of its own.
Package sourcePackage(std::string_view contentVersion, std::optional<std::string_view> manifestVersion = {}) {
    std::string content = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"";
    if (!contentVersion.empty()) content += " office:version=\"" + std::string(contentVersion) + "\"";
    content += "/>";
    Package p = package::empty(CT::ODT);
    p.manifest.version = manifestVersion ? std::optional<std::string>(*manifestVersion) : std::nullopt;
    package::setPart(p, "content.xml", to_bytes(content), CT::XML);
    package::setPart(p, "styles.xml",
                     to_bytes("<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:loext=\"urn:x-loext-carried\" office:version=\"1.3\"/>"),
                     CT::XML);
    return p;
}
}  // namespace

TEST(OdfVersion, KeptVersionRules) {
    Package v11 = sourcePackage("1.1");
    // With true, each part keeps what its source says, with the fallbacks noted on each check.
    KeptVersions k = keptVersion(&v11, true);
    EXPECT_EQ(k.content, "1.1");
    EXPECT_EQ(k.styles, "1.3");     // its own root
    EXPECT_EQ(k.meta, "1.1");       // missing part: content.xml's
    EXPECT_EQ(k.manifest, std::nullopt);  // below 1.2: no manifest version at all
    Package v13 = sourcePackage("1.3");
    EXPECT_EQ(keptVersion(&v13, true).manifest, "1.3");
    // Here content.xml has no version and the manifest is given 1.2.
    Package none = sourcePackage("", "1.2");
    // content has nothing to keep, but the manifest keeps its own 1.2 instead of deriving one from
    // content.
    EXPECT_EQ(keptVersion(&none, true).content, std::nullopt);
    EXPECT_EQ(keptVersion(&none, true).manifest, "1.2");
    // With false the kept versions become 1.4, and a null source gives 1.4 as well.
    EXPECT_EQ(keptVersion(&v11, false).content, "1.4");
    EXPECT_EQ(keptVersion(nullptr, true).manifest, "1.4");

    Package out = package::empty(CT::ODT);
    // An unset manifest version clears both the root attribute and the version of the "/" entry.
    applyManifestVersion(out, std::nullopt);
    EXPECT_FALSE(out.manifest.version);
    EXPECT_FALSE(out.manifest.find("/")->version);
}

TEST(OdfSidecars, WriteSidecarsAndCarryParts) {
    // The source holds meta.xml with a foreign generator, styles.xml at 1.3, a picture and a
    // manifest-only directory entry, but no settings.xml.
    Package src = sourcePackage("1.2");
    package::setPart(src, "Pictures/p.png", to_bytes("\x89PNG"), "image/png");
    package::setPart(src, "meta.xml", to_bytes(kMeta), CT::XML);
    manifest::setEntry(src.manifest, "Configurations2/", "application/vnd.sun.xml.ui.configuration");
    Sidecars read = readSidecars(src);
    ASSERT_TRUE(read.meta);
    EXPECT_TRUE(read.styles);
    EXPECT_FALSE(read.settings);

    Package out = package::empty(CT::ODT);
    // No records are given, so meta and styles are written from the source records.
    writeSidecars(out, &src, {}, read, keptVersion(&src, true));
    // carryParts runs after writeSidecars, so the side parts already in out are not replaced by
    // the source's copies.
    carryParts(out, src);
    auto meta = meta::parse(*package::getPartText(out, "meta.xml"));
    EXPECT_EQ(meta.generator, "@orucloud/odf");  // the source's generator is replaced
    EXPECT_EQ(meta.title, "T & U");
    auto styles = *package::getPartText(out, "styles.xml");
    // styles.xml keeps the 1.3 of its own source root, not the 1.2 of content.xml.
    EXPECT_NE(styles.find("office:version=\"1.3\""), std::string::npos);
    // The source has no settings.xml and the caller gives none: none is added.
    EXPECT_FALSE(out.parts.contains("settings.xml"));
    // Carried byte for byte with the source media type; the folder entry set again.
    EXPECT_EQ(*out.parts.find("Pictures/p.png"), to_bytes("\x89PNG"));
    EXPECT_EQ(out.manifest.find("Pictures/p.png")->mediaType, "image/png");
    // Configurations2/ has no part, yet its manifest entry is set again.
    ASSERT_NE(out.manifest.find("Configurations2/"), nullptr);
    // Regenerated parts are not carried over the new ones.
    EXPECT_FALSE(out.parts.contains("content.xml"));

    // A caller's meta with its own generator keeps it.
    Sidecars given;
    given.meta = meta::empty();
    given.meta->generator = "Mine";
    Package out2 = package::empty(CT::ODT);
    // The versions change because keep is false, yet the caller's generator survives anyway.
    writeSidecars(out2, &src, given, read, keptVersion(&src, false));
    EXPECT_EQ(meta::parse(*package::getPartText(out2, "meta.xml")).generator, "Mine");
}

// Side parts whose records say what the source part said are its bytes as read (indentation,
// declaration and attribute order included); a changed record, or a version to change, writes the
// part anew; a package from nothing gets every part.
TEST(OdfSidecars, UnchangedSidePartsAreTheSourceBytes) {
    const std::string settingsText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-settings "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" office:version=\"1.3\">\n  <office:settings>"
        "<config:config-item-set config:name=\"ooo:view-settings\"/></office:settings>\n</office:document-settings>\n";
    // The source writes style:family before style:name, the reverse of the order serialize uses.
    // Matching bytes therefore show the source text was returned, not a re-serialization.
    const std::string stylesText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.3\">\n <office:styles>\n"
        "  <style:style style:family=\"paragraph\" style:name=\"Standard\"/>\n </office:styles>\n</office:document-styles>";
    Package src = sourcePackage("1.3");
    package::setPart(src, "settings.xml", to_bytes(settingsText), CT::XML);
    package::setPart(src, "styles.xml", to_bytes(stylesText), CT::XML);
    Sidecars read = readSidecars(src);
    ASSERT_TRUE(read.styles && read.settings);

    struct Case {
        const char* name;
        bool changeStyles;
        bool keepVersion;
        bool stylesAsRead, settingsAsRead;
    };
    // Adding a style rewrites only styles.xml. Moving every version to 1.4 rewrites both parts,
    // because their version attribute must change.
    const Case cases[] = {
        {"nothing changed", false, true, true, true},
        {"a style added", true, true, false, true},
        {"every version to 1.4", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sidecars given;
        // The copy equals the read record, so unchanged styles come to what the source said even
        // though they are passed as given.
        given.styles = *read.styles;  // the caller's own copy, as a writer passes it
        if (c.changeStyles) given.styles->styles.emplace_back(NamedStyle{"Quote", "paragraph"});
        Package out = package::empty(CT::ODT);
        std::size_t forbidden = 0;
        writeSidecars(out, &src, given, read, keptVersion(&src, c.keepVersion), &forbidden);
        // Bytes are compared rather than trees, which tells a part given back as read from one
        // serialized anew.
        EXPECT_EQ(*out.parts.find("styles.xml") == to_bytes(stylesText), c.stylesAsRead);
        EXPECT_EQ(*out.parts.find("settings.xml") == to_bytes(settingsText), c.settingsAsRead);
        if (!c.stylesAsRead) {
            auto again = styles::parse(*package::getPartText(out, "styles.xml"));
            // A rewritten part still parses, with one style, or two when Quote was added.
            EXPECT_EQ(again.styles.size(), c.changeStyles ? 2u : 1u);
        }
        EXPECT_EQ(forbidden, 0u);
    }

    // From no package: all three parts, empty ones where no record is given.
    Package fresh = package::empty(CT::ODT);
    // With no source and no records, all three parts are written from empty records.
    writeSidecars(fresh, nullptr, {}, {}, keptVersion(nullptr, true));
    for (const char* part : {"meta.xml", "settings.xml", "styles.xml"}) EXPECT_TRUE(fresh.parts.contains(part)) << part;
}

// A title holding a control character (read from a reference) is written without it, and counted.
TEST(OdfSidecars, CountsTheCharactersXmlForbids) {
    Sidecars given;
    given.meta = meta::empty();
    // The literal is split because a hex escape takes every following hex digit. "\x01b" would be
    // read as one escape, not as \x01 followed by b.
    given.meta->title = std::string("a\x01" "b");
    Package out = package::empty(CT::ODT);
    std::size_t forbidden = 0;
    writeSidecars(out, nullptr, given, {}, keptVersion(nullptr, true), &forbidden);
    // The control character is dropped from the written title and counted once, and the rest of
    // the title is kept.
    EXPECT_EQ(forbidden, 1u);
    EXPECT_EQ(meta::parse(*package::getPartText(out, "meta.xml")).title, "ab");
}

TEST(OdfShared, BoundedIntAndFindDeep) {
    xml::Document d = xml::parse("<r a=\"7\" b=\"x\" c=\"1\"><q><t:x n=\"1\"/></q></r>");
    EXPECT_EQ(intAttr(d.root(), "a"), 7);
    // intAttr returns nullopt for a value that is not an integer.
    EXPECT_EQ(intAttr(d.root(), "b"), std::nullopt);
    EXPECT_EQ(boundedIntAttr(d.root(), "c"), std::nullopt);  // not above minStrict 1
    // A max of 5, with module and label set, turns a larger value into a limit ParseError naming
    // the module, the label, the value and the bound.
    BoundOptions o;
    o.max = 5;
    o.module = "cell";
    o.label = "number-columns-repeated";
    try {
        boundedIntAttr(d.root(), "a", o);
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_EQ(e.code(), "odf/parse-error/limit");
        EXPECT_STREQ(e.what(), "cell: number-columns-repeated 7 exceeds max 5");
    }
    // findDeep searches below direct children: t:x sits inside q, not directly under the root.
    ASSERT_NE(findDeep(d.root(), "t:x"), nullptr);
    EXPECT_EQ(findDeep(d.root(), "t:x")->attr("n"), "1");
    EXPECT_EQ(findDeep(d.root(), "none"), nullptr);
}
