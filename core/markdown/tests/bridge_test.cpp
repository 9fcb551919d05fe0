// The page's md calls through the bridge dispatcher: answers, options and error codes.
#include <gtest/gtest.h>

#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;

TEST(MarkdownBridge, ParseAnswersTheTree) {
    // The raw-string delimiter j lets the JSON argument hold quotes unescaped; dispatch takes a
    // method name and a JSON argument string, and the result carries an ok flag and the answer
    // bytes.
    auto r = dispatch("md.parse", R"j({"text":"# Hi"})j");
    // On failure the bytes are streamed into the assertion message, so the error JSON shows in the
    // test log.
    ASSERT_TRUE(r.ok) << r.bytes;
    EXPECT_EQ(r.bytes,
              R"j({"type":"document","sourcepos":[[1,1],[1,4]],"children":[{"type":"heading","sourcepos":[[1,1],[1,4]],"level":1,"children":[{"type":"text","literal":"Hi"}]}]})j");
}

TEST(MarkdownBridge, RenderHtmlHonoursOptions) {
    auto plain = dispatch("md.renderHtml", R"j({"text":"see www.a.org"})j");
    ASSERT_TRUE(plain.ok) << plain.bytes;
    EXPECT_EQ(plain.bytes, R"j({"html":"<p>see <a href=\"http://www.a.org\">www.a.org</a></p>\n"})j");
    auto off = dispatch("md.renderHtml", R"j({"text":"see www.a.org","options":{"extendedAutolinks":false}})j");
    EXPECT_EQ(off.bytes, R"j({"html":"<p>see www.a.org</p>\n"})j");
}

TEST(MarkdownBridge, LimitsComeFromOptionsAndFailWithTheirCode) {
    auto r = dispatch("md.parse", R"j({"text":"> > > a","options":{"maxDepth":2}})j");
    EXPECT_FALSE(r.ok);
    // The text nests three block quotes against a configured limit of 2; the message names the
    // method and the limit.
    EXPECT_EQ(r.bytes, R"j({"code":"md/limit-exceeded","message":"md.parse: nesting depth exceeded limit (2)"})j");
    // An invalid limit keeps the default; "Infinity" switches it off.
    EXPECT_TRUE(dispatch("md.parse", R"j({"text":"> > > a","options":{"maxDepth":-1}})j").ok);
    EXPECT_TRUE(dispatch("md.parse", R"j({"text":"> > > a","options":{"maxDepth":"Infinity"}})j").ok);
}

TEST(MarkdownBridge, TextThatIsNotAStringIsRefused) {
    auto r = dispatch("md.parse", R"j({"text":42})j");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.bytes, R"j({"code":"md/parse-not-string","message":"md.parse: expected a string, got number"})j");
    // The object has no text member at all; the error still names md.parse although the call went
    // to md.renderHtml, and reports the missing value as undefined.
    auto missing = dispatch("md.renderHtml", R"j({})j");
    EXPECT_EQ(missing.bytes,
              R"j({"code":"md/parse-not-string","message":"md.parse: expected a string, got undefined"})j");
}

}  // namespace
