/*
 * Checks mddoc::read against a blank from support.h. Bodies are compared through body_of's
 * one-line-per-block summary and losses through losses_of. The cases cover each Markdown
 * construct, the open losses, what the result keeps of the blank, deep nesting, and the single way
 * reading fails.
 */
#include <gtest/gtest.h>

#include "markdown/errors.h"
#include "mddoc/mddoc.h"
#include "support.h"

namespace {

using namespace mddoc_test;
using oru::mddoc::read;

TEST(MdRead, MapsEachConstruct) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* body;
    };
    // In "Two\n---" the dashes follow a text line, so they make a level-2 heading rather than
    // front matter. In the thematic break case no closing fence follows the first "---", so it
    // reads as a rule.
    const Case cases[] = {
        {"headings take the blank's style of their level", "# One\n\n###### Six\n", "h1 One\nh6 Six\n"},
        {"setext heading", "Two\n---\n", "h2 Two\n"},
        {"soft-wrapped paragraph is one paragraph with spaces", "a\nb\nc\n", "a b c\n"},
        {"hard breaks", "a  \nb\\\nc\n", "a↵b↵c\n"},
        {"inline marks accumulate", "*i **bi** i* ~~s~~ `code`\n", "{i:i }{bi:bi}{i: i} {s:s} {c:code}\n"},
        {"links by href and by anchor", "[a](http://x.org/p) [b](#top)\n", "{l(http://x.org/p):a} {l(#top):b}\n"},
        {"a link without destination keeps its text", "[a]()\n", "a\n"},
        {"bare www name", "see www.example.com.\n", "see {l(http://www.example.com):www.example.com}.\n"},
        {"escapes and entities", "\\*not\\* &amp; &copy;\n", "*not* & ©\n"},
        {"bullet list nests one level deeper", "- a\n  - b\n- c\n", "L0 a\nL1 b\nL0 c\n"},
        {"ordered list", "3. a\n4. b\n", "L0 a\nL0 b\n"},
        {"second paragraph of an item is no list paragraph", "- a\n\n  b\n", "L0 a\nb\n"},
        {"empty item gets an empty list paragraph", "- \n- x\n", "L0 \nL0 x\n"},
        {"fenced code: one paragraph per line", "```js\nlet a;\n\nb\n```\n", "{c:let a;}\n\n{c:b}\n"},
        {"indented code", "    x\n", "{c:x}\n"},
        {"block quote indents", "> a\n>\n> > b\n", ">720 a\n>1440 b\n"},
        {"table padded, cells inline", "| a | *b* |\n|---|:-:|\n| c |\n", "T a | {i:b} / c | \n"},
        {"image gives its alternative text", "![alt *x*](i.png)\n", "alt x\n"},
        {"nothing gives one empty paragraph", "", "\n"},
        {"thematic break and html give nothing", "---\n\n<div>\nx\n</div>\n", "\n"},
        {"task item", "- [x] done\n", "L0 done\n"},
    };
    auto b = blank();
    for (const auto& c : cases) {
        auto r = read(c.markdown, *b);
        EXPECT_EQ(body_of(*r.doc), c.body) << c.name;
    }
}

TEST(MdRead, ReportsOpenLosses) {
    struct Case {
        const char* markdown;
        const char* losses;
    };
    // A closing fence may carry trailing blanks ("+++  "). Counts are shown in parentheses: the
    // <div> block and the two inline tags give html(3).
    const Case cases[] = {
        {"---\ntitle: x\n---\n# Hi\n", "frontMatter"},
        {"+++\na = 1\n+++  \nx\n", "frontMatter"},
        {"\xEF\xBB\xBF---\n---\nx\n", "frontMatter"},
        {"---\nno closing line\n", "rule"},
        {"![a](b) ![c](d)\n", "image(2)"},
        {"<div>x</div>\n\na <b>c</b>\n", "html(3)"},
        {"- [ ] a\n- [x] b\n", "task(2)"},
        {"> q\n", "quote"},
        {"***\n", "rule"},
        {"plain *text*\n", ""},
    };
    auto b = blank();
    for (const auto& c : cases) EXPECT_EQ(losses_of(read(c.markdown, *b).losses), c.losses) << c.markdown;
}

