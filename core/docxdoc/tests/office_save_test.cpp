// A real word processor reads what the save writes: each edited document, converted to text by
// LibreOffice, shows its edit.
#include <gtest/gtest.h>

#include <cstdio>

#include "../../opc/tests/office.h"
#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture_edit.h"

namespace oru::docxdoc {
namespace {

using namespace edit_test;

TEST(DocxSaveOffice, EditedDocumentsShowTheirEdits) {
    if (!opc::testing::officeInstalled()) {
        std::printf("note: soffice is not installed; the office check of saved documents is skipped\n");
        return;
    }
    auto cases = editCases();
    std::vector<std::pair<std::string, Bytes>> docs;
    Bytes source = richDocx();
    OpenResult opened = open(source);
    for (std::size_t i = 0; i < cases.size(); ++i)
        docs.emplace_back("edit" + std::to_string(i) + ".docx", save(*cases[i].edit(opened.doc), *opened.origin).bytes);
    OpenResult islands = open(islandsDocx());
    auto p = findParagraph(*islands.doc, "Edit me");
    docs.emplace_back("islands.docx", save(*apply(islands.doc, {typeText(*islands.doc, p->id, 7, " now")}), *islands.origin).bytes);
    auto texts = opc::testing::officeConvertToText("docx_save", docs, 240);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& text = texts["edit" + std::to_string(i) + ".docx"];
        EXPECT_NE(text.find(cases[i].shown), std::string::npos) << cases[i].name << ":\n" << text;
    }
    const std::string& isl = texts["islands.docx"];
    // (The text export leaves text frames out, so the text box is checked in the XML tests only.)
    for (const char* shown : {"Edit me now", "Commented text", "inserted", "Page 1"})
        EXPECT_NE(isl.find(shown), std::string::npos) << shown << ":\n" << isl;
}

}  // namespace
}  // namespace oru::docxdoc
