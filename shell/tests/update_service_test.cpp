/*
 * Checks the update service against a fake platform and an in-memory table of URL answers in place
 * of a network. The fixture builds an UpdateEnv whose hooks fetch from `routes`, record process
 * starts in `started` and exits in `exits`, and read the time from `clock`. `check` starts a check
 * and runs the fake event loop until the outcome arrives, the question dialogs being answered from
 * `platform.answers`. Separate tests cover the update target chosen from an executable's folder
 * and the step-by-step file replacement.
 */
#include "update/update_service.h"

#include <gtest/gtest.h>

#include <future>

#include "fake/fake_platform.h"
#include "tests/signer.h"
#include "tests/support.h"
#include "update/update_state.h"

namespace oru::shell {
namespace {
namespace fs = std::filesystem;

// Each test gets a fresh fixture, so routes, recorded starts and exits, and the temporary folder
// start empty.
struct UpdateFixture : ::testing::Test {
    test::TempDir dir;
    test::Signer signer;
    FakePlatform platform;
    // A URL with no entry makes the fetch throw "could not connect to <url>", the message the
    // failed-check test expects.
    std::map<std::string, HttpResult> routes;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    std::vector<int> exits;
    // When not empty, every process start fails with this text.
    std::string fail_start;
    // What the service's clock returns; tests compare last_check to it or to values near it.
    std::uint64_t clock = 1700000000;
    // The bytes published at the download URL; a successful portable update leaves exactly these
    // in `exe`.
    Bytes payload = to_bytes("#!/bin/sh\necho new\n");
    fs::path exe;
    std::unique_ptr<UpdateService> service;

    // The window created here is "main", which appears as the owner of dialogs shown while the
    // event loop runs.
    void SetUp() override {
        exe = dir.write("app/oru-writer", "OLD");
        platform.exe = exe;
        ASSERT_TRUE(platform.create_window(main_window_config(), {}).ok());
    }
    // Without state, state_dir stays empty, and the tests then expect nothing to be saved.
    UpdateEnv env(bool with_state = true) {
        UpdateEnv e;
        e.platform = &platform;
        if (with_state) e.state_dir = dir.path() / "state";
        e.make_updater = [this](const std::string& target) {
            UpdaterSettings s;
            s.pubkey = signer.pubkey();
            s.endpoints = {"https://updates.test/latest.json"};
            // The running version is always "0.1.0", and fetches are answered from `routes`
            // instead of the network.
            return std::make_unique<Updater>(s, "0.1.0", target, [this, target](const std::string& url, const std::vector<std::string>&, std::size_t) {
                auto it = routes.find(url);
                if (it == routes.end()) throw std::runtime_error("could not connect to " + url);
                return it->second;
            });
        };
        e.start_process = [this](const fs::path& p, const std::vector<std::string>& args) {
            if (!fail_start.empty()) return Status::fail(fail_start);
            started.emplace_back(p.string(), args);
            return Status{};
        };
        e.exit_process = [this](int status) { exits.push_back(status); };
        e.now = [this] { return clock; };
        return e;
    }
    void make(bool with_state = true) { service = std::make_unique<UpdateService>(env(with_state)); }
    // Signs the payload with a trusted comment naming `version` and publishes a manifest whose
    // only platform entry is `target`; publish("0.2.0") thus offers 0.2.0 to a copy at 0.1.0.
    void publish(const std::string& version, const std::string& target = "linux-x86_64-portable") {
        std::string sig = signer.sign(payload, "timestamp:1\tfile:oru-writer\tversion:" + version);
        routes["https://updates.test/latest.json"] = {200, to_bytes(R"({"version":")" + version + R"(","platforms":{")" + target +
                                                                  R"(":{"url":"https://updates.test/dl","signature":")" + sig + R"("}}})")};
        routes["https://updates.test/dl"] = {200, payload};
    }
    // Runs a check on a worker thread while this thread plays the event loop (the dialogs).
    UpdateOutcome check(UpdateMode mode) {
        std::promise<UpdateOutcome> result;
        auto future = result.get_future();
        service->start(mode, [&](UpdateOutcome o) { result.set_value(o); });
        EXPECT_TRUE(platform.drain_until([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return future.get();
    }
    UpdateState state() { return read_update_state(dir.path() / "state"); }
};

TEST_F(UpdateFixture, NoNewerVersion) {
    make();
    publish("0.1.0");
    // Both quiet modes end "current" and show nothing, yet still move last_check.
    for (auto mode : {UpdateMode::page, UpdateMode::automatic}) {
        auto o = check(mode);
        EXPECT_EQ(o.json(), R"({"outcome":"current","version":"0.1.0"})");
    }
    EXPECT_TRUE(platform.dialogs.empty()) << "page and automatic checks show no up-to-date dialog";
    EXPECT_EQ(state().last_check, clock);
    // Only a check from the menu reports "up to date", in an information dialog owned by "main".
    check(UpdateMode::menu);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].text, "ORU Writer is up to date (version 0.1.0).");
    EXPECT_EQ(platform.dialogs[0].caption, "ORU Writer — update");
    EXPECT_EQ(platform.dialogs[0].owner, "main");
    EXPECT_EQ(platform.dialogs[0].kind, DialogKind::information);
}

// No route is published, so fetching the manifest throws: page mode writes one diagnostic line,
// menu mode shows an error dialog, and last_check stays 0.
TEST_F(UpdateFixture, AFailedCheckKeepsLastCheckAndSpeaksByMode) {
    make();
    test::DiagCapture diag;
    EXPECT_EQ(check(UpdateMode::page).json(), R"({"outcome":"failed"})");
    EXPECT_TRUE(platform.dialogs.empty());
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_EQ(diag.lines[0], "oru-native-shell: the update check failed: could not connect to https://updates.test/latest.json\n");
    EXPECT_EQ(check(UpdateMode::menu).outcome, "failed");
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].text, "The update check failed:\ncould not connect to https://updates.test/latest.json");
    EXPECT_EQ(platform.dialogs[0].kind, DialogKind::error);
    EXPECT_EQ(state().last_check, 0u);
}

