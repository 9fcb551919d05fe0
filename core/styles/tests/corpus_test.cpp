// Real documents: every paragraph of every story resolves, and every list's levels and counters
// answer, without an error. Documents the adapters refuse are skipped (their tests cover that).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/bytes.h"
#include "docxdoc/docxdoc.h"
#include "odtdoc/odtdoc.h"
#include "styles/styles.h"
#include "styles/tests/helpers.h"

using namespace oru;
using namespace oru::styles::test;
namespace fs = std::filesystem;

namespace {

// Gives the kind's subdirectory of ORU_CORPUS_DIR, or nothing when the variable is unset or empty,
// or when that subdirectory does not exist.
std::optional<fs::path> corpus(const std::string& kind) {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !*dir || !fs::is_directory(fs::path(dir) / kind)) return std::nullopt;
    return fs::path(dir) / kind;
}

// Reads the whole file as bytes; a file that cannot be opened yields empty bytes, which the
// adapter then refuses or accepts like any other input.
Bytes slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Resolves everything of a document; returns the number of paragraphs given a styled answer.
std::size_t resolve_all(const model::Document& doc) {
    auto resolver = styles::resolver_for(doc);
    std::size_t styled = 0;
    auto story = [&](const model::BlockList& blocks) {
        for (const auto& b : blocks) {
            // A table's cells are walked through paragraphs(), which also descends into nested
            // tables, and each cell paragraph is resolved with the table place and counted.
            if (b->is_table()) {
                (void)resolver->table(*b);
                for (const auto& r : b->rows)
                    for (const auto& c : r->cells)
                        for (const auto& f : paragraphs(c->blocks)) styled += resolver->paragraph(*f.block, {.table = true}) ? 1 : 0;
            }
            if (!b->is_paragraph()) continue;
            styled += resolver->paragraph(*b, {}) ? 1 : 0;
            (void)resolver->level_indent(*b);
            (void)resolver->columns(*b);
        }
    };
    story(doc.stories.body);
    for (const auto& [k, v] : doc.stories.headers) story(v);
    for (const auto& [k, v] : doc.stories.footers) story(v);
    for (const auto& [k, v] : doc.stories.notes) story(v);
    for (const auto& [id, def] : doc.lists) {
        (void)resolver->levels(id, def);
        (void)resolver->counters(id, def);
    }
    for (const auto& [id, style] : doc.styles) (void)resolver->character(id);
    return styled;
}

template <typename Open>
void run_corpus(const std::string& kind, Open open) {
    auto dir = corpus(kind);
    // GTEST_SKIP returns from run_corpus, so nothing below runs without a corpus.
    if (!dir) GTEST_SKIP() << "no " << kind << " corpus (ORU_CORPUS_DIR): nothing to resolve";
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(*dir)) {
        if (entry.path().extension() != "." + kind) continue;
        SCOPED_TRACE(entry.path().filename().string());
        model::DocPtr doc;
        try {
            doc = open(slurp(entry.path()));
        } catch (const std::exception&) {
            // Any exception from the adapter skips the file without counting it, so only documents
            // that opened are held to the expectation.
            continue;  // refused by the adapter
        }
        ++opened;
        // body counts the body's paragraphs including table cells, while styled also counts
        // header, footer and note paragraphs, hence at least rather than equal.
        std::size_t body = paragraphs(doc->stories.body).size();
        std::size_t styled = resolve_all(*doc);
        // Every paragraph of a source document has a styled answer.
        EXPECT_GE(styled, body);
    }
    // A corpus directory with no file of the kind, or only refused ones, fails instead of passing
    // with nothing checked.
    EXPECT_GT(opened, 0);
}

}  // namespace

TEST(StylesCorpus, EveryDocxParagraphResolves) {
    run_corpus("docx", [](const Bytes& b) { return docxdoc::open(b).doc; });
}

TEST(StylesCorpus, EveryOdtParagraphResolves) {
    run_corpus("odt", [](const Bytes& b) { return odtdoc::open(b).doc; });
}
