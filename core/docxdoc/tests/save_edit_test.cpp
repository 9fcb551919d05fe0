// Edits saved: each edit is in the written XML, the parts and paragraphs it did not touch come
// back as the unedited save wrote them, and the saved file opens to the edited document.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "docxdoc/docxdoc.h"
#include "docxdoc/origin.h"
#include "fixture_c14n.h"
#include "fixture_edit.h"
#include "model/query.h"
#include "xml/parser.h"
#include "zip/zip.h"

namespace oru::docxdoc {
namespace {

using namespace edit_test;

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// How many paragraphs of `before` are not found, in order, in `after` (a longest common subsequence).
std::size_t paragraphs_changed(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::vector<std::size_t>> l(before.size() + 1, std::vector<std::size_t>(after.size() + 1, 0));
    for (std::size_t i = before.size(); i-- > 0;)
        for (std::size_t j = after.size(); j-- > 0;)
            l[i][j] = before[i] == after[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    return before.size() - l[0][0];
}

// The name of a text's root element.
std::string x_root(const std::string& text) {
    xml::ParseOptions po;
    po.max_depth = 0;
    return std::string(xml::parse(text, po).root().name());
}

class DocxSaveEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(DocxSaveEdit, WritesTheEditAndKeepsTheRest) {
    const EditCase& c = GetParam();
    Bytes source = richDocx();
    OpenResult opened = open(source);
    Bytes plain = save(*opened.doc, *opened.origin).bytes;
    model::DocPtr edited = c.edit(opened.doc);
    ASSERT_NE(edited, opened.doc);
    SaveResult saved = save(*edited, *opened.origin);
    EXPECT_TRUE(saved.losses.empty()) << saved.losses.front();
    std::string xml = partOf(saved.bytes, "/word/document.xml");
    // (a) the edit is written
    for (const auto& w : c.written) EXPECT_NE(xml.find(w), std::string::npos) << c.name << ": no " << w;
    // (b) every other part is as the unedited save wrote it (the pictures and numbering of the edits
    // that add them aside), and the side parts are the source's bytes
    zip::Unzipped a = zip::unzipSync(plain), b = zip::unzipSync(saved.bytes);
    for (const auto& [name, data] : a.entries()) {
        if (name == "word/document.xml" || name == "docProps/app.xml" || name == "[Content_Types].xml" ||
            name == "word/_rels/document.xml.rels")
            continue;
        bool found = false;
        for (const auto& [n2, d2] : b.entries())
            if (n2 == name) {
                found = true;
                EXPECT_TRUE(d2 == data) << c.name << ": " << name << " changed";
            }
        EXPECT_TRUE(found) << c.name << ": " << name << " lost";
    }
    for (const char* side : {"/word/styles.xml", "/word/numbering.xml", "/word/settings.xml"})
        EXPECT_EQ(partBytes(saved.bytes, side), partBytes(source, side)) << c.name << ": " << side;
    auto before = paragraphsXml(partOf(plain, "/word/document.xml"));
    auto after = paragraphsXml(xml);
    // One or two paragraphs touched (a split or join touches two), never the others.
    EXPECT_LE(paragraphs_changed(before, after), 2u) << c.name;
    // (c) the saved file opens to the edited document
    OpenResult again = open(saved.bytes);
    EXPECT_EQ(comparable(*again.doc), comparable(*edited)) << c.name;
}

// Against the source itself: the parts the edit does not need are its bytes; in the main document
// only the edited body elements differ once both sides are in canonical form; relationship and
// content-type parts only gain entries (nothing renumbered, reordered or dropped).
TEST_P(DocxSaveEdit, DiffersFromTheSourceOnlyInTheEditedElements) {
    const EditCase& c = GetParam();
    Bytes source = richDocx();
    OpenResult opened = open(source);
    SaveResult saved = save(*c.edit(opened.doc), *opened.origin);
    zip::Unzipped a = zip::unzipSync(source), b = zip::unzipSync(saved.bytes);
    std::map<std::string, const Bytes*> after;
    for (const auto& [name, data] : b.entries()) after[name] = &data;
    for (const auto& [name, data] : a.entries()) {
        SCOPED_TRACE(c.name + ": " + name);
        ASSERT_TRUE(after.count(name)) << "lost";
        const Bytes& now = *after[name];
        if (name == "docProps/app.xml" || name == "docProps/core.xml" || now == data) continue;
        std::string was(data.begin(), data.end()), is(now.begin(), now.end());
        if (name == "word/document.xml") {
            test::Split x = test::canonicalSplit(was, {"w:document", "w:body"});
            test::Split y = test::canonicalSplit(is, {"w:document", "w:body"});
            EXPECT_EQ(x.rest, y.rest);
            // The final section properties are the body's last child: the margins edit changes them.
            std::size_t edited = c.name == "change page margins" ? 1 : 2;
            EXPECT_LE(test::notKept(x.children, y.children), edited);
            EXPECT_LE(test::notKept(y.children, x.children), edited);
        } else if (name == "[Content_Types].xml" || name.find("_rels/") != std::string::npos) {
            test::Split x = test::canonicalSplit(was, {x_root(was)});
            test::Split y = test::canonicalSplit(is, {x_root(was)});
            EXPECT_EQ(x.rest, y.rest);
            EXPECT_EQ(test::notKept(x.children, y.children), 0u) << "an entry of the source changed or moved";
        } else {
            ADD_FAILURE() << "changed, and the edit does not need it";
        }
    }
    for (const auto& [name, data] : after) {
        bool had = std::any_of(a.entries().begin(), a.entries().end(), [&](const auto& e) { return e.first == name; });
        EXPECT_TRUE(had || (c.name == "insert a picture" && name.rfind("word/media/", 0) == 0)) << c.name << ": " << name << " added";
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, DocxSaveEdit, ::testing::ValuesIn(editCases()), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// What each edit must leave in the written XML, edit by edit.
TEST(DocxSaveEditDetails, BoldWordSplitsTheRunInThreeKeepingItsProperties) {
    OpenResult opened = open(richDocx());
    auto cases = editCases();
    auto bold = std::find_if(cases.begin(), cases.end(), [](const EditCase& c) { return c.name == "bold a word"; });
    SaveResult saved = save(*bold->edit(opened.doc), *opened.origin);
    std::string xml = partOf(saved.bytes, "/word/document.xml");
    // Three runs, each still italic and coloured; only the middle one bold.
    EXPECT_EQ(count_of(xml, "<w:color w:val=\"1F3864\"/>"), 3u);
    EXPECT_EQ(count_of(xml, "<w:i/>"), 3u);
    EXPECT_EQ(count_of(xml, "<w:b/>"), 1u);
    auto b = xml.find("<w:b/>"), brave = xml.find(">brave</w:t>");
    EXPECT_LT(b, brave);
    EXPECT_GT(b, xml.find(">Hello </w:t>"));
}

TEST(DocxSaveEditDetails, MarginsRewriteOnlyThePageMargins) {
    OpenResult opened = open(richDocx());
    const model::Section& s = *opened.doc->sections.back();
    auto edited = apply(opened.doc, {model::set_section_step(
                                        s.id, model::Value::object({{"props", s.props.with("pageMargin", s.props.get("pageMargin").with("top", 2000))}}))});
    std::string plain = partOf(save(*opened.doc, *opened.origin).bytes, "/word/document.xml");
    std::string xml = partOf(save(*edited, *opened.origin).bytes, "/word/document.xml");
    std::string expected = plain;
    auto at = expected.find("w:top=\"1440\"");
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, 12, "w:top=\"2000\"");
    EXPECT_EQ(xml, expected);
}

TEST(DocxSaveEditDetails, AddedRowIsATableRowWithTheGridKept) {
    OpenResult opened = open(richDocx());
    auto cases = editCases();
    auto add = std::find_if(cases.begin(), cases.end(), [](const EditCase& c) { return c.name == "add a table row"; });
    std::string xml = partOf(save(*add->edit(opened.doc), *opened.origin).bytes, "/word/document.xml");
    EXPECT_EQ(count_of(xml, "<w:tr>") + count_of(xml, "<w:tr "), 3u);
    EXPECT_EQ(count_of(xml, "<w:gridCol "), 2u);
}

TEST(DocxSaveEditDetails, NewListItemJoinsTheList) {
    OpenResult opened = open(richDocx());
    auto cases = editCases();
    auto add = std::find_if(cases.begin(), cases.end(), [](const EditCase& c) { return c.name == "add a list item"; });
    std::string xml = partOf(save(*add->edit(opened.doc), *opened.origin).bytes, "/word/document.xml");
    EXPECT_EQ(count_of(xml, "<w:numId w:val=\"1\"/>"), 2u);
}

TEST(DocxSaveEditDetails, NewPictureIsRelatedAndStored) {
    OpenResult opened = open(richDocx());
    auto cases = editCases();
    auto pic = std::find_if(cases.begin(), cases.end(), [](const EditCase& c) { return c.name == "insert a picture"; });
    Bytes out = save(*pic->edit(opened.doc), *opened.origin).bytes;
    std::string xml = partOf(out, "/word/document.xml");
    EXPECT_EQ(count_of(xml, "<w:drawing>"), 2u);
    std::string rels = relsText(out, "/word/document.xml");
    EXPECT_NE(rels.find("relationships/image"), std::string::npos);
}

TEST(DocxSaveEditDetails, BookmarkOfADeletedParagraphIsKeptBeforeTheNextBlock) {
    OpenResult opened = open(richDocx());
    auto p = findParagraph(*opened.doc, "Second paragraph");
    auto edited = apply(opened.doc, {model::remove_blocks_step({p->id})});
    std::string xml = partOf(save(*edited, *opened.origin).bytes, "/word/document.xml");
    EXPECT_EQ(xml.find("Second paragraph"), std::string::npos);
    auto start = xml.find("<w:bookmarkStart w:id=\"0\" w:name=\"keep\"/>");
    auto end = xml.find("<w:bookmarkEnd w:id=\"0\"/>");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(start, end);
    EXPECT_LT(end, xml.find("Item one"));
    EXPECT_GT(start, xml.find("Hello brave world"));
}

TEST(DocxSaveEditDetails, NewWebLinkGetsAnExternalRelationship) {
    OpenResult opened = open(richDocx());
    auto p = findParagraph(*opened.doc, "Closing words");
    auto edited = apply(opened.doc, {model::mark_step(p->id, 0, 7, model::Value::object({{"link", model::Value::object({{"href", "https://example.org/"}})}}), {})});
    Bytes out = save(*edited, *opened.origin).bytes;
    std::string xml = partOf(out, "/word/document.xml");
    EXPECT_NE(xml.find("<w:hyperlink r:id=\"rIdOrw1\">"), std::string::npos) << xml;
    std::string rels = relsText(out, "/word/document.xml");
    EXPECT_NE(rels.find("Id=\"rIdOrw1\""), std::string::npos);
    EXPECT_NE(rels.find("TargetMode=\"External\""), std::string::npos);
    EXPECT_NE(rels.find("https://example.org/"), std::string::npos);
    OpenResult again = open(out);
    EXPECT_EQ(comparable(*again.doc), comparable(*edited));
}

}  // namespace
}  // namespace oru::docxdoc
