// The GTK backend with the real page under a virtual display: the page loads from the embedded
// files with the boot script, launch files reach it as handles, outside links stay outside, the
// window state comes back, and document windows open for in-app new-window requests.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <nlohmann/json.hpp>

#include "gtk/gtk_platform.h"
#include "lib/assets.h"
#include "lib/host.h"
#include "lib/window_state.h"
#include "tests/support.h"

namespace oru::shell {
namespace {
namespace fs = std::filesystem;

// The function-local static runs gtk_init_check once per process; later calls reuse that first
// answer.
bool has_display() {
    static bool ok = gtk_init_check(nullptr, nullptr);
    return ok;
}

// Runs the main loop until `done` holds or the time is up.
bool spin_until(const std::function<bool()>& done, int seconds = 20) {
    // A steady clock, so changes to the wall clock neither shorten nor stretch the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // done is tested before the deadline, so a condition that is already true returns true at
    // once.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // With FALSE this never blocks: it dispatches at most one ready source and returns.
        g_main_context_iteration(nullptr, FALSE);
        // Sleeping 2 ms only when nothing is pending keeps the loop from spinning the CPU while
        // waiting on WebKit or a worker thread.
        if (!g_main_context_pending(nullptr)) g_usleep(2000);
    }
    return true;
}

// Runs an async function body in the page and returns its JSON result (or "error: ...").
std::string page_eval(WebKitWebView* view, const std::string& body) {
    // The callback writes into this stack object through the data pointer; page_eval spins until
    // done is set before it returns.
    struct Result {
        bool done = false;
        std::string text;
    } result;
    // The body is wrapped in an async arrow and its awaited result passed through JSON.stringify,
    // so the text that comes back is JSON and the body must use return to yield anything: "return
    // 1;" gives 1 and "return typeof launchQueue;" gives "\"object\"".
    webkit_web_view_call_async_javascript_function(
        view, ("return JSON.stringify(await (async () => {" + body + "})());").c_str(), -1, nullptr, nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* r = static_cast<Result*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
            // On failure the text is "error: " plus the message, or "?" when no GError came back;
            // the error is freed here.
            if (!value) {
                r->text = std::string("error: ") + (error ? error->message : "?");
                if (error) g_error_free(error);
            } else {
                // The converted string is freed with g_free and the JSCValue reference dropped
                // once its text is copied.
                char* s = jsc_value_to_string(value);
                r->text = s ? s : "";
                g_free(s);
                g_object_unref(value);
            }
            r->done = true;
        },
        &result);
    spin_until([&] { return result.done; });
    return result.text;
}

// Each test gets a temporary folder, a GtkPlatform built in SetUp and a Host built in start;
// opened and loads record what the platform reports, so assertions read them after spinning the
// loop.
struct GtkHost : ::testing::Test {
    test::TempDir dir;
    // A page of our own with the real boot script, for what the writer's page would interfere with.
    test::MemoryAssets plain_page{{{"index.html", "<!doctype html><title>t</title><p>plain"}},
                                  std::string(embedded_assets().boot_script)};
    // Addresses handed to the system's handler, in order.
    std::vector<std::string> opened;
    // One entry per finished page load: the window label, a space, then the address.
    std::vector<std::string> loads;
    std::unique_ptr<GtkPlatform> platform;
    std::unique_ptr<Host> host;

