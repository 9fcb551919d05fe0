/*
 * Tests reading and writing of packages built from zipped fixture entries. read turns an archive
 * into named parts, content types and a relationship list per owner part, and write turns a
 * package back into archive bytes. Most tests check a round trip, where reading what write
 * produced gives an equal package or the same bytes. Others pin down the path rules for
 * relationship parts, the copy-returning setters, tracking of parts never read, relationship-id
 * allocation and the JSON form of the error classes.
 */
#include "opc/package.h"

#include <gtest/gtest.h>

#include "opc/tests/fixtures.h"
#include "xml/compare.h"
#include "zip/zip.h"

namespace oru::opc {
namespace {

using namespace testing;

// Turns a part's bytes into a string for comparison; a null pointer, as part() and find() give for
// a missing name, becomes "(none)" so the expectation fails with a readable value.
std::string text(const Bytes* b) { return b ? std::string(as_chars(*b)) : std::string("(none)"); }

TEST(OpcRead, ReadsPartsContentTypesAndRelationships) {
    // The added empty "word/" entry stands for a folder; part names come back with a leading
    // slash.
    Package pkg = read(zipOf(with(minimalEntries(), "word/", "")));
    std::vector<std::string> names;
    for (const auto& [name, data] : pkg.parts) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"/word/document.xml", "/word/media/image1.png"}))
        << "content types, relationship parts and folders are not parts";
    EXPECT_EQ(text(pkg.part("/word/document.xml")), kDocument);

    // The "rels" extension gets its type through a Default, while the main document gets its type
    // from an Override keyed by its full part name.
    EXPECT_EQ(*pkg.contentTypes.defaults.find("rels"), CT::relationships);
    EXPECT_EQ(*pkg.contentTypes.overrides.find("/word/document.xml"), CT::mainDocument);

    ASSERT_EQ(pkg.relsOf("/").size(), 1u);
    EXPECT_EQ(pkg.relsOf("/")[0], (Relationship{"rId1", std::string(REL_TYPE::officeDocument), "word/document.xml", {}}));
    const Relationships& doc = pkg.relsOf("/word/document.xml");
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0].TargetMode, "External");
    EXPECT_TRUE(doc[0].external());
    EXPECT_EQ(doc[1].TargetMode, std::nullopt);
    // A relative target resolves against the folder of the part that owns the list, here /word/,
    // giving an absolute part name.
    EXPECT_EQ(resolveTarget("/word/document.xml", doc[1].Target), "/word/media/image1.png");
    EXPECT_TRUE(pkg.relsOf("/nothing.xml").empty());
    // The main document is found by following the root relationship of officeDocument type.
    EXPECT_EQ(officeDocumentPart(pkg), "/word/document.xml");
}

TEST(OpcRead, RelationshipPartsOfRootPartsStayParts) {
    // A part in the archive's root folder has its relationships in "_rels/name.rels", which is not
    // a relationship path: it is kept as an ordinary part and written back as one.
    std::string rels = kDocumentRels;
    Package pkg = read(zipOf(with(minimalEntries(), "_rels/root.xml.rels", rels)));
    ASSERT_NE(pkg.part("/_rels/root.xml.rels"), nullptr);
    EXPECT_FALSE(pkg.rels.contains("/root.xml"));
    // Writing and reading back gives an equal package, so the root-folder .rels file survives as
    // plain part data.
    Package again = read(write(pkg));
    EXPECT_EQ(again, pkg);
}

TEST(OpcRead, StrictMainDocumentRelationship) {
    std::string rels = kRootRels;
    // Swaps the transitional officeDocument type in the root list for the strict one;
    // officeDocumentPart still finds the main document through it.
    rels.replace(rels.find(REL_TYPE::officeDocument), REL_TYPE::officeDocument.size(), REL_TYPE::officeDocumentStrict);
    Package pkg = read(zipOf(with(minimalEntries(), "_rels/.rels", rels)));
    EXPECT_EQ(officeDocumentPart(pkg), "/word/document.xml");
}

