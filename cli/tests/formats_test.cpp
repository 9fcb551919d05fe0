// The oru program between every pair of the four formats, on one small document written in each:
// the exit status, the losses listed, the text that comes out, what info says; and a failed
// conversion leaves the file it would have replaced as it was.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/tests/documents.h"
#include "cli/tests/process.h"
#include "formats/figures.h"
#include "formats/wiring.h"
#include "session/format.h"

namespace fs = std::filesystem;

namespace {

using namespace oru::cli::test;
using oru::session::Format;

const std::vector<std::string> kFormats = {"docx", "odt", "md", "txt"};

Format format_of(const std::string& name) {
    if (name == "docx") return Format::docx;
    if (name == "odt") return Format::odt;
    if (name == "md") return Format::md;
    return Format::txt;
}

// Whether this build reads and writes every format (the adapters are wired in).
std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    names.erase(".stdout");
    names.erase(".stderr");
    return names;
}

class Formats : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("oru-cli-formats-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& f : kFormats) spit(dir / ("in." + f), report_in(f));
    }
    void TearDown() override { fs::remove_all(dir); }
    Result oru(const std::vector<std::string>& args) { return run(args, dir); }
};

// Every ordered pair: the text comes out word for word; a copy into plain text lists what it
// loses; saving in the format the document came in loses nothing.
TEST_F(Formats, EveryPairConvertsAndKeepsTheText) {
    for (const auto& from : kFormats)
        for (const auto& to : kFormats) {
            SCOPED_TRACE(from + " -> " + to);
            std::string out = "out-" + from + "." + to;
            auto r = oru({"convert", "in." + from, out});
            ASSERT_EQ(r.status, 0) << describe(r);
            EXPECT_EQ(r.out, "");
            std::size_t at = 0;
            while (at < r.err.size()) {  // every message is the program's own
                EXPECT_EQ(r.err.compare(at, 5, "oru: "), 0) << r.err;
                at = r.err.find('\n', at);
                if (at == std::string::npos) break;
                ++at;
            }
            if (from == to) {
                EXPECT_EQ(r.err, "") << "saving in the same format loses nothing";
            }
            if (to == "txt" && from != "txt") {
                EXPECT_NE(r.err.find("will not keep: "), std::string::npos) << r.err;
                for (const char* loss : {"formatting (", "lists (", "tables (as lines of tab-separated cells)"})
                    EXPECT_NE(r.err.find(loss), std::string::npos) << loss << " missing from: " << r.err;
            }
            if (from == "txt") {
                EXPECT_EQ(r.err, "") << "plain text has nothing another format cannot keep";
            }

            EXPECT_TRUE(reopens(dir, out));
            auto text = oru({"text", out});
            ASSERT_EQ(text.status, 0) << describe(text);
            EXPECT_EQ(text_words(text.out), report_words()) << text.out;

            auto info = oru({"info", out});
            ASSERT_EQ(info.status, 0) << describe(info);
            bool table = from != "txt" && to != "txt";
            EXPECT_NE(info.out.find(table ? "\nTables: 1\n" : "\nTables: 0\n"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("\nWords: " + std::to_string(report_words().size()) + "\n"), std::string::npos) << info.out;
        }
}

// What a document in one format becomes in another is what the next conversion reads: a chain
// through all four formats and back ends with the same text and, from a package back to a
// package, the same table.
TEST_F(Formats, AChainThroughEveryFormatKeepsTheText) {
    std::vector<std::string> chain = {"in.docx", "a.odt", "b.md", "c.docx", "d.odt", "e.docx"};
    for (std::size_t i = 1; i < chain.size(); ++i) {
        auto r = oru({"convert", chain[i - 1], chain[i]});
        ASSERT_EQ(r.status, 0) << chain[i] << describe(r);
        EXPECT_TRUE(reopens(dir, chain[i]));
    }
    auto text = oru({"text", chain.back()});
    EXPECT_EQ(text_words(text.out), report_words()) << text.out;
    auto info = oru({"info", chain.back()});
    EXPECT_NE(info.out.find("\nTables: 1\n"), std::string::npos) << info.out;
}

// A batch into a folder writes each input under its own name in the target format.
TEST_F(Formats, BatchIntoEachFormat) {
    for (const auto& to : kFormats) {
        auto r = oru({"convert", "-o", "to-" + to, "--to", to, "in.docx", "in.odt", "in.md", "in.txt"});
        // Two of the inputs have the same name once given the target's extension ("in.<to>").
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find("would be written twice"), std::string::npos) << r.err;
        EXPECT_EQ(files_in(dir / ("to-" + to)), std::set<std::string>{"in." + to});
        EXPECT_TRUE(reopens(dir, "to-" + to + "/in." + to));
        auto text = oru({"text", "to-" + to + "/in." + to});
        EXPECT_EQ(text_words(text.out), report_words()) << to;
    }
}

