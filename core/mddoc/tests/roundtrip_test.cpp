#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mddoc/mddoc.h"
#include "model/model_json.h"
#include "model/json.h"
#include "support.h"

namespace {

using namespace mddoc_test;
using oru::mddoc::read;
using oru::mddoc::write;

// Markdown the writer keeps as it is: read and written back, each gives the same text and
// reports no loss.
TEST(MdRoundTrip, GivesBackTheSameText) {
    const char* fixtures[] = {
        "# One\n\n## Two\n\n### Three\n\n#### Four\n\n##### Five\n\n###### Six\n",
        "A paragraph with **bold**, *italic*, ~~strike~~ and `code`.\n",
        "***both*** and **bold *inner* bold** and **a *b***\n",
        "A [link](http://example.com/a_b) and [**bold link**](#anchor) and [x](a%20b)\n",
        "Escapes: \\* \\_ \\` \\[x\\] \\<y\\> \\~ \\\\ \\&amp;\n",
        "1\\. not a list\n\n\\- not a bullet\n\n\\# not a heading\n",
        "line one\\\nline two\\\nline three\n",
        "- a\n- b\n  - c\n    - d\n- e\n",
        "1. one\n2. two\n   1. inner\n   2. inner\n3. three\n",
        "1. number\n   - bullet\n     1. number\n",
        "- a\n\n* b\n",
        "| a | b |\n| --- | --- |\n| 1 | **2** |\n| `x\\|y` |  |\n",
        "```\ncode line\n\n  indented\n```\n",
        "````\n```\nnested fence\n```\n````\n",
        "text ``a`b`` text and `` `x` ``\n",
        "a\tb\n",
        "Café — naïve 日本語 😀\n",
        "[www.example.com](http://www.example.com) is a link\n",
    };
    auto b = blank();
    for (const char* md : fixtures) {
        auto r = read(md, *b);
        EXPECT_EQ(losses_of(r.losses), "") << md;
        auto w = write(*r.doc);
        EXPECT_EQ(w.text, md);
        EXPECT_EQ(losses_of(w.losses), "") << md;
    }
}

// A document with its block and list ids left out, so that two readings compare by content.
std::string without_ids(const Document& doc) {
    oru::model::Value v = oru::model::document_to_json(doc);
    std::string json = oru::model::write_json(v);
    std::string out;
    // Drop "id":"..." members; list ids are made in reading order, so they stay comparable.
    std::size_t i = 0;
    while (i < json.size()) {
        std::size_t at = json.find("\"id\":\"", i);
        if (at == std::string::npos) {
            out.append(json, i, std::string::npos);
            break;
        }
        out.append(json, i, at - i);
        std::size_t end = json.find('"', at + 6);
        i = end + 1;
        if (i < json.size() && json[i] == ',') ++i;
    }
    return out;
}

std::vector<std::filesystem::path> corpus_files() {
    std::vector<std::filesystem::path> files;
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !*dir) return files;
    std::filesystem::path root = std::filesystem::path(dir) / "markdown";
    if (!std::filesystem::is_directory(root)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".md" || ext == ".txt" || ext == ".markdown")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every Markdown file of the corpus reads; written and read again it gives a document that the
// writer no longer changes: the second writing equals the first, and the third reading the second.
TEST(MdRoundTrip, CorpusReachesAFixpoint) {
    auto files = corpus_files();
    if (files.empty()) {
        std::cout << "note: no Markdown corpus (ORU_CORPUS_DIR); skipped\n";
        return;
    }
    auto b = blank();
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        auto first = read(ss.str(), *b);
        auto md1 = write(*first.doc);
        auto second = read(md1.text, *b);
        auto md2 = write(*second.doc);
        EXPECT_EQ(md1.text, md2.text) << f;
        auto third = read(md2.text, *b);
        EXPECT_EQ(without_ids(*second.doc), without_ids(*third.doc)) << f;
        EXPECT_GT(first.doc->stories.body.size(), 1u) << f;
    }
}

}  // namespace
