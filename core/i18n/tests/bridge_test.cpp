// The catalogue calls the page reaches through the bridge.
#include <gtest/gtest.h>

#include "i18n/catalog.h"
#include "wasm/dispatch.h"

namespace {

using oru::bridge::dispatch;

// Calls dispatch and, on failure, reports the returned bytes. It still returns them, so the
// caller's EXPECT_EQ shows the actual reply.
std::string ok(std::string_view name, std::string_view in) {
    auto r = dispatch(name, in);
    EXPECT_TRUE(r.ok) << name << ": " << r.bytes;
    return r.bytes;
}

TEST(I18nCalls, LookupsInBothLanguages) {
    // The escaped quote in the name parameter must come back escaped inside the JSON reply.
    EXPECT_EQ(ok("i18n.t", R"({"locale":"en","key":"ask.unsaved","params":{"name":"a\"b.docx"}})"),
              R"({"text":"“a\"b.docx” has changes that are not saved. Discard them?"})");
    // A numeric parameter is substituted into the French text, which has a no-break space before
    // "%".
    EXPECT_EQ(ok("i18n.t", R"({"locale":"fr","key":"zoom.percent","params":{"n":150}})"), "{\"text\":\"150\u00a0%\"}");
    // A key that is not in the catalogue comes back as the key itself, not as an error.
    EXPECT_EQ(ok("i18n.t", R"({"locale":"fr","key":"no.such"})"), R"({"text":"no.such"})");
    // French takes the singular form for a count of 0.
    EXPECT_EQ(ok("i18n.tn", R"({"locale":"fr","key":"status.words","count":0})"), R"({"text":"0 mot"})");
    EXPECT_EQ(ok("i18n.tn", R"({"locale":"en","key":"status.words","count":1200})"), R"({"text":"1,200 words"})");
    // With maxFraction 1, 1536.25 rounds half up to 1536.3 and is written with French separators.
    EXPECT_EQ(ok("i18n.format", R"({"locale":"fr","value":1536.25,"maxFraction":1})"), "{\"text\":\"1\u202f536,3\"}");
    // With no unit and no numeric option given, a relative format of 2 gives the idiomatic French
    // word for a day offset.
    EXPECT_EQ(ok("i18n.format", R"({"locale":"fr","value":2,"kind":"relative"})"), R"({"text":"après-demain"})");
    EXPECT_EQ(ok("i18n.format", R"({"locale":"en","value":-3,"kind":"relative","unit":"hours"})"),
              R"({"text":"3 hours ago"})");
    EXPECT_EQ(ok("i18n.format", R"({"locale":"fr","value":9.5,"kind":"currency","currency":"USD"})"),
              "{\"text\":\"9,50\u00a0$US\"}");
    // "de-DE" matches neither catalogue language, while "fr-CA" reduces to "fr".
    EXPECT_EQ(ok("i18n.choose", R"({"candidates":["de-DE","fr-CA"]})"), R"({"locale":"fr"})");
    // An empty input is accepted, and the reply is the built-in catalogue JSON byte for byte.
    EXPECT_EQ(ok("i18n.catalogs", ""), std::string(oru::i18n::builtin_catalog_json()));
}

// Each row must fail and carry its code in the reply. A maxFraction of 1e9 is rejected at this
// layer, although format_number itself would clamp it.
TEST(I18nCalls, BadRequestsFailWithACode) {
    struct Row {
        const char* call;
        const char* in;
        const char* code;
    } rows[] = {
        {"i18n.t", "not json", "json/parse-error"},
        {"i18n.t", "[1]", "i18n/bad-request"},
        {"i18n.t", R"({"key":1})", "i18n/bad-request"},
        {"i18n.t", R"({"key":"a","params":{"x":[1]}})", "i18n/bad-request"},
        {"i18n.tn", R"({"key":"a","count":"two"})", "i18n/bad-request"},
        {"i18n.format", R"({"value":1,"kind":"weight"})", "i18n/unknown-format"},
        {"i18n.format", R"({"value":1,"maxFraction":1e9})", "i18n/bad-request"},
        {"i18n.choose", R"({"candidates":"fr"})", "i18n/bad-request"},
        {"i18n.format", R"({"value":1,"kind":"relative","unit":"decade"})", "i18n/unknown-unit"},
    };
    // The code is looked for as the exact text "code":"…" anywhere in the reply, so its place in
    // the JSON does not matter.
    for (const auto& r : rows) {
        auto res = dispatch(r.call, r.in);
        EXPECT_FALSE(res.ok) << r.in;
        EXPECT_NE(res.bytes.find(std::string("\"code\":\"") + r.code + "\""), std::string::npos) << r.in << " -> " << res.bytes;
    }
}

}  // namespace
