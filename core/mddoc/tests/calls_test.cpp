// The page's md.read and md.write calls through the bridge dispatcher, on document handles.
#include <gtest/gtest.h>

#include "model/json.h"
#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;
using oru::model::parse_json;

// Creates a blank document through the bridge with one paragraph style "H1" at outline level 1, so
// a level-1 heading read against it takes style H1. Returns the new document's handle.
std::int64_t blank_handle() {
    auto r = dispatch("doc.create", R"j({"format":"docx","stories":{"body":[{"type":"paragraph","id":"blank1","props":{},"inlines":[]}]},
      "styles":{"H1":{"name":"heading 1","kind":"paragraph","outline":1}},"lists":{}})j");
    EXPECT_TRUE(r.ok) << r.bytes;
    return parse_json(r.bytes).get("handle").as_int();
}

TEST(MdCalls, ReadGivesAHandleAndWriteGivesTheTextBack) {
    auto blank = blank_handle();
    // The image gives one "image" loss and its alternative text "p". The emphasis is kept, so it
    // adds no loss.
    auto read = dispatch("md.read", R"j({"text":"# Title\n\n![p](x.png) *hi*\n","blank":)j" + std::to_string(blank) + "}");
    ASSERT_TRUE(read.ok) << read.bytes;
    auto v = parse_json(read.bytes);
    EXPECT_EQ(oru::model::write_json(v.get("losses")), R"j([{"key":"image","n":1,"names":[]}])j");
    auto doc = dispatch("doc.json", R"j({"handle":)j" + std::to_string(v.get("handle").as_int()) + "}");
    ASSERT_TRUE(doc.ok);
    EXPECT_NE(doc.bytes.find("\"style\":\"H1\""), std::string::npos) << doc.bytes;

    auto written = dispatch("md.write", R"j({"handle":)j" + std::to_string(v.get("handle").as_int()) + "}");
    ASSERT_TRUE(written.ok) << written.bytes;
    // Writing back gives the image's alternative text as plain text. The document holds nothing
    // Markdown cannot express, so there are no save losses.
    EXPECT_EQ(written.bytes, R"j({"text":"# Title\n\np *hi*\n","losses":[]})j");
}

TEST(MdCalls, RefusesBadRequestsWithACode) {
    struct Case {
        const char* call;
        std::string input;
        const char* code;
    };
    // Unparseable JSON and fields of the wrong type give md/bad-request. A handle that is not
    // registered, or is given as a string, gives bridge/unknown-handle. 1001 nested quotes exceed
    // the parser's depth limit, while the read test shows 900 still read.
    const Case cases[] = {
        {"md.read", "not json", "md/bad-request"},
        {"md.read", R"j({"text":1,"blank":1})j", "md/bad-request"},
        {"md.read", R"j({"text":"x","blank":987654})j", "bridge/unknown-handle"},
        {"md.write", R"j({})j", "md/bad-request"},
        {"md.write", R"j({"handle":"a"})j", "bridge/unknown-handle"},
        {"md.read", R"j({"text":")j" + std::string(1001, '>') + R"j( x","blank":)j" + std::to_string(blank_handle()) + "}",
         "md/limit-exceeded"},
    };
    for (const auto& c : cases) {
        auto r = dispatch(c.call, c.input);
        EXPECT_FALSE(r.ok) << c.input;
        EXPECT_EQ(parse_json(r.bytes).get("code").as_string(), c.code) << c.input << " " << r.bytes;
    }
}

TEST(MdCalls, RenderMarkdown) {
    // A setext heading comes back in ATX form, and the output ends in a line feed.
    auto r = dispatch("md.renderMarkdown", R"j({"text":"Title\n==\n* a"})j");
    ASSERT_TRUE(r.ok) << r.bytes;
    EXPECT_EQ(r.bytes, R"j({"markdown":"# Title\n\n* a\n"})j");
}

}  // namespace
