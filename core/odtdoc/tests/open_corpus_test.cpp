// Real documents open (or fail with their codes) and give valid documents whose origin covers
// every story, block, row and cell; hostile packages fail with the ODF codes and never crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/error.h"
#include "model/model_error.h"
#include "model/query.h"
#include "odf/package.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/tests/fixture.h"

using namespace oru;
using namespace oru::odtdoc;
using namespace oru::odtdoc::test;
namespace fs = std::filesystem;

namespace {

// Gives the "odt" subdirectory of ORU_CORPUS_DIR, or nothing when the variable is unset, empty, or
// has no such subdirectory. The corpus tests then skip instead of failing on machines without the
// corpus.
std::optional<fs::path> corpusDir() {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    if (!dir || !*dir || !fs::is_directory(fs::path(dir) / "odt")) return std::nullopt;
    return fs::path(dir) / "odt";
}

Bytes slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The braced argument is the default end-of-stream iterator, so this reads the whole file as
    // raw bytes up to its end.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The code an open fails with, or "" when it succeeds.
std::string openCode(ByteView bytes) {
    // Only oru Error is caught, so any other exception type escapes and fails the calling test
    // instead of being reported as a code.
    try {
        open(bytes);
        return "";
    } catch (const Error& e) {
        return e.code();
    }
}

// rfind at position 0 is a starts-with test, true for codes such as "odf/parse-error/pkg" or any
// starting "odt/". The empty string of a successful open is false.
bool odfCode(const std::string& code) { return code.rfind("odf/", 0) == 0 || code.rfind("odt/", 0) == 0; }

}  // namespace

TEST(OdtOpenCorpus, EveryDocumentOpensOrFailsWithItsCode) {
    auto dir = corpusDir();
    if (!dir) GTEST_SKIP() << "no corpus (ORU_CORPUS_DIR): nothing to check";
    // Files known to be damaged, keyed by file name, each with the exact code it must fail with.
    // These files get no structural checks.
    const std::map<std::string, std::string> damaged = {
        {"damaged-not-a-zip.odt", "odf/parse-error/pkg"},
        {"damaged-mimetype-not-first.odt", "odf/parse-error/odt"},
        {"encrypted-password.odt", "odf/parse-error/encrypted"},
    };
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(*dir)) {
        if (entry.path().extension() != ".odt") continue;
        std::string name = entry.path().filename().string();
        Bytes bytes = slurp(entry.path());
        if (auto d = damaged.find(name); d != damaged.end()) {
            EXPECT_EQ(openCode(bytes), d->second) << name;
            continue;
        }
        // Tags every failure in the rest of this iteration with the file name.
        SCOPED_TRACE(name);
        OpenResult r;
        // An ASSERT failure here ends the whole test, not only this file's checks.
        ASSERT_NO_THROW(r = open(bytes, name)) << name;
        ++opened;
        ASSERT_TRUE(r.doc && r.origin);
        EXPECT_EQ(r.doc->format, "odt");
        // The origin holds every story and every block, row and cell under its id.
        auto paths = model::story_paths(*r.doc);
        // The origin has one story per story path of the document, no more and no fewer.
        EXPECT_EQ(r.origin->stories.size(), paths.size());
        std::size_t blocks = 0;
        for (const auto& path : paths) {
            ASSERT_TRUE(r.origin->stories.count(path)) << path;
            // Each origin story's block list must be the same as the document's own list for that
            // path.
            EXPECT_TRUE(r.origin->stories.at(path).same(*model::story_blocks(*r.doc, path))) << path;
            for (const auto& b : blocksOf(*r.doc, path)) {
                ++blocks;
                // Each block of each story must be present in origin nodes under its id and point
                // at the very same block object.
                ASSERT_TRUE(r.origin->nodes.count(b->id));
                EXPECT_EQ(r.origin->nodes.at(b->id).block.get(), b.get());
            }
        }
        // GE rather than EQ, since the nodes may also hold rows and cells besides the blocks
        // counted here.
        EXPECT_GE(r.origin->nodes.size(), blocks);
        // Every top-level body block is in exactly one group (the empty body's paragraph aside).
        std::size_t grouped = 0;
        // Sums the block counts of all body groups, which must equal the number of top-level body
        // blocks.
        for (const auto& g : r.origin->body.groups) grouped += g.blocks.size();
        EXPECT_EQ(grouped, r.doc->stories.body.size());
    }
    // At least 20 corpus files must open, so a corpus that is too small fails.
    EXPECT_GE(opened, 20);
}

