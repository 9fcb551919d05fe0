// The real documents of the shared corpus through the oru program: info and text agree with the
// documents the adapters make in this process; the damaged ones are refused with a reason; a sample
// is converted into every other format and keeps its words. Runs only when the corpus is present.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/utf.h"
#include "cli/tests/documents.h"
#include "cli/tests/process.h"
#include "formats/figures.h"
#include "formats/wiring.h"
#include "session/format.h"
#include "session/sniff.h"

namespace fs = std::filesystem;

namespace {

using namespace oru::cli::test;
using oru::session::Format;

struct CorpusFile {
    fs::path path;
    Format format;
    bool refused;  // damaged or encrypted: must be refused with a reason
    bool large;    // left to the benchmarks, so that the whole test stays within seconds
};

std::vector<CorpusFile> corpus_files() {
    std::vector<CorpusFile> files;
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !fs::is_directory(dir)) return files;
    for (auto [sub, ext, format] : {std::tuple{"docx", ".docx", Format::docx}, std::tuple{"odt", ".odt", Format::odt},
                                    std::tuple{"markdown", ".md", Format::md}}) {
        fs::path folder = fs::path(dir) / sub;
        if (!fs::is_directory(folder)) continue;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (!e.is_regular_file() || e.path().extension() != ext) continue;
            std::string name = e.path().filename().string();
            // A package without its styles part is whole: that part is optional.
            bool refused = (name.rfind("damaged-", 0) == 0 && name != "damaged-missing-styles.odt") ||
                           name.rfind("encrypted-", 0) == 0;
            bool large = name.rfind("large-", 0) == 0 || e.file_size() > 300 * 1024;
            files.push_back({e.path(), format, refused, large});
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return files;
}

class Corpus : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("oru-cli-corpus-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::vector<CorpusFile> files = corpus_files();
    void SetUp() override {
        if (files.empty()) {
            std::printf("note: no corpus folder (ORU_CORPUS_DIR); nothing to check\n");
            GTEST_SKIP();
        }
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    Result oru(const std::vector<std::string>& args) { return run(args, dir); }
};

// A count as info prints it: digits grouped by thousands.
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// info over several files, cut at each "File: " line: the lines of each file's part by its name.
std::map<std::string, std::vector<std::string>> info_parts(const std::string& out) {
    std::map<std::string, std::vector<std::string>> parts;
    std::vector<std::string>* current = nullptr;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.rfind("File: ", 0) == 0) current = &parts[line.substr(6)];
        else if (current && !line.empty()) current->push_back(line);
    }
    return parts;
}

// info and text say what the document the adapter makes in this process says, for every file the
// session takes as DOCX or ODT by its bytes (one info run for them all, one text run each).
TEST_F(Corpus, InfoAndTextAgreeWithTheAdapters) {
    auto formats = oru::formats::builtin_formats();
    std::vector<std::string> info_args{"info"};
    std::map<std::string, oru::model::DocPtr> docs;
    for (const auto& f : files) {
        if (f.refused || f.large || f.format == Format::md) continue;
        SCOPED_TRACE(f.path.string());
        std::string bytes = slurp(f.path);
        auto sniffed = oru::session::sniff(oru::as_bytes(bytes));
        oru::model::DocPtr doc;
        try {
            if (sniffed.format) doc = oru::formats::model_of(formats.make_adapter(*sniffed.format)->open(oru::as_bytes(bytes), "").doc);
        } catch (const std::exception& e) {
            std::printf("  %s: %s\n", f.path.filename().c_str(), e.what());
        }
        if (!doc) {
            // Refused by its bytes or by the adapter: so by the program, with a reason.
            auto r = oru({"text", f.path.string()});
            EXPECT_EQ(r.status, 1) << describe(r);
            EXPECT_EQ(r.err.rfind("oru: \u201c" + f.path.string() + "\u201d ", 0), 0u) << r.err;
            continue;
        }
        auto text = oru({"text", f.path.string()});
        ASSERT_EQ(text.status, 0) << describe(text);
        std::string lines;
        for (const auto& l : oru::formats::paragraph_lines(*doc)) lines += l + "\n";
        EXPECT_EQ(text.out, lines);
        info_args.push_back(f.path.string());
        docs[f.path.string()] = doc;
    }
    ASSERT_GE(docs.size(), 20u);
    auto info = oru(info_args);
    ASSERT_EQ(info.status, 0) << describe(info);
    auto parts = info_parts(info.out);
    EXPECT_EQ(parts.size(), docs.size());
    for (const auto& [path, doc] : docs) {
        SCOPED_TRACE(path);
        auto fig = oru::formats::figures(*doc);
        std::vector<std::string> expected = {"Paragraphs: " + grouped(fig.paragraphs), "Tables: " + grouped(fig.tables),
                                             "Pictures: " + grouped(fig.pictures), "Words: " + grouped(fig.words)};
        const auto& got = parts[path];
        ASSERT_GE(got.size(), 6u) << info.out;
        EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 5), expected);
        // Then the kept content, one line per kind, with the adapter's counts in the same order.
        auto kept = oru::formats::kept_islands(*doc);
        std::vector<std::string> counts, expected_counts;
        for (std::size_t i = 6; i < got.size(); ++i)
            if (got[i].rfind("  ", 0) == 0 && got[i].rfind("  Nothing", 0) != 0) counts.push_back(got[i].substr(got[i].rfind(": ") + 2));
        for (const auto& [kind, n] : kept) expected_counts.push_back(grouped(n));
        EXPECT_EQ(counts, expected_counts);
    }
}

