/*
 * Checks the JSON that error_json produces for both Error constructors and for a foreign
 * exception, and how json_quote escapes a control byte.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorJson, CarriesCodeMessageAndErrnoWhenSet) {
    EXPECT_EQ(oru::error_json(oru::Error("model/bad-step", "model/bad-step: \"x\"\n")),
              R"({"code":"model/bad-step","message":"model/bad-step: \"x\"\n"})");
    EXPECT_EQ(oru::error_json(oru::Error("EMAXOUT", "output exceeds limit", 3)),
              R"({"code":"EMAXOUT","message":"output exceeds limit","errno":3})");
    // Errno 0 still appears, because its presence follows the constructor used, not the value.
    EXPECT_EQ(oru::error_json(oru::Error("EEOF", "unexpected EOF", 0)),
              R"({"code":"EEOF","message":"unexpected EOF","errno":0})");
    EXPECT_EQ(oru::error_json(std::runtime_error("boom")), R"({"code":"internal/error","message":"boom"})");
}

TEST(JsonQuote, EscapesControlCharacters) {
    EXPECT_EQ(oru::json_quote(std::string("a\x01" "b", 3)), "\"a\\u0001b\"");
}

}  // namespace
