// Parts written back unchanged keep the deflated data of the archive they were read from; parts
// given new bytes are compressed again; damaged source data never reaches a written package.
#include <gtest/gtest.h>

#include "deflate/deflate.h"
#include "deflate/tests/test_data.h"
#include "opc/package.h"
#include "opc/tests/fixtures.h"
#include "zip/crc32.h"
#include "zip/tests/archive_builder.h"
#include "zip/zip.h"

namespace oru::opc {
namespace {

using testing::minimalEntries;
using testing::with;
using testing::zipOf;

constexpr const char* kFont = "word/fonts/font1.odttf";
constexpr const char* kFontPart = "/word/fonts/font1.odttf";

// A package deflated at level 1, so that data copied from it differs from what level 6 gives.
Bytes sourcePackage() {
    std::string font(as_chars(deflate::testing::mixed(60000)));
    return zipOf(with(minimalEntries(), kFont, font), 1);
}

Bytes deflated(const Bytes& data, int level) {
    deflate::DeflateOptions o;
    o.level = level;
    return deflate::deflateSync(data, o);
}

// An archive's entries with their deflated data, as written.
zip::Unzipped entriesOf(const Bytes& archive) {
    zip::UnzipOptions o;
    o.keepRaw = true;
    return zip::unzipSync(archive, o);
}

TEST(OpcSourceCompression, UnchangedPartsKeepTheSourceDeflatedData) {
    Bytes source = sourcePackage();
    zip::Unzipped before = entriesOf(source);
    Package pkg = read(source);
    Bytes out = write(pkg);
    zip::Unzipped after = entriesOf(out);
    for (const auto& [name, data] : pkg.parts) {
        std::string entry(std::string_view(name).substr(1));
        SCOPED_TRACE(entry);
        ASSERT_NE(before.raw(entry), nullptr);
        ASSERT_NE(after.raw(entry), nullptr);
        EXPECT_EQ(after.raw(entry)->data(), before.raw(entry)->data());
        EXPECT_EQ(*after.find(entry), *data);
    }
    ASSERT_NE(deflated(*pkg.part(kFontPart), 1), deflated(*pkg.part(kFontPart), 6));

    // Same package, same bytes; and a package read from the output writes the output again.
    EXPECT_EQ(write(pkg), out);
    EXPECT_EQ(write(read(out)), out);
}

TEST(OpcSourceCompression, ChangedPartsAreCompressedAgain) {
    Bytes source = sourcePackage();
    zip::Unzipped before = entriesOf(source);
    Package pkg = read(source);
    Bytes doc = stringToBytes("<w:document xmlns:w=\"urn:w\"><w:body/></w:document>");
    Bytes fontCopy = *pkg.part(kFontPart);
    fontCopy.back() ^= 1;  // same size, one bit changed
    Package edited = setPart(setPart(pkg, "/word/document.xml", doc), kFontPart, fontCopy);

    zip::Unzipped after = entriesOf(write(edited));
    EXPECT_EQ(*after.find("word/document.xml"), doc);
    EXPECT_EQ(after.raw("word/document.xml")->data(), deflated(doc, 6));
    EXPECT_EQ(*after.find(kFont), fontCopy);
    EXPECT_EQ(after.raw(kFont)->data(), deflated(fontCopy, 6));
    // The untouched image still holds the source's data.
    EXPECT_EQ(after.raw("word/media/image1.png")->data(), before.raw("word/media/image1.png")->data());
}

TEST(OpcSourceCompression, PartsCarriedIntoAnotherPackageKeepTheirDeflatedData) {
    Bytes source = sourcePackage();
    Package from = read(source);
    Package to = setPart(empty(), kFontPart, from.partData(kFontPart));
    zip::Unzipped after = entriesOf(write(to));
    EXPECT_EQ(after.raw(kFont)->data(), entriesOf(source).raw(kFont)->data());
}

TEST(OpcSourceCompression, DamagedSourceEntriesAreRefusedNotCopied) {
    // Every entry deflated and correct except the image, whose data or CRC-32 is damaged.
    for (int damage : {0, 1}) {
        SCOPED_TRACE(damage == 0 ? "wrong CRC-32" : "damaged deflate data");
        std::vector<zip::testing::RawEntry> entries;
        for (const auto& [name, text] : minimalEntries()) {
            zip::testing::RawEntry e;
            e.name = name;
            Bytes data = to_bytes(text);
            e.data = deflated(data, 6);
            e.method = 8;
            e.crc = zip::crc32(data);
            e.size = static_cast<std::uint32_t>(data.size());
            if (name == "word/media/image1.png") {
                if (damage == 0)
                    e.crc ^= 0x80;
                else
                    e.data[e.data.size() / 2] ^= 0x10;
            }
            entries.push_back(std::move(e));
        }
        try {
            read(zip::testing::ArchiveBuilder().build(entries));
            ADD_FAILURE() << "a damaged entry was accepted";
        } catch (const OoxmlError& e) {
            EXPECT_EQ(e.code(), "opc/invalid-zip");
        }
    }
}

}  // namespace
}  // namespace oru::opc
