#pragma once
// Whether a real word processor opens what our writers produce: LibreOffice in headless mode
// converts the given documents to PDF, with a private profile and a time limit. Used by the round
// trip tests of every package writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace oru::opc::testing {

inline bool officeInstalled() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Our own temporary paths only, which hold no quote.
// (Built by appending: g++ 12 warns falsely about "'" + string.)
inline std::string quotedPath(const std::filesystem::path& p) {
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

// Writes each (file name, bytes) to a fresh temporary folder and converts them all in one
// LibreOffice run with a private profile (`filter`: "pdf", "txt:Text", ...). Returns the folder;
// the outputs are in its "out" folder. The caller removes the folder.
inline std::filesystem::path runOfficeConversion(const std::string& tag, const std::string& filter,
                                                 const std::vector<std::pair<std::string, Bytes>>& docs,
                                                 int timeout_seconds, int* status) {
    namespace fs = std::filesystem;
    std::string leaf = "oru-";
    leaf += tag;
    leaf += "-office-";
    leaf += std::to_string(::getpid());
    fs::path dir = fs::temp_directory_path() / leaf;
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    std::string command = "timeout ";
    command += std::to_string(timeout_seconds);
    command += " soffice -env:UserInstallation=file://";
    command += (dir / "profile").string();
    command += " --headless --norestore --convert-to ";
    command += filter;
    command += " --outdir ";
    command += quotedPath(dir / "out");
    for (const auto& [name, bytes] : docs) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        command += ' ';
        command += quotedPath(dir / name);
    }
    command += " >";
    command += quotedPath(dir / "soffice.log");
    command += " 2>&1";
    *status = std::system(command.c_str());
    return dir;
}

// Converts the documents to PDF and checks that every PDF is there, is not tiny and starts like a
// PDF.
inline void expectOfficeConvertsToPdf(const std::string& tag, const std::vector<std::pair<std::string, Bytes>>& docs,
                                      int timeout_seconds) {
    namespace fs = std::filesystem;
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    fs::path dir = runOfficeConversion(tag, "pdf", docs, timeout_seconds, &status);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ %s ] LibreOffice converted %zu written documents in %.1f s (exit status %d)\n", tag.c_str(),
                docs.size(), seconds, status);
    EXPECT_EQ(status, 0);
    for (const auto& doc : docs) {
        fs::path pdf = dir / "out" / fs::path(doc.first).replace_extension(".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << doc.first << ": no PDF";
        EXPECT_GT(fs::file_size(pdf), 1000u) << doc.first;
        std::ifstream in(pdf, std::ios::binary);
        char head[5] = {};
        in.read(head, 5);
        EXPECT_EQ(std::string(head, 5), "%PDF-") << doc.first;
    }
    fs::remove_all(dir);
}

// Converts the documents to plain text and returns the texts by file name (UTF-8, as LibreOffice
// writes them; a missing output gives no entry and a failure).
inline std::map<std::string, std::string> officeConvertToText(const std::string& tag,
                                                              const std::vector<std::pair<std::string, Bytes>>& docs,
                                                              int timeout_seconds) {
    namespace fs = std::filesystem;
    int status = 0;
    fs::path dir = runOfficeConversion(tag + "-text", "txt:Text", docs, timeout_seconds, &status);
    EXPECT_EQ(status, 0);
    std::map<std::string, std::string> texts;
    for (const auto& doc : docs) {
        fs::path txt = dir / "out" / fs::path(doc.first).replace_extension(".txt");
        std::ifstream in(txt, std::ios::binary);
        if (!in) {
            ADD_FAILURE() << doc.first << ": LibreOffice wrote no text";
            continue;
        }
        texts[doc.first] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
    return texts;
}

}  // namespace oru::opc::testing