// Damaged and encrypted files get the reason and exit 1, never a crash or an internal error.
TEST_F(Corpus, DamagedFilesAreRefusedWithAReason) {
    int refused = 0;
    for (const auto& f : files) {
        if (!f.refused) continue;
        SCOPED_TRACE(f.path.string());
        for (const char* command : {"text", "info"}) {
            auto r = oru({command, f.path.string()});
            EXPECT_EQ(r.status, 1) << describe(r);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("oru: \u201c" + f.path.string() + "\u201d ", 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        std::string out = f.path.stem().string() + ".md";
        auto c = oru({"convert", f.path.string(), out});
        EXPECT_EQ(c.status, 1);
        EXPECT_FALSE(fs::exists(dir / out));
        ++refused;
    }
    EXPECT_GE(refused, 5);
}

// The share of `source`'s words (as a multiset) found in `copy`.
double kept_share(const std::vector<std::string>& source, const std::vector<std::string>& copy) {
    if (source.empty()) return 1;
    std::map<std::string, int> left;
    for (const auto& w : copy) ++left[w];
    std::size_t found = 0;
    for (const auto& w : source)
        if (auto it = left.find(w); it != left.end() && it->second > 0) --it->second, ++found;
    return static_cast<double>(found) / static_cast<double>(source.size());
}

// The words of a document's own text: text runs of every paragraph of the body, tables included,
// and none of the islands' shown text (a copy into another format lists the islands it drops).
void editable_text(const oru::model::BlockList& blocks, std::u16string& out) {
    for (const auto& b : blocks) {
        if (b->is_paragraph()) {
            for (const auto& in : b->inlines) out += in->type == oru::model::InlineType::Text ? in->text : u" ";
            out += u"\n";
        } else if (b->is_table()) {
            for (const auto& row : b->rows)
                for (const auto& cell : row->cells) editable_text(cell->blocks, out);
        }
    }
}

// A sample of the corpus into every format, one batch per source and target format: each file is
// written and read back with the words of the source (the text of what a format cannot hold, such
// as a field's result, may go: the conversion lists it), or its save is refused with the reason.
TEST_F(Corpus, ASampleConvertsIntoEveryFormat) {
    const bool all = std::getenv("ORU_CORPUS_ALL") != nullptr;  // every file, for a longer run by hand
    std::map<Format, std::vector<const CorpusFile*>> sample;
    std::size_t n = 0;
    for (const auto& f : files)
        if (!f.refused && !f.large && (all || n++ % 7 == 0)) sample[f.format].push_back(&f);
    auto formats = oru::formats::builtin_formats();
    int converted = 0;
    for (auto& [from, files_of_format] : sample) {
        std::vector<const CorpusFile*> group;
        std::vector<std::vector<std::string>> source_words;
        for (const auto* f : files_of_format) {
            auto text = oru({"text", f->path.string()});
            if (text.status != 0) continue;  // refused on reading: see above
            if (from == Format::md) {
                source_words.push_back(text_words(text.out));
            } else {
                std::string bytes = slurp(f->path);
                auto doc = oru::formats::model_of(formats.make_adapter(from)->open(oru::as_bytes(bytes), "").doc);
                std::u16string own;
                editable_text(doc->stories.body, own);
                source_words.push_back(text_words(oru::utf16_to_utf8(own)));
            }
            group.push_back(f);
        }
        for (const char* to : {"docx", "odt", "md", "txt"}) {
            std::string out_dir = std::string(oru::session::format_name(from)) + "-to-" + to;
            std::vector<std::string> args{"convert", "-o", out_dir, "--to", to};
            for (const auto* f : group) args.push_back(f->path.string());
            auto r = oru(args);
            for (std::size_t i = 0; i < group.size(); ++i) {
                const auto& f = *group[i];
                SCOPED_TRACE(f.path.filename().string() + " -> " + to);
                fs::path out = dir / out_dir / (f.path.stem().string() + "." + to);
                if (!fs::exists(out)) {
                    // Only an edit the writer cannot make may stop a save; it is said, and nothing is written.
                    EXPECT_NE(r.err.find("\u201c" + out.lexically_relative(dir).string() + "\u201d cannot be saved"), std::string::npos) << r.err;
                    continue;
                }
                EXPECT_TRUE(reopens(dir, out.lexically_relative(dir)));
                auto back = oru({"text", out.lexically_relative(dir).string()});
                ASSERT_EQ(back.status, 0) << describe(back);
                double share = kept_share(source_words[i], text_words(back.out));
                std::printf("  %-40s -> %-4s %5.1f%% of %zu words\n", f.path.filename().c_str(), to, share * 100, source_words[i].size());
                // A word cut by kept content (an island inside it) may not match: a few are allowed.
                double missing = (1 - share) * static_cast<double>(source_words[i].size());
                EXPECT_TRUE(share >= 0.8 || missing <= 3) << share << "\n" << r.err;
                ++converted;
            }
        }
    }
    EXPECT_GE(converted, 12);
}

}  // namespace
