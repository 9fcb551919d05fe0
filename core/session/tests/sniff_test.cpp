// Deciding the format from the bytes.
#include "session/sniff.h"

#include <gtest/gtest.h>

#include "compound_file_fixture.h"
#include "fakes.h"

namespace {

using namespace oru::session;
using fakes::zip_entry;

TEST(Sniff, DecidesFromTheBytes) {
    struct Row {
        const char* what;
        std::string bytes;
        std::optional<Format> format;
        Reason reason;
    } rows[] = {
        {"empty", "", std::nullopt, Reason::empty},
        {"old Word", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13), std::nullopt, Reason::legacy},
        {"OLE signature cut short", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), std::nullopt, Reason::unknown},
        {"RTF", "{\\rtf1\\ansi}", std::nullopt, Reason::rtf},
        {"plain text", "hello", std::nullopt, Reason::unknown},
        {"ZIP signature alone", "PK\x03\x04", std::nullopt, Reason::package},
        {"DOCX", fakes::docx_file("x"), Format::docx, Reason::unknown},
        {"ODT", fakes::odt_file("x"), Format::odt, Reason::unknown},
        {"ODT that also names word/document.xml", zip_entry("mimetype", "application/vnd.oasis.opendocument.text word/document.xml"),
         Format::odt, Reason::unknown},
        {"ODT mimetype after an extra field", zip_entry("mimetype", "application/vnd.oasis.opendocument.text", 5),
         Format::odt, Reason::unknown},
        {"spreadsheet package", zip_entry("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), std::nullopt,
         Reason::package},
        {"mimetype type cut short", zip_entry("mimetype", "application/vnd.oasis.opendocument.te"), std::nullopt,
         Reason::package},
        {"name length beyond the file", std::string("PK\x03\x04", 4) + std::string(22, '\0') + "\xff\xff\0\0mimetype",
         std::nullopt, Reason::package},
        {"other ZIP", zip_entry("a.txt", "hello"), std::nullopt, Reason::package},
        {"word/document.xml at the very end", zip_entry("a", std::string(3000000, 'z') + "word/document.xml"), Format::docx,
         Reason::unknown},
    };
    for (const auto& r : rows) {
        Sniffed s = sniff(oru::as_bytes(r.bytes));
        EXPECT_EQ(s.format, r.format) << r.what;
        if (!r.format) {
            EXPECT_EQ(s.reason, r.reason) << r.what;
        }
    }
}

// A first entry stored with its size in the local header, as ODF packages write their mimetype.
std::string stored_entry(const std::string& name, const std::string& data) {
    std::string e = zip_entry(name, data);
    fakes::put_u32(e, 18, static_cast<std::uint32_t>(data.size()));
    fakes::put_u32(e, 22, static_cast<std::uint32_t>(data.size()));
    return e;
}

// The whole mimetype decides when its size is known: a template or another text kind is not a
// document to open.
TEST(Sniff, OdfTextKindsByTheirWholeType) {
    const std::string text = "application/vnd.oasis.opendocument.text";
    struct Row {
        const char* what;
        std::string bytes;
        std::optional<Format> format;
        Reason reason;
    } rows[] = {
        {"document", stored_entry("mimetype", text) + "PK rest", Format::odt, Reason::unknown},
        {"document with a line feed", stored_entry("mimetype", text + "\n"), Format::odt, Reason::unknown},
        {"template", stored_entry("mimetype", text + "-template") + "word/document.xml", std::nullopt, Reason::odt_template},
        {"master document", stored_entry("mimetype", text + "-master"), std::nullopt, Reason::package},
        {"size shorter than the type", [&] {
             std::string e = zip_entry("mimetype", text + "-template");
             fakes::put_u32(e, 18, 5);
             return e;
         }(), Format::odt, Reason::unknown},
        {"size beyond the file", [&] {
             std::string e = zip_entry("mimetype", text + "-template");
             fakes::put_u32(e, 18, 0x7FFFFFFF);
             return e;
         }(), Format::odt, Reason::unknown},
    };
    for (const auto& r : rows) {
        Sniffed s = sniff(oru::as_bytes(r.bytes));
        EXPECT_EQ(s.format, r.format) << r.what;
        if (!r.format) {
            EXPECT_EQ(s.reason, r.reason) << r.what;
        }
    }
}

// A compound file is an old Word document unless its directory has the stream that describes an
// encrypted package; a damaged directory never hides the old-document reason or hangs.
TEST(Sniff, CompoundFilesProtectedByAPassword) {
    using fakes::compound_file;
    EXPECT_EQ(sniff(oru::as_bytes(compound_file({u"EncryptionInfo", u"EncryptedPackage"}))).reason, Reason::encrypted);
    // Found in a later directory sector too.
    EXPECT_EQ(sniff(oru::as_bytes(compound_file({u"a", u"b", u"c", u"d", u"e", u"EncryptionInfo"}))).reason,
              Reason::encrypted);
    EXPECT_EQ(sniff(oru::as_bytes(compound_file({u"WordDocument", u"1Table", u"\u0005SummaryInformation"}))).reason,
              Reason::legacy);
    // Names that only look alike: a prefix, a longer name, a storage rather than a stream.
    EXPECT_EQ(sniff(oru::as_bytes(compound_file({u"EncryptionInf", u"EncryptionInfo2"}))).reason, Reason::legacy);
    std::string storage = compound_file({u"EncryptionInfo"});
    storage[1024 + 128 + 0x42] = 1;
    EXPECT_EQ(sniff(oru::as_bytes(storage)).reason, Reason::legacy);

    struct Damage {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } damages[] = {
        {"directory chain loops on itself", 512 + 4 * 1, 1},
        {"directory chain leaves the file", 512 + 4 * 1, 4000},
        {"first directory sector beyond the file", 0x30, 0x00FFFFFF},
        {"FAT sector beyond the file", 0x4C, 0x00FFFFFF},
        {"unknown sector size", 0x1E, 7},
    };
    for (const auto& d : damages) {
        // The stream is in the second directory sector, reached only through the FAT.
        std::string b = compound_file({u"a", u"b", u"c", u"d", u"EncryptionInfo"});
        if (d.at == 0x1E) fakes::put_u16(b, d.at, d.value);
        else fakes::put_u32(b, d.at, d.value);
        EXPECT_EQ(sniff(oru::as_bytes(b)).reason, Reason::legacy) << d.what;
    }
    // Cut at every length: never more than the old-document reason, never a read past the end.
    std::string whole = compound_file({u"a", u"b", u"c", u"d", u"EncryptionInfo"});
    for (std::size_t n = 8; n < whole.size(); n += 7) {
        Sniffed s = sniff(oru::as_bytes(std::string_view(whole).substr(0, n)));
        EXPECT_TRUE(s.reason == Reason::legacy || s.reason == Reason::encrypted) << n;
    }
}

TEST(Sniff, RefusesFilesAboveTheLimitBeforeLookingAtThem) {
    oru::Bytes big(kMaxFileBytes + 1, 0);
    const std::string docx = fakes::docx_file("x");
    std::copy(docx.begin(), docx.end(), big.begin());
    EXPECT_EQ(sniff(big).reason, Reason::size);
    EXPECT_FALSE(sniff(big).format);
    big.pop_back();
    EXPECT_EQ(sniff(big).format, Format::docx);  // exactly 100 MiB is allowed
}

}  // namespace
