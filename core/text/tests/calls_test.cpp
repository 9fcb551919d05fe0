// The bridge calls of the plain text codec.
#include <gtest/gtest.h>

#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;

TEST(TextCalls, DecodeAndEncodeThroughTheBridge) {
    // Byte E9 after "caf" is not valid UTF-8, so decode names windows-1252 and returns the text as
    // UTF-8 in JSON.
    auto d = dispatch("text.decode", "caf\xE9\r\nx");
    ASSERT_TRUE(d.ok) << d.bytes;
    EXPECT_EQ(d.bytes, "{\"text\":\"caf\xC3\xA9\\r\\nx\",\"encoding\":\"windows-1252\",\"eol\":\"\\r\\n\"}");
    auto e = dispatch("text.encode", d.bytes);
    ASSERT_TRUE(e.ok) << e.bytes;
    // The first byte of an encode answer is 0 here and 1 below, where the arrow has no
    // windows-1252 byte and UTF-8 is written.
    EXPECT_EQ(e.bytes, std::string("\0caf\xE9\r\nx", 8));
    auto fallback = dispatch("text.encode", R"({"text":"\u2192\n","encoding":"windows-1252","eol":"\r"})");
    ASSERT_TRUE(fallback.ok);
    EXPECT_EQ(fallback.bytes, "\1\xE2\x86\x92\r");
    // A refused decode still succeeds as a call and answers null.
    auto refused = dispatch("text.decode", std::string("a\0b", 3));
    ASSERT_TRUE(refused.ok);
    EXPECT_EQ(refused.bytes, "null");
}

TEST(TextCalls, RefusesBadRequests) {
    for (const char* bad : {R"({"text":"x","encoding":"latin1","eol":"\n"})", R"({"text":"x","encoding":"utf-8","eol":"\t"})",
                            R"({"encoding":"utf-8","eol":"\n"})"}) {
        auto r = dispatch("text.encode", bad);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_NE(r.bytes.find("\"code\":\"text/bad-request\""), std::string::npos) << r.bytes;
    }
}

}  // namespace
