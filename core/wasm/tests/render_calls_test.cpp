// The render calls as the page drives them: a document held behind a handle, its blocks' element
// descriptions and the list markers, errors as { code, message }.
#include <gtest/gtest.h>

#include "json/json.h"
#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;
using oru::json::parse_json;
using oru::json::Value;

// Dispatches a call that must succeed and parses its JSON output.
Value call(const char* name, const std::string& in) {
    auto r = dispatch(name, in);
    EXPECT_TRUE(r.ok) << r.bytes;
    return parse_json(r.bytes);
}

// Dispatches a call that must fail and returns just the code from its error JSON.
std::string failure(const char* name, const std::string& in) {
    auto r = dispatch(name, in);
    EXPECT_FALSE(r.ok) << r.bytes;
    return parse_json(r.bytes).get("code").as_string();
}

// Creates a document holding a level-1 heading, a list paragraph with an image of asset img1, and
// a table whose single cell holds a second paragraph of the same list. It returns the handle as
// text so it can be spliced into requests.
std::string open_document() {
    Value h = call("doc.create", R"({
        "lists": {"L": {"levels": 9, "kind": "number"}},
        "body": [
          {"type":"paragraph","id":"p1","props":{"outlineLevel":1},"inlines":[{"type":"text","text":"Title","marks":{}}]},
          {"type":"paragraph","id":"p2","props":{},"list":{"listId":"L","level":0},
           "inlines":[{"type":"image","id":"im1","asset":"img1","size":{"width":200,"height":100},"alt":""}]},
          {"type":"table","id":"t1","props":{},"rows":[{"id":"r1","props":{},"cells":[{"id":"c1","props":{},"blocks":[
            {"type":"paragraph","id":"p3","props":{},"list":{"listId":"L","level":0},"inlines":[]}]}]}]}
        ]})");
    return std::to_string(h.get("handle").as_int());
}

// The pictures map turns the image's asset into its src, which sits on the first child of the list
// paragraph's first child.
TEST(RenderCalls, AllBlocksOrThoseHoldingTheIds) {
    const std::string h = open_document();
    Value all = call("view.render", R"({"handle":)" + h + R"(,"pictures":{"img1":"blob:x"}})");
    ASSERT_EQ(all.get("blocks").size(), 3u);
    EXPECT_EQ(all.get("blocks").as_array()[0],
              parse_json(R"({"tag":"p","classes":["orw-p","orw-h","orw-h1"],
                             "attrs":{"data-block":"p1","role":"heading","aria-level":"1"},
                             "children":[{"tag":"span","classes":["orw-t"],"text":"Title"}]})"));
    EXPECT_EQ(all.get("blocks").as_array()[1].get("children").as_array()[0].get("children").as_array()[0].get("attrs").get("src"),
              Value("blob:x"));

    // A nested id stands for its table; each top-level block comes once, in story order.
    Value some = call("view.render", R"({"handle":)" + h + R"(,"ids":["p3","p1","t1"],"locale":"fr"})");
    // Three ids yield two blocks: p3 and t1 collapse into one table entry, and p1 comes first
    // although it was asked for second.
    ASSERT_EQ(some.get("blocks").size(), 2u);
    EXPECT_EQ(some.get("blocks").as_array()[0].get("attrs").get("data-block"), Value("p1"));
    EXPECT_EQ(some.get("blocks").as_array()[1].get("tag"), Value("table"));
}

// Numbering runs across the table: the paragraph inside the cell continues list L as 2., and
// borderGroups is empty for this story.
TEST(RenderCalls, MarkersOfTheStory) {
    const std::string h = open_document();
    EXPECT_EQ(call("view.markers", R"({"handle":)" + h + "}"),
              parse_json(R"({"markers":{"p2":"1.","p3":"2."},"borderGroups":{}})"));
}

// A fresh document supplies a live handle, and 999999 lies beyond the handles these tests open. A
// wrong JSON type for the body, ids, pictures or locale gives view/bad-input, an unknown id gives
// model/unknown-block, and an unknown story gives view/unknown-story.
TEST(RenderCalls, BadRequestsGetACode) {
    const std::string h = open_document();
    struct Case {
        const char* name;
        std::string input;
        const char* code;
    } cases[] = {
        {"view.render", R"({"handle":999999})", "bridge/unknown-handle"},
        {"view.render", "[1]", "view/bad-input"},
        {"view.render", R"({"handle":)" + h + R"(,"ids":["nope"]})", "model/unknown-block"},
        {"view.render", R"({"handle":)" + h + R"(,"ids":"p1"})", "view/bad-input"},
        {"view.render", R"({"handle":)" + h + R"(,"story":"notes/x"})", "view/unknown-story"},
        {"view.render", R"({"handle":)" + h + R"(,"pictures":["blob:x"]})", "view/bad-input"},
        {"view.render", R"({"handle":)" + h + R"(,"locale":5})", "view/bad-input"},
        {"view.markers", R"({"handle":)" + h + R"(,"story":"boxes"})", "view/unknown-story"},
        {"view.markers", "{", "json/parse-error"},
    };
    // Each mismatch reports the call and input that produced the wrong code.
    for (const auto& c : cases) EXPECT_EQ(failure(c.name, c.input), c.code) << c.name << " " << c.input;
}

}  // namespace
