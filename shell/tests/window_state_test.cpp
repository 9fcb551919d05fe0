/*
 * Tests how the main window's placement is kept between runs. It covers the strict text format (a
 * version header, then left, top, width, height and a maximized flag on one line),
 * fit_to_monitors, which clamps a saved rectangle to the monitors or drops it, and save and
 * restore against FakePlatform. The fixture creates the main window on a fresh FakePlatform and
 * points at state/window-state.txt under a temporary folder that does not exist yet.
 */
#include "lib/window_state.h"

#include <gtest/gtest.h>

#include "fake/fake_platform.h"
#include "platform/identity.h"
#include "tests/support.h"

namespace oru::shell {
namespace {

TEST(WindowStateFile, FormatAndParseRoundTrip) {
    WindowState s{120, 80, 1200, 820, true};
    EXPECT_EQ(format_window_state(s), "oru-window-state/1\n120 80 1200 820 1\n");
    EXPECT_EQ(parse_window_state(format_window_state(s)), s);
    // The parser accepts "\r\n", a leading "+" and lines after the second.
    EXPECT_EQ(parse_window_state("oru-window-state/1\r\n-5 +7 +100 200 0\r\nignored\n"), (WindowState{-5, 7, 100, 200, false}));
    // A final newline is optional. Left and top span the whole int32 range, and width and height
    // the whole uint32 range.
    EXPECT_EQ(parse_window_state("oru-window-state/1\n-2147483648 2147483647 4294967295 1 0"),
              (WindowState{INT32_MIN, INT32_MAX, UINT32_MAX, 1, false}));
}

TEST(WindowStateFile, AnythingButTheExactFormIsRefused) {
    const char* bad[] = {
        "oru-window-state/2\n1 2 3 4 0\n",
        "oru-window-state/1 \n1 2 3 4 0\n",
        "oru-window-state/1\n",
        "oru-window-state/1\n1 2 3 4\n",
        "oru-window-state/1\n1 2 3 4 0 5\n",
        "oru-window-state/1\n1  2 3 4 0\n",
        "oru-window-state/1\n 1 2 3 4 0\n",
        "oru-window-state/1\n1 2 3 4 0 \n",
        "oru-window-state/1\n1\t2 3 4 0\n",
        "oru-window-state/1\n1 2 3 4 true\n",
        "oru-window-state/1\n1 2 0 4 0\n",
        "oru-window-state/1\n1 2 3 0 0\n",
        "oru-window-state/1\n1 2 -3 4 0\n",
        "oru-window-state/1\n+ 2 3 4 0\n",
        "oru-window-state/1\n2147483648 2 3 4 0\n",
        "oru-window-state/1\n1 2 4294967296 4 0\n",
        "oru-window-state/1\n1 2 3x 4 0\n",
        "",
    };
    // Only the exact form parses: the right header with nothing after it, exactly five fields
    // split by single spaces, a 0 or 1 flag, a non-zero size, and each number within its range.
    for (const char* text : bad) EXPECT_FALSE(parse_window_state(text)) << text;
}

TEST(WindowStateFit, ClampsToTheLargestWorkAreaAndNeedsOverlapOfMoreThan63) {
    std::vector<Rect> laptop{{0, 0, 1920, 1040}};
    std::vector<Rect> desk{{-1920, 0, 1920, 1080}, {0, 0, 2560, 1400}};
    struct Case {
        WindowState s;
        std::vector<Rect> monitors;
        std::optional<Rect> expected;
    } cases[] = {
        {{100, 50, 5000, 900, false}, laptop, Rect{100, 50, 1920, 900}},
        {{1920 - 64, 0, 800, 600, false}, laptop, Rect{1856, 0, 800, 600}},
        {{1920 - 63, 0, 800, 600, false}, laptop, std::nullopt},
        {{0, 1040 - 63, 800, 600, false}, laptop, std::nullopt},
        {{-800 + 64, 0, 800, 600, false}, laptop, Rect{-736, 0, 800, 600}},
        {{-1500, 100, 800, 600, false}, desk, Rect{-1500, 100, 800, 600}},
        {{-1500, 100, 800, 600, false}, laptop, std::nullopt},
        {{3000, 100, 800, 600, false}, desk, std::nullopt},
        {{0, 0, 800, 600, false}, {}, std::nullopt},
        {{INT32_MAX - 10, 0, UINT32_MAX, 600, false}, laptop, std::nullopt},
    };
    // Traced: 5000 wide on a 1920 work area becomes 1920 wide and keeps its left of 100. A left of
    // 1856 leaves 64 px on screen and is kept, while 1857 leaves 63 and is dropped, and the same
    // holds for the bottom edge. A window on the left monitor survives only where that monitor
    // exists. With no monitors, or a size that would overflow, nothing is placed.
    for (const auto& c : cases) {
        EXPECT_EQ(fit_to_monitors(c.s, c.monitors), c.expected) << format_window_state(c.s);
    }
}

struct WindowStateHost : ::testing::Test {
    test::TempDir dir;
    FakePlatform platform;
    std::filesystem::path file = dir.path() / "state" / "window-state.txt";
    void SetUp() override { ASSERT_TRUE(platform.create_window(main_window_config(), {}).ok()); }
};

TEST_F(WindowStateHost, SaveThenRestorePutsTheWindowBackMaximizedIfItWas) {
    platform.windows["main"].placement = Placement{120, 80, 1320, 900, true};
    // Placement stores edges while the file stores a size: 1320 - 120 gives a width of 1200, and
    // 900 - 80 gives a height of 820.
    save_window_state(platform, "main", file);
    EXPECT_EQ(test::read_text(file), "oru-window-state/1\n120 80 1200 820 1\n");

    FakePlatform next;
    ASSERT_TRUE(next.create_window(main_window_config(), {}).ok());
    restore_window_state(next, "main", file);
    const auto& w = next.windows["main"];
    EXPECT_EQ(w.placement.left, 120);
    EXPECT_EQ(w.placement.top, 80);
    EXPECT_EQ(w.placement.right, 1320);
    EXPECT_EQ(w.placement.bottom, 900);
    EXPECT_TRUE(w.maximized);
    // Restore sets placement and the maximized flag but leaves showing the window to the caller.
    EXPECT_FALSE(w.visible) << "restore never shows the window";
}

TEST_F(WindowStateHost, AWindowWithoutSizeLeavesTheOldFileAlone) {
    dir.write("state/window-state.txt", "oru-window-state/1\n1 2 300 400 0\n");
    platform.windows["main"].placement = Placement{10, 10, 500, 10, false};
    // Top equals bottom, so the height is zero; the save is skipped and the older file stays as it
    // was.
    save_window_state(platform, "main", file);
    EXPECT_EQ(test::read_text(file), "oru-window-state/1\n1 2 300 400 0\n");
}

TEST_F(WindowStateHost, StaleOrBadFilesAreIgnoredSilently) {
    test::DiagCapture diag;
    Placement before = platform.windows["main"].placement;
    // Off-screen, malformed and garbage files alike leave the placement untouched.
    for (const char* text : {"oru-window-state/1\n5000 5000 800 600 0\n", "oru-window-state/1\n1 2 3 4\n", "garbage"}) {
        dir.write("state/window-state.txt", text);
        restore_window_state(platform, "main", file);
        EXPECT_EQ(platform.windows["main"].placement.left, before.left) << text;
        EXPECT_FALSE(platform.windows["main"].maximized);
    }
    restore_window_state(platform, "main", dir.path() / "missing.txt");
    // A missing file is no error either: none of these cases writes a diagnostic.
    EXPECT_TRUE(diag.lines.empty());
}

TEST_F(WindowStateHost, RestoreSaturatesTheRightEdge) {
    platform.monitor_list = {{INT32_MAX - 2000, 0, 1920, 1040}};
    // 2147483000 + 1000 is past INT32_MAX, so the right edge is clamped to INT32_MAX instead of
    // wrapping to a negative number.
    dir.write("state/window-state.txt", "oru-window-state/1\n2147483000 0 1000 500 0\n");
    restore_window_state(platform, "main", file);
    EXPECT_EQ(platform.windows["main"].placement.left, 2147483000);
    EXPECT_EQ(platform.windows["main"].placement.right, INT32_MAX);
}

TEST_F(WindowStateHost, AFailedWriteWritesOneDiagnosticLine) {
    test::DiagCapture diag;
    dir.write("blocker", "a file where the state folder should be");
    // A file stands where the state folder would be created, so the write has to fail.
    save_window_state(platform, "main", dir.path() / "blocker" / "window-state.txt");
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_TRUE(diag.lines[0].starts_with("oru-native-shell: the window state was not saved: ")) << diag.lines[0];
    // The failure is reported on exactly one complete line with a fixed prefix.
    EXPECT_TRUE(diag.lines[0].ends_with("\n"));
}

}  // namespace
}  // namespace oru::shell