TEST_F(UpdateFixture, DecliningStillMovesLastCheck) {
    make();
    publish("0.2.0");
    // With no prepared answer the question ends as "declined", and the file keeps "OLD".
    auto o = check(UpdateMode::page);
    EXPECT_EQ(o.json(), R"({"outcome":"declined","version":"0.2.0"})");
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].kind, DialogKind::question);
    EXPECT_EQ(platform.dialogs[0].text,
              "A new version of ORU Writer is available: 0.2.0 (you have 0.1.0).\n\nReplace this file with the new "
              "version now? ORU Writer will restart.\n\nUpdate checks are set in the window menu (right-click the title bar).");
    EXPECT_EQ(state().last_check, clock);
    EXPECT_EQ(test::read_text(exe), "OLD");
}

TEST_F(UpdateFixture, OneCheckAtATime) {
    make();
    publish("0.2.0");
    std::promise<UpdateOutcome> first;
    auto first_done = first.get_future();
    service->start(UpdateMode::automatic, [&](UpdateOutcome o) { first.set_value(o); });
    // The first check waits for the user's answer; meanwhile the others are busy.
    ASSERT_TRUE(platform.drain_until([&] { return !platform.dialogs.empty(); }));
    EXPECT_TRUE(service->busy());
    // A busy answer comes back at once and shows no dialog.
    EXPECT_EQ(service->check(UpdateMode::menu).json(), R"({"outcome":"busy"})");
    EXPECT_EQ(service->check(UpdateMode::page).outcome, "busy");
    EXPECT_EQ(platform.dialogs.size(), 1u) << "busy shows nothing";
    EXPECT_EQ(first_done.get().outcome, "declined");
    EXPECT_FALSE(service->busy());
}

TEST_F(UpdateFixture, PortableCopyIsReplacedAndRestarted) {
    // Mode 0750, which the replacement must carry over.
    fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    make();
    publish("0.2.0");
    platform.answers = {true};
    auto o = check(UpdateMode::menu);
    EXPECT_EQ(o.outcome, "installed");
    EXPECT_EQ(test::read_text(exe), "#!/bin/sh\necho new\n");
    EXPECT_FALSE(fs::exists(dir.path() / "app/oru-writer.new"));
    EXPECT_FALSE(fs::exists(dir.path() / "app/oru-writer.old"));
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec)
        << "the new executable keeps the old one's mode";
    // One restart of the same path without arguments, then exit status 0.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, exe.string());
    EXPECT_TRUE(started[0].second.empty());
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(UpdateFixture, ANewVersionThatCannotBeStartedFailsTheInstallAndTheProcessGoesOn) {
    make();
    publish("0.2.0");
    // The replacement succeeds but the restart fails, so the process must not exit or quit.
    fail_start = "exec format error";
    platform.answers = {true};
    EXPECT_EQ(check(UpdateMode::page).json(), R"({"outcome":"installFailed"})");
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[1].text,
              "The update could not be installed:\nexec format error\n\nORU Writer stays on its current version.");
    EXPECT_EQ(platform.dialogs[1].kind, DialogKind::error);
    EXPECT_EQ(test::read_text(exe), "#!/bin/sh\necho new\n") << "the file was replaced before the restart failed";
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(platform.quit_called);
    EXPECT_FALSE(service->busy());
}