TEST(OdtOpenCorpus, KnownContentOfSomeDocuments) {
    auto dir = corpusDir();
    if (!dir) GTEST_SKIP() << "no corpus (ORU_CORPUS_DIR): nothing to check";
    // The named files must be in the corpus. A missing one reads as empty bytes, and open fails on
    // those (see the "empty" hostile case).
    auto r = open(slurp(*dir / "notes-comments.odt"));
    // islands is read with operator[], so a kind that never occurred is inserted with its default
    // value and fails GT 0.
    EXPECT_GT(r.report.islands["note"], 0);
    EXPECT_GT(r.report.islands["comment"], 0);
    EXPECT_FALSE(r.doc->stories.notes.empty());
    auto t = open(slurp(*dir / "tracked-changes.odt"));
    EXPECT_TRUE(t.origin->changeLog);
    EXPECT_GT(t.report.islands["change"], 1);
    auto p = open(slurp(*dir / "portrait-and-landscape.odt"));
    bool landscape = false;
    // Passes if any one section has a landscape page size.
    for (const auto& s : p.doc->sections) landscape = landscape || s->props.get("pageSize").get("orient").as_string() == "landscape";
    EXPECT_TRUE(landscape);
    auto spans = open(slurp(*dir / "table-spans-header.odt"));
    bool table = false;
    // At least one top-level body block must be a table.
    for (const auto& b : spans.doc->stories.body) table = table || b->is_table();
    EXPECT_TRUE(table);
}

TEST(OdtOpenHostile, DamagedPackagesFailWithTheirCodes) {
    // Pairs a label for the failure message with package bytes that must fail to open.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"not a zip", to_bytes("this is not an archive at all")});
    cases.push_back({"empty", Bytes()});
    {
        Fixture f;
        f.body = "<text:p>unclosed";
        cases.push_back({"bad XML", package(f)});
    }
    {
        // Uses a spreadsheet mimetype with an otherwise valid text content part, so only the
        // mimetype is wrong.
        odf::Package p = odf::package::empty("application/vnd.oasis.opendocument.spreadsheet");
        odf::package::setPart(p, "content.xml", to_bytes(contentXml(Fixture{})), odf::CT::XML);
        cases.push_back({"another mimetype", odf::package::write(p)});
    }
    {
        // Has the ODT mimetype but no content.xml at all.
        odf::Package p = odf::package::empty(odf::CT::ODT);
        cases.push_back({"no content", odf::package::write(p)});
    }
    {
        std::string deep;
        // 3000 nested spans exceed the XML depth limit that DeeplyNestedListsAndSections stays
        // within.
        for (int i = 0; i < 3000; ++i) deep += "<text:span>";
        Fixture f;
        f.body = "<text:p>" + deep + "</text:p>";
        cases.push_back({"too deep", package(f)});
    }
    for (const auto& c : cases) {
        // A successful open gives "", which also fails here because odfCode requires a prefix.
        std::string code = openCode(c.bytes);
        EXPECT_TRUE(odfCode(code)) << c.what << ": " << code;
    }
}

