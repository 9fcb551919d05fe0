// Reading packages within the limits, the mimetype and manifest rules, and writing packages back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "odf/errors.h"
#include "odf/mimetype.h"
#include "odf/package.h"
#include "zip/zip.h"

using namespace oru;
using namespace oru::odf;

namespace {

const char* kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
    "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
    "</manifest:manifest>";

// Builds a file entry at the given deflate level with a fixed modification time. Level 0 is used
// for mimetype and the empty entries.
zip::FileEntry file(std::string name, std::string_view data, int level = 6) {
    zip::EntryOptions o;
    o.level = level;
    o.mtime = 315532800 + 86400 * 400;
    return zip::FileEntry::file(std::move(name), to_bytes(data), o);
}

// Produces archive bytes with the zip layer directly, so the tests can craft packages the package
// writer would never make.
Bytes archive(zip::FileMap files) { return zip::zipSync(files); }

// A valid package by default. Passing another mt builds the same archive with a different mimetype
// text.
Bytes minimal(std::string_view mt = CT::ODT) {
    return archive({file("mimetype", mt, 0), file("content.xml", "<a/>"), file("META-INF/manifest.xml", kManifest)});
}

template <class F>
std::string codeOf(F&& f) {
    try {
        f();
    } catch (const OdfError& e) {
        return e.code() + " | " + e.what();
    } catch (const Error& e) {
        return "foreign " + e.code();
    }
    return "no error";
}

}  // namespace

TEST(OdfPackage, HostilePackagesFailWithTheirCodes) {
    // 4097 empty entries besides a valid mimetype and manifest.
    zip::FileMap many{file("mimetype", CT::ODT, 0), file("META-INF/manifest.xml", kManifest)};
    // The loop adds 4095 entries because mimetype and the manifest already supply two of the 4097.
    for (int i = 0; i < 4095; ++i) many.push_back(file("e" + std::to_string(i), "", 0));
    Bytes tooMany = archive(many);
    // 1,000,000 zeros deflate to about a thousand bytes: a ratio far above 200.
    std::string zeros(1000000, '\0');
    Bytes bomb = archive({file("mimetype", CT::ODT, 0), file("META-INF/manifest.xml", kManifest), file("zeros", zeros, 9)});
    Bytes noMimetype = archive({file("content.xml", "<a/>"), file("META-INF/manifest.xml", kManifest)});
    Bytes blankMimetype = archive({file("mimetype", "  \r\n ", 0), file("META-INF/manifest.xml", kManifest)});
    Bytes noManifest = archive({file("mimetype", CT::ODT, 0), file("content.xml", "<a/>")});
    Bytes badManifest = archive({file("mimetype", CT::ODT, 0), file("META-INF/manifest.xml", "<manifest/>")});
    Bytes brokenManifest = archive({file("mimetype", CT::ODT, 0), file("META-INF/manifest.xml", "<manifest:manifest>")});
    Bytes truncated = minimal();
    // Cutting the archive in half loses the central directory, which ZIP places at the end, so the
    // bytes no longer parse as an archive.
    truncated.resize(truncated.size() / 2);
    Bytes badCrc = minimal();
    // Flip a byte of content.xml's stored or deflated data: the CRC check fails.
    for (std::size_t i = 0; i + 11 < badCrc.size(); ++i)
        if (as_chars(ByteView(badCrc).subspan(i, 11)) == "content.xml") {
            // The first occurrence of the name is in content.xml's local header, which comes
            // before its data and before the central directory. Changing the second byte after the
            // name with XOR 0x55 corrupts the entry's data, so its data check fails.
            badCrc[i + 11 + 1] ^= 0x55;
            break;
        }
    // A path that climbs out with .. is refused inside the ZIP layer, so it comes out as an
    // invalid archive rather than as a package-level error.
    Bytes unsafe = archive({file("mimetype", CT::ODT, 0), file("META-INF/manifest.xml", kManifest), file("../evil", "x")});

    struct Case {
        const char* what;
        Bytes bytes;
        Limits limits;
        const char* expect;
    };
    Limits smallTotal;
    // The three entries of minimal() declare more than 100 bytes between them, so the declared
    // total alone trips this limit.
    smallTotal.maxUncompressed = 100;
    Limits noFloor;  // the ratio rule on small entries too (it applies above 64 MiB by default)
    noFloor.ratioFloor = 0;
    // A missing mimetype is a package error, while a mimetype of whitespace only is a mimetype
    // parse error reported as empty. A manifest with the wrong root fails in the manifest parser.
    const Case cases[] = {
        {"4097 entries", tooMany, {}, "odf/parse-error/zip-bomb | pkg: too many entries in archive"},
        {"ratio above 200", bomb, noFloor, "odf/parse-error/zip-bomb | pkg: per-entry compression ratio exceeds limit"},
        {"declared total", minimal(), smallTotal, "odf/parse-error/zip-bomb | pkg: uncompressed payload exceeds limit"},
        {"not a zip", to_bytes("this is not an archive at all"), {}, "odf/parse-error/pkg | pkg: not a valid ZIP archive"},
        {"truncated", truncated, {}, "odf/parse-error/pkg | pkg: not a valid ZIP archive"},
        {"bad crc", badCrc, {}, "odf/parse-error/pkg | pkg: not a valid ZIP archive"},
        {"unsafe path", unsafe, {}, "odf/parse-error/pkg | pkg: not a valid ZIP archive"},
        {"no mimetype", noMimetype, {}, "odf/parse-error/pkg | pkg: missing mimetype"},
        {"blank mimetype", blankMimetype, {}, "odf/parse-error/mimetype | mimetype: empty"},
        {"no manifest", noManifest, {}, "odf/parse-error/pkg | pkg: missing META-INF/manifest.xml"},
        {"manifest root", badManifest, {}, "odf/parse-error/manifest | manifest: unexpected root <manifest>"},
    };
    // Each case supplies its own Limits, and {} means the defaults.
    for (const auto& c : cases) EXPECT_EQ(codeOf([&] { package::read(c.bytes, c.limits); }), c.expect) << c.what;
    // A broken manifest carries the XML parser's message after a fixed prefix. Only the first 41
    // characters, the code and "manifest: XML:", are stable enough to compare.
    EXPECT_EQ(codeOf([&] { package::read(brokenManifest); }).substr(0, 41), "odf/parse-error/manifest | manifest: XML:");
}