TEST_F(UpdateFixture, WithoutAnEventLoopTheQuestionIsAskedFromTheCheckWithoutOwner) {
    make();
    publish("0.2.0");
    // With the loop gone, check() is called on this thread and shows the question itself, owned by
    // no window.
    platform.loop_gone = true;
    platform.answers = {false};
    // No event loop to post to: the check itself shows the dialog, owned by no window.
    EXPECT_EQ(service->check(UpdateMode::menu).json(), R"({"outcome":"declined","version":"0.2.0"})");
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].owner, "");
    EXPECT_EQ(platform.dialogs[0].kind, DialogKind::question);
}

TEST_F(UpdateFixture, AReplacementThatCannotBeWrittenKeepsTheOldExecutable) {
    make();
    publish("0.2.0");
    // A folder at the ".new" name makes writing the replacement fail before the old file is
    // touched.
    fs::create_directories(dir.path() / "app/oru-writer.new/blocked");  // the ".new" name is taken by a folder
    platform.answers = {true};
    EXPECT_EQ(check(UpdateMode::page).outcome, "installFailed");
    EXPECT_EQ(test::read_text(exe), "OLD");
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_TRUE(platform.dialogs[1].text.starts_with("The new version could not replace this file:\n")) << platform.dialogs[1].text;
    EXPECT_TRUE(platform.dialogs[1].text.ends_with("It can still be downloaded from https://orucloud.com/writer/download."));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(exits.empty());
}

TEST_F(UpdateFixture, ABadSignatureFailsTheInstall) {
    make();
    publish("0.2.0");
    // The manifest still carries the signature over `payload`, so these other bytes fail
    // verification.
    routes["https://updates.test/dl"] = {200, to_bytes("something else")};
    platform.answers = {true};
    EXPECT_EQ(check(UpdateMode::automatic).json(), R"({"outcome":"installFailed"})");
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[1].text,
              "The update could not be installed:\nthe signature does not match the download\n\nORU Writer stays on its current version.");
    EXPECT_EQ(test::read_text(exe), "OLD");
}

TEST_F(UpdateFixture, InstalledCopyRunsTheInstallerInPassiveMode) {
    // An uninstaller beside the executable makes the copy count as installed, so the nsis entry is
    // the one published.
    dir.write("app/uninstall.exe", "");
    make();
    publish("0.2.0", "linux-x86_64-nsis");
    platform.answers = {true};
    EXPECT_EQ(check(UpdateMode::menu).outcome, "installed");
    EXPECT_TRUE(platform.dialogs[0].text.find("Install it now? ORU Writer will close and restart.") != std::string::npos);
    ASSERT_EQ(started.size(), 1u);
    // The downloaded installer is started with "/P", from a path other than `exe`, which stays
    // unchanged.
    EXPECT_EQ(started[0].second, std::vector<std::string>{"/P"});
    EXPECT_EQ(test::read_text(started[0].first), "#!/bin/sh\necho new\n");
    EXPECT_EQ(test::read_text(exe), "OLD") << "the installer, not the host, replaces the program";
    // Removes the installer's folder so the second round starts clean.
    fs::remove_all(fs::path(started[0].first).parent_path());

    // Second round: the installer cannot start, and the install fails with that reason.
    fail_start = "permission denied";
    started.clear();
    platform.answers = {true};
    EXPECT_EQ(check(UpdateMode::menu).outcome, "installFailed");
    EXPECT_EQ(platform.dialogs.back().text, "The update could not be installed:\npermission denied\n\nORU Writer stays on its current version.");
}

TEST_F(UpdateFixture, FrenchDialogsFollowTheSystemLanguage) {
    // The language setting makes the texts French; the expectations below also show "FR" counts as
    // French and "fra" does not.
    platform.language = "fr_CA.UTF-8";
    make();
    publish("0.2.0");
    check(UpdateMode::page);
    EXPECT_EQ(platform.dialogs[0].caption, "ORU Writer — mise à jour");
    EXPECT_EQ(platform.dialogs[0].text,
              "Une nouvelle version de ORU Writer est disponible : 0.2.0 (vous avez la 0.1.0).\n\nRemplacer ce fichier par "
              "la nouvelle version maintenant ? ORU Writer redémarrera.\n\nLa recherche des mises à jour se règle dans le menu "
              "de la fenêtre (clic droit sur la barre de titre).");
    EXPECT_EQ(service->texts().menu_automatic(), "Rechercher automatiquement les mises à jour");
    EXPECT_FALSE(is_french("fra"));
    EXPECT_TRUE(is_french("FR"));
}

