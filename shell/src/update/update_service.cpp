/*
 * Runs update checks on detached worker threads, one at a time. A check goes from the manifest,
 * through the user's consent, to either swapping a portable executable in place or launching a
 * downloaded installer, and then the process quits. start counts running tasks under tasks_mutex_,
 * so wait_idle and the destructor can block until the workers finish. check guards the work with
 * the busy_ flag, and run_check does the work itself. run_check reaches the user through ask and
 * tell, which post dialogs to the main thread and block the worker until they close. The state
 * file records the last check time and the automatic setting, which the window menu toggles.
 */
#include "update/update_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/atomic_file.h"
#include "platform/diag.h"
#include "update/update_state.h"

namespace oru::shell {
namespace fs = std::filesystem;

// For example, the output is {"outcome":"declined","version":"1.3.0"}. version is left out when
// empty, as it is for failed, busy and installFailed.
std::string UpdateOutcome::json() const {
    nlohmann::json j{{"outcome", outcome}};
    if (!version.empty()) j["version"] = version;
    return j.dump();
}

// The architecture is fixed at compile time; any other architecture, or an empty platform word,
// gives nullopt. An "uninstall.exe" beside the executable marks an installed copy, and a failing
// existence check reads as portable. For example, "linux" on x86-64 without it gives
// "linux-x86_64-portable".
std::optional<std::string> update_target(const std::string& platform_word, const fs::path& executable) {
#if defined(__x86_64__) || defined(_M_X64)
    const char* arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    const char* arch = "aarch64";
#else
    const char* arch = nullptr;
#endif
    if (!arch || platform_word.empty()) return std::nullopt;
    std::error_code ec;
    bool installed = fs::exists(executable.parent_path() / "uninstall.exe", ec);
    return platform_word + "-" + arch + (installed ? "-nsis" : "-portable");
}

namespace {

fs::path with_suffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

std::string errno_text(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace

Status replace_executable(const fs::path& exe, ByteView bytes, ReplaceStep fail_at) {
    fs::path next = with_suffix(exe, ".new"), old = with_suffix(exe, ".old");
    struct stat st;
    // The new file gets the old file's permission bits, or 0755 if stat fails, so the replacement
    // stays executable.
    mode_t mode = ::stat(exe.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
    // A simulated write failure sets errno to ENOSPC, so its message reads like a full disk.
    int fd = fail_at == ReplaceStep::write ? (errno = ENOSPC, -1)
                                           : ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return Status::fail(errno_text("cannot write " + next.filename().string(), errno));
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so the loop resumes at done; EINTR simply retries.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            ::unlink(next.c_str());
            return Status::fail(errno_text("cannot write " + next.filename().string(), err));
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before any rename, so the executable's name never points at unwritten
    // contents. A failed flush removes the partial ".new" file and leaves the executable
    // untouched.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(next.c_str());
        return Status::fail(errno_text("cannot flush " + next.filename().string(), err));
    }
    ::unlink(old.c_str());
    if (fail_at == ReplaceStep::move_aside || ::rename(exe.c_str(), old.c_str()) != 0) {
        int err = fail_at == ReplaceStep::move_aside ? EBUSY : errno;
        ::unlink(next.c_str());
        return Status::fail(errno_text("cannot move " + exe.filename().string() + " aside", err));
    }
    // Between the two renames no file carries the executable's name, which is why a failure here
    // must restore ".old" before returning.
    if (fail_at == ReplaceStep::put_in_place || ::rename(next.c_str(), exe.c_str()) != 0) {
        int err = fail_at == ReplaceStep::put_in_place ? EACCES : errno;
        ::rename(old.c_str(), exe.c_str());  // the old executable goes back under its own name
        ::unlink(next.c_str());
        return Status::fail(errno_text("cannot put the new version in place", err));
    }
    ::unlink(old.c_str());  // fails harmlessly where a running executable cannot be deleted
    return {};
}

// The texts are fixed here from the interface language. When no clock is given, now falls back to
// the system clock.
UpdateService::UpdateService(UpdateEnv env) : env_(std::move(env)) {
    texts_.french = is_french(env_.platform->ui_language());
    texts_.app = env_.identity.product_name;
    texts_.download_page = env_.download_page;
    if (!env_.now) env_.now = now_seconds;
}

// main_label is kept for later dialogs and checkmark updates. The automatic item is checkable and
// starts ticked according to the saved state. Both items report back through on_menu.
void UpdateService::setup(const std::string& main_label) {
    env_.main_label = main_label;
    UpdateState state = read_update_state(env_.state_dir);
    (void)env_.platform->add_menu_items(
        main_label,
        {MenuItem{kMenuCheckNow, texts_.menu_check_now(), false, false},
         MenuItem{kMenuAutomatic, texts_.menu_automatic(), true, state.automatic}},
        [this](int id) { on_menu(id); });
    // The start-up check runs on a worker thread, so setup returns at once.
    if (automatic_check_due(state, env_.now())) start(UpdateMode::automatic);
}

void UpdateService::on_menu(int id) {
    // The low four bits are masked off, so any id from kMenuCheckNow to kMenuCheckNow+15 counts as
    // that item.
    if ((id & ~0xF) == kMenuCheckNow) {
        start(UpdateMode::menu);
    } else if ((id & ~0xF) == kMenuAutomatic) {
        // The state is re-read rather than cached, so a last-check time a worker has written is
        // kept. The checkmark follows the new value even if saving fails.
        UpdateState state = read_update_state(env_.state_dir);
        state.automatic = !state.automatic;
        (void)write_update_state(env_.state_dir, state);
        env_.platform->set_menu_item_checked(env_.main_label, kMenuAutomatic, state.automatic);
    }
}

UpdateService::~UpdateService() { wait_idle(); }

void UpdateService::wait_idle() {
    std::unique_lock lock(tasks_mutex_);
    tasks_done_.wait(lock, [this] { return tasks_ == 0; });
}

// The count is raised before the thread exists, so a wait_idle right after start cannot miss the
// task. The thread is detached and captures this. Only the count, lowered after done runs, shows
// that the thread finished, which is why the destructor waits.
void UpdateService::start(UpdateMode mode, std::function<void(UpdateOutcome)> done) {
    {
        std::lock_guard lock(tasks_mutex_);
        ++tasks_;
    }
    std::thread([this, mode, done = std::move(done)] {
        UpdateOutcome outcome = check(mode);
        if (done) done(outcome);
        std::lock_guard lock(tasks_mutex_);
        if (--tasks_ == 0) tasks_done_.notify_all();
    }).detach();
}

// The posted lambda holds copies and a shared promise, so it stays valid however late the main
// thread runs it. The dialog is owned by the main window only while that window exists. If posting
// fails, the dialog is shown on this thread with no owner.
bool UpdateService::ask(const std::string& text) {
    // The dialog belongs to the main thread; the check waits for the answer there.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    Platform* p = env_.platform;
    std::string owner = env_.main_label, caption = texts_.caption();
    auto show = [p, owner, caption, text, answer] {
        answer->set_value(p->message_box(p->has_window(owner) ? owner : "", caption, text, DialogKind::question));
    };
    if (!p->post(show).ok()) return p->message_box("", caption, text, DialogKind::question);
    return result.get();
}

void UpdateService::tell(const std::string& text, DialogKind kind) {
    auto shown = std::make_shared<std::promise<void>>();
    std::future<void> result = shown->get_future();
    Platform* p = env_.platform;
    std::string owner = env_.main_label, caption = texts_.caption();
    auto show = [p, owner, caption, text, kind, shown] {
        p->message_box(p->has_window(owner) ? owner : "", caption, text, kind);
        shown->set_value();
    };
    if (!p->post(show).ok()) {
        p->message_box("", caption, text, kind);
        return;
    }
    result.get();
}

// exchange lets only one check run across all modes; a second caller gets "busy" at once, with no
// dialog. std::exception errors from run_check are logged and turned into failed, so busy_ is
// cleared again.
UpdateOutcome UpdateService::check(UpdateMode mode) {
    if (busy_.exchange(true)) return {"busy", ""};
    UpdateOutcome outcome;
    try {
        outcome = run_check(mode);
    } catch (const std::exception& e) {
        outcome = {"failed", ""};
        diag("the update check failed: ", e.what());
    }
    busy_.store(false);
    return outcome;
}

UpdateOutcome UpdateService::run_check(UpdateMode mode) {
    // Only a check started from the menu shows a failure dialog. Automatic and page checks just
    // log the error and return failed.
    auto fail_check = [&](const std::string& error) -> UpdateOutcome {
        if (mode == UpdateMode::menu) tell(texts_.check_failed(error), DialogKind::error);
        else diag("the update check failed: ", error);
        return {"failed", ""};
    };
    auto exe = env_.platform->executable_path();
    if (!exe) return fail_check("the running executable cannot be found");
    auto target = update_target(env_.platform_word, *exe);
    if (!target) return fail_check("this platform has no update");

    std::optional<Update> update;
    std::unique_ptr<Updater> updater;
    try {
        updater = env_.make_updater(*target);
        update = updater->check();
    } catch (const std::exception& e) {
        return fail_check(e.what());
    }

    // The time is recorded only after the manifest was fetched and parsed, so a failed check
    // leaves the start-up check due. A declined offer still counts as a check.
    UpdateState state = read_update_state(env_.state_dir);
    state.last_check = env_.now();
    (void)write_update_state(env_.state_dir, state);

    const std::string& current = env_.identity.version;
    if (!update) {
        if (mode == UpdateMode::menu) tell(texts_.up_to_date(current), DialogKind::information);
        return {"current", current};
    }
    bool portable = target->ends_with("-portable");
    if (!ask(texts_.question(portable, update->version, current))) return {"declined", update->version};

    Bytes bytes;
    try {
        bytes = updater->download_and_verify(*update);
    } catch (const std::exception& e) {
        tell(texts_.install_failed(e.what()), DialogKind::error);
        return {"installFailed", ""};
    }

    // After a successful swap, the new executable is started from the same path before this
    // process exits.
    if (portable) {
        if (Status st = replace_executable(*exe, bytes); !st.ok()) {
            tell(texts_.replacement_failed(st.error), DialogKind::error);
            return {"installFailed", ""};
        }
        if (Status st = env_.start_process(*exe, {}); !st.ok()) {
            tell(texts_.install_failed(st.error), DialogKind::error);
            return {"installFailed", ""};
        }
    } else {
        // The installer goes to a private temporary file and runs in its passive mode.
        fs::path dir = fs::temp_directory_path() / ("oru-writer-update-" + std::to_string(::getpid()));
        // Errors from creating the directory or restricting it to the owner are not checked. Only
        // a failure of the installer write below stops the install.
        std::error_code ec;
        fs::create_directories(dir, ec);
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::path installer = dir / ("oru-writer-" + update->version + "-setup");
        Status st;
        try {
            oru::write_file_atomically(installer, bytes);
            fs::permissions(installer, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
        } catch (const std::exception& e) {
            st = Status::fail(e.what());
        }
        // The installer starts only if writing it succeeded, with "/P" as its only argument.
        if (st.ok()) st = env_.start_process(installer, {"/P"});
        if (!st.ok()) {
            tell(texts_.install_failed(st.error), DialogKind::error);
            return {"installFailed", ""};
        }
    }
    (void)env_.platform->post([p = env_.platform] { p->quit(); });
    env_.exit_process(0);
    return {"installed", update->version};  // only reached where exiting is simulated
}

}  // namespace oru::shell
