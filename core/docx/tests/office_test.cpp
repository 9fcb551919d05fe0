// Documents this writer produced open in a real word processor: corpus documents are read into
// the DOCX tree, written back with no change, and converted to PDF by LibreOffice in headless
// mode. Skipped with a note where LibreOffice or the corpus is absent.
#include <gtest/gtest.h>

#include "docx/reader.h"
#include "docx/writer.h"
#include "opc/tests/corpus.h"
#include "opc/tests/office.h"

namespace oru::docx {
namespace {

// Styles, pictures, nested tables, headers and footers, notes, content controls, tracked changes,
// a chart and comments.
const char* kFiles[] = {"headings-styles.docx",     "images-inline-and-floating.docx", "table-nested.docx",
                        "hf-first-odd-even.docx",   "notes-foot-and-end.docx",         "sdt-content-controls.docx",
                        "tc-insert-delete-format.docx", "chart.docx",                  "comments-extended.docx"};

TEST(DocxOffice, WrittenDocumentsConvertToPdf) {
    if (!opc::testing::officeInstalled()) GTEST_SKIP() << "soffice not installed: not checked";
    auto corpus = opc::testing::corpusDir();
    if (!corpus) GTEST_SKIP() << "no corpus folder (ORU_CORPUS_DIR): not checked";
    std::vector<std::pair<std::string, Bytes>> docs;
    for (const char* name : kFiles) {
        ReadResult r = read(opc::testing::readFile(*corpus / "docx" / name), adapterReadOptions());
        docs.emplace_back(name, write(r.document, optionsFromRead(r)));
    }
    opc::testing::expectOfficeConvertsToPdf("docx", docs, 200);
}

}  // namespace
}  // namespace oru::docx
