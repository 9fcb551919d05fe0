/*
 * Checks how addresses are sorted. belongs_to_app recognises the application's own origin.
 * classify_link decides whether an outside address opens in the system, stays in the view, or is
 * refused. split_url extracts a scheme and a normalised host.
 */
#include "launch/links.h"

#include <gtest/gtest.h>

namespace oru::shell {
namespace {

TEST(Links, ApplicationOrigin) {
    struct Case {
        const char* url;
        bool app;
    } cases[] = {
        {"oru://localhost/index.html", true},
        {"ORU://LOCALHOST/", true},
        {"oru://localhost:80/x", true},
        {"https://oru.localhost/index.html", true},
        {"http://oru.localhost/", true},
        {"oru://evil.example/", false},
        {"oru:localhost/index.html", false},
        {"https://oru.localhost.evil.example/", false},
        {"https://oru.localhost@evil.example/", false},
        {"https://evil.example/?oru://localhost/", false},
        {"file:///index.html", false},
        {"about:blank", false},
    };
    for (const auto& c : cases) EXPECT_EQ(belongs_to_app(c.url), c.app) << c.url;
}

// http, https and mailto open outside, but only with a host; about, blob and data stay inside;
// everything else is refused.
TEST(Links, ClassesOfOutsideAddresses) {
    struct Case {
        const char* url;
        LinkClass cls;
    } cases[] = {
        {"https://example.org/page", LinkClass::open_outside},
        {"HTTP://Example.org", LinkClass::open_outside},
        {"mailto:someone@example.org", LinkClass::open_outside},
        {"https:///nohost", LinkClass::refuse},
        {"http:example.org", LinkClass::refuse},
        {"about:blank", LinkClass::stay_inside},
        {"blob:oru://localhost/1234", LinkClass::stay_inside},
        {"data:text/plain,hi", LinkClass::stay_inside},
        {"file:///etc/passwd", LinkClass::refuse},
        {"javascript:alert(1)", LinkClass::refuse},
        {"ftp://example.org/", LinkClass::refuse},
        {"no scheme at all", LinkClass::refuse},
        {"", LinkClass::refuse},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_link(c.url), c.cls) << c.url;
}

TEST(Links, SplitTakesTheHostWithoutUserPortOrCase) {
    // The host is lowercased with the user and port removed; an IPv6 host keeps its brackets.
    EXPECT_EQ(split_url("https://u:p@Host.Example:8443/x").host, "host.example");
    EXPECT_EQ(split_url("https://[::1]:8080/").host, "[::1]");
    // A scheme starting with a digit is not a scheme, so it comes out empty.
    EXPECT_EQ(split_url("1http://x").scheme, "");
}

}  // namespace
}  // namespace oru::shell
