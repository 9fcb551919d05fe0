// Packages this writer produced open in a real word processor: a handful of corpus documents are
// read, written with no change, and converted to PDF by LibreOffice in headless mode. Skipped with
// a note where LibreOffice or the corpus is absent.
#include <gtest/gtest.h>

#include "opc/package.h"
#include "opc/tests/corpus.h"
#include "opc/tests/office.h"

namespace oru::opc {
namespace {

// One of each kind: styles and headings, pictures, merged tables, headers and footers, notes.
const char* kFiles[] = {"headings-styles.docx", "images-inline-and-floating.docx", "table-merged-libreoffice.docx",
                        "hf-first-odd-even.docx", "notes-foot-and-end.docx"};

TEST(OpcOffice, WrittenPackagesConvertToPdf) {
    if (!testing::officeInstalled()) GTEST_SKIP() << "soffice not installed: not checked";
    auto corpus = testing::corpusDir();
    if (!corpus) GTEST_SKIP() << "no corpus folder (ORU_CORPUS_DIR): not checked";
    std::vector<std::pair<std::string, Bytes>> docs;
    for (const char* name : kFiles) docs.emplace_back(name, write(read(testing::readFile(*corpus / "docx" / name))));
    testing::expectOfficeConvertsToPdf("opc", docs, 150);
}

}  // namespace
}  // namespace oru::opc
