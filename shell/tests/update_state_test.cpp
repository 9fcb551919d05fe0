/*
 * Tests the update-state file: its text form (a version header, then "automatic" and "last-check"
 * lines), how the parser falls back to the default state, the start-up rule that decides whether
 * an automatic check is due, and reading and writing the file inside a state folder.
 */
#include "update/update_state.h"

#include <gtest/gtest.h>

#include "tests/support.h"

namespace oru::shell {
namespace {

TEST(UpdateStateFile, FormatAndParse) {
    // The flag is written as a digit and the time as a plain decimal count, each line ending in
    // "\n" even where the input used "\r\n".
    EXPECT_EQ(format_update_state({false, 1700000000}), "oru-update-state/1\nautomatic 0\nlast-check 1700000000\n");
    struct Case {
        std::string text;
        UpdateState expected;
    } cases[] = {
        {"oru-update-state/1\nautomatic 0\nlast-check 1700000000\n", {false, 1700000000}},
        {"oru-update-state/1\r\nautomatic 0\r\nlast-check 12\r\n", {false, 12}},
        {"oru-update-state/2\nautomatic 0\nlast-check 12\n", {true, 0}},
        {"", {true, 0}},
        {"oru-update-state/1\nautomatic yes\n", {true, 0}},
        {"oru-update-state/1\nautomatic \n", {true, 0}},
        {"oru-update-state/1\nautomatic\n", {true, 0}},
        {"oru-update-state/1\nlast-check -5\n", {true, 0}},
        {"oru-update-state/1\nlast-check +5\n", {true, 5}},
        {"oru-update-state/1\nlast-check +\n", {true, 0}},
        {"oru-update-state/1\nlast-check 18446744073709551615\n", {true, UINT64_MAX}},
        {"oru-update-state/1\nlast-check 18446744073709551616\n", {true, 0}},
        {"oru-update-state/1\nlast-check 5\nlast-check 7\nother 1\n", {true, 7}},
        {"oru-update-state/1\nlast-check 5\nlast-check x\n", {true, 0}},
    };
    // These cases show the parser's rules. A wrong header, an unreadable value or a missing value
    // throws away the whole file and gives {true, 0}. Unknown keys are skipped, and a repeated key
    // keeps its last value. "+5" reads as 5 but "-5" is refused. UINT64_MAX fits, while one more
    // overflows and is refused.
    for (const auto& c : cases) EXPECT_EQ(parse_update_state(c.text), c.expected) << c.text;
}

TEST(UpdateStateFile, StartUpDecision) {
    const std::uint64_t now = 1700000000;
    // A last check in the future also counts as due, so a clock set back cannot block checks.
    EXPECT_TRUE(automatic_check_due({true, 0}, now));
    EXPECT_TRUE(automatic_check_due({true, now + 1}, now));
    // The cut-off is exactly one day: a check 86400 seconds ago is due, one 86399 seconds ago is
    // not.
    EXPECT_TRUE(automatic_check_due({true, now - 86400}, now));
    EXPECT_FALSE(automatic_check_due({true, now - 86399}, now));
    // With automatic checks off, no timestamp makes a check due.
    EXPECT_FALSE(automatic_check_due({false, 0}, now));
}

TEST(UpdateStateFile, ReadAndWriteInTheStateDirectory) {
    test::TempDir dir;
    auto state = dir.path() / "new" / "com.orucloud.writer";
    // A missing file and a missing state folder (nullopt) both read as the default state.
    EXPECT_EQ(read_update_state(state), UpdateState{});
    // The "new" folder does not exist yet, so a successful write also creates the folders on the
    // way.
    ASSERT_TRUE(write_update_state(state, {false, 42}));
    EXPECT_EQ(read_update_state(state), (UpdateState{false, 42}));
    EXPECT_EQ(read_update_state(std::nullopt), UpdateState{});

    test::DiagCapture diag;
    dir.write("blocked", "x");
    // The state path is an existing file here, so the write fails and reports it on exactly one
    // diagnostic line.
    EXPECT_FALSE(write_update_state(dir.path() / "blocked", {true, 1}));
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_TRUE(diag.lines[0].starts_with("oru-native-shell: the update state was not saved: "));
}

}  // namespace
}  // namespace oru::shell
