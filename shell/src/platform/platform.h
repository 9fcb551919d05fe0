#pragma once
// The few operations the host needs from a desktop web-view shell. Everything else in the host is
// shared code written against this interface; the GTK backend (WebKitGTK) implements it for the
// desktop, the fake backend for tests. A further backend is one more folder beside those two.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace oru::shell {

// What a failed operation says: empty when it worked, else the platform's own description.
struct Status {
    std::string error;
    bool ok() const { return error.empty(); }
    static Status fail(std::string text) { return {text.empty() ? std::string("unknown error") : std::move(text)}; }
};

struct Rect {
    std::int32_t x = 0, y = 0;
    std::int64_t width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// A window's placement in the coordinates the platform uses for its restored ("normal")
// rectangle, in physical pixels; `maximized` when it is, or will come back, maximized.
struct Placement {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool maximized = false;
};

struct WindowConfig {
    std::string label;
    std::string title;
    std::string start_page;  // relative to the application origin, or an absolute address
    int width = 0, height = 0;
    int min_width = 0, min_height = 0;
};

enum class Decision { allow, refuse };

struct NavigationRequest {
    std::string url;
    bool user_gesture = false;  // the request follows a click or key press of the user
};

struct WindowCallbacks {
    // Every top-level navigation; the backend applies the answer, it never decides by itself.
    std::function<Decision(const NavigationRequest&)> navigation;
    // A request for a new window; the backend always refuses its own popup afterwards.
    std::function<void(const NavigationRequest&)> new_window;
};

// A launched file as the page receives it: an opaque token and the file's name, never its path.
struct FileRef {
    std::string token;
    std::string name;
};

// A response of the application origin.
struct Response {
    int status = 200;
    std::string mime;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
};

// The reply to one invoke: either a JSON result or an error text. May be called from any thread.
using InvokeReply = std::function<void(bool ok, std::string json)>;
using InvokeHandler =
    std::function<void(const std::string& window, const std::string& command, const std::string& args_json, InvokeReply reply)>;

struct MenuItem {
    int id = 0;
    std::string text;
    bool checkable = false;
    bool checked = false;
};

enum class DialogKind { question, information, error };

class Platform {
public:
    virtual ~Platform() = default;

    // Registration, before run().
    virtual void add_init_script(const std::string& name, const std::string& text) = 0;
    virtual void set_invoke_handler(InvokeHandler handler) = 0;
    virtual void set_page_load_handler(std::function<void(const std::string& window, const std::string& url)> handler) = 0;
    virtual void set_asset_handler(std::function<Response(const std::string& path)> handler) = 0;

    // Runs the event loop on the calling (main) thread; `setup` runs once when it starts. Returns
    // when the last window has closed or quit() was called. A failed setup ends the loop at once.
    virtual Status run(std::function<Status()> setup) = 0;
    virtual void quit() = 0;
    // Runs `fn` later on the main thread; fails only when the event loop is gone.
    virtual Status post(std::function<void()> fn) = 0;

    // Windows, by label. Built hidden; an error when the label is taken or creation fails.
    virtual Status create_window(const WindowConfig& config, WindowCallbacks callbacks) = 0;
    virtual bool has_window(const std::string& label) = 0;
    // Called on the main thread when the user asks to close the window; the close goes on.
    virtual void on_close_requested(const std::string& label, std::function<void()> fn) = 0;
    virtual Status show(const std::string& label) = 0;
    virtual Status maximize(const std::string& label) = 0;
    virtual std::optional<Placement> placement(const std::string& label) = 0;
    virtual Status set_placement(const std::string& label, const Placement& placement) = 0;
    // Work areas of the monitors, in the shell's order.
    virtual std::vector<Rect> monitors() = 0;

    // Posts the JSON message with the files attached to the page of the window.
    virtual Status post_message(const std::string& label, const std::string& json, const std::vector<FileRef>& files) = 0;
    // Hands an address to the system's handler (browser, mail program).
    virtual Status open_external(const std::string& url) = 0;

    // The per-user local application-data folder.
    virtual std::optional<std::filesystem::path> local_data_dir() = 0;
    virtual std::optional<std::filesystem::path> executable_path() = 0;

    // Items of the window's menu, and the handler called with an item's id (main thread).
    virtual Status add_menu_items(const std::string& label, const std::vector<MenuItem>& items,
                                  std::function<void(int id)> handler) = 0;
    virtual void set_menu_item_checked(const std::string& label, int id, bool checked) = 0;

    // A modal message box owned by the window when it exists (else without owner); a question has
    // Yes and No, the others OK. Returns true only for Yes. Main thread, except when the event
    // loop is gone.
    virtual bool message_box(const std::string& owner, const std::string& caption, const std::string& text,
                             DialogKind kind) = 0;
    // The user's interface language as a language tag ("fr-FR", "en"); empty when unknown.
    virtual std::string ui_language() = 0;
};

}  // namespace oru::shell
