/*
 * Drives Host against FakePlatform, which records created windows, init scripts, posted messages,
 * opened links and callbacks instead of showing anything. The fixture builds options with a fixed
 * description and update hooks that log into update_calls, and start points the platform's data
 * folder into a temporary directory before running the host. Tests then fire the callbacks the
 * host registered with the fake (navigation, new window, page load, close, invoke) and check how
 * the host answered.
 */
#include "lib/host.h"

#include <gtest/gtest.h>

#include "fake/fake_platform.h"
#include "tests/support.h"

namespace oru::shell {
namespace {
namespace fs = std::filesystem;

struct HostFixture : ::testing::Test {
    test::TempDir dir;
    FakePlatform platform;
    test::MemoryAssets assets{{{"index.html", "<p>page</p>"}}, "/*boot script*/"};
    std::vector<std::string> update_calls;
    std::unique_ptr<Host> host;

    // The page check replies synchronously with a fixed JSON answer, so invoke results are seen at
    // once.
    HostOptions options() {
        HostOptions o;
        o.description = HostDescription{"linux", "0.1.0", "0.1.0", "site"};
        o.updates.setup = [this](const std::string& label) { update_calls.push_back("setup " + label); };
        o.updates.check_for_page = [this](InvokeReply reply) {
            update_calls.push_back("page check");
            reply(true, R"({"outcome":"current","version":"0.1.0"})");
        };
        return o;
    }
    void start(const std::vector<std::string>& args = {}) {
        // Set before the host is built; the host's state directory is this folder plus the
        // application's own folder.
        platform.data_dir = dir.path() / "share";
        host = std::make_unique<Host>(platform, assets.table, options());
        ASSERT_TRUE(host->run(args).ok());
    }
    // Calls the navigation callback the host gave that window; at() throws for a label never
    // created, and gesture defaults to true.
    Decision navigate(const std::string& label, const std::string& url, bool gesture = true) {
        return platform.windows.at(label).callbacks.navigation({url, gesture});
    }
};

TEST_F(HostFixture, StartUpRegistersTheBootScriptAndShowsTheMainWindowThenTheUpdates) {
    start();
    ASSERT_EQ(platform.init_scripts.size(), 1u);
    EXPECT_EQ(platform.init_scripts[0].first, "oru-boot");
    // The description line is prepended to the boot script text in the single registered script.
    EXPECT_EQ(platform.init_scripts[0].second,
              description_line({"linux", "0.1.0", "0.1.0", "site"}) + "/*boot script*/");
    ASSERT_EQ(platform.created, std::vector<std::string>{"main"});
    const auto& main = platform.windows["main"];
    EXPECT_EQ(main.config.title, "ORU Writer");
    EXPECT_EQ(main.config.start_page, "index.html");
    EXPECT_EQ(main.config.width, 1200);
    EXPECT_EQ(main.config.min_height, 400);
    EXPECT_TRUE(main.visible);
    // The update setup runs once, for the main window, after it was shown.
    EXPECT_EQ(update_calls, std::vector<std::string>{"setup main"});
    EXPECT_EQ(host->state_directory(), dir.path() / "share" / "com.orucloud.writer");

    // platform.assets is the asset handler the host registered; the root serves the start page
    // with the policy header first.
    Response r = platform.assets("/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "<p>page</p>");
    EXPECT_EQ(r.headers[0].first, "Content-Security-Policy");
}

TEST_F(HostFixture, WithoutAMainWindowEntrySetupFailsAndNoWindowIsShown) {
    HostOptions o = options();
    // A window list with no "main" entry makes run fail before any window exists or any update
    // setup runs.
    o.windows = {WindowConfig{"other", "x", "index.html", 100, 100, 10, 10}};
    Host h(platform, assets.table, o);
    Status st = h.run({});
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(platform.windows.empty());
    EXPECT_TRUE(update_calls.empty());
}

TEST_F(HostFixture, ABadDescriptionValueStopsStartUpBeforeAnyRegistration) {
    HostOptions o = options();
    // A space in the version makes run throw invalid_argument before the platform runs or any
    // script is registered.
    o.description.version = "0.1.0 beta";
    Host h(platform, assets.table, o);
    EXPECT_THROW(h.run({}), std::invalid_argument);
    EXPECT_FALSE(platform.ran);
    EXPECT_TRUE(platform.init_scripts.empty());
}

TEST_F(HostFixture, WindowStateIsRestoredBeforeShowAndSavedOnClose) {
    // Left 40, top 30, width 900, height 700; so the restored right edge is 40 + 900 = 940.
    dir.write("share/com.orucloud.writer/window-state.txt", "oru-window-state/1\n40 30 900 700 0\n");
    start();
    auto& main = platform.windows["main"];
    EXPECT_EQ(main.placement.left, 40);
    EXPECT_EQ(main.placement.right, 940);
    // Shown exactly once, after the placement was applied.
    EXPECT_EQ(main.show_calls, 1);
    // Edges 50 to 850 and 60 to 660 are saved as width 800 and height 600.
    main.placement = Placement{50, 60, 850, 660, false};
    platform.close("main");
    EXPECT_EQ(test::read_text(dir.path() / "share/com.orucloud.writer/window-state.txt"),
              "oru-window-state/1\n50 60 800 600 0\n");
}

// With no data folder set, the window is shown but gets no close handler and the host has no state
// directory.
TEST_F(HostFixture, WithoutAStateDirectoryTheWindowIsOnlyShown) {
    host = std::make_unique<Host>(platform, assets.table, options());
    ASSERT_TRUE(host->run({}).ok());
    EXPECT_TRUE(platform.windows["main"].visible);
    EXPECT_FALSE(platform.windows["main"].on_close);
    EXPECT_FALSE(host->state_directory());
}

TEST_F(HostFixture, LeftoversOfAPortableUpdateAreDeletedAndErrorsIgnored) {
    auto exe = dir.write("bin/oru-writer", "exe");
    dir.write("bin/oru-writer.old", "old");
    // The new copy is a folder with contents, so removing it as a file fails; the test expects
    // that failure to go unreported.
    fs::create_directories(dir.path() / "bin/oru-writer.new/inside");  // cannot be removed as a file
    dir.write("bin/oru-writer.new/inside/x", "x");
    platform.exe = exe;
    test::DiagCapture diag;
    start();
    EXPECT_FALSE(fs::exists(dir.path() / "bin/oru-writer.old"));
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_TRUE(platform.windows["main"].visible);
    EXPECT_TRUE(diag.lines.empty());
}

TEST_F(HostFixture, LaunchFilesGoToTheMainPageOnceInOneMessage) {
    auto a = dir.write("a.docx", "A");
    auto b = dir.write("b.md", "B");
    fs::create_directories(dir.path() / "folder");
    // A file, a missing file, a folder and a file: only the two existing files survive, in
    // command-line order.
    start({a.string(), (dir.path() / "c.odt").string(), (dir.path() / "folder").string(), b.string()});
    EXPECT_TRUE(platform.messages.empty()) << "nothing before the page has loaded";
    platform.page_load("doc-0", "oru://localhost/index.html");
    // Loads in document windows never trigger delivery.
    EXPECT_TRUE(platform.messages.empty()) << "document windows never receive launch files";
    platform.page_load("main", "oru://localhost/index.html");
    ASSERT_EQ(platform.messages.size(), 1u);
    const auto& m = platform.messages[0];
    EXPECT_EQ(m.label, "main");
    // The JSON holds only the marker; names and tokens travel beside it, and each token maps back
    // to the canonical path in launch_files.
    EXPECT_EQ(m.json, R"({"oru":"launch/1"})");
    ASSERT_EQ(m.files.size(), 2u);
    EXPECT_EQ(m.files[0].name, "a.docx");
    EXPECT_EQ(m.files[1].name, "b.md");
    EXPECT_EQ(host->launch_files().find(m.files[1].token), fs::canonical(b));
    platform.page_load("main", "oru://localhost/index.html");
    // A second load of the main page sends nothing: delivery happens once.
    EXPECT_EQ(platform.messages.size(), 1u) << "a reload delivers nothing";
}

TEST_F(HostFixture, NoLaunchFilesMeansNoMessage) {
    start({"--flag", "/no/such/file"});
    platform.page_load("main", "oru://localhost/index.html");
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HostFixture, AFailedDeliveryIsLostWithOneLine) {
    auto a = dir.write("a.docx", "A");
    start({a.string()});
    // The failed post consumes the files: the next successful load still sends nothing, and
    // exactly one diagnostic line is written.
    platform.fail_post_message = "web view gone";
    test::DiagCapture diag;
    platform.page_load("main", "oru://localhost/index.html");
    platform.fail_post_message.clear();
    platform.page_load("main", "oru://localhost/index.html");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(diag.lines, std::vector<std::string>{"oru-native-shell: the launch files were not delivered: web view gone\n"});
}

TEST_F(HostFixture, NavigationDecisions) {
    start();
    // The application origin and the help host load in the view; outside web and mail addresses
    // are refused and handed to the system only with a gesture; about, data and blob addresses
    // stay; file, javascript and an address with an empty host are refused and never opened.
    struct Case {
        std::string url;
        bool gesture;
        Decision decision;
        bool opened;
    } cases[] = {
        {"oru://localhost/index.html", false, Decision::allow, false},
        {"https://oru.localhost/help/en.html", false, Decision::allow, false},
        {"https://example.org/", true, Decision::refuse, true},
        {"mailto:a@example.org", true, Decision::refuse, true},
        {"https://example.org/", false, Decision::refuse, false},
        {"about:blank", false, Decision::allow, false},
        {"data:text/plain,x", false, Decision::allow, false},
        {"blob:oru://localhost/abc", false, Decision::allow, false},
        {"file:///etc/passwd", true, Decision::refuse, false},
        {"javascript:alert(1)", true, Decision::refuse, false},
        {"https:///x", true, Decision::refuse, false},
    };
    for (const auto& c : cases) {
        platform.opened.clear();
        EXPECT_EQ(navigate("main", c.url, c.gesture), c.decision) << c.url;
        EXPECT_EQ(platform.opened.size(), c.opened ? 1u : 0u) << c.url;
    }
    // Navigation decisions never create windows.
    EXPECT_EQ(platform.created.size(), 1u);
}

TEST_F(HostFixture, AFailedOutsideOpenWritesOneLine) {
    start();
    platform.fail_open_external = "no handler";
    test::DiagCapture diag;
    // A failed outside open still refuses the navigation and writes one line with the reason in
    // parentheses.
    EXPECT_EQ(navigate("main", "https://example.org/", true), Decision::refuse);
    EXPECT_EQ(diag.lines, std::vector<std::string>{"oru-native-shell: the link was not opened (no handler)\n"});
}

TEST_F(HostFixture, NewWindowsAreDocumentWindowsWithFreshLabels) {
    start();
    // new_window only schedules the creation; drain runs the scheduled work so the window exists
    // afterwards.
    auto request = [&](const std::string& label, const std::string& url) {
        platform.windows.at(label).callbacks.new_window({url, true});
        platform.drain();
    };
    request("main", "oru://localhost/index.html?open=1");
    request("main", "oru://localhost/index.html?open=2");
    EXPECT_EQ(platform.created, (std::vector<std::string>{"main", "doc-0", "doc-1"}));
    // Document windows take the requested address as their start page and the main window's size.
    EXPECT_EQ(platform.windows["doc-0"].config.start_page, "oru://localhost/index.html?open=1");
    EXPECT_TRUE(platform.windows["doc-1"].visible);
    EXPECT_EQ(platform.windows["doc-1"].config.width, 1200);
    platform.close("doc-0");
    request("doc-1", "oru://localhost/index.html");
    // Closing doc-0 does not free its label for reuse; the next request gets doc-2.
    EXPECT_EQ(platform.created.back(), "doc-2");

    request("main", "https://example.org/");
    request("main", "about:blank");
    // Outside addresses are handed to the system, about: addresses are dropped, and neither
    // creates a window.
    EXPECT_EQ(platform.created.size(), 4u) << "outside and about: addresses create no window";
    EXPECT_EQ(platform.opened, std::vector<std::string>{"https://example.org/"});

    // The document windows decide their navigations like the main window.
    EXPECT_EQ(navigate("doc-2", "file:///etc/passwd"), Decision::refuse);
}

TEST_F(HostFixture, DocumentWindowLabelsSkipThoseInUseAndFailuresAreReported) {
    start();
    // A label already in use is skipped, so the host's next document window is doc-1.
    ASSERT_TRUE(platform.create_window(WindowConfig{"doc-0", "t", "x", 1, 1, 1, 1}, {}).ok());
    host->create_document_window("oru://localhost/");
    EXPECT_EQ(platform.created.back(), "doc-1");

    test::DiagCapture diag;
    platform.fail_create_window = "out of memory";
    host->create_document_window("oru://localhost/");
    // With the loop gone, scheduling from the new-window callback fails and is reported instead of
    // creating anything.
    platform.loop_gone = true;
    platform.windows.at("main").callbacks.new_window({"oru://localhost/", true});
    EXPECT_EQ(diag.lines, (std::vector<std::string>{"oru-native-shell: the new window was not created: out of memory\n",
                                                    "oru-native-shell: the new window was not scheduled: the event loop is gone\n"}));
}

TEST_F(HostFixture, InvokeRoutesTheUpdateCommandAndRefusesUnknownOnes) {
    start();
    std::vector<std::pair<bool, std::string>> replies;
    auto reply = [&](bool ok, std::string json) { replies.emplace_back(ok, json); };
    // Commands are routed by name; an unknown one is answered with ok false.
    platform.invoke("main", "oru_check_update", "{}", reply);
    platform.invoke("main", "rm_rf", "{}", reply);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], (std::pair<bool, std::string>{true, R"({"outcome":"current","version":"0.1.0"})"}));
    EXPECT_FALSE(replies[1].first);
    EXPECT_EQ(update_calls.back(), "page check");
}

TEST(LargeStack, RunsOnAThreadWithEightMebibytesAndPassesErrorsOn) {
    std::size_t used = 0;
    // run_on_large_stack runs the function on a thread whose stack is at least 8u << 20 = 8388608
    // bytes and rethrows its exception to the caller.
    ASSERT_TRUE(run_on_large_stack([&] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &used);
        pthread_attr_destroy(&attr);
    }));
    EXPECT_GE(used, 8u << 20);
    EXPECT_THROW(run_on_large_stack([] { throw std::runtime_error("context"); }), std::runtime_error);
}

}  // namespace
}  // namespace oru::shell