// A conversion that fails, for any reason, leaves the file it would have replaced untouched and no
// temporary file beside it.
TEST_F(Formats, AFailureLeavesTheOldFileAndNothingElse) {
    std::string docx = report_in("docx"), odt = report_in("odt");
    spit(dir / "bad.docx", docx.substr(0, docx.size() / 2));
    spit(dir / "bad.odt", odt.substr(0, odt.size() - 30));
    spit(dir / "bad2.docx", docx.substr(0, docx.size() / 2) + std::string(docx.size() / 2, 'x'));
    for (const auto& f : kFormats) spit(dir / ("old." + f), "the old file\n");
    auto before = files_in(dir);
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the start of standard error
    } cases[] = {
        {{"convert", "--strict", "in.docx", "old.txt"}, "oru: Saving a copy as text will not keep: "},
        {{"convert", "--strict", "in.odt", "old.txt"}, "oru: Saving a copy as text will not keep: "},
        {{"convert", "bad.docx", "old.odt"}, "oru: \u201c" "bad.docx\u201d could not be read: it may be damaged.\n"},
        {{"convert", "bad2.docx", "old.md"}, "oru: \u201c" "bad2.docx\u201d could not be read: it may be damaged.\n"},
        {{"convert", "bad.odt", "old.docx"}, "oru: \u201c" "bad.odt\u201d could not be read: it may be damaged.\n"},
        {{"convert", "-o", ".", "--to", "docx", "bad.odt"}, "oru: \u201c" "bad.odt\u201d could not be read: it may be damaged.\n"},
    };
    for (const auto& c : cases) {
        auto r = oru(c.args);
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
        EXPECT_EQ(files_in(dir), before) << r.err;
        for (const auto& f : kFormats) EXPECT_EQ(slurp(dir / ("old." + f)), "the old file\n") << f;
    }
    // With -v the reason carries the reader's code.
    auto verbose = oru({"text", "-v", "bad.docx"});
    EXPECT_EQ(verbose.status, 1);
    EXPECT_NE(verbose.err.find("damaged. ("), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.err.find("internal error"), std::string::npos) << verbose.err;
}

// info and text say what the adapters' own documents say.
TEST_F(Formats, InfoAndTextAgreeWithTheModel) {
    auto formats = oru::formats::builtin_formats();
    for (const auto& f : {std::string("docx"), std::string("odt")}) {
        SCOPED_TRACE(f);
        std::string bytes = report_in(f);
        auto adapter = formats.make_adapter(format_of(f));
        ASSERT_TRUE(adapter);
        auto opened = adapter->open(oru::as_bytes(bytes), "in." + f);
        auto doc = oru::formats::model_of(opened.doc);
        auto fig = oru::formats::figures(*doc);
        EXPECT_EQ(fig.tables, 1u);
        EXPECT_EQ(fig.words, report_words().size());
        std::string expected = "Format: " + std::string(f == "docx" ? "DOCX" : "ODT") + "\nParagraphs: " +
                               std::to_string(fig.paragraphs) + "\nTables: 1\nPictures: 0\nWords: " + std::to_string(fig.words) +
                               "\nKept as it is, not editable here\n  Nothing: everything in this document can be edited here.\n";
        auto info = oru({"info", "in." + f});
        ASSERT_EQ(info.status, 0) << describe(info);
        EXPECT_EQ(info.out, expected);
        std::string lines;
        for (const auto& l : oru::formats::paragraph_lines(*doc)) lines += l + "\n";
        auto text = oru({"text", "in." + f});
        EXPECT_EQ(text.out, lines);
        EXPECT_EQ(text.out.substr(0, 17), "Quarterly report\n");
    }
}

}  // namespace
