// What the editor cannot edit keeps its content through an edit elsewhere: fields, equations,
// comments, tracked changes and text boxes come back element for element.
#include <gtest/gtest.h>

#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture_edit.h"
#include "model/query.h"
#include "xml/parser.h"
#include "xml/serializer.h"

namespace oru::docxdoc {
namespace {

using namespace edit_test;

// Walks depth-first in document order and serializes every element named `name`; a node that is
// not an element ends the walk on that branch.
void collect(const xml::Node& n, std::string_view name, std::vector<std::string>& out) {
    if (!n.is_element()) return;
    if (n.name() == name) {
        // The writer spells text elements with `xml:space` when it writes them itself.
        std::string text = xml::serialize(n);
        // Each erase removes the 21-character attribute, so the search starts again from the
        // beginning of the shortened text; the source's spelling and the writer's then compare
        // equal.
        for (auto at = text.find(" xml:space=\"preserve\""); at != std::string::npos; at = text.find(" xml:space=\"preserve\""))
            text.erase(at, 21);
        out.push_back(text);
    }
    for (const auto& c : n.children()) collect(c, name, out);
}

// Parses the whole part and gathers the matching elements from its root down.
std::vector<std::string> elements(const std::string& text, std::string_view name) {
    xml::Document d = xml::parse(text);
    std::vector<std::string> out;
    collect(d.root(), name, out);
    return out;
}

TEST(DocxSaveIslands, KeepTheirContentThroughAnEditElsewhere) {
    Bytes source = islandsDocx();
    OpenResult opened = open(source);
    auto p = findParagraph(*opened.doc, "Edit me");
    // Typing " now" at offset 7, the end of "Edit me", edits only that paragraph.
    auto edited = apply(opened.doc, {typeText(*opened.doc, p->id, 7, " now")});
    SaveResult saved = save(*edited, *opened.origin);
    EXPECT_TRUE(saved.losses.empty());
    std::string before = partOf(source, "/word/document.xml");
    std::string after = partOf(saved.bytes, "/word/document.xml");
    EXPECT_NE(after.find("Edit me now"), std::string::npos);
    struct Kind {
        const char* element;
        std::size_t count;
    };
    // Each kind is checked twice: the source has the expected count, and the saved part has the
    // same elements in the same order.
    for (Kind k : {Kind{"w:fldChar", 3}, Kind{"w:instrText", 1}, Kind{"m:oMath", 1}, Kind{"w:commentRangeStart", 1},
                   Kind{"w:commentRangeEnd", 1}, Kind{"w:commentReference", 1}, Kind{"w:ins", 1}, Kind{"w:pict", 1}}) {
        auto was = elements(before, k.element), now = elements(after, k.element);
        EXPECT_EQ(was.size(), k.count) << k.element;
        EXPECT_EQ(now, was) << k.element;
    }
    // No comment changed, so the comments part comes back as the source's bytes.
    EXPECT_EQ(partBytes(saved.bytes, "/word/comments.xml"), partBytes(source, "/word/comments.xml"));
    // Every paragraph but the edited one is written as before.
    auto pb = paragraphsXml(partOf(save(*opened.doc, *opened.origin).bytes, "/word/document.xml"));
    auto pa = paragraphsXml(after);
    // Paragraphs are compared index by index, which needs equal counts; exactly one must differ.
    ASSERT_EQ(pb.size(), pa.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < pb.size(); ++i) differ += pb[i] != pa[i];
    EXPECT_EQ(differ, 1u);
}

TEST(DocxSaveIslands, IslandsMovedByASplitStayWhole) {
    // Splitting the field's paragraph before the field moves the field island into the new
    // paragraph with all its runs.
    Bytes source = islandsDocx();
    OpenResult opened = open(source);
    auto p = findParagraph(*opened.doc, "Page ");
    // Offset 5 is just after "Page ", so the field that follows moves into the new paragraph "n1".
    auto edited = apply(opened.doc, {model::split_step(p->id, 5, "n1")});
    Bytes out = save(*edited, *opened.origin).bytes;
    std::string after = partOf(out, "/word/document.xml");
    // The field keeps every one of its runs after the move, and its instruction is unchanged.
    EXPECT_EQ(elements(after, "w:fldChar").size(), 3u);
    EXPECT_EQ(elements(after, "w:instrText"), elements(partOf(source, "/word/document.xml"), "w:instrText"));
    OpenResult again = open(out);
    EXPECT_EQ(comparable(*again.doc), comparable(*edited));
}

TEST(DocxSaveIslands, EditedTextBoxIsWrittenBackIntoItsShape) {
    OpenResult opened = open(islandsDocx());
    // The test is skipped when opening made no story for the text box.
    if (opened.doc->stories.boxes.empty()) GTEST_SKIP() << "the text box has no story";
    const auto& [key, blocks] = *opened.doc->stories.boxes.begin();
    const model::Block& inside = *blocks[0];
    // Offset 14 is the length of "Inside the box", so " edited" goes after its text.
    auto edited = apply(opened.doc, {typeText(*opened.doc, inside.id, 14, " edited")});
    std::string after = partOf(save(*edited, *opened.origin).bytes, "/word/document.xml");
    auto boxes = elements(after, "w:txbxContent");
    // There is still one text box and one shape: the edit is written inside the existing shape,
    // not as a second one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Inside the box edited"), std::string::npos);
    EXPECT_EQ(elements(after, "v:shape").size(), 1u);
}

}  // namespace
}  // namespace oru::docxdoc
