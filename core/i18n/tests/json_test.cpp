// The strict JSON reader used for the catalogues and the page's requests.
#include "i18n/json.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"

namespace {

using oru::i18n::Json;
using oru::i18n::parse_json;

// One object covers every kind; the repeated "b" checks that the later member replaces the earlier
// object.
TEST(Json, ReadsEveryKind) {
    Json v = parse_json(R"( {"a":[1,-2.5e2,true,false,null],"b":{"c":"d"},"b":"last"} )");
    ASSERT_TRUE(v.is_object());
    const Json* a = v.find("a");
    ASSERT_TRUE(a && a->is_array());
    ASSERT_EQ(a->items.size(), 5u);
    EXPECT_EQ(a->items[0].number, 1);
    EXPECT_EQ(a->items[1].number, -250);
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_EQ(a->items[4].kind, Json::Kind::Null);
    ASSERT_TRUE(v.find("b"));
    EXPECT_EQ(v.find("b")->string, "last");  // the last duplicate wins
    EXPECT_EQ(v.find("zz"), nullptr);
}

TEST(Json, DecodesEscapes) {
    Json v = parse_json(R"("a\"\\\/\b\f\n\r\t\u00e9\u202f\ud83d\ude00\ud800x")");
    EXPECT_EQ(v.string, "a\"\\/\b\f\n\r\t\u00e9\u202f\U0001F600\uFFFDx");
}

TEST(Json, RefusesMalformedText) {
    // Each text must throw oru::Error with the parse-error code; any other exception is not caught
    // here and fails the test itself.
    const char* bad[] = {
        "", "{", "[1,]", "{\"a\" 1}", "{\"a\":1,}", "01", "1.", "-", "1e", "+1", "tru", "nul",
        "\"abc", "\"a\nb\"", "\"\\x\"", "\"\\u12\"", "1 2", "{a:1}", "1e999", "\"\xff\"", "[1]]",
    };
    for (const char* text : bad) {
        try {
            parse_json(text);
            // Reached only when parsing returned normally.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const oru::Error& e) {
            EXPECT_EQ(e.code(), "json/parse-error") << text;
        }
    }
}

TEST(Json, LimitsNesting) {
    // ok nests exactly to the limit and must pass; deep adds one more level and must throw.
    std::string ok(oru::i18n::kMaxJsonDepth, '['), deep(oru::i18n::kMaxJsonDepth + 1, '[');
    ok += std::string(oru::i18n::kMaxJsonDepth, ']');
    deep += std::string(oru::i18n::kMaxJsonDepth + 1, ']');
    EXPECT_NO_THROW(parse_json(ok));
    EXPECT_THROW(parse_json(deep), oru::Error);
    // Far deeper input fails the same way, without exhausting the stack.
    EXPECT_THROW(parse_json(std::string(1000000, '[')), oru::Error);
}

}  // namespace