TEST(OpcRead, PartsWithAByteOrderMarkAndBadUtf8) {
    std::string bom = "\xEF\xBB\xBF";
    // Both the content types and the root relationships start with a UTF-8 byte-order mark, which
    // reading must skip for officeDocumentPart to succeed.
    Entries entries = with(with(minimalEntries(), "[Content_Types].xml", bom + kContentTypes), "_rels/.rels", bom + kRootRels);
    Package pkg = read(zipOf(entries));
    EXPECT_EQ(officeDocumentPart(pkg), "/word/document.xml");
    // bytesToString drops a leading byte-order mark and turns the invalid 0xFF byte into the
    // three-byte UTF-8 replacement character; plain ASCII passes through, and stringToBytes keeps
    // encoded UTF-8 bytes as they are.
    EXPECT_EQ(bytesToString(to_bytes(bom + "a\xFF" "b")), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(bytesToString(to_bytes("plain")), "plain");
    EXPECT_EQ(stringToBytes("\xC3\xA9"), (Bytes{0xC3, 0xA9}));
}

TEST(OpcWrite, WritesContentTypesThenRelationshipsThenParts) {
    Package pkg = read(zipOf(minimalEntries()));
    zip::Unzipped out = zip::unzipSync(write(pkg));
    std::vector<std::string> names;
    for (const auto& [name, data] : out.entries()) names.push_back(name);
    // The generated entries come first: the content types, then each relationship part, then the
    // package's own parts.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                               "word/document.xml", "word/media/image1.png"}));
    EXPECT_EQ(text(out.find("word/document.xml")), kDocument) << "parts go back byte for byte";
    // The regenerated parts are the same trees as the hand-written ones.
    EXPECT_EQ(xml::compareXml(text(out.find("[Content_Types].xml")), kContentTypes), std::nullopt);
    EXPECT_EQ(xml::compareXml(text(out.find("_rels/.rels")), kRootRels), std::nullopt);
    EXPECT_EQ(xml::compareXml(text(out.find("word/_rels/document.xml.rels")), kDocumentRels), std::nullopt);
    EXPECT_EQ(read(write(pkg)), pkg);
}

TEST(OpcWrite, SamePackageGivesSameBytes) {
    Package pkg = read(zipOf(minimalEntries()));
    Bytes first = write(pkg);
    // Reading written bytes and writing them again reproduces them exactly, and a second write of
    // the same package does too.
    Bytes second = write(read(first));
    EXPECT_EQ(first, second);
    EXPECT_EQ(write(pkg), first);
    // Every entry carries 1 January 1980, 00:00 (DOS date 0x0021, time 0).
    for (std::size_t i = 0; i + 30 <= first.size(); ++i) {
        // Each match of the local file header signature is read as a ZIP local header; the loop
        // bound keeps its 30 fixed bytes inside the buffer, and the little-endian modification
        // time and date sit at offsets 10 and 12.
        if (first[i] == 0x50 && first[i + 1] == 0x4B && first[i + 2] == 3 && first[i + 3] == 4) {
            EXPECT_EQ(first[i + 10] | first[i + 11] << 8, 0) << "time at " << i;
            EXPECT_EQ(first[i + 12] | first[i + 13] << 8, 0x21) << "date at " << i;
        }
    }
    WriteOptions later;
    // Any other modification time changes the stored entry timestamps, so the bytes differ.
    later.mtime = 1700000000;
    EXPECT_NE(write(pkg, later), first);
}

TEST(OpcWrite, EmptyListsWriteNoRelationshipPart) {
    Package pkg = setPart(empty(), "/a.xml", to_bytes("<a/>"), "application/xml");
    pkg = setRels(std::move(pkg), "/a.xml", {});
    zip::Unzipped out = zip::unzipSync(write(pkg));
    // An empty list writes no relationship part, and the empty root list of a blank package writes
    // no _rels/.rels either, so only the content types and the part remain.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.entries()[0].first, "[Content_Types].xml");
    EXPECT_EQ(out.entries()[1].first, "a.xml");
}

TEST(OpcPackage, EmptySetPartSetRels) {
    const Package blank = empty();
    EXPECT_EQ(blank.contentTypes.defaults.entries(),
              (std::vector<std::pair<std::string, std::string>>{{"rels", std::string(CT::relationships)},
                                                                 {"xml", std::string(CT::xml)}}));
    EXPECT_TRUE(blank.contentTypes.overrides.empty());
    EXPECT_TRUE(blank.parts.empty());
    ASSERT_TRUE(blank.rels.contains("/"));
    EXPECT_TRUE(blank.relsOf("/").empty());

    // setPart returns a new package built from the one given; a media type passed in becomes an
    // Override for that part name.
    Package one = setPart(blank, "/word/document.xml", to_bytes(kDocument), std::string(CT::mainDocument));
    EXPECT_TRUE(blank.parts.empty()) << "the package given is left as it was";
    EXPECT_EQ(lookupCT(one, "/word/document.xml"), CT::mainDocument);
    Package two = setPart(one, "/word/media/a.png", to_bytes("png"));
    EXPECT_FALSE(two.contentTypes.overrides.contains("/word/media/a.png")) << "no media type, no override";
    Package replaced = setPart(two, "/word/document.xml", to_bytes("<x/>"));
    EXPECT_EQ(replaced.parts.entries()[0].first, "/word/document.xml") << "a replaced part keeps its place";
    EXPECT_EQ(text(replaced.part("/word/document.xml")), "<x/>");

    Relationships list{{"rId1", std::string(REL_TYPE::officeDocument), "word/document.xml", {}}};
    // setRels likewise leaves its input untouched and returns a copy holding the new list, which
    // survives a write and read.
    Package linked = setRels(replaced, "/", list);
    EXPECT_EQ(linked.relsOf("/"), list);
    EXPECT_TRUE(replaced.relsOf("/").empty());
    EXPECT_EQ(read(write(linked)), linked);
}

TEST(OpcPackage, RelationshipPathsAndOwners) {
    // Each row is an archive entry name, whether it names a relationship part, and the part that
    // owns it.
    struct Row {
        const char* entry;
        bool isRels;
        const char* owner;  // when isRels
    };
    const Row rows[] = {
        {"_rels/.rels", true, "/"},
        {"word/_rels/document.xml.rels", true, "/word/document.xml"},
        {"word/glossary/_rels/document.xml.rels", true, "/word/glossary/document.xml"},
        {"customXml/_rels/item1.xml.rels", true, "/customXml/item1.xml"},
        {"_rels/document.xml.rels", false, nullptr},
        {"word/document.xml", false, nullptr},
        {"word/rels/document.xml.rels", false, nullptr},
        {"word/x_rels/document.xml.rels", false, nullptr},
        {"word/_rels/document.xml.rel", false, nullptr},
    };
    // For every relationship path, ownerPartFromRels and relsPathFor map the entry to its owner
    // and back; root-folder .rels files, a folder other than exactly "_rels" and a ".rel" suffix
    // are all rejected.
    for (const Row& r : rows) {
        EXPECT_EQ(isRelsPath(r.entry), r.isRels) << r.entry;
        if (r.isRels) {
            EXPECT_EQ(ownerPartFromRels(r.entry), r.owner) << r.entry;
            EXPECT_EQ(relsPathFor(r.owner), r.entry) << r.owner;
        }
    }
    // An empty owner gets the package relationship path, like "/"; a root-folder part gets a path
    // that isRelsPath rejects, which is why such files are read as ordinary parts.
    EXPECT_EQ(relsPathFor(""), "_rels/.rels");
    EXPECT_EQ(relsPathFor("/root.xml"), "_rels/root.xml.rels");
}

TEST(OpcPackage, TrackUnmodelledParts) {
    Package pkg = read(zipOf(with(minimalEntries(), "docProps/core.xml", "<cp:coreProperties/>")));
    // trackUnmodelledParts runs the callback on the package and reports, with the callback's
    // result, each part it did not read; this callback reads only the document and merely checks
    // that the image exists.
    auto tracked = trackUnmodelledParts(pkg, [](const Package& p) {
        Package copy = p;  // reads through copies count too
        return copy.part("/word/document.xml")->size() + (p.hasPart("/word/media/image1.png") ? 1 : 0);
    });
    EXPECT_EQ(tracked.value, std::string(kDocument).size() + 1);
    EXPECT_EQ(tracked.unmodelledParts,
              (std::vector<UnmodelledPart>{{"/docProps/core.xml", std::string(CT::xml)}, {"/word/media/image1.png", std::nullopt}}))
        << "sorted by name, with media types; testing existence is not reading";

    // After the work, reads are no longer recorded, and the package given is untouched.
    auto none = trackUnmodelledParts(pkg, [](const Package&) {});
    // With nothing read, all three parts, the document included, are reported.
    EXPECT_EQ(none.size(), 3u);
    EXPECT_NE(pkg.part("/docProps/core.xml"), nullptr);
    // A read made after tracking ended is not recorded, so a later call still reports all three.
    EXPECT_EQ(trackUnmodelledParts(pkg, [](const Package&) {}).size(), 3u);
}

TEST(OpcPackage, RidAllocator) {
    // Counting from 1 skips the used rId1 and rId3; peek shows rId2 without taking it, so next
    // gives rId2 again, then rId4.
    RidAllocator ids(RidAllocatorOptions{"rId", 1, {"rId1", "rId3"}, {}});
    EXPECT_EQ(ids.peek(), "rId2");
    EXPECT_EQ(ids.next(), "rId2");
    EXPECT_EQ(ids.next(), "rId4");
    EXPECT_EQ(ids.claim("rId9"), "rId9");
    // Ids 1 to 4 are taken by now, so the lowest free number is 5.
    EXPECT_EQ(ids.claim("rId9"), "rId5") << "a taken id gives the next free one";
    // registerId marks rId6 taken without returning anything, so next skips to rId7; usedIds lists
    // ids in the order they were taken.
    ids.registerId("rId6");
    EXPECT_EQ(ids.next(), "rId7");
    EXPECT_EQ(ids.usedIds(), (std::vector<std::string>{"rId1", "rId3", "rId2", "rId4", "rId9", "rId5", "rId6", "rId7"}));
    ids.reset();
    // After reset the earlier ids are still taken, so next gives rId8, the lowest free one.
    EXPECT_EQ(ids.next(), "rId8");

    // An id carried by an existing relationship counts as taken, so the first new one is rImg2.
    RidAllocator images(RidAllocatorOptions{"rImg", 1, {}, {{"rImg1", "t", "x", {}}}});
    EXPECT_EQ(images.next(), "rImg2");
    // Starting at 10 makes rIdCx10 the first id.
    RidAllocator fromTen = createRidAllocator({"rIdCx", 10, {}, {}});
    EXPECT_EQ(fromTen.next(), "rIdCx10");
}

TEST(OpcErrors, FamilyNamesAndJson) {
    // Each error carries a code, a message and optional named context values; the uint64 limit is
    // written as a JSON number.
    ParseError parse("opc/zip-bomb", "OPC: too many parts in archive", {{"limit", "maxParts"}, {"max", std::uint64_t{8192}}});
    RenderError render("opc/zip-failed", "OPC: failed to zip package");
    ContractError contract("opc/invalid-input", "OPC read: bytes must be a Uint8Array", {{"received", "string"}});
    EXPECT_STREQ(parse.name(), "ParseError");
    EXPECT_STREQ(render.name(), "RenderError");
    EXPECT_STREQ(contract.name(), "ContractError");
    EXPECT_TRUE(isOoxmlError(parse));
    // A plain Error is not one of the families, even though it has a code.
    EXPECT_FALSE(isOoxmlError(Error("xml/parse-error", "XML: x")));
    EXPECT_EQ(parse.toJson(),
              "{\"name\":\"ParseError\",\"code\":\"opc/zip-bomb\",\"message\":\"OPC: too many parts in archive\","
              "\"context\":{\"limit\":\"maxParts\",\"max\":8192}}");
    EXPECT_EQ(ContextValue(2.5).toJson(), "2.5");
    const Error& base = contract;  // the bridge sees an ordinary error with its code
    // error_json on a base reference gives only the code and message, without the family name or
    // context.
    EXPECT_EQ(error_json(base), "{\"code\":\"opc/invalid-input\",\"message\":\"OPC read: bytes must be a Uint8Array\"}");
}

}  // namespace
}  // namespace oru::opc

