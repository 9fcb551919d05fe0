/*
 * Drives the dispatcher through calls registered elsewhere: a known call's output comes back
 * untouched, and unknown names and thrown errors become exact code-and-message JSON.
 */
#include "wasm/dispatch.h"

#include <gtest/gtest.h>

namespace {

using oru::bridge::dispatch;

TEST(Dispatch, ReturnsOutputOfKnownCall) {
    // The explicit length 3 keeps the embedded NUL, so this checks that input and output travel as
    // raw bytes, not C strings.
    auto r = dispatch("core.echo", std::string_view("a\0b", 3));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, std::string("a\0b", 3));
    auto v = dispatch("core.version", "");
    ASSERT_TRUE(v.ok);
    EXPECT_NE(v.bytes.find("\"version\":\""), std::string::npos);
}

TEST(Dispatch, TurnsErrorsIntoCodeAndMessage) {
    auto unknown = dispatch("no.such.call", "");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.bytes, R"({"code":"bridge/unknown-call","message":"bridge: unknown call no.such.call"})");
    auto failed = dispatch("core.fail", "why");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.bytes, R"({"code":"core/test-failure","message":"core: why"})");
}

}  // namespace