// Four lists with ml1 to ml3 new means the blank brings one list, L1. The body is "a", "b" and
// "c", so body[2] is "c" in the third definition.
TEST(MdRead, KeepsTheBlanksFrameAndAddsLists) {
    auto b = blank();
    auto r = read("- a\n\n1. b\n   - c\n", *b);
    const auto& doc = *r.doc;
    EXPECT_EQ(doc.format, "docx");
    EXPECT_EQ(doc.lang, std::optional<std::string>("en-GB"));
    EXPECT_EQ(doc.stories.headers.size(), 1u);
    EXPECT_EQ(doc.stories.notes.size(), 0u);
    EXPECT_EQ(doc.styles.size(), b->styles.size());
    ASSERT_EQ(doc.lists.size(), 4u);
    EXPECT_TRUE(doc.lists.contains("L1"));
    EXPECT_EQ(doc.lists.find("ml1")->get("kind").as_string(), "bullet");
    EXPECT_EQ(doc.lists.find("ml2")->get("kind").as_string(), "number");
    EXPECT_EQ(doc.lists.find("ml3")->get("levels").as_int(), 9);
    EXPECT_EQ(doc.stories.body[2]->list->listId, "ml3");
    EXPECT_EQ(doc.stories.body[0]->id, "m1");
}

TEST(MdRead, HeadingWithoutAStyleKeepsItsLevelOnTheParagraph) {
    DocumentOptions o;
    o.body = {paragraph_node({.id = "b"})};
    auto bare = create_document(std::move(o));
    auto r = read("## Two\n", *bare);
    EXPECT_EQ(body_of(*r.doc), "o2 Two\n");
}

// 900 nested quotes give a single paragraph indented 720 × 900. 300 nested lists give 300 list
// paragraphs whose levels stop at 8. Writing then reading again must return the same text.
TEST(MdRead, DeepNestingReadsAndWritesBack) {
    auto b = blank();
    std::string quotes(900, '>');
    auto q = read(quotes + " x\n", *b);
    ASSERT_EQ(q.doc->stories.body.size(), 1u);
    EXPECT_EQ(q.doc->stories.body[0]->props.get("indent").get("left").as_int(), 720 * 900);

    std::string lists;
    for (int i = 0; i < 300; ++i) lists += std::string(2 * i, ' ') + "- l" + std::to_string(i) + "\n";
    auto l = read(lists, *b);
    ASSERT_EQ(l.doc->stories.body.size(), 300u);
    // List definitions have 9 levels; deeper lists stay at the last level.
    EXPECT_EQ(l.doc->stories.body[7]->list->level, 7);
    EXPECT_EQ(l.doc->stories.body[8]->list->level, 8);
    EXPECT_EQ(l.doc->stories.body[299]->list->level, 8);
    std::string once = oru::mddoc::write(*l.doc).text;
    // Only the first 40 characters are compared: the shallow levels still match the input, while
    // the deeper ones, capped at level 8, cannot.
    EXPECT_EQ(once.substr(0, 40), lists.substr(0, 40));
    EXPECT_EQ(oru::mddoc::write(*read(once, *b).doc).text, once);
}

// 1001 nested quotes exceed the parser's depth limit and throw, while bytes that are not valid
// UTF-8 are read without error.
TEST(MdRead, FailsOnlyOnAParserLimit) {
    auto b = blank();
    std::string deep(1001, '>');
    deep += " x\n";
    try {
        read(deep, *b);
        FAIL() << "expected a limit";
    } catch (const oru::markdown::ContractError& e) {
        EXPECT_EQ(e.code(), "md/limit-exceeded");
    }
    // Invalid UTF-8 is no failure.
    EXPECT_NO_THROW(read("a\xff\xfe b\n", *b));
}

}  // namespace
