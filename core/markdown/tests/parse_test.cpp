// The parser's tree and HTML on the cases that matter to the writer: the GitHub-flavoured
// additions, line endings, options, and the tree's own fields.
#include <gtest/gtest.h>

#include "markdown/md.h"

namespace oru::markdown {
namespace {

// Parse and render get the same options, so an option test sets them once.
std::string html(std::string_view md, const Options& o = {}) { return renderHtml(parse(md, o), o); }

// The first node of a type in document order.
const Node* find(const Tree& t, NodeType type) {
    // The walker gives each node in document order, entering before leaving, so the first entering
    // match is the first node of that type in pre-order.
    Walker w(t.root);
    Walker::Event ev;
    while (w.next(ev))
        if (ev.entering && ev.node->type == type) return ev.node;
    return nullptr;
}

struct HtmlCase {
    const char* name;
    const char* markdown;
    const char* html;
};

class RendersHtml : public ::testing::TestWithParam<HtmlCase> {};

// Each case renders with default options; the name appears only in the failure message.
TEST_P(RendersHtml, AsExpected) { EXPECT_EQ(html(GetParam().markdown), GetParam().html) << GetParam().name; }

// Tests are named case0, case1 and so on by index, because gtest parameter names may not hold the
// spaces in the case names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RendersHtml,
    ::testing::Values(
        HtmlCase{"two tildes strike", "a ~~b~~ c\n", "<p>a <del>b</del> c</p>\n"},
        HtmlCase{"one tilde strikes", "a ~b~ c\n", "<p>a <del>b</del> c</p>\n"},
        HtmlCase{"three tildes stay text", "a ~~~b~~~ c\n", "<p>a ~~~b~~~ c</p>\n"},
        HtmlCase{"one before two after stay text", "a ~b~~ c\n", "<p>a ~b~~ c</p>\n"},
        HtmlCase{"delimiter row with too few cells is a paragraph", "| a | b | c |\n| - | - |\n",
                 "<p>| a | b | c |\n| - | - |</p>\n"},
        HtmlCase{"table after paragraph lines", "intro\n| a |\n| :-: |\n| x |\n",
                 "<p>intro</p>\n<table>\n<thead>\n<tr>\n<th align=\"center\">a</th>\n</tr>\n</thead>\n"
                 "<tbody>\n<tr>\n<td align=\"center\">x</td>\n</tr>\n</tbody>\n</table>\n"},
        HtmlCase{"checked task", "- [x] done\n",
                 "<ul>\n<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n</ul>\n"},
        HtmlCase{"no space after hyphen is a paragraph", "-[x] done\n", "<p>-[x] done</p>\n"},
        HtmlCase{"www name without the sentence's dot", "See www.example.com.\n",
                 "<p>See <a href=\"http://www.example.com\">www.example.com</a>.</p>\n"},
        HtmlCase{"e-mail address", "Mail a.b@example.org, now\n",
                 "<p>Mail <a href=\"mailto:a.b@example.org\">a.b@example.org</a>, now</p>\n"},
        HtmlCase{"bare URL in a link stays as written", "[http://a.example](/x)\n",
                 "<p><a href=\"/x\">http://a.example</a></p>\n"},
        HtmlCase{"straight quotes stay straight by default", "\"a\" 'b'\n", "<p>&quot;a&quot; 'b'</p>\n"},
        HtmlCase{"CR line ends", "a\rb\r\r# h\r", "<p>a\nb</p>\n<h1>h</h1>\n"},
        HtmlCase{"CR LF line ends", "a  \r\nb\r\n", "<p>a<br />\nb</p>\n"},
        HtmlCase{"mixed line ends", "a\nb\r\n\rc\r\n\n\r```\rx\n```", "<p>a\nb</p>\n<p>c</p>\n<pre><code>x\n</code></pre>\n"},
        HtmlCase{"destination percent-encoded", "[x](<a b>) [y](/\xC3\xA9?q=%41%zz)\n",
                 "<p><a href=\"a%20b\">x</a> <a href=\"/%C3%A9?q=%41%25zz\">y</a></p>\n"},
        HtmlCase{"Windows-1252 numeric references", "&#150; &#0; &#x110000;\n",
                 "<p>\xE2\x80\x93 \xEF\xBF\xBD \xEF\xBF\xBD</p>\n"},
        HtmlCase{"reference labels fold case", "[\xE1\xBA\x9E]\n\n[SS]: /u\n",
                 "<p><a href=\"/u\">\xE1\xBA\x9E</a></p>\n"}),
    [](const ::testing::TestParamInfo<HtmlCase>& info) { return "case" + std::to_string(info.index); });

TEST(Parse, NulInTheMiddleOfALineBecomesReplacementCharacter) {
    // The string_view of length 4 keeps the NUL byte that a C string would stop at; the literal is
    // split so that "b" is not read as part of the preceding hex escape.
    EXPECT_EQ(html(std::string_view("a\0b\n", 4)), "<p>a\xEF\xBF\xBD" "b</p>\n");
}

TEST(Parse, FinalLineFeedMakesNoDifference) {
    // Each text ends without a line feed inside a different open block: paragraph, list, unclosed
    // fence, table and block quote.
    const char* texts[] = {"a\nb", "- x\n- y", "```\ncode", "| a |\n| - |\n| b |", "> q\n>"};
    for (const char* t : texts) {
        std::string withFeed = std::string(t) + "\n";
        // The whole serialised tree is compared, source positions included, so end positions must
        // also match.
        EXPECT_EQ(treeJson(parse(t).root), treeJson(parse(withFeed).root)) << t;
    }
}

TEST(Parse, SpentDelimiterRunsAndBracketsAreReused) {
    // Each "**a** [b](u) " scans 8 nodes' worth of tokens and keeps 6 (strong, its text, a space,
    // the link, its text, a space). The two spent "**" runs and the "[" are given back to the tree
    // and made into the next nodes, so the tree holds fewer nodes than the tokens scanned.
    const std::size_t n = 1000;
    // The expected HTML has no space after the last link: the trailing space ends the paragraph
    // and is not rendered.
    std::string text, expected = "<p>";
    for (std::size_t i = 0; i < n; ++i) {
        text += "**a** [b](u) ";
        expected += "<strong>a</strong> <a href=\"u\">b</a>";
        if (i + 1 < n) expected += " ";
    }
    expected += "</p>\n";
    Tree t = parse(text);
    EXPECT_EQ(renderHtml(t), expected);
    // 8 * n is the count of nodes scanned if nothing were reused; the tree must stay below it.
    EXPECT_LT(t.size(), 8 * n);
}

TEST(Parse, StrikethroughRecordsItsDelimiterCount) {
    Tree one = parse("~a~");
    Tree two = parse("~~a~~");
    ASSERT_NE(find(one, NodeType::strikethrough), nullptr);
    ASSERT_NE(find(two, NodeType::strikethrough), nullptr);
    // delimiterCount holds the number of tildes in the opening run, one or two.
    EXPECT_EQ(find(one, NodeType::strikethrough)->delimiterCount, 1);
    EXPECT_EQ(find(two, NodeType::strikethrough)->delimiterCount, 2);
}

TEST(Parse, TaskItemsCarryCheckedAndLoseTheirPrefix) {
    // Both "[ ]" and "[X]" mark task items, and capital X counts as checked; the plain item has no
    // checked value.
    Tree t = parse("- [ ] open\n- [X] done\n- plain\n");
    const Node* list = find(t, NodeType::list);
    ASSERT_NE(list, nullptr);
    const Node* a = list->firstChild;
    ASSERT_TRUE(a && a->next && a->next->next);
    EXPECT_EQ(a->checked, std::optional<bool>(false));
    EXPECT_EQ(a->next->checked, std::optional<bool>(true));
    EXPECT_FALSE(a->next->next->checked.has_value());
    // The text under the first item's paragraph is "open", without the box or the space after it.
    EXPECT_EQ(a->firstChild->firstChild->literal, "open");
}

TEST(Parse, TableRowsArePaddedAndCutToTheHeader) {
    // The first body row has one cell and is padded to two; the second has three and is cut to
    // two; the delimiter row gives alignments and is not a row.
    Tree t = parse("| a | b |\n| :- | -: |\n| 1 |\n| 1 | 2 | 3 |\n");
    const Node* table = find(t, NodeType::table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->details().align, (std::vector<Align>{Align::left, Align::right}));
    int rows = 0;
    // The table's children are its rows with the header first, so rows == 0 picks out the header
    // row.
    for (const Node* r = table->firstChild; r; r = r->next, ++rows) {
        int cells = 0;
        for (const Node* c = r->firstChild; c; c = c->next) ++cells;
        EXPECT_EQ(cells, 2);
        EXPECT_EQ(r->isHeader, rows == 0);
    }
    EXPECT_EQ(rows, 3);
}

TEST(Parse, ListsRecordTheirMarkersAndTightness) {
    // The blank line between items makes the list loose; start and delimiter come from the first
    // marker.
    Tree t = parse("3) a\n\n4) b\n");
    const Node* list = find(t, NodeType::list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->details().listType, ListType::ordered);
    EXPECT_EQ(list->details().listStart, 3);
    EXPECT_EQ(list->details().listDelimiter, ')');
    EXPECT_FALSE(list->details().listTight);
    Tree b = parse("* a\n* b\n");
    EXPECT_EQ(find(b, NodeType::list)->details().listBulletChar, '*');
    EXPECT_TRUE(find(b, NodeType::list)->details().listTight);
}

TEST(Parse, BlockSourcePositions) {
    Tree t = parse("# Title\n\npara\ngraph\n");
    const Node* h = find(t, NodeType::heading);
    const Node* p = find(t, NodeType::paragraph);
    ASSERT_TRUE(h && p);
    EXPECT_EQ(h->sourcepos.startLine, 1);
    EXPECT_EQ(h->sourcepos.endLine, 1);
    EXPECT_EQ(p->sourcepos.startLine, 3);
    EXPECT_EQ(p->sourcepos.startColumn, 1);
    EXPECT_EQ(p->sourcepos.endLine, 4);
    EXPECT_EQ(p->sourcepos.endColumn, 5);
}

TEST(Parse, ReferenceDefinitionsGoToTheRefmap) {
    // Labels are matched after whitespace collapse and case folding, stored upper-cased as "FOO
    // BAR"; the second definition has the same label, so only the first is kept.
    Tree t = parse("[Foo  Bar]: /url \"t\"\n[foo bar]: /second\n\n[x]\n");
    ASSERT_EQ(t.refmap.size(), 1u);
    EXPECT_EQ(t.refmap.begin()->first, "FOO BAR");
    EXPECT_EQ(t.refmap.begin()->second.destination, "/url");
    EXPECT_EQ(t.refmap.begin()->second.title, "t");
}

TEST(Parse, SmartPunctuationOnlyWhenAsked) {
    Options o;
    // smart alone curls the quotes and the apostrophe but leaves "--" and "..." as typed; adding
    // smartDashes turns "--" and "---" into en and em dashes and "..." into an ellipsis.
    o.smart = true;
    EXPECT_EQ(html("\"a\" 'b' it's -- x...", o),
              "<p>\xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x98" "b\xE2\x80\x99 it\xE2\x80\x99s -- x...</p>\n");
    o.smartDashes = true;
    EXPECT_EQ(html("a -- b --- c...", o), "<p>a \xE2\x80\x93 b \xE2\x80\x94 c\xE2\x80\xA6</p>\n");
}

TEST(Parse, ExtendedAutolinksCanBeSwitchedOff) {
    Options o;
    o.extendedAutolinks = false;
    EXPECT_EQ(html("www.example.com", o), "<p>www.example.com</p>\n");
}

TEST(Render, TagFilterNeutralisesScriptTags) {
    Options o;
    o.tagfilter = true;
    // Filtered tags such as script and iframe get their opening "<" escaped, while other raw HTML
    // such as <b> passes; without tagfilter the script block is written unchanged.
    EXPECT_EQ(html("<script>x</script>\n\na <b>b</b> <iframe src=x>", o),
              "&lt;script>x&lt;/script>\n<p>a <b>b</b> &lt;iframe src=x></p>\n");
    EXPECT_EQ(html("<script>x</script>\n"), "<script>x</script>\n");
}

TEST(Render, SourcePositionsOnBlocksWhenAsked) {
    Options o;
    o.sourcepos = true;
    // Positions are written as startLine:startColumn-endLine:endColumn, on block elements only.
    EXPECT_EQ(html("# a\n\nb\n", o), "<h1 data-sourcepos=\"1:1-1:3\">a</h1>\n<p data-sourcepos=\"3:1-3:1\">b</p>\n");
}

TEST(TreeJson, DescribesTypesFieldsAndChildren) {
    // Only block nodes carry sourcepos; the document ends at [3,15], the paragraph's last column,
    // and the code span's literal has no backticks.
    std::string json = treeJson(parse("# H\n\n[a](/u \"t\") `c`\n").root);
    EXPECT_EQ(json,
              "{\"type\":\"document\",\"sourcepos\":[[1,1],[3,15]],\"children\":["
              "{\"type\":\"heading\",\"sourcepos\":[[1,1],[1,3]],\"level\":1,\"children\":["
              "{\"type\":\"text\",\"literal\":\"H\"}]},"
              "{\"type\":\"paragraph\",\"sourcepos\":[[3,1],[3,15]],\"children\":["
              "{\"type\":\"link\",\"destination\":\"/u\",\"title\":\"t\",\"children\":["
              "{\"type\":\"text\",\"literal\":\"a\"}]},"
              "{\"type\":\"text\",\"literal\":\" \"},"
              "{\"type\":\"code\",\"literal\":\"c\"}]}]}");
}

TEST(Walker, VisitsContainersTwiceAndLeavesOnce) {
    Tree t = parse("*a*");
    Walker w(t.root);
    Walker::Event ev;
    std::string trace;
    while (w.next(ev)) trace += std::string(ev.entering ? "+" : "-") + typeName(ev.node->type) + " ";
    // The text leaf appears once, entering only, while each container appears both entering and
    // leaving.
    EXPECT_EQ(trace, "+document +paragraph +emph +text -emph -paragraph -document ");
}

}  // namespace
}  // namespace oru::markdown
