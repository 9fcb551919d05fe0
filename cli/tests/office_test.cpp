// What oru writes, read by other programs: the office suite opens every .docx and .odt written
// from the four formats (and from a sample of the corpus) and finds the same words; pandoc reads
// every .md and .docx written. Each peer that is not installed is skipped with a note.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/tests/documents.h"
#include "cli/tests/process.h"
#include "formats/wiring.h"
#include "opc/tests/office.h"
#include "session/format.h"

namespace fs = std::filesystem;

namespace {

using namespace oru::cli::test;
using oru::session::Format;

const std::vector<std::string> kFormats = {"docx", "odt", "md", "txt"};

bool installed(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

class Written : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("oru-cli-office-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // (name, bytes) of every file written, by the extension of its name.
    std::vector<std::pair<std::string, oru::Bytes>> written(const std::string& ext) const {
        std::vector<std::pair<std::string, oru::Bytes>> out;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            if (e.path().extension() == "." + ext) {
                std::string s = slurp(e.path());
                out.emplace_back(e.path().filename().string(), oru::Bytes(s.begin(), s.end()));
            }
        return out;
    }
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        // The report from each format into each format ("<from>-report.<to>").
        for (const auto& from : kFormats) {
            spit(dir / (from + "-report." + from), report_in(from));
            for (const auto& to : kFormats) {
                auto r = run({"convert", from + "-report." + from, "out/" + from + "-report." + to}, dir);
                ASSERT_EQ(r.status, 0) << describe(r);
                EXPECT_TRUE(reopens(dir, "out/" + from + "-report." + to));
            }
        }
        // A few real documents into both packages and Markdown.
        if (const char* corpus = std::getenv("ORU_CORPUS_DIR"); corpus && fs::is_directory(corpus)) {
            for (const char* name : {"docx/headings-styles.docx", "docx/lists-restart.docx", "docx/table-nested.docx",
                                     "odt/table-spans-header.odt", "odt/lists-continue-numbering.odt"}) {
                fs::path in = fs::path(corpus) / name;
                if (!fs::exists(in)) continue;
                for (const char* to : {"docx", "odt", "md"}) {
                    std::string out = "out/corpus-" + in.stem().string() + "-" + in.extension().string().substr(1) + "." + to;
                    auto r = run({"convert", in.string(), out}, dir);
                    EXPECT_EQ(r.status, 0) << in << describe(r);
                    if (r.status == 0) {
                        EXPECT_TRUE(reopens(dir, out));
                    }
                }
            }
        }
    }
    void TearDown() override { fs::remove_all(dir); }
};

bool is_report(const std::string& name) { return name.find("-report.") != std::string::npos; }

TEST_F(Written, TheOfficeSuiteOpensEveryPackage) {
    if (!oru::opc::testing::officeInstalled()) {
        std::printf("note: the office suite (soffice) is not installed (scripts/deps.sh office); nothing checked\n");
        return;
    }
    auto docs = written("docx");
    auto odts = written("odt");
    docs.insert(docs.end(), odts.begin(), odts.end());
    ASSERT_GE(docs.size(), 8u);
    auto texts = oru::opc::testing::officeConvertToText("cli", docs, 600);
    for (const auto& [name, bytes] : docs) {
        auto it = texts.find(name);
        if (it == texts.end()) continue;  // reported by the conversion
        std::string text = it->second;
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // the suite's text export starts with a byte-order mark
        if (is_report(name)) {
            EXPECT_EQ(text_words(text), report_words()) << name << ":\n" << text;
        } else {
            EXPECT_FALSE(text_words(text).empty()) << name;
        }
    }
}

TEST_F(Written, PandocReadsEveryMarkdownAndDocxFile) {
    if (!installed("pandoc")) {
        std::printf("note: pandoc is not installed (scripts/deps.sh office); nothing checked\n");
        return;
    }
    for (const char* ext : {"md", "docx"}) {
        auto files = written(ext);
        ASSERT_GE(files.size(), 4u) << ext;
        for (const auto& [name, bytes] : files) {
            auto r = run_program({"pandoc", "-f", std::string(ext) == "md" ? "gfm" : "docx", "-t", "plain", "out/" + name}, dir);
            EXPECT_EQ(r.status, 0) << name << describe(r);
            if (is_report(name)) {
                EXPECT_EQ(text_words(r.out), report_words()) << name << ":\n" << r.out;
            } else {
                EXPECT_FALSE(text_words(r.out).empty()) << name;
            }
        }
    }
}

}  // namespace