namespace oru::opc {
namespace {

using namespace testing;

// The stored bytes of an archive entry ("" when missing).
std::string entryText(ByteView archive, const std::string& name) {
    // Unzips the whole archive on each call and copies the entry's bytes unchanged into the
    // string.
    zip::Unzipped z = zip::unzipSync(archive);
    const Bytes* d = z.find(name);
    return d ? std::string(d->begin(), d->end()) : std::string();
}

// Content types and relationships in a layout of their own (line breaks, attribute order, a
// Default between Overrides), as other programs write them.
const char* const kOddTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "  <Override ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\" PartName=\"/word/document.xml\"/>\n"
    "  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n</Types>\n";
const char* const kOddRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "  <Relationship Target=\"styles.xml\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Id=\"rId7\"/>\n"
    "  <Relationship Target=\"https://example.org/\" TargetMode=\"External\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Id=\"rId2\"/>\n"
    "</Relationships>\n";

TEST(OpcWrite, ContentTypesAndRelationshipsUnchangedGoBackAsRead) {
    // The odd content types and document relationships replace the fixture's, and styles.xml is
    // added as the part rId7 points to.
    Entries entries = with(with(minimalEntries(), "[Content_Types].xml", kOddTypes), "word/_rels/document.xml.rels", kOddRels);
    entries = with(entries, "word/styles.xml", "<styles/>");
    Bytes in = zipOf(entries);
    Package pkg = read(in);
    Bytes same = write(pkg);
    // Lists read and left unchanged are written back as their original bytes, layout included.
    EXPECT_EQ(entryText(same, "[Content_Types].xml"), kOddTypes);
    EXPECT_EQ(entryText(same, "word/_rels/document.xml.rels"), kOddRels);

    // A relationship added: the list is written anew, the others keep their ids and places.
    Relationships rels = pkg.relsOf("/word/document.xml");
    // The new relationship has no TargetMode, and the part it points to is added with a media type
    // of its own.
    rels.push_back({"rId3", "urn:new", "new.xml", std::nullopt});
    Package more = setRels(pkg, "/word/document.xml", rels);
    more = setPart(more, "/word/new.xml", stringToBytes("<new/>"), "application/x-new+xml");
    Bytes changed = write(more);
    // The changed list no longer matches the bytes read, so it was regenerated.
    EXPECT_NE(entryText(changed, "word/_rels/document.xml.rels"), kOddRels);
    Package back = read(changed);
    ASSERT_EQ(back.relsOf("/word/document.xml").size(), 3u);
    EXPECT_EQ(back.relsOf("/word/document.xml")[0].Id, "rId7");
    EXPECT_EQ(back.relsOf("/word/document.xml")[1].Id, "rId2");
    EXPECT_EQ(back.relsOf("/word/document.xml")[2].Id, "rId3");
    // The media type given to setPart is written as an Override and read back.
    EXPECT_EQ(back.contentTypeOf("/word/new.xml").value_or(""), "application/x-new+xml");
    // The package relationships were not touched: still the bytes read.
    EXPECT_EQ(entryText(changed, "_rels/.rels"), entryText(in, "_rels/.rels"));
}

}  // namespace
}  // namespace oru::opc
