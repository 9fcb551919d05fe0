// What the formats produce opens in a real word processor: LibreOffice in headless mode converts
// the blank documents and copies made by conversion in each package format. Skipped with a note
// where LibreOffice is absent.
#include <gtest/gtest.h>

#include "formats/blank.h"
#include "formats/convert.h"
#include "formats/tests/rich_document.h"
#include "formats/wiring.h"
#include "opc/tests/office.h"

namespace {

using namespace oru;

TEST(FormatsOffice, BlankDocumentsConvertToPdf) {
    if (!opc::testing::officeInstalled()) GTEST_SKIP() << "soffice not installed: not checked";
    opc::testing::expectOfficeConvertsToPdf(
        "formats", {{"blank.docx", formats::blank_docx("2026-12-13T20:00:00Z")}, {"blank.odt", formats::blank_odt()}}, 200);
}

// The copy the session would write: the document converted onto the opened blank and saved by the
// target's adapter against the blank's origin.
Bytes copy_as(session::Format f, const model::DocPtr& doc) {
    auto adapter = formats::make_adapter(f);
    Bytes blank = f == session::Format::odt ? formats::blank_odt() : formats::blank_docx("2026-12-13T20:00:00Z");
    session::Opened opened = adapter->open(blank, "");
    auto converted = formats::convert(*doc, *formats::model_of(opened.doc));
    session::SaveOptions options;
    options.now = "2026-12-13T20:00:00Z";
    return adapter->save(converted.doc, opened.origin, options).bytes;
}

TEST(FormatsOffice, CopiesInBothFormatsKeepTheirText) {
    if (!opc::testing::officeInstalled()) GTEST_SKIP() << "soffice not installed: not checked";
    auto doc = formats::testing::rich_document();
    std::vector<std::pair<std::string, Bytes>> copies{{"copy.docx", copy_as(session::Format::docx, doc)},
                                                       {"copy.odt", copy_as(session::Format::odt, doc)}};
    opc::testing::expectOfficeConvertsToPdf("formats-copies", copies, 200);
    auto texts = opc::testing::officeConvertToText("formats-copies", copies, 200);
    for (const auto& [name, text] : texts)
        for (const char* expected : {"Title", "first item", "second item", "A1", "B2", "styled"})
            EXPECT_NE(text.find(expected), std::string::npos) << name << " lacks " << expected << ":\n" << text;
}

}  // namespace
