#pragma once
// The update check in its three modes (automatic at start-up, from the window menu, for the page's
// About box), one at a time across all of them; the window-menu items; the portable
// self-replacement with its roll-back and the hand-over to an installer.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/identity.h"
#include "platform/platform.h"
#include "update/texts.h"
#include "update/updater.h"

namespace oru::shell {

enum class UpdateMode { automatic, menu, page };

struct UpdateOutcome {
    std::string outcome;  // current, declined, installFailed, failed, busy
    std::string version;  // for current and declined
    std::string json() const;
};

// What a check needs from the world; tests replace the parts that touch processes and the clock.
struct UpdateEnv {
    Platform* platform = nullptr;
    AppIdentity identity;
    std::string platform_word = "linux";
    std::optional<std::filesystem::path> state_dir;
    std::function<std::unique_ptr<Updater>(const std::string& target)> make_updater;
    // Starts a program; the error text on failure.
    std::function<Status(const std::filesystem::path& program, const std::vector<std::string>& args)> start_process;
    // Ends the process (after a successful install); never returns in the real host.
    std::function<void(int status)> exit_process;
    std::function<std::uint64_t()> now;
    std::string download_page = "https://orucloud.com/writer/download";
    std::string main_label = "main";
};

// The target under which the manifest lists the download: "<platform>-<arch>-nsis" for an
// installed copy ("uninstall.exe" beside the executable), "-portable" otherwise. nullopt when the
// architecture has no update.
std::optional<std::string> update_target(const std::string& platform_word, const std::filesystem::path& executable);

// Puts `bytes` in place of `executable`: "<exe>.new" is written and flushed, "<exe>.old" removed,
// the executable renamed to ".old", ".new" renamed to the executable (on failure the ".old" file
// is renamed back), then ".old" deleted when possible. The error text on failure. `fail_at`
// makes one step fail, for tests.
enum class ReplaceStep { none, write, move_aside, put_in_place };
Status replace_executable(const std::filesystem::path& executable, ByteView bytes, ReplaceStep fail_at = ReplaceStep::none);

class UpdateService {
public:
    explicit UpdateService(UpdateEnv env);
    // Waits for the checks still running.
    ~UpdateService();

    // Setup steps 6 and 7: the window-menu items and, when due, an automatic check.
    void setup(const std::string& main_label);
    // Starts a check on a worker thread; `done` (may be empty) gets the outcome.
    void start(UpdateMode mode, std::function<void(UpdateOutcome)> done = {});
    // Runs a check on the calling (worker) thread.
    UpdateOutcome check(UpdateMode mode);
    // The window-menu handler (main thread).
    void on_menu(int id);

    const UpdateTexts& texts() const { return texts_; }
    bool busy() const { return busy_.load(); }
    // Blocks until no started check is running.
    void wait_idle();

private:
    bool ask(const std::string& text);
    void tell(const std::string& text, DialogKind kind);
    UpdateOutcome run_check(UpdateMode mode);

    UpdateEnv env_;
    UpdateTexts texts_;
    std::atomic<bool> busy_{false};
    std::mutex tasks_mutex_;
    std::condition_variable tasks_done_;
    int tasks_ = 0;
};

}  // namespace oru::shell
