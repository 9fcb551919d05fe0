#pragma once
// The host proper: registers the boot script, the invoke handler and the page-load handler with
// the platform, runs the setup hook (main window, its remembered place, leftovers of a portable
// update, the update items), decides every navigation and new-window request, delivers the launch
// files to the main page once, and creates document windows "doc-N".
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/launch_files.h"
#include "lib/assets.h"
#include "platform/identity.h"
#include "platform/platform.h"

namespace oru::shell {

// What the host asks of the update part (wired by the executable; tests may leave it empty).
struct UpdateHooks {
    // Setup steps 6 and 7: menu items on the main window, then the start-up check when it is due.
    std::function<void(const std::string& main_label)> setup;
    // The command oru_check_update: a check in page mode, answered through `reply`.
    std::function<void(InvokeReply reply)> check_for_page;
};

struct HostOptions {
    AppIdentity identity;
    HostDescription description;
    std::vector<WindowConfig> windows{main_window_config()};
    UpdateHooks updates;
};

class Host {
public:
    Host(Platform& platform, const AssetTable& assets, HostOptions options);

    // Start-up steps 2 to 5: collect the launch files from the arguments after the program name,
    // compose the host description (throws std::invalid_argument on a bad value), register with
    // the platform and run the event loop. Returns the event loop's status.
    Status run(const std::vector<std::string>& args);

    // The pieces run() wires, reachable for tests.
    void register_with_platform();
    Status setup();
    Decision on_navigation(const NavigationRequest& request);
    void on_new_window(const NavigationRequest& request);
    void on_page_load(const std::string& label, const std::string& url);
    void on_invoke(const std::string& window, const std::string& command, const std::string& args_json, InvokeReply reply);
    void create_document_window(const std::string& url);

    void set_pending_launch_files(std::optional<std::vector<std::filesystem::path>> files) { pending_ = std::move(files); }
    const std::optional<std::filesystem::path>& state_directory() const { return state_dir_; }
    const LaunchFileStore& launch_files() const { return files_; }

private:
    WindowCallbacks callbacks();

    Platform& platform_;
    const AssetTable& assets_;
    HostOptions options_;
    std::string init_script_;
    std::optional<std::vector<std::filesystem::path>> pending_;
    std::optional<std::filesystem::path> state_dir_;
    std::atomic<unsigned> doc_counter_{0};
    LaunchFileStore files_;
};

// Deletes "<exe>.old" and "<exe>.new" beside the executable, ignoring every error.
void delete_update_leftovers(const std::optional<std::filesystem::path>& executable);

// Runs `fn` on a new thread with an 8 MiB stack and waits for it. Returns false when the thread
// cannot be created; an exception thrown by `fn` is passed on to the caller.
bool run_on_large_stack(const std::function<void()>& fn);

}  // namespace oru::shell
