// Comments deleted, edited and added in the editor reach the comments part and the range markers.
#include <gtest/gtest.h>

#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture_edit.h"
#include "model/query.h"

namespace oru::docxdoc {
namespace {

using namespace edit_test;
using model::Value;

// The comment island of a paragraph and its offset.
std::pair<model::InlinePtr, std::int64_t> comment_island(const model::Block& p) {
    // The offset adds up the length of every inline before the island, so it is the island's
    // position in the paragraph's own offsets: a 5-long text inline ahead of it gives 5.
    std::int64_t at = 0;
    for (const auto& in : p.inlines) {
        if (in->type == model::InlineType::Island && in->kind == "comment") return {in, at};
        at += static_cast<std::int64_t>(model::inline_length(*in));
    }
    // With no comment island the pointer is null, and each test checks that with ASSERT_TRUE
    // before it uses the offset.
    return {nullptr, 0};
}

TEST(DocxSaveComments, DeletedCommentLeavesThePartAndItsRange) {
    OpenResult opened = open(islandsDocx());
    auto p = findParagraph(*opened.doc, "Commented text");
    auto [island, at] = comment_island(*p);
    ASSERT_TRUE(island);
    // Replacing the one position the island takes, [at, at + 1), with nothing deletes the comment
    // from the model.
    auto edited = apply(opened.doc, {model::replace_step(p->id, at, at + 1, {})});
    Bytes out = save(*edited, *opened.origin).bytes;
    std::string xml = partOf(out, "/word/document.xml");
    EXPECT_EQ(xml.find("commentRangeStart"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("commentRangeEnd"), std::string::npos);
    EXPECT_EQ(xml.find("commentReference"), std::string::npos);
    // Only the markers go; the text the comment covered stays in the paragraph.
    EXPECT_NE(xml.find("Commented text"), std::string::npos);
    // The removed comment's text must also leave the comments part, not only the document part.
    EXPECT_EQ(partOf(out, "/word/comments.xml").find("A remark"), std::string::npos);
    OpenResult again = open(out);
    // Reopening the saved bytes gives the edited model back, so the deletion survives a round
    // trip.
    EXPECT_EQ(comparable(*again.doc), comparable(*edited));
}

TEST(DocxSaveComments, EditedCommentGetsItsNewText) {
    OpenResult opened = open(islandsDocx());
    auto p = findParagraph(*opened.doc, "Commented text");
    auto [island, at] = comment_island(*p);
    ASSERT_TRUE(island);
    // The copy leaves the opened document's inline untouched; the replace step swaps the changed
    // copy in at the same offset.
    auto copy = std::make_shared<model::Inline>(*island);
    // The newline in the text becomes two separate text elements, and each is looked for below.
    copy->comment = Value::object({{"author", "Ann"}, {"date", "2024-01-01T00:00:00Z"}, {"text", "Changed remark\nSecond line"}});
    auto edited = apply(opened.doc, {model::replace_step(p->id, at, at + 1, {copy})});
    Bytes out = save(*edited, *opened.origin).bytes;
    std::string comments = partOf(out, "/word/comments.xml");
    EXPECT_NE(comments.find(">Changed remark</w:t>"), std::string::npos) << comments;
    EXPECT_NE(comments.find(">Second line</w:t>"), std::string::npos);
    EXPECT_NE(comments.find("<w:annotationRef/>"), std::string::npos);
    // The old remark is replaced, not kept beside the new text.
    EXPECT_EQ(comments.find("A remark"), std::string::npos);
    // The document part keeps the comment's markers.
    std::string xml = partOf(out, "/word/document.xml");
    // The edited comment keeps id 0 on its reference in the document part.
    EXPECT_NE(xml.find("<w:commentReference w:id=\"0\"/>"), std::string::npos);
}

TEST(DocxSaveComments, NewCommentOverARangeGetsTheNextIdAndItsMarkers) {
    OpenResult opened = open(islandsDocx());
    auto p = findParagraph(*opened.doc, "Edit me");
    // A comment island made in the editor; its id "n5" is the key that options.ranges uses to find
    // where its range starts.
    auto island = model::island_node({.id = "n5",
                                      .kind = "comment",
                                      .label = "",
                                      .preview = Value::object({{"comment", Value::object({{"author", "Bob"}, {"text", "New note"}})}}),
                                      .comment = Value::object({{"author", "Bob"}, {"date", "2026-12-13T20:00:00Z"}, {"text", "New note"}})});
    // Offset 7 is the end of "Edit me", so the island goes after the last character.
    auto edited = apply(opened.doc, {model::replace_step(p->id, 7, 7, {island})});
    SaveOptions options;
    // The range starts at offset 5, after "Edit ", so the comment covers "me" (offsets 5 to 7).
    options.ranges["n5"] = model::Position{p->id, 5};
    Bytes out = save(*edited, *opened.origin, options).bytes;
    std::string xml = partOf(out, "/word/document.xml");
    // The new comment takes id 1, the one after the existing comment's 0.
    auto start = xml.find("<w:commentRangeStart w:id=\"1\"/>");
    auto end = xml.find("<w:commentRangeEnd w:id=\"1\"/>");
    auto ref = xml.find("<w:commentReference w:id=\"1\"/>");
    ASSERT_NE(start, std::string::npos) << xml;
    ASSERT_NE(end, std::string::npos);
    ASSERT_NE(ref, std::string::npos);
    // The start marker splits the run: "Edit " before it, "me" after it, then the end marker, then
    // the reference.
    EXPECT_LT(xml.find(">Edit </w:t>"), start);
    EXPECT_LT(start, xml.find(">me</w:t>"));
    EXPECT_LT(xml.find(">me</w:t>"), end);
    EXPECT_LT(end, ref);
    std::string comments = partOf(out, "/word/comments.xml");
    EXPECT_NE(comments.find("w:id=\"1\""), std::string::npos) << comments;
    EXPECT_NE(comments.find("w:author=\"Bob\""), std::string::npos);
    EXPECT_NE(comments.find(">New note</w:t>"), std::string::npos);
    // Adding a comment keeps the existing one in the comments part.
    EXPECT_NE(comments.find("A remark"), std::string::npos);
}

}  // namespace
}  // namespace oru::docxdoc
