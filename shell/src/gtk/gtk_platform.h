#pragma once
// The platform on GTK 3 and WebKitGTK 4.1: windows with one web view each, the application
// origin as the custom scheme "oru" (host "localhost") served from the host's asset handler,
// document-start user scripts, a script message handler with replies for the invoke bridge, and
// the decide-policy signal for every navigation and new-window request.
#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "platform/platform.h"

namespace oru::shell {

struct GtkPlatformOptions {
    // Where the web views keep their storage (local storage, IndexedDB); empty: in memory only.
    std::filesystem::path web_data_dir;
    // Replaces the system's handler for outside links (tests).
    std::function<Status(const std::string& url)> open_external;
    // Called after the host's own page-load handler, with the window's web view (the developer
    // probe of gtk/probe.h).
    std::function<void(const std::string& label, WebKitWebView* view)> after_page_load;
};

class GtkPlatform : public Platform {
public:
    // Needs a display: check gtk_init_check() first.
    explicit GtkPlatform(GtkPlatformOptions options = {});
    ~GtkPlatform() override;

    void add_init_script(const std::string& name, const std::string& text) override;
    void set_invoke_handler(InvokeHandler handler) override;
    void set_page_load_handler(std::function<void(const std::string&, const std::string&)> handler) override;
    void set_asset_handler(std::function<Response(const std::string&)> handler) override;

    Status run(std::function<Status()> setup) override;
    void quit() override;
    Status post(std::function<void()> fn) override;

    Status create_window(const WindowConfig& config, WindowCallbacks callbacks) override;
    bool has_window(const std::string& label) override;
    void on_close_requested(const std::string& label, std::function<void()> fn) override;
    Status show(const std::string& label) override;
    Status maximize(const std::string& label) override;
    std::optional<Placement> placement(const std::string& label) override;
    Status set_placement(const std::string& label, const Placement& placement) override;
    std::vector<Rect> monitors() override;

    Status post_message(const std::string& label, const std::string& json, const std::vector<FileRef>& files) override;
    Status open_external(const std::string& url) override;
    std::optional<std::filesystem::path> local_data_dir() override;
    std::optional<std::filesystem::path> executable_path() override;
    Status add_menu_items(const std::string& label, const std::vector<MenuItem>& items, std::function<void(int)> handler) override;
    void set_menu_item_checked(const std::string& label, int id, bool checked) override;
    bool message_box(const std::string& owner, const std::string& caption, const std::string& text, DialogKind kind) override;
    std::string ui_language() override;

    // For tests and diagnostics: the widgets of a window, or nullptr.
    GtkWindow* gtk_window(const std::string& label);
    WebKitWebView* web_view(const std::string& label);
    GtkWidget* menu_item(const std::string& label, int id);

    struct Window;  // one window with its web view and callbacks

    // Reached from the signal handlers.
    void dispatch_invoke(const std::string& window, const std::string& command, const std::string& args, InvokeReply reply);
    void page_loaded(const std::string& window, const std::string& url);
    void destroyed(const std::string& label);

private:

    GtkPlatformOptions options_;
    WebKitWebContext* context_ = nullptr;
    std::vector<std::string> init_scripts_;
    InvokeHandler invoke_;
    std::function<void(const std::string&, const std::string&)> page_load_;
    std::function<Response(const std::string&)> assets_;
    std::map<std::string, std::unique_ptr<Window>> windows_;
    bool running_ = false;
};

// The page side of this backend (the invoke bridge and message object), injected first.
extern const char* const kGtkBridgeScript;

}  // namespace oru::shell