TEST(OdfPackage, LimitsCanBeSwitchedOffAndAreChecked) {
    zip::FileMap many{file("mimetype", CT::ODT, 0), file("META-INF/manifest.xml", kManifest)};
    for (int i = 0; i < 4095; ++i) many.push_back(file("e" + std::to_string(i), "", 0));
    Limits off;
    off.maxParts = 0;
    // A maxParts of 0 switches the part limit off. 4095 parts come back because mimetype and the
    // manifest are kept in their own fields, not among parts.
    EXPECT_EQ(package::read(archive(many), off).parts.size(), 4095u);

    Limits noRatio;
    noRatio.maxRatio = 0;
    noRatio.ratioFloor = 0;  // so that only the switch lets the bomb through
    Bytes bomb = archive({file("mimetype", CT::ODT, 0), file("META-INF/manifest.xml", kManifest),
                          file("zeros", std::string(1000000, '\0'), 9)});
    // With both ratio switches off, the million zeros inflate in full.
    EXPECT_EQ(package::read(bomb, noRatio).parts.find("zeros")->size(), 1000000u);

    // Negative, NaN and infinite ratios are all refused as contract errors, even on an otherwise
    // valid package.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        Limits l;
        l.maxRatio = bad;
        EXPECT_EQ(codeOf([&] { package::read(minimal(), l); }),
                  "odf/contract-error/pkg | pkg: maxRatio must be a finite number >= 0 (0 disables)");
    }
}

TEST(OdfPackage, ErrorsCarryContextAndClass) {
    try {
        Limits l;
        l.maxParts = 2;
        package::read(minimal(), l);
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_STREQ(e.name(), "ParseError");
        EXPECT_EQ(e.context().limit, "maxParts");
        EXPECT_EQ(e.context().max, 2);
        // The limit of 2 is crossed at the third entry of minimal(), the manifest, so actual is 3
        // and part names it.
        EXPECT_EQ(e.context().actual, 3);
        EXPECT_EQ(e.context().part, "META-INF/manifest.xml");
        EXPECT_TRUE(isOdfError(e));
    }
}

