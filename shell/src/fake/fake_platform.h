#pragma once
// A platform that records what the host asks of it and lets tests play the user and the page:
// windows are entries in a map, the event loop is a queue of posted closures run by the test.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace oru::shell {

struct FakeWindow {
    WindowConfig config;
    WindowCallbacks callbacks;
    std::function<void()> on_close;
    bool visible = false;
    bool maximized = false;
    // create_window overwrites this default, so it only holds for a FakeWindow built some other
    // way.
    Placement placement{0, 0, 800, 600, false};
    int show_calls = 0;
    std::vector<MenuItem> menu;
    // Each add_menu_items call replaces this handler, while its items are appended to menu.
    std::function<void(int)> menu_handler;
};

struct PostedMessage {
    std::string label;
    std::string json;
    std::vector<FileRef> files;
};

class FakePlatform : public Platform {
public:
    // What the host registered.
    std::vector<std::pair<std::string, std::string>> init_scripts;
    InvokeHandler invoke;
    std::function<void(const std::string&, const std::string&)> page_load;
    std::function<Response(const std::string&)> assets;

    // The world the host sees; tests set these.
    std::vector<Rect> monitor_list{{0, 0, 1920, 1040}};
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> exe;
    // This one is consumed: create_window clears it with std::exchange, so only the next call
    // fails. The two below stay set and fail every call until the test clears them.
    std::string fail_create_window;  // error text for the next create_window
    std::string fail_post_message;
    std::string fail_open_external;
    // When set, post refuses the closure and queues nothing, as if the loop had ended.
    bool loop_gone = false;

    // What the host did.
    std::map<std::string, FakeWindow> windows;
    std::vector<std::string> created;  // labels in creation order
    std::vector<PostedMessage> messages;
    std::vector<std::string> opened;   // addresses handed to the system
    std::deque<std::function<void()>> queue;
    bool ran = false;
    bool quit_called = false;
    struct Dialog {
        std::string owner, caption, text;
        DialogKind kind;
    };
    std::vector<Dialog> dialogs;
    std::deque<bool> answers;  // the user's answers to questions, in order (none left: No)
    std::string language = "en-US";

    // Runs the posted closures until none is left.
    void drain() {
        while (auto fn = next()) fn();
    }
    // Plays the event loop until `done` holds (closures may be posted from other threads).
    bool drain_until(const std::function<bool()>& done, int seconds = 20) {
        // The deadline is checked only between closures, so a closure that blocks is not cut
        // short. On timeout, whatever is still queued stays there.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (auto fn = next()) fn();
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The closure is moved out under the lock, and the caller runs it after the lock is released.
    // This lets a running closure post more work without deadlocking on queue_mutex.
    std::function<void()> next() {
        std::lock_guard lock(queue_mutex);
        if (queue.empty()) return {};
        auto fn = std::move(queue.front());
        queue.pop_front();
        return fn;
    }
    // Guards only the queue. The other fields are read and written without it, by whichever thread
    // calls.
    std::mutex queue_mutex;
    // The user closes a window.
    void close(const std::string& label) {
        auto it = windows.find(label);
        if (it == windows.end()) return;
        // on_close runs before the entry is erased, so the handler can still see the window
        // through has_window and placement.
        if (it->second.on_close) it->second.on_close();
        windows.erase(it);
    }

    void add_init_script(const std::string& name, const std::string& text) override { init_scripts.emplace_back(name, text); }
    void set_invoke_handler(InvokeHandler h) override { invoke = std::move(h); }
    void set_page_load_handler(std::function<void(const std::string&, const std::string&)> h) override { page_load = std::move(h); }
    void set_asset_handler(std::function<Response(const std::string&)> h) override { assets = std::move(h); }

    Status run(std::function<Status()> setup) override {
        ran = true;
        // If setup fails, its status is returned and nothing queued runs. Otherwise drain also
        // runs closures posted while draining.
        Status st = setup();
        if (st.ok()) drain();
        return st;
    }
    void quit() override { quit_called = true; }
    Status post(std::function<void()> fn) override {
        if (loop_gone) return Status::fail("the event loop is gone");
        std::lock_guard lock(queue_mutex);
        queue.push_back(std::move(fn));
        return {};
    }

    Status create_window(const WindowConfig& config, WindowCallbacks callbacks) override {
        // Example: with "no GPU" set, the first call fails with that text and the second one
        // succeeds.
        if (!fail_create_window.empty()) return Status::fail(std::exchange(fail_create_window, {}));
        // A duplicate label fails and leaves the existing window and created unchanged.
        if (windows.count(config.label)) return Status::fail("a window labelled " + config.label + " exists");
        FakeWindow w;
        w.config = config;
        w.callbacks = std::move(callbacks);
        // The window is placed at 100,100, and the other two values are 100 plus width and height:
        // 800 by 600 gives {100, 100, 900, 700}.
        w.placement = Placement{100, 100, 100 + config.width, 100 + config.height, false};
        windows[config.label] = std::move(w);
        created.push_back(config.label);
        return {};
    }
    bool has_window(const std::string& label) override { return windows.count(label) != 0; }
    void on_close_requested(const std::string& label, std::function<void()> fn) override { windows.at(label).on_close = std::move(fn); }
    Status show(const std::string& label) override {
        auto& w = windows.at(label);
        w.visible = true;
        ++w.show_calls;
        return {};
    }
    Status maximize(const std::string& label) override {
        auto& w = windows.at(label);
        w.maximized = true;
        // Both flags are set, so a later placement() reports the window as maximized.
        w.placement.maximized = true;
        return {};
    }
    std::optional<Placement> placement(const std::string& label) override {
        auto it = windows.find(label);
        if (it == windows.end()) return std::nullopt;
        return it->second.placement;
    }
    Status set_placement(const std::string& label, const Placement& p) override {
        windows.at(label).placement = p;
        return {};
    }
    std::vector<Rect> monitors() override { return monitor_list; }

    Status post_message(const std::string& label, const std::string& json, const std::vector<FileRef>& files) override {
        if (!fail_post_message.empty()) return Status::fail(fail_post_message);
        messages.push_back({label, json, files});
        return {};
    }
    Status open_external(const std::string& url) override {
        if (!fail_open_external.empty()) return Status::fail(fail_open_external);
        opened.push_back(url);
        return {};
    }
    std::optional<std::filesystem::path> local_data_dir() override { return data_dir; }
    std::optional<std::filesystem::path> executable_path() override { return exe; }

    Status add_menu_items(const std::string& label, const std::vector<MenuItem>& items, std::function<void(int)> handler) override {
        auto& w = windows.at(label);
        w.menu.insert(w.menu.end(), items.begin(), items.end());
        w.menu_handler = std::move(handler);
        return {};
    }
    // An unknown id changes nothing, and every item that shares the id is updated.
    void set_menu_item_checked(const std::string& label, int id, bool checked) override {
        for (auto& item : windows.at(label).menu)
            if (item.id == id) item.checked = checked;
    }
    bool message_box(const std::string& owner, const std::string& caption, const std::string& text, DialogKind kind) override {
        dialogs.push_back({owner, caption, text, kind});
        // Only question dialogs take an answer from the front of answers; other kinds return false
        // and leave answers as they were.
        if (kind != DialogKind::question || answers.empty()) return false;
        bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::string ui_language() override { return language; }
};

}  // namespace oru::shell
