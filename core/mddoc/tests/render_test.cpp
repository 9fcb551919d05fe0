// The Markdown renderer: its escaping, its block forms, and that what it writes parses back to the
// same tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "markdown/md.h"
#include "json/json.h"

namespace {

using namespace oru::markdown;

// Characters that would read as syntax come back escaped. Entities become escapes or literal
// characters, except the numeric references for line feed and tab, which stay references. Link
// destinations with spaces are percent-encoded, and a heading's closing hashes are dropped.
TEST(RenderMarkdown, EscapesWhatWouldReadAsSyntax) {
    struct Case {
        const char* markdown;
        const char* rendered;
    };
    const Case cases[] = {
        {"a \\* b \\_ c \\` d \\[e\\] \\<f\\> \\~ \\\\\n", "a \\* b \\_ c \\` d \\[e\\] \\<f\\> \\~ \\\\\n"},
        {"&lt;tag&gt; &amp;copy; 5 &amp; 6\n", "\\<tag\\> \\&copy; 5 & 6\n"},
        {"\\# not heading\n", "\\# not heading\n"},
        {"\\+ not item\n", "\\+ not item\n"},
        {"2\\) not item\n", "2\\) not item\n"},
        {"a\\\n\\---\n", "a\\\n\\---\n"},
        {"a\\\n\\=\n", "a\\\n\\=\n"},
        {"\\--- --\n", "\\--- --\n"},
        {"a\\\n|\\-|\n", "a\\\n\\|-|\n"},
        {"&#10;x\n", "&#10;x\n"},
        {"&#9;x\n", "&#9;x\n"},
        {"\\![foo](/u)\n", "\\![foo](/u)\n"},
        {"*_a_* **__b__**\n", "*_a_* **__b__**\n"},
        {"`` a`b ``\n", "``a`b``\n"},
        {"` `` `\n", "``` `` ```\n"},
        {"`  `\n", "`  `\n"},
        {"[a](<b c> \"t \\\"q\\\"\")\n", "[a](b%20c \"t \\\"q\\\"\")\n"},
        {"[a](b\\(c\\))\n", "[a](b\\(c\\))\n"},
        {"![i](x.png)\n", "![i](x.png)\n"},
        {"# A #\n", "# A\n"},
        {"# A \\#\n", "# A \\#\n"},
        {"~one~ ~~two~~\n", "~one~ ~~two~~\n"},
    };
    // Each case renders the Markdown text straight to Markdown text, without a writer document in
    // between.
    for (const auto& c : cases) EXPECT_EQ(renderMarkdown(std::string_view(c.markdown)), c.rendered) << c.markdown;
}

// Setext headings become ATX, and indented code becomes fenced. A list with a blank line between
// items is written loose. Table rows are padded to the header's width, and alignments are written
// as ":---", "---:" and ":---:".
TEST(RenderMarkdown, WritesBlocks) {
    struct Case {
        const char* markdown;
        const char* rendered;
    };
    const Case cases[] = {
        {"Title\n=====\npara\nline\n", "# Title\n\npara\nline\n"},
        {"* a\n* b\n\n  c\n", "* a\n\n* b\n\n  c\n"},
        {"3) x\n4) y\n", "3) x\n4) y\n"},
        {"- [x] done\n- [ ] open\n", "- [x] done\n- [ ] open\n"},
        {"> a\n>\n> b\n", "> a\n>\n> b\n"},
        {"> - a\n>   - b\n", "> - a\n>   - b\n"},
        {"~~~ js`\nx\n~~~\n", "~~~js`\nx\n~~~\n"},
        {"    code\n", "```\ncode\n```\n"},
        {"***\n", "***\n"},
        {"- a\n  ***\n- * * *\n", "- a\n  ***\n- ***\n"},
        {"* - - -\n", "* ---\n"},
        {">\n", ">\n"},
        {"- > a\n  > b\n", "- > a\n  > b\n"},
        {"<div>\nhi\n</div>\n", "<div>\nhi\n</div>\n"},
        {"a | b\n:- | -:\nc\n", "| a | b |\n| :--- | ---: |\n| c |  |\n"},
        {"|x|\n|:-:|\n", "| x |\n| :---: |\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(renderMarkdown(std::string_view(c.markdown)), c.rendered) << c.markdown;
}

// Only a document node is accepted as the root: a paragraph throws md/render-invalid-root, and so
// does a null pointer.
TEST(RenderMarkdown, RefusesARootThatIsNoDocument) {
    Tree tree = parse("a\n");
    try {
        renderMarkdown(tree.root->firstChild);
        FAIL();
    } catch (const RenderError& e) {
        EXPECT_EQ(e.code(), "md/render-invalid-root");
        EXPECT_STREQ(e.what(), "renderMarkdown: invalid AST root (expected document node, got paragraph)");
    }
    EXPECT_THROW(renderMarkdown(static_cast<const Node*>(nullptr)), RenderError);
}

// Highlight, subscript and superscript nodes are built by hand and written as ==x==, ~x~ and ^x^.
TEST(RenderMarkdown, WritesNodesTheParserNeverMakes) {
    Tree tree = parse("a\n");
    Node* para = tree.root->firstChild;
    for (NodeType t : {NodeType::highlight, NodeType::subscript, NodeType::superscript}) {
        Node* n = tree.make(t);
        Node* text = tree.make(NodeType::text);
        text->literal = "x";
        n->appendChild(text);
        para->appendChild(n);
    }
    EXPECT_EQ(renderMarkdown(tree.root), "a==x==~x~^x^\n");
}

// Read in binary mode, so line ends and bytes reach the parser unchanged.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every CommonMark example, rendered to Markdown and parsed again, gives the same HTML, except
// those listed here with the reason.
const std::map<int, const char*> kKnownDifferences = {
    {81, "a heading is written on one line: its soft break becomes a space"},
    {82, "a heading is written on one line: its soft break becomes a space"},
    {95, "a heading is written on one line: its soft break becomes a space"},
    {417, "strong in strong in strong right after a letter: only one run of asterisks reads back so"},
};

// Runs only when ORU_CORPUS_DIR holds the CommonMark examples, and otherwise passes with a note.
// Each example must parse to the same HTML after one rendering and render the same a second time.
// The listed differences must still differ, so the list goes stale visibly. More than 600 checked
// examples guards against a nearly empty file.
TEST(RenderMarkdown, CommonMarkExamplesParseBackTheSame) {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    std::filesystem::path file = dir ? std::filesystem::path(dir) / "markdown/commonmark/spec.json" : "";
    if (!dir || !std::filesystem::exists(file)) {
        std::cout << "note: no CommonMark examples (ORU_CORPUS_DIR); skipped\n";
        return;
    }
    auto examples = oru::json::parse_json(readFile(file));
    int checked = 0;
    for (const auto& e : examples.as_array()) {
        int number = static_cast<int>(e.get("example").as_number());
        const std::string& md = e.get("markdown").as_string();
        std::string once = renderMarkdown(std::string_view(md));
        std::string twice = renderMarkdown(std::string_view(once));
        bool same = renderHtml(parse(md)) == renderHtml(parse(once));
        if (kKnownDifferences.count(number)) {
            EXPECT_FALSE(same) << "example " << number << " now parses back the same";
            continue;
        }
        EXPECT_TRUE(same) << "example " << number << "\n" << md << "---\n" << once;
        EXPECT_EQ(once, twice) << "example " << number;
        ++checked;
    }
    EXPECT_GT(checked, 600);
}

}  // namespace