TEST(OdfPackage, ReadSkipsDirectoriesAndKeepsPartsInOrder) {
    // The mimetype text has a leading space and a trailing newline, which the reader trims.
    // Pictures/ is a directory entry and yields no part.
    Bytes b = archive({file("mimetype", " application/vnd.oasis.opendocument.text\n", 0), file("Pictures/", "", 0),
                       file("content.xml", "<c/>"), file("styles.xml", "<s/>"), file("META-INF/manifest.xml", kManifest)});
    Package p = package::read(b);
    EXPECT_EQ(p.mimetype, CT::ODT);
    // Only two parts remain: the directory is skipped, and mimetype and the manifest live in their
    // own fields.
    ASSERT_EQ(p.parts.size(), 2u);
    EXPECT_EQ(p.parts.entries()[0].first, "content.xml");
    EXPECT_EQ(p.parts.entries()[1].first, "styles.xml");
    // getPartText returns the part's bytes as text, and getPart returns null for an absent path
    // instead of throwing.
    EXPECT_EQ(package::getPartText(p, "styles.xml"), "<s/>");
    EXPECT_EQ(package::getPart(p, "nothing"), nullptr);
    EXPECT_EQ(p.manifest.version, "1.3");
}

TEST(OdfPackage, WrittenPackageHasMimetypeFirstAndStoredAndManifestLast) {
    Package p = package::empty(CT::ODT);
    package::setPart(p, "content.xml", to_bytes("<c/>"), CT::XML);
    package::setPart(p, "Pictures/a.png", to_bytes("PNG"), "image/png");
    package::setPart(p, "mimetype", to_bytes("ignored"));  // never written as a part
    Bytes b = package::write(p);
    // The first local header: signature, method 0 (stored), name "mimetype", then the text itself.
    ASSERT_GT(b.size(), 100u);
    // PK followed by 3 and 4 is the ZIP local file header signature, so mimetype must be the very
    // first entry at offset 0.
    EXPECT_EQ(b[0], 'P');
    EXPECT_EQ(b[1], 'K');
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[3], 4);
    // Bytes 8 and 9 hold the little-endian compression method, and 0 means stored.
    EXPECT_EQ(b[8] | (b[9] << 8), 0);
    // Bytes 26 and 27 hold the name length, 8 for mimetype, and the name itself starts at byte 30.
    EXPECT_EQ(b[26] | (b[27] << 8), 8);
    EXPECT_EQ(as_chars(ByteView(b).subspan(30, 8)), "mimetype");
    // The extra-field length in bytes 28 and 29 is read rather than assumed, because the data
    // starts at 30 plus the name length plus that length.
    std::size_t extra = b[28] | (b[29] << 8);
    EXPECT_EQ(as_chars(ByteView(b).subspan(38 + extra, CT::ODT.size())), CT::ODT);

    zip::Unzipped u = zip::unzipSync(b);
    // Four entries appear: mimetype, the two parts in insertion order, and the manifest written
    // last. The mimetype part set above adds none.
    ASSERT_EQ(u.entries().size(), 4u);
    EXPECT_EQ(u.entries().front().first, "mimetype");
    EXPECT_EQ(u.entries()[1].first, "content.xml");
    EXPECT_EQ(u.entries().back().first, "META-INF/manifest.xml");

    Package back = package::read(b);
    EXPECT_EQ(back.mimetype, CT::ODT);
    ASSERT_NE(back.manifest.find("Pictures/a.png"), nullptr);
    EXPECT_EQ(back.manifest.find("Pictures/a.png")->mediaType, "image/png");
    // The mimetype setPart still left a manifest entry with the default octet-stream type, even
    // though no mimetype part was written.
    EXPECT_EQ(back.manifest.find("mimetype")->mediaType, "application/octet-stream");
    EXPECT_EQ(*back.parts.find("Pictures/a.png"), to_bytes("PNG"));
    // The root entry's 1.4 comes from package::empty, because there is no source version to keep.
    EXPECT_EQ(back.manifest.find("/")->version, "1.4");
}

TEST(OdfPackage, WriteNeedsAMimetype) {
    Package p;
    // A default-constructed Package has no mimetype, which write refuses as a contract error.
    EXPECT_EQ(codeOf([&] { package::write(p); }), "odf/contract-error/pkg | pkg: package needs a mimetype");
}

