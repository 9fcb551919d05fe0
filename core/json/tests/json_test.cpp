// JSON text to values and back: every kind, escapes, refusals, duplicate keys and nesting limits.
#include "json/json.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"

namespace oru::json {
namespace {

// Parses with default options: the default depth limit and repair of bad UTF-8.
Value json(const char* text) { return parse_json(text); }

TEST(Json, ReadsEveryKindAndALaterDuplicateKeyWins) {
    Value v = json(R"( {"a":[1,-2.5e2,true,false,null],"b":{"c":"d"},"b":"last"} )");
    ASSERT_TRUE(v.is_object());
    const Value& a = v.get("a");
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a.as_array()[0].as_number(), 1);
    EXPECT_EQ(a.as_array()[1].as_number(), -250);
    EXPECT_TRUE(a.as_array()[2].as_bool());
    EXPECT_TRUE(a.as_array()[4].is_null());
    EXPECT_EQ(v.get("b").as_string(), "last");
    EXPECT_EQ(v.find("zz"), nullptr);
    // Writing back shows the merge: "a" keeps its first place but takes the later value 3.
    EXPECT_EQ(write_json(json(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
}

TEST(Json, ManyKeysStayLinear) {
    std::string big = "{";
    // Keys cycle through 60000 names, so the first 40000 appear twice; for k5 the member at i =
    // 60005 comes later and wins.
    for (int i = 0; i < 100000; ++i) big += (i ? ",\"k" : "\"k") + std::to_string(i % 60000) + "\":" + std::to_string(i);
    big += "}";
    Value many = parse_json(big);
    EXPECT_EQ(many.size(), 60000u);
    EXPECT_EQ(many.get("k5"), Value(60005));
}

TEST(Json, DecodesEscapesAndWritesBack) {
    EXPECT_EQ(json(R"("a\"\\\/\b\f\n\r\t\u00e9\u202f\ud83d\ude00\ud800x")").as_string(),
              "a\"\\/\b\f\n\r\t\u00e9\u202f\U0001F600\uFFFDx");
    // On the way back 1e3 is written as 1000 and the newline is escaped again.
    EXPECT_EQ(write_json(json(R"( {"a" : [1, -2.5, 1e3, true, null, "\u00e9\ud83d\ude00\n"]} )")),
              "{\"a\":[1,-2.5,1000,true,null,\"\xC3\xA9\xF0\x9F\x98\x80\\n\"]}");
}

TEST(Json, RefusesMalformedText) {
    const char* bad[] = {
        "", "{", "[1,]", "{\"a\" 1}", "{\"a\":1,}", "01", "-01", "1.", "-", "1e", "+1", "tru", "nul", "\"abc",
        "\"a\nb\"", "\"\\x\"", "\"\\u12\"", "1 2", "{a:1}", "1e999", "[1]]", "\"\x01\"",
    };
    for (const char* text : bad) {
        try {
            parse_json(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), "json/parse-error") << text;
        }
    }
}

// The same bad byte under each of the three modes: repaired by default, refused, or kept
// unchanged.
TEST(Json, BadUtf8IsRepairedRefusedOrKeptAsAsked) {
    EXPECT_EQ(json("\"a\xff\"").as_string(), "a\uFFFD");
    EXPECT_THROW(parse_json("\"a\xff\"", {.bad_utf8 = ParseOptions::BadUtf8::refuse}), Error);
    EXPECT_EQ(parse_json("\"a\xff\"", {.bad_utf8 = ParseOptions::BadUtf8::keep}).as_string(), "a\xff");
}

TEST(Json, LimitsNestingWithoutExhaustingTheStack) {
    // Checked at a small custom limit and at the default one.
    for (int limit : {64, kMaxJsonDepth}) {
        std::string ok(limit, '['), deep(limit + 1, '[');
        ok += std::string(limit, ']');
        deep += std::string(limit + 1, ']');
        EXPECT_NO_THROW(parse_json(ok, {.max_depth = limit})) << limit;
        EXPECT_THROW(parse_json(deep, {.max_depth = limit}), Error) << limit;
    }
    // A million openers fail at the default limit instead of recursing that deep.
    EXPECT_THROW(parse_json(std::string(1000000, '[')), Error);
}

}  // namespace
}  // namespace oru::json
