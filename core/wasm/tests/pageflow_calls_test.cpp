// The page-flow calls as the page drives them: JSON in, JSON out, errors as { code, message }.
#include <gtest/gtest.h>

#include "json/json.h"
#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;
using oru::json::parse_json;
using oru::json::Value;

// Dispatches a call that must succeed, reporting the error bytes otherwise, and parses its JSON
// output.
Value call(const char* name, const std::string& in) {
    auto r = dispatch(name, in);
    EXPECT_TRUE(r.ok) << r.bytes;
    return parse_json(r.bytes);
}

// The small page of the flow tests: 100 px tall, 10 px margins, 80 px of text.
const std::string kPage =
    R"({"width":200,"height":100,"top":10,"right":10,"bottom":10,"left":10,"type":"nextPage","sided":false})";

// Section properties come in twips and leave in pixels: 12240 / 15 = 816 wide, 15840 / 15 = 1056
// tall, and the follow-on top margin 2880 / 15 = 192. A right page usage turns into an oddPage
// start on a two-sided layout.
TEST(PageflowCalls, GeometryOfSectionProps) {
    Value g = call("pageflow.geometry",
                   R"({"props":{"pageSize":{"w":12240,"h":15840},"columns":2,"pageUsage":"right",
                       "follow":{"pageMargin":{"top":2880}}},"headerHeight":60})");
    EXPECT_EQ(g.get("width").as_number(), 816);
    EXPECT_EQ(g.get("height").as_number(), 1056);
    EXPECT_EQ(g.get("top").as_number(), 108);  // 48 px header distance + 60 px header
    EXPECT_EQ(g.get("type").as_string(), "oddPage");
    EXPECT_TRUE(g.get("sided").as_bool());
    EXPECT_EQ(g.get("columns").size(), 2u);
    EXPECT_EQ(g.get("follow").get("top").as_number(), 192);
    // What the geometry call gives, the flow call takes back as is.
    Value r = call("pageflow.flow", R"({"geometries":[)" + oru::json::write_json(g) + R"(],"heights":[20]})");
    EXPECT_EQ(r.get("pages").size(), 1u);
}

// Each sheet is 100 px tall with a 20 px gap, so the third sheet starts at 2 × (100 + 20) = 240,
// its block at 240 + 10 = 250, and the whole run is 3 × 100 + 2 × 20 = 340 tall. The first block
// spans 10 to 55, leaving room for only part of the 50 px second block, and the third block's
// break sends it to a page of its own.
TEST(PageflowCalls, FlowResultInThePagesTerms) {
    Value r = call("pageflow.flow", R"({"geometries":[)" + kPage + R"(],"pageGap":20,
        "heights":[45,50,10],"gaps":[0,0,0],"sections":[0,0,0],
        "splits":[[],[20,30],[]],"notes":[[],[{"id":"n1","at":35,"h":5}],[]],
        "breaks":[false,false,true],"endnotes":[{"id":"e1","h":10}]})");
    // The paragraph splits after its third line and its note goes with the rest.
    EXPECT_EQ(parse_json(R"({"1":[{"at":30,"gap":45}]})"), r.get("splits"));
    // Block 1 is the last block of page 0 and the first of page 1, and only the page holding its
    // rest lists the note n1.
    const Value pages = r.get("pages");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(parse_json(R"({"index":0,"section":0,"first":0,"last":1})"), pages.as_array()[0]);
    EXPECT_EQ(parse_json(R"({"index":1,"section":0,"first":1,"last":1,"notes":["n1"]})"), pages.as_array()[1]);
    EXPECT_EQ(parse_json(R"({"index":2,"section":0,"first":2,"last":2,"endnotes":[{"id":"e1","top":278}],"endFirst":true})"),
              pages.as_array()[2]);
    EXPECT_EQ(parse_json(R"([null,null,100])"), r.get("pushes"));
    // Tops are measured across the stacked sheets, not from each page's own top.
    EXPECT_EQ(parse_json(R"([10,55,250])"), r.get("tops"));
    EXPECT_EQ(parse_json(R"([0,0,0])"), r.get("cols"));
    EXPECT_EQ(r.get("sheets").as_array()[2], parse_json(R"({"top":240,"section":0,"follow":false})"));
    EXPECT_EQ(r.get("height").as_number(), 340);
}

// Each row names the text its message must mention. Rows whose name starts with "a geometry call"
// go to pageflow.geometry and all others to pageflow.flow, so "a geometry with no paper" is a flow
// request.
TEST(PageflowCalls, BadRequestsGetACodeAndNameTheField) {
    struct Row {
        const char* name;
        std::string in;
        const char* code;
        const char* says;
    };
    const std::string geo = R"({"geometries":[)" + kPage + "],";
    const Row rows[] = {
        {"not JSON", "{", "json/parse-error", ""},
        {"no geometries", R"({"heights":[1]})", "pageflow/bad-input", "geometries"},
        {"no heights", geo + R"("gaps":[]})", "pageflow/bad-input", "heights"},
        {"a list of the wrong length", geo + R"("heights":[1,2],"gaps":[0]})", "pageflow/bad-input", "gaps has 1 entries for 2 blocks"},
        {"a flag that is not one", geo + R"("heights":[1],"breaks":["yes"]})", "pageflow/bad-input", "breaks"},
        {"a section with no geometry", geo + R"("heights":[1],"sections":[4]})", "pageflow/bad-input", "sections[0]"},
        {"a negative height", geo + R"("heights":[-3]})", "pageflow/bad-input", "heights[0]"},
        {"a note without id", geo + R"("heights":[1],"notes":[[{"at":0,"h":1}]]})", "pageflow/bad-input", "notes[0] needs an id"},
        {"an unknown section start", R"({"geometries":[{"width":1,"height":1,"top":0,"right":0,"bottom":0,"left":0,"type":"sometimes"}],"heights":[]})",
         "pageflow/bad-input", "type"},
        {"a geometry with no paper", R"({"geometries":[{"width":0,"height":0,"top":0,"right":0,"bottom":0,"left":0}],"heights":[]})",
         "pageflow/bad-input", "paper size"},
        {"a geometry call without props record", "[]", "pageflow/bad-input", "pageflow.geometry"},
        {"too many pages", geo + R"("heights":[1e9]})", "pageflow/limit-exceeded", "pages"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto r = dispatch(std::string(row.name).starts_with("a geometry call") ? "pageflow.geometry" : "pageflow.flow", row.in);
        ASSERT_FALSE(r.ok);
        Value err = parse_json(r.bytes);
        EXPECT_EQ(err.get("code").as_string(), row.code);
        // The not-JSON row only checks its code, because its empty text is found in any message.
        EXPECT_NE(err.get("message").as_string().find(row.says), std::string::npos) << err.get("message").as_string();
    }
}

}  // namespace
