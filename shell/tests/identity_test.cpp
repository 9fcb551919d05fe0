/*
 * Checks three things. The script line that publishes the host description as a frozen,
 * non-writable globalThis.__oruNativeInfo. The rule each description value must meet. The state
 * folder, built from the platform's data folder and the XDG_DATA_HOME or HOME environment
 * variables.
 */
#include "platform/identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "fake/fake_platform.h"

namespace oru::shell {
namespace {

TEST(HostDescription, LineHasTheExactFormAndTheValuesOfThisBuild) {
    // The fields are platform, version, shell and channel, in the order they appear in the
    // expected JSON.
    HostDescription d{"windows", "0.1.0", "0.1.0", "site"};
    EXPECT_EQ(description_line(d),
              "Object.defineProperty(globalThis,'__oruNativeInfo',{value:Object.freeze("
              "{\"native\":true,\"platform\":\"windows\",\"version\":\"0.1.0\",\"shell\":\"0.1.0\",\"channel\":\"site\"}"
              "),writable:false,configurable:false,enumerable:false});\n");
    // A default AppIdentity must produce version 0.1.0 and channel "site", and its values must
    // pass validation.
    HostDescription built = build_description(AppIdentity{});
    EXPECT_EQ(built.version, "0.1.0");
    EXPECT_EQ(built.channel, "site");
    EXPECT_NO_THROW(description_line(built));
}

// From these cases, 64 characters pass and 65 fail. Empty values, spaces, quotes, non-ASCII and
// '/' are refused, while '-', '.', '+' and '_' are allowed.
TEST(HostDescription, ValuesOutsideTheRuleStopStartUp) {
    struct Case {
        std::string value;
        bool ok;
    } cases[] = {
        {"0.1.0", true},
        {"1.2.3-beta.1+build_7", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"", false},
        {"0.1 .0", false},
        {"0.1.0\"", false},
        {"é", false},
        {"a/b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_description_value(c.value), c.ok) << c.value;
        HostDescription d{"linux", c.value, "0.1.0", "site"};
        if (c.ok) {
            EXPECT_NO_THROW(description_line(d)) << c.value;
        } else {
            try {
                description_line(d);
                ADD_FAILURE() << "accepted " << c.value;
            } catch (const std::invalid_argument& e) {
                // The refused value is quoted verbatim in the invalid_argument message.
                EXPECT_EQ(std::string(e.what()), "oru-native-shell: unexpected host description value \"" + c.value + "\"");
            }
        }
    }
}

TEST(StateDir, IsTheDataFolderJoinedWithTheIdentifierAndNeedsAnAbsolutePath) {
    FakePlatform p;
    // With the fake's default data folder, and then with a relative one, state_dir gives no
    // folder.
    EXPECT_FALSE(state_dir(p, AppIdentity{}));
    p.data_dir = "relative/share";
    EXPECT_FALSE(state_dir(p, AppIdentity{}));
    p.data_dir = "/home/u/.local/share";
    EXPECT_EQ(state_dir(p, AppIdentity{}), std::filesystem::path("/home/u/.local/share/com.orucloud.writer"));
}

TEST(StateDir, XdgDataHomeWinsOverHomeWhenAbsolute) {
    // The variables are saved so they can be put back at the end; getenv may return null, which
    // must not reach the std::string constructor.
    std::string old_xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/u", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(xdg_data_home(), std::filesystem::path("/data/xdg"));
    // A relative XDG_DATA_HOME is ignored, and the folder falls back to HOME/.local/share.
    setenv("XDG_DATA_HOME", "not/absolute", 1);
    EXPECT_EQ(xdg_data_home(), std::filesystem::path("/home/u/.local/share"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(xdg_data_home(), std::filesystem::path("/home/u/.local/share"));
    unsetenv("HOME");
    // Without HOME and without a usable XDG_DATA_HOME, there is no data folder at all.
    EXPECT_FALSE(xdg_data_home());
    setenv("HOME", old_home.c_str(), 1);
    if (!old_xdg.empty()) setenv("XDG_DATA_HOME", old_xdg.c_str(), 1);
}

}  // namespace
}  // namespace oru::shell
