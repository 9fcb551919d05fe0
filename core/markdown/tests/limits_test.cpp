// The limits on node count, nesting depth and URL length: each fails the whole parse with
// "md/limit-exceeded" and a context naming the limit; an unlimited limit lets the text through.
#include <gtest/gtest.h>

#include "markdown/md.h"

namespace oru::markdown {
namespace {

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Parses and returns the error's context; fails the test when nothing is thrown.
MdErrorContext limitError(std::string_view text, const Options& o, std::string* message = nullptr) {
    try {
        parse(text, o);
    } catch (const ContractError& e) {
        EXPECT_EQ(e.code(), "md/limit-exceeded");
        if (message) *message = e.what();
        return e.context();
    }
    ADD_FAILURE() << "no limit error";
    return {};
}

TEST(Limits, BlockQuotesNested1001DeepFailOnDepth) {
    std::string message;
    MdErrorContext c = limitError(repeat(">", 1001) + " a\n", Options{}, &message);
    EXPECT_EQ(c.kind, "maxDepth");
    EXPECT_EQ(c.limit, 1000u);
    EXPECT_EQ(message, "md.parse: nesting depth exceeded limit (1000)");
}

TEST(Limits, DepthCountsInlineNesting) {
    Options o;
    o.maxDepth = 5;
    // document > paragraph > emph > strong > emph > text is depth 5: allowed.
    EXPECT_NO_THROW(parse("*a **b *c* b** a*", o));
    MdErrorContext c = limitError("*a **b *c **d** c* b** a*", o);
    EXPECT_EQ(c.kind, "maxDepth");
    EXPECT_EQ(c.value, 6u);
}

TEST(Limits, NodeCount) {
    Options o;
    o.maxNodes = 10;
    EXPECT_NO_THROW(parse("a *b* c", o));  // document, paragraph, text, emph, text, text
    std::string message;
    MdErrorContext c = limitError(repeat("*a* ", 10), o, &message);
    EXPECT_EQ(c.kind, "maxNodes");
    EXPECT_EQ(c.limit, 10u);
    EXPECT_EQ(c.value, 11u);
    EXPECT_EQ(message, "md.parse: node count exceeded limit (10)");
}

TEST(Limits, DefaultNodeLimitStopsAHugeDocument) {
    // The second is 960 KB of image openers with a link inside each: the parse must reach the
    // limit quickly, so the link step may not walk back over every opener before it.
    for (const std::string& text : {repeat("*a* ", 60000), repeat("![[]()", 160000)}) {
        MdErrorContext c = limitError(text, Options{});
        EXPECT_EQ(c.kind, "maxNodes") << text.substr(0, 8);
        EXPECT_EQ(c.limit, 100000u);
    }
}

TEST(Limits, UrlLengthCoversLinksImagesAndAutolinks) {
    std::string url(8193, 'u');
    for (std::string text : {"[a](" + url + ")", "![a](" + url + ")", "<http://" + url + ">",
                             "www.example.com/" + url, "[a]\n\n[a]: " + url}) {
        MdErrorContext c = limitError(text, Options{});
        EXPECT_EQ(c.kind, "maxUrlLength") << text.substr(0, 20);
        EXPECT_EQ(c.limit, 8192u);
    }
    EXPECT_NO_THROW(parse("[a](" + std::string(8192, 'u') + ")"));
}

TEST(Limits, UnlimitedSwitchesEachLimitOff) {
    Options o;
    o.maxNodes = kUnlimited;
    o.maxDepth = kUnlimited;
    o.maxUrlLength = kUnlimited;
    Tree t = parse(repeat(">", 1500) + " a " + repeat("*a* ", 60000) + "[a](" + std::string(9000, 'u') + ")", o);
    EXPECT_GT(t.size(), 100000u);
}

TEST(Limits, ZeroNodesRefusesEvenTheEmptyDocument) {
    Options o;
    o.maxNodes = 0;
    EXPECT_EQ(limitError("", o).kind, "maxNodes");
}

}  // namespace
}  // namespace oru::markdown