TEST_F(UpdateFixture, MenuItemsAndTheAutomaticSwitch) {
    // Automatic checks on, last check 100 s before `clock`: too recent for a check at setup.
    ASSERT_TRUE(write_update_state(dir.path() / "state", {true, clock - 100}));
    make();
    service->setup("main");
    auto& menu = platform.windows["main"].menu;
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].id, 0x1E10);
    EXPECT_EQ(menu[0].text, "Check for updates…");
    EXPECT_EQ(menu[1].id, 0x1E20);
    EXPECT_EQ(menu[1].text, "Check for updates automatically");
    EXPECT_TRUE(menu[1].checked);
    EXPECT_FALSE(service->busy()) << "checked 100 s ago: no start-up check";

    // Each toggle flips the checkmark and saves the switch, keeping last_check as it was.
    platform.windows["main"].menu_handler(0x1E20);
    EXPECT_FALSE(menu[1].checked);
    EXPECT_EQ(state(), (UpdateState{false, clock - 100}));
    platform.windows["main"].menu_handler(0x1E20);
    EXPECT_TRUE(menu[1].checked);
    EXPECT_EQ(state(), (UpdateState{true, clock - 100}));
}

TEST_F(UpdateFixture, ADueCheckStartsAtSetupAndWithoutStateEveryToggleShowsOff) {
    publish("0.1.0");
    // No state directory: setup runs a due check, then each toggle leaves the item unchecked and
    // no state folder is created.
    make(false);
    test::DiagCapture diag;
    service->setup("main");
    service->wait_idle();
    EXPECT_EQ(state().last_check, 0u) << "nothing is saved without a state directory";
    // Without a state directory nothing is saved: the switch reads "on" and cannot turn off.
    platform.windows["main"].menu_handler(0x1E20);
    EXPECT_FALSE(platform.windows["main"].menu[1].checked);
    platform.windows["main"].menu_handler(0x1E20);
    EXPECT_FALSE(platform.windows["main"].menu[1].checked);
    EXPECT_FALSE(fs::exists(dir.path() / "state"));
}

TEST_F(UpdateFixture, ADueCheckRunsAtSetupAndMovesLastCheck) {
    publish("0.1.0");
    // A last check later than `clock` still counts as due, and the check sets last_check back to
    // `clock`.
    ASSERT_TRUE(write_update_state(dir.path() / "state", {true, clock + 5000}));  // the clock was set back
    make();
    service->setup("main");
    service->wait_idle();
    EXPECT_EQ(state(), (UpdateState{true, clock}));
    // With automatic checks off, setup starts no check and the state stays as written.
    ASSERT_TRUE(write_update_state(dir.path() / "state", {false, 0}));
    service->setup("main");
    service->wait_idle();
    EXPECT_EQ(state(), (UpdateState{false, 0})) << "automatic checks off: none at start-up";
}

#if defined(__x86_64__)
// For "windows" on x86_64, the target gains "-nsis" once uninstall.exe sits beside the executable,
// and is "-portable" otherwise.
TEST(UpdateTarget, InstalledWhenTheUninstallerIsBeside) {
    test::TempDir dir;
    auto exe = dir.write("oru-writer", "x");
    EXPECT_EQ(update_target("windows", exe), "windows-x86_64-portable");
    dir.write("uninstall.exe", "");
    EXPECT_EQ(update_target("windows", exe), "windows-x86_64-nsis");
}
#endif

TEST(ReplaceExecutable, EveryFailedStepLeavesTheOldExecutableInPlaceAndNoLeftovers) {
    // Each pass makes a different step fail, and each must leave "OLD" with neither side file
    // behind.
    for (auto step : {ReplaceStep::write, ReplaceStep::move_aside, ReplaceStep::put_in_place}) {
        test::TempDir dir;
        auto exe = dir.write("bin/app", "OLD");
        Status st = replace_executable(exe, to_bytes("NEW"), step);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(test::read_text(exe), "OLD") << static_cast<int>(step);
        EXPECT_FALSE(fs::exists(dir.path() / "bin/app.new")) << static_cast<int>(step);
        EXPECT_FALSE(fs::exists(dir.path() / "bin/app.old")) << static_cast<int>(step);
    }
    test::TempDir dir;
    auto exe = dir.write("bin/app", "OLD");
    // A leftover ".old" from an earlier run must not stop a replacement, and is gone afterwards.
    dir.write("bin/app.old", "an older leftover");
    ASSERT_TRUE(replace_executable(exe, to_bytes("NEW")).ok());
    EXPECT_EQ(test::read_text(exe), "NEW");
    EXPECT_FALSE(fs::exists(dir.path() / "bin/app.old"));
}

}  // namespace
}  // namespace oru::shell