    void SetUp() override {
        // Without a display the whole test is skipped before any platform exists.
        if (!has_display()) GTEST_SKIP() << "no display (run under xvfb-run)";
        // Points the data home into the temporary folder, so window state lands there; the
        // window-state test builds its path from this.
        setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
        GtkPlatformOptions o;
        // Replaces the system handler: the address is only recorded and success reported, so
        // nothing leaves the test.
        o.open_external = [this](const std::string& url) {
            opened.push_back(url);
            return Status{};
        };
        platform = std::make_unique<GtkPlatform>(o);
    }
    // files defaults to nullopt, meaning no launch files; assets default to the real embedded
    // page.
    void start(std::optional<std::vector<fs::path>> files = std::nullopt, const AssetTable& assets = embedded_assets()) {
        HostOptions options;
        options.description = build_description(options.identity);
        // The update command answers from a worker thread, as the real check does.
        options.updates.check_for_page = [](InvokeReply reply) {
            // The reply comes from a detached thread, so the invoke bridge must accept answers
            // from off the main loop.
            std::thread([reply] { reply(true, R"({"outcome":"declined","version":"0.2.0"})"); }).detach();
        };
        host = std::make_unique<Host>(*platform, assets, options);
        // The launch files are set before registering and setting up, so they are pending when the
        // first load arrives.
        host->set_pending_launch_files(std::move(files));
        host->register_with_platform();
        // Record the loads, then pass them on to the host.
        platform->set_page_load_handler([this](const std::string& label, const std::string& url) {
            loads.push_back(label + " " + url);
            host->on_page_load(label, url);
        });
        ASSERT_TRUE(host->setup().ok());
        // Every test starts with the page already loaded; the first entry of loads is that load.
        ASSERT_TRUE(spin_until([&] { return !loads.empty(); })) << "the page never finished loading";
    }
};