TEST(OdtOpenHostile, EveryTruncationFailsCleanly) {
    Fixture f = withStandardPage({}, "<text:p>h</text:p>");
    f.body = "<text:p>a<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>n</text:p></text:note-body></text:note></text:p>"
             "<table:table><table:table-row><table:table-cell><text:p>c</text:p></table:table-cell></table:table-row></table:table>";
    Bytes whole = package(f);
    // The whole package must open, so any failure in the loop comes from the cut alone.
    ASSERT_EQ(openCode(whole), "");
    // Tries prefix lengths 0, 7, 14, … below the full size. Each cut must either still open or
    // fail with an ODF code. Any other exception, or a crash, fails the test.
    for (std::size_t n = 0; n < whole.size(); n += 7) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        std::string code = openCode(cut);
        EXPECT_TRUE(code.empty() || odfCode(code)) << n << ": " << code;
    }
}

TEST(OdtOpenHostile, HugeCountsStayBounded) {
    // The space count 99999999999 is beyond a 32-bit int, and the column repeat is one billion.
    // Opening must still finish and keep its output bounded.
    auto r = open(bodyPackage("<text:p>a<text:s text:c=\"99999999999\"/>b</text:p>"
                              "<table:table><table:table-column table:number-columns-repeated=\"1000000000\"/>"
                              "<table:table-row><table:table-cell/></table:table-row></table:table>"));
    auto blocks = blocksOf(*r.doc);
    // The result is the paragraph and the table.
    ASSERT_EQ(blocks.size(), 2u);
    // At most 1002 characters: "a" and "b" plus at most 1000 spaces, so the huge count is capped
    // instead of expanded.
    EXPECT_LE(textOf(*blocks[0]).size(), 1002u);
    ASSERT_TRUE(blocks[1]->is_table());
    // With a billion repeated columns, the table keeps no widths.
    EXPECT_FALSE(blocks[1]->props.has("widths"));
}

TEST(OdtOpenHostile, StyleParentCyclesEnd) {
    Fixture f;
    f.parts.emplace_back("Pictures/a.png", tinyPng());
    // G1 and G2 name each other as parent. The frame style fr1 leads into that cycle, so style
    // resolution has to stop.
    f.styles =
        "<style:style style:name=\"G1\" style:family=\"graphic\" style:parent-style-name=\"G2\"/>"
        "<style:style style:name=\"G2\" style:family=\"graphic\" style:parent-style-name=\"G1\"/>";
    f.autoStyles = "<style:style style:name=\"fr1\" style:family=\"graphic\" style:parent-style-name=\"G1\"/>";
    f.body = "<text:p><draw:frame draw:style-name=\"fr1\" text:anchor-type=\"char\" svg:width=\"1cm\" svg:height=\"1cm\">"
             "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame></text:p>";
    auto r = open(package(f));
    // Opening ends, and the frame still becomes exactly one drawing island.
    EXPECT_EQ(r.report.islands.at("drawing"), 1);
}

TEST(OdtOpenHostile, DeeplyNestedListsAndSections) {
    // Deep, but within the XML depth limit: converted without exhausting the stack.
    std::string body;
    // Each pass opens three elements, so the paragraph sits 900 elements deep.
    for (int i = 0; i < 300; ++i) body += "<text:list><text:list-item><text:section>";
    body += "<text:p>deep</text:p>";
    for (int i = 0; i < 300; ++i) body += "</text:section></text:list-item></text:list>";
    auto r = open(bodyPackage(body));
    auto blocks = blocksOf(*r.doc);
    ASSERT_EQ(blocks.size(), 1u);
    // List levels count from 0: 300 nested lists give level 299 for the innermost paragraph, while
    // list1 records 300 levels.
    EXPECT_EQ(blocks[0]->list->level, 299);
    EXPECT_EQ(r.doc->lists.find("list1")->get("levels").as_int(), 300);
    // sectionOf holds one entry per enclosing section, so 300 here.
    EXPECT_EQ(r.origin->sectionOf.at(blocks[0]->id).size(), 300u);
}