TEST(OdfPackage, SetPartReplacesTheManifestEntry) {
    Package p = package::empty(CT::ODT);
    package::setPart(p, "a.xml", to_bytes("1"), CT::XML);
    package::setPart(p, "a.xml", to_bytes("2"));
    // Replacing a part without a media type resets its entry to octet-stream in place. The two
    // entries are therefore "/" and a.xml, not a duplicate.
    ASSERT_EQ(p.manifest.entries.size(), 2u);
    EXPECT_EQ(p.manifest.entries[1].mediaType, "application/octet-stream");
    EXPECT_EQ(*p.parts.find("a.xml"), to_bytes("2"));
}

// The manifest goes back as it was written while the package lists the same paths; an entry added
// or removed writes it anew.
TEST(OdfPackage, ManifestAsReadWhileTheEntriesAreTheSame) {
    // The indentation and trailing newline here are bytes a serializer would not reproduce, so
    // byte equality proves the stored manifest itself came back.
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"Pictures/a.png\" manifest:media-type=\"image/png\"/>\n"
        "</manifest:manifest>\n";
    Bytes src = archive({file("mimetype", CT::ODT, 0), file("content.xml", "<a/>"), file("Pictures/a.png", "png"),
                         file("META-INF/manifest.xml", manifest)});
    Package read = package::read(src);
    // manifestAsRead holds the manifest bytes exactly as stored in the archive.
    EXPECT_EQ(read.manifestAsRead, to_bytes(manifest));
    auto manifestOf = [](const Bytes& b) { return package::read(b).manifestAsRead; };

    // Rebuilt in another order, with versions changed: the same paths, the same bytes.
    Package same = package::empty(CT::ODT);
    package::setPart(same, "Pictures/a.png", to_bytes("png"), "image/png");
    package::setPart(same, "content.xml", to_bytes("<a/>"), CT::XML);
    // Entry order and the manifest version differ from the source, but the set of paths is the
    // same. The stored bytes are therefore written back unchanged.
    same.manifest.version = "1.4";
    same.manifestAsRead = read.manifestAsRead;
    EXPECT_EQ(manifestOf(package::write(same)), to_bytes(manifest));

    Package added = same;
    package::setPart(added, "Pictures/b.png", to_bytes("png2"), "image/png");
    Package removed = package::empty(CT::ODT);
    package::setPart(removed, "content.xml", to_bytes("<a/>"), CT::XML);
    removed.manifestAsRead = read.manifestAsRead;
    // added lists b.png as well and removed lacks a.png, so both change the path set. Each
    // manifest is rebuilt, and only the one from added contains either picture.
    for (const Package* p : {&added, &removed}) {
        Bytes m = manifestOf(package::write(*p));
        EXPECT_NE(m, to_bytes(manifest));
        Manifest back = manifest::parse(as_chars(m));
        EXPECT_EQ(back.find("Pictures/b.png") != nullptr, p == &added);
        EXPECT_EQ(back.find("Pictures/a.png") != nullptr, p == &added);
    }
    // A new package has no manifest as read.
    EXPECT_TRUE(package::empty(CT::ODT).manifestAsRead.empty());
}

TEST(OdfMimetype, ParseRenderAndKnownTypes) {
    // A leading UTF-8 byte order mark and surrounding whitespace are stripped before the type is
    // compared, and whitespace alone is refused as empty.
    EXPECT_EQ(mimetype::parse(to_bytes("\xEF\xBB\xBF application/vnd.oasis.opendocument.text \n")), CT::ODT);
    EXPECT_EQ(codeOf([] { mimetype::parse(to_bytes(" \n\t")); }), "odf/parse-error/mimetype | mimetype: empty");
    EXPECT_EQ(mimetype::render(CT::ODS), to_bytes(CT::ODS));
    EXPECT_TRUE(mimetype::isKnown(CT::ODT));
    EXPECT_TRUE(mimetype::isKnown(CT::ODP));
    // isKnown accepts document types such as text and presentation. It rejects the formula type
    // and non-document types like image/png.
    EXPECT_FALSE(mimetype::isKnown(CT::FORMULA));
    EXPECT_FALSE(mimetype::isKnown("image/png"));
}
