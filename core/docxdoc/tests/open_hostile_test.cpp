// Crafted packages the reader must open soundly: list levels past the nine a numbering definition
// has, numbering definitions that link to each other in a circle, and content embedded as a chunk
// of another format, which must stay visible (and savable) rather than vanish.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "docxdoc/docxdoc.h"
#include "fixture.h"
#include "opc/package.h"

namespace oru::docxdoc {
namespace {

using model::Value;
using namespace test;

std::string listParagraph(const std::string& ilvl, const std::string& numId = "1") {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + ilvl + "\"/><w:numId w:val=\"" + numId +
           "\"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>";
}

TEST(OpenHostileLists, LevelsPastTheLastDefinedOneShowAtTheLast) {
    struct Case {
        const char* ilvl;
        std::int64_t level;
    };
    const Case cases[] = {
        {"0", 0}, {"3", 3}, {"8", 8},                 // the nine levels a definition has
        {"9", 8}, {"20000", 8}, {"4294967295", 8},    // past them: the last one
        {"-1", 0}, {"1.5", 0}, {"x", 0},              // not a level at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ilvl);
        // No numbering part is needed for the reference to count.
        auto r = open(docx(listParagraph(c.ilvl)));
        const auto& p = *r.doc->stories.body[0];
        ASSERT_TRUE(p.list);
        EXPECT_EQ(p.list->listId, "1");
        EXPECT_EQ(p.list->level, c.level);
    }
    // The list itself keeps its nine levels: a deep reference adds none.
    auto num = numberingPart(
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    auto r = open(docx(listParagraph("20000"), {num}));
    const Value* list = r.doc->lists.find("1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get("levels"), Value(9));
    EXPECT_EQ(list->get("kind"), Value("bullet"));
}

TEST(OpenHostileLists, NumberingLinkedInACircleOpens) {
    // Two and three definitions whose style links lead back to the first; the numbering styles
    // name the instances of each other.
    const char* numberings[] = {
        "<w:abstractNum w:abstractNumId=\"0\"><w:numStyleLink w:val=\"S1\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"1\"><w:numStyleLink w:val=\"S2\"/></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>",
        "<w:abstractNum w:abstractNumId=\"0\"><w:styleLink w:val=\"S1\"/><w:numStyleLink w:val=\"S2\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"1\"><w:styleLink w:val=\"S2\"/><w:numStyleLink w:val=\"S3\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"2\"><w:styleLink w:val=\"S3\"/><w:numStyleLink w:val=\"S1\"/></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"2\"/></w:num>",
    };
    std::string styles;
    for (int i = 1; i <= 3; ++i)
        styles += "<w:style w:type=\"numbering\" w:styleId=\"S" + std::to_string(i) + "\"><w:name w:val=\"S" +
                  std::to_string(i) + "\"/><w:pPr><w:numPr><w:numId w:val=\"" + std::to_string(i % 3 + 1) +
                  "\"/></w:numPr></w:pPr></w:style>";
    for (const char* numbering : numberings) {
        auto r = open(docx(listParagraph("0") + listParagraph("1", "2"), {numberingPart(numbering), stylesPart(styles)}));
        auto body = r.doc->stories.body.to_vector();
        ASSERT_EQ(body.size(), 2u);
        ASSERT_TRUE(body[1]->list);
        EXPECT_EQ(body[1]->list->listId, "2");
        EXPECT_EQ(body[1]->list->level, 1);
        // A definition without levels of its own is "other", not a crash.
        EXPECT_EQ(r.doc->lists.find("1")->get("kind"), Value("other"));
    }
}

ExtraPart htmlChunk() {
    return ExtraPart{"/word/chunk.html", "text/html",
                     docx::test::textBytes("<html><body><p>Embedded words</p></body></html>"), "aFChunk", "rIdChunk"};
}

TEST(OpenHostileChunks, AnEmbeddedChunkIsAnIslandThatSavesAsItCame) {
    const std::string chunk = "<w:altChunk r:id=\"rIdChunk\"/>";
    struct Case {
        const char* where;
        std::string body;
    };
    const Case cases[] = {
        {"between paragraphs", "<w:p><w:r><w:t>before</w:t></w:r></w:p>" + chunk + "<w:p><w:r><w:t>after</w:t></w:r></w:p>"},
        {"alone in the body", chunk},
        {"in a table cell", "<w:tbl><w:tr><w:tc>" + chunk + "</w:tc></w:tr></w:tbl>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto r = open(docx(c.body, {htmlChunk()}));
        // Found wherever it stands, as an "object" island made from the chunk element.
        const model::Block* island = nullptr;
        std::function<void(const model::BlockList&)> find = [&](const model::BlockList& blocks) {
            for (const auto& b : blocks) {
                if (b->type == model::BlockType::Island) island = b.get();
                for (const auto& row : b->rows)
                    for (const auto& cell : row->cells) find(cell->blocks);
            }
        };
        find(r.doc->stories.body);
        ASSERT_NE(island, nullptr);
        EXPECT_EQ(island->kind, "object");
        EXPECT_TRUE(island->src);
        EXPECT_EQ(r.report.islands.at("object"), 1);

        // Saved unchanged, the chunk and its part are still there.
        auto saved = save(*r.doc, *r.origin, {.now = "2026-12-13T20:00:00Z"});
        auto pkg = opc::read(saved.bytes);
        std::string document = docx::test::partText(pkg, "/word/document.xml");
        EXPECT_NE(document.find("w:altChunk"), std::string::npos) << document;
        EXPECT_TRUE(pkg.hasPart("/word/chunk.html"));
        auto again = open(saved.bytes);
        EXPECT_EQ(again.report.islands.at("object"), 1);
    }
}

}  // namespace
}  // namespace oru::docxdoc
