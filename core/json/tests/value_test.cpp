// The value itself: deep equality, identity, and edits that share what they keep.
#include "json/value.h"

#include <gtest/gtest.h>

#include "json/json.h"

namespace oru::json {
namespace {

Value json(const char* text) { return parse_json(text); }

TEST(Value, EqualityIsDeepAndEditsShareWhatTheyKeep) {
    Value a = json(R"({"x":[1,{"y":true}],"z":"s"})");
    // The same members in another order: deeply equal, yet parsed separately, so not the same
    // payload.
    Value b = json(R"({"z":"s","x":[1,{"y":true}]})");
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.same(b));
    // Edits that change nothing return the value itself.
    EXPECT_TRUE(a.with("z", "s").same(a));
    EXPECT_TRUE(a.without("nope").same(a));
    Value c = a.with("z", 2);
    EXPECT_FALSE(c == a);
    // Changing "z" leaves "x" shared with the original.
    EXPECT_TRUE(c.get("x").same(a.get("x")));
    EXPECT_FALSE(json("[1,2]") == json("[2,1]"));
    EXPECT_FALSE(json("{}") == json("[]"));
    EXPECT_FALSE(json("null") == json("false"));
}

TEST(Value, AccessorsOfAnotherKindGiveDefaults) {
    // A number read as a string, array or object gives empty defaults; 3.5 has a fraction, so it
    // is not an integer.
    Value n = json("3.5");
    EXPECT_EQ(n.as_string(), "");
    EXPECT_TRUE(n.as_array().empty());
    EXPECT_EQ(n.find("a"), nullptr);
    EXPECT_FALSE(n.is_integer());
    EXPECT_TRUE(json("-4").is_integer());
    EXPECT_EQ(json("-4").as_int(), -4);
}

}  // namespace
}  // namespace oru::json
