// Deciding the format from the bytes.
#include "session/sniff.h"

#include <gtest/gtest.h>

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
