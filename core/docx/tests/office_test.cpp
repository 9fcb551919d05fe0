// Documents this writer produced open in a real word processor: corpus documents are read into
// the DOCX tree, written back with no change, and converted to PDF by LibreOffice in headless
// mode. Skipped with a note where LibreOffice or the corpus is absent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "docx/reader.h"
#include "docx/writer.h"

namespace oru::docx {
namespace {

namespace fs = std::filesystem;

// Styles, pictures, nested tables, headers and footers, notes, content controls, tracked changes,
// a chart and comments.
const char* kFiles[] = {"headings-styles.docx",     "images-inline-and-floating.docx", "table-nested.docx",
                        "hf-first-odd-even.docx",   "notes-foot-and-end.docx",         "sdt-content-controls.docx",
                        "tc-insert-delete-format.docx", "chart.docx",                  "comments-extended.docx"};

// Our own temporary paths only, which hold no quote.
std::string quoted(const fs::path& p) {
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

TEST(DocxOffice, WrittenDocumentsConvertToPdf) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice not installed: not checked";
    const char* corpus = std::getenv("ORU_CORPUS_DIR");
    if (!corpus || !fs::exists(fs::path(corpus) / "docx")) GTEST_SKIP() << "no corpus folder (ORU_CORPUS_DIR): not checked";

    fs::path dir = fs::temp_directory_path() / ("oru-docx-office-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    std::string command = "timeout 200 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                          " --headless --norestore --convert-to pdf --outdir " + quoted(dir / "out");
    for (const char* name : kFiles) {
        std::ifstream in(fs::path(corpus) / "docx" / name, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ReadResult r = read(bytes, adapterReadOptions());
        Bytes written = write(r.document, optionsFromRead(r));
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(written.data()),
                                                          static_cast<std::streamsize>(written.size()));
        command += " " + quoted(dir / name);
    }
    command += " >" + quoted(dir / "soffice.log") + " 2>&1";
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ docx ] LibreOffice converted %zu written documents in %.1f s (exit status %d)\n", std::size(kFiles),
                seconds, status);
    EXPECT_EQ(status, 0);
    for (const char* name : kFiles) {
        fs::path pdf = dir / "out" / fs::path(name).replace_extension(".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << name << ": no PDF";
        EXPECT_GT(fs::file_size(pdf), 1000u) << name;
        std::ifstream in(pdf, std::ios::binary);
        char head[5] = {};
        in.read(head, 5);
        EXPECT_EQ(std::string(head, 5), "%PDF-") << name;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace oru::docx
