// Packages this writer produced open in a real word processor: a handful of corpus documents are
// read, written with no change, and converted to PDF by LibreOffice in headless mode. Skipped with
// a note where LibreOffice or the corpus is absent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "opc/package.h"
#include "opc/tests/corpus.h"

namespace oru::opc {
namespace {

namespace fs = std::filesystem;

// One of each kind: styles and headings, pictures, merged tables, headers and footers, notes.
const char* kFiles[] = {"headings-styles.docx", "images-inline-and-floating.docx", "table-merged-libreoffice.docx",
                        "hf-first-odd-even.docx", "notes-foot-and-end.docx"};

// Our own temporary paths only, which hold no quote.
std::string quoted(const fs::path& p) {
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

TEST(OpcOffice, WrittenPackagesConvertToPdf) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice not installed: not checked";
    auto corpus = testing::corpusDir();
    if (!corpus) GTEST_SKIP() << "no corpus folder (ORU_CORPUS_DIR): not checked";

    std::string leaf = "oru-opc-office-";
    leaf += std::to_string(::getpid());
    fs::path dir = fs::temp_directory_path() / leaf;
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    std::string command = "timeout 150 soffice -env:UserInstallation=file://";
    command += (dir / "profile").string();
    command += " --headless --norestore --convert-to pdf --outdir ";
    command += quoted(dir / "out");
    for (const char* name : kFiles) {
        Bytes written = write(read(testing::readFile(*corpus / "docx" / name)));
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(written.data()),
                                                          static_cast<std::streamsize>(written.size()));
        command += ' ';
        command += quoted(dir / name);
    }
    command += " >";
    command += quoted(dir / "soffice.log");
    command += " 2>&1";
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ opc ] LibreOffice converted %zu written packages in %.1f s (exit status %d)\n", std::size(kFiles),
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
}  // namespace oru::opc
