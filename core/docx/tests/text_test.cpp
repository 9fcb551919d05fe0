/*
 * Checks that toText flattens a read tree into plain text. Run children become characters, deleted
 * and moved-away text drops out, and a table becomes rows of tab-separated cells.
 */
#include <gtest/gtest.h>

#include "docx/reader.h"
#include "docx/text.h"
#include "fixture.h"

namespace oru::docx {
namespace {

TEST(DocxText, ParagraphsTablesAndChanges) {
    ReadResult r = read(test::makeDocx(test::documentXml(
        "<w:p><w:r><w:t>One</w:t><w:tab/><w:t>two</w:t><w:br/><w:noBreakHyphen/></w:r>"
        "<w:del w:id=\"1\"><w:r><w:delText>gone</w:delText></w:r></w:del><w:ins w:id=\"2\"><w:r><w:t>+</w:t></w:r></w:ins>"
        "<w:moveFrom w:id=\"3\"><w:r><w:t>away</w:t></w:r></w:moveFrom><w:moveTo w:id=\"4\"><w:r><w:t>here</w:t></w:r></w:moveTo>"
        "<w:hyperlink w:anchor=\"x\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>d</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:r><w:t>end</w:t></w:r></w:p>")));
    EXPECT_EQ(toText(r.document), "One\ttwo\n\u2011+herelink\na b\tc\nd\nend");
}

// A default tree has no blocks, so no separator is ever added.
TEST(DocxText, EmptyBody) { EXPECT_EQ(toText(DocumentTree{}), ""); }

}  // namespace
}  // namespace oru::docx