TEST_F(GtkHost, ThePageLoadsFromTheEmbeddedFilesWithTheBootScript) {
    start();
    WebKitWebView* view = platform->web_view("main");
    // The main window's first load is the start page on the application scheme.
    EXPECT_EQ(loads[0], "main oru://localhost/index.html");
    // One evaluation gathers the boot script's globals; leaked checks that its helper does not
    // stay visible to the page.
    auto info = nlohmann::json::parse(page_eval(view, "return { info: globalThis.__oruNativeInfo, "
                                                      "queue: typeof launchQueue, sanity: globalThis.__fwSanity, "
                                                      "title: document.title, leaked: typeof createLaunchQueue };"));
    EXPECT_EQ(info["info"]["native"], true);
    EXPECT_EQ(info["info"]["version"], "0.1.0");
    EXPECT_EQ(info["info"]["channel"], "site");
    EXPECT_EQ(info["queue"], "object");
    EXPECT_EQ(info["sanity"]["allowJsonReplacer"], true);
    EXPECT_EQ(info["title"], "ORU Writer");
    EXPECT_EQ(info["leaked"], "undefined") << "the boot script leaves no helper globals";

    // Every response of the application origin carries the policy; WebKit enforces it.
    auto csp = nlohmann::json::parse(page_eval(view, R"(
        const r = await fetch('index.html');
        let inline = 'ran';
        try { new Function('return 1')(); } catch (e) { inline = 'blocked'; }
        return { csp: r.headers.get('content-security-policy'), nosniff: r.headers.get('x-content-type-options'),
                 type: r.headers.get('content-type'), eval: inline,
                 missing: (await fetch('no-such-file.js')).status };)"));
    // The header must equal the policy built from the embedded page's inline script hashes.
    EXPECT_EQ(csp["csp"], content_security_policy(embedded_assets().inline_script_hashes));
    EXPECT_EQ(csp["nosniff"], "nosniff");
    EXPECT_EQ(csp["type"], "text/html; charset=utf-8");
    // new Function is blocked because script-src allows 'wasm-unsafe-eval' but not general eval.
    EXPECT_EQ(csp["eval"], "blocked");
    EXPECT_EQ(csp["missing"], 404);

    // The invoke bridge: a host command's JSON answer resolves the page's call; an unknown one rejects.
    auto invoke = nlohmann::json::parse(page_eval(view, R"(
        const answer = await __oruShell.invoke('oru_check_update', {});
        let refused = '';
        try { await __oruShell.invoke('oru_no_such_command', {}); } catch (e) { refused = e.message; }
        return { answer, refused };)"));
    // The answer arrives from the worker thread yet resolves the page's promise with the parsed
    // JSON object.
    EXPECT_EQ(invoke["answer"], nlohmann::json::parse(R"({"outcome":"declined","version":"0.2.0"})"));
    EXPECT_EQ(invoke["refused"], "unknown command: oru_no_such_command");
}

TEST_F(GtkHost, LaunchFilesReachThePageAsHandlesThatReadAndWrite) {
    auto a = dir.write("docs/a.md", "# Launched\n");
    auto b = dir.write("docs/b.txt", "second");
    // A plain page with the real boot script: the writer's own page takes the launch queue itself.
    start(std::vector<fs::path>{a, b}, plain_page.table);
    WebKitWebView* view = platform->web_view("main");
    // The second handle is written in two chunks, text and then the bytes 0x6f 0x6b, replacing the
    // file's old content.
    auto got = nlohmann::json::parse(page_eval(view, R"(
        const params = await new Promise((resolve) => launchQueue.setConsumer(resolve));
        const [first, second] = params.files;
        const file = await first.getFile();
        const w = await second.createWritable();
        await w.write('replaced ');
        await w.write(new Uint8Array([0x6f, 0x6b]));
        await w.close();
        return { count: params.files.length, kind: first.kind, names: params.files.map((f) => f.name),
                 text: await file.text(), fileName: file.name, same: await first.isSameEntry(first),
                 other: await first.isSameEntry(second), perm: await first.queryPermission({ mode: 'readwrite' }),
                 json: JSON.stringify(params) };)"));
    EXPECT_EQ(got["count"], 2);
    EXPECT_EQ(got["kind"], "file");
    EXPECT_EQ(got["names"], nlohmann::json::array({"a.md", "b.txt"}));
    EXPECT_EQ(got["text"], "# Launched\n");
    EXPECT_EQ(got["fileName"], "a.md");
    EXPECT_EQ(got["same"], true);
    EXPECT_EQ(got["other"], false);
    EXPECT_EQ(got["perm"], "granted");
    // The serialised parameters must not contain any part of the temporary folder's path.
    EXPECT_EQ(got["json"].get<std::string>().find(dir.path().string()), std::string::npos) << "no path reaches the page";
    // "second" is replaced by "replaced " followed by "ok".
    EXPECT_EQ(test::read_text(b), "replaced ok");

    // A reload delivers nothing again.
    webkit_web_view_reload(view);
    // Waits for the reload's own load before asking the page again.
    ASSERT_TRUE(spin_until([&] { return loads.size() >= 2; }));
    // A consumer set after the reload is called 0 times within 300 ms, so the launch files were
    // delivered once only.
    auto again = page_eval(view, R"(
        let got = 0;
        launchQueue.setConsumer(() => { got++; });
        await new Promise((r) => setTimeout(r, 300));
        return got;)");
    EXPECT_EQ(again, "0");
}

TEST_F(GtkHost, OutsideLinksAreRefusedInTheViewAndNewWindowsAreDocumentWindows) {
    // A plain page of our own with the real boot script: the writer's page locks window.open away.
    start(std::nullopt, plain_page.table);
    WebKitWebView* view = platform->web_view("main");
    // Script run through the API counts as a user action: outside links go to the system's handler.
    for (const char* url : {"https://example.org/", "file:///etc/passwd", "mailto:a@example.org", "javascript:1"}) {
        page_eval(view, std::string("location.href = '") + url + "'; await new Promise((r) => setTimeout(r, 300)); return 1;");
        EXPECT_EQ(std::string(webkit_web_view_get_uri(view)), "oru://localhost/index.html") << url;
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/", "mailto:a@example.org"}));

    // window.open on the application origin makes a document window; outside it makes none.
    page_eval(view, "window.open('https://example.org/x'); return 1;");
    page_eval(view, "window.open('index.html?doc=1'); return 1;");
    // On timeout the recorded addresses are printed to show where the request went.
    ASSERT_TRUE(spin_until([&] { return platform->has_window("doc-0"); }, 5)) << testing::PrintToString(opened);
    ASSERT_TRUE(spin_until([&] { return loads.size() >= 2; }));
    // The document window's load keeps the requested query.
    EXPECT_EQ(loads[1], "doc-0 oru://localhost/index.html?doc=1");
    EXPECT_FALSE(platform->has_window("doc-1"));
    EXPECT_EQ(opened.back(), "https://example.org/x");
    // The document window also runs the boot script, so it has a launch queue.
    EXPECT_EQ(page_eval(platform->web_view("doc-0"), "return typeof launchQueue;"), "\"object\"");
}

TEST_F(GtkHost, TheWindowComesBackWhereItWasClosed) {
    // Data home, then the application's folder, then the state file, matching the environment set
    // in SetUp.
    fs::path file = dir.path() / "data" / "com.orucloud.writer" / "window-state.txt";
    // A header line, then left, top, width, height and a final flag.
    dir.write("data/com.orucloud.writer/window-state.txt", "oru-window-state/1\n70 50 900 640 0\n");
    start();
    GtkWindow* win = platform->gtk_window("main");
    // The position is applied through the window system, so it is polled rather than read once.
    ASSERT_TRUE(spin_until([&] {
        int x = 0, y = 0;
        gtk_window_get_position(win, &x, &y);
        return x == 70 && y == 50;
    }, 5));
    int w = 0, h = 0;
    gtk_window_get_size(win, &w, &h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 640);

    gtk_window_move(win, 120, 90);
    gtk_window_resize(win, 800, 600);
    ASSERT_TRUE(spin_until([&] {
        auto p = platform->placement("main");
        // right is the left edge plus the width: 120 + 800 = 920.
        return p && p->left == 120 && p->right == 920;
    }, 5));
    // The user closes the window: the close request saves its place.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(win))));
    gtk_main_do_event(event);
    gdk_event_free(event);
    // Saved as width 800 and height 600, derived from the edges 120 to 920 and 90 to 690.
    EXPECT_EQ(test::read_text(file), "oru-window-state/1\n120 90 800 600 0\n");
}

TEST_F(GtkHost, TheUpdateItemsLiveInTheHeaderBarMenuAndKeepTheirCheckMark) {
    start(std::nullopt, plain_page.table);
    std::vector<int> chosen;
    bool automatic = true;
    // The second item is a check item that starts checked, as the assertion below confirms.
    ASSERT_TRUE(platform
                    ->add_menu_items("main", {{0x1E10, "Check for updates…", false, false},
                                              {0x1E20, "Check for updates automatically", true, true}},
                                     [&](int id) {
                                         chosen.push_back(id);
                                         // The assignment inside the call flips automatic first,
                                         // so the mark is set to the new value.
                                         if (id == 0x1E20) platform->set_menu_item_checked("main", id, automatic = !automatic);
                                     })
                    .ok());
    GtkWidget* now = platform->menu_item("main", 0x1E10);
    GtkWidget* toggle = platform->menu_item("main", 0x1E20);
    ASSERT_TRUE(now && toggle);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(toggle)), "Check for updates automatically");
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(toggle)));
    gtk_menu_item_activate(GTK_MENU_ITEM(now));
    gtk_menu_item_activate(GTK_MENU_ITEM(toggle));
    EXPECT_EQ(chosen, (std::vector<int>{0x1E10, 0x1E20}));
    // The mark shows what the handler set through set_menu_item_checked.
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(toggle))) << "the mark follows what the handler set";
    gtk_menu_item_activate(GTK_MENU_ITEM(toggle));
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(toggle)));
    // Three activations and three entries: setting the mark inside the handler does not call it
    // again.
    EXPECT_EQ(chosen.size(), 3u) << "setting the mark does not call the handler again";
}

}  // namespace
}  // namespace oru::shell
