/*
 * Wires the application to the platform and answers its callbacks. run collects the launch files,
 * registers the boot script and the invoke, page-load and asset handlers, then enters the event
 * loop, which calls setup to build and place the main window. Navigation and new-window requests
 * pass through belongs_to_app and classify_link, and application addresses opened as new windows
 * become numbered document windows posted to the event loop. Launch files wait in pending_ until
 * the main page loads, then become tokens posted to it once; file commands run on detached threads
 * against that token store.
 */
#include "lib/host.h"

#include <pthread.h>

#include <exception>
#include <thread>

#include <nlohmann/json.hpp>

#include "launch/links.h"
#include "platform/diag.h"
#include "lib/window_state.h"

namespace oru::shell {
namespace fs = std::filesystem;

Host::Host(Platform& platform, const AssetTable& assets, HostOptions options)
    : platform_(platform), assets_(assets), options_(std::move(options)) {}

Status Host::run(const std::vector<std::string>& args) {
    // Collected before registration, so the main window's first page load finds them.
    pending_ = collect_launch_files(args);
    register_with_platform();
    return platform_.run([this] { return setup(); });
}

void Host::register_with_platform() {
    // The description line comes before the boot script in the one injected script.
    init_script_ = description_line(options_.description) + std::string(assets_.boot_script);
    platform_.add_init_script("oru-boot", init_script_);
    platform_.set_invoke_handler(
        [this](const std::string& w, const std::string& c, const std::string& a, InvokeReply r) { on_invoke(w, c, a, std::move(r)); });
    platform_.set_page_load_handler([this](const std::string& label, const std::string& url) { on_page_load(label, url); });
    // The headers are built once and copied into the asset handler, which reuses them for every
    // request.
    auto headers = security_headers(assets_.inline_script_hashes);
    platform_.set_asset_handler([this, headers](const std::string& path) { return serve(assets_, path, headers); });
}

WindowCallbacks Host::callbacks() {
    return WindowCallbacks{
        [this](const NavigationRequest& r) { return on_navigation(r); },
        [this](const NavigationRequest& r) { on_new_window(r); },
    };
}

Status Host::setup() {
    const WindowConfig* main = nullptr;
    // If several windows are labelled "main", the last one wins.
    for (const auto& w : options_.windows)
        if (w.label == "main") main = &w;
    if (!main) return Status::fail("no window labelled \"main\" in the configuration");
    // Document numbering restarts at doc-0 on each setup.
    doc_counter_ = 0;
    if (Status st = platform_.create_window(*main, callbacks()); !st.ok()) return st;

    state_dir_ = state_dir(platform_, options_.identity);
    if (state_dir_) {
        fs::path file = *state_dir_ / kWindowStateFile;
        // Placement is restored before the first show, so the window appears at its remembered
        // place.
        restore_window_state(platform_, main->label, file);
        (void)platform_.show(main->label);
        // The state is saved when closing is requested, while the window still has a placement to
        // read.
        platform_.on_close_requested(main->label, [this, label = main->label, file] { save_window_state(platform_, label, file); });
    } else {
        (void)platform_.show(main->label);
    }
    // An unknown executable path makes this a no-op.
    delete_update_leftovers(platform_.executable_path());
    if (options_.updates.setup) options_.updates.setup(main->label);
    return {};
}

Decision Host::on_navigation(const NavigationRequest& request) {
    // Application addresses always load in place; every other address is sorted by classify_link.
    if (belongs_to_app(request.url)) return Decision::allow;
    switch (classify_link(request.url)) {
        case LinkClass::stay_inside:
            return Decision::allow;
        case LinkClass::open_outside:
            // Only a link the user followed leaves the application; a page script cannot send
            // the user's browser or mail program anywhere by itself.
            if (request.user_gesture) {
                if (Status st = platform_.open_external(request.url); !st.ok())
                    diag("the link was not opened (", st.error + ")");
            }
            return Decision::refuse;
        case LinkClass::refuse:
            return Decision::refuse;
    }
    // Only an enum value outside the three cases gets here; it is refused.
    return Decision::refuse;
}

void Host::on_new_window(const NavigationRequest& request) {
    if (belongs_to_app(request.url)) {
        // The window is built later on the event loop, not inside the callback that asked for it;
        // the lambda holds its own copy of the URL.
        Status st = platform_.post([this, url = request.url] { create_document_window(url); });
        if (!st.ok()) diag("the new window was not scheduled: ", st.error);
        return;
    }
    // Other addresses never get a new window: outside links open in the system only on a user
    // gesture, and the rest are dropped.
    if (classify_link(request.url) == LinkClass::open_outside && request.user_gesture) {
        if (Status st = platform_.open_external(request.url); !st.ok()) diag("the link was not opened (", st.error + ")");
    }
}

void Host::create_document_window(const std::string& url) {
    const WindowConfig* main = nullptr;
    for (const auto& w : options_.windows)
        if (w.label == "main") main = &w;
    // Document windows copy the main window's configuration, or the default one when none is
    // labelled "main".
    WindowConfig config = main ? *main : main_window_config();
    // Labels already in use are skipped: with doc-0 and doc-1 open and the counter at 0, the loop
    // tries doc-0, doc-1, then takes doc-2.
    do {
        config.label = "doc-" + std::to_string(doc_counter_.fetch_add(1));
    } while (platform_.has_window(config.label));
    config.start_page = url;
    if (Status st = platform_.create_window(config, callbacks()); !st.ok()) {
        diag("the new window was not created: ", st.error);
        return;
    }
    // A document window appears once built, whatever the configuration says.
    (void)platform_.show(config.label);
}

void Host::on_page_load(const std::string& label, const std::string& url) {
    // pending_ is reset before anything else, so a later reload of the main page delivers nothing
    // again, even when this delivery fails.
    if (label != "main" || !pending_) return;
    std::vector<fs::path> files = std::move(*pending_);
    pending_.reset();
    if (!platform_.has_window(label)) {
        diag("no web view for the launch files: ", "no window labelled \"" + label + "\"");
        return;
    }
    std::vector<FileRef> refs;
    // Tokens are made only here, so files the page never receives never enter the store.
    for (const auto& f : files) refs.push_back(files_.add(f));
    // The message carries only the tag; the files travel as the refs passed beside it.
    if (Status st = platform_.post_message(label, R"({"oru":"launch/1"})", refs); !st.ok())
        diag("the launch files were not delivered: ", st.error);
}

void Host::on_invoke(const std::string& window, const std::string& command, const std::string& args_json,
                     InvokeReply reply) {
    if (command == "oru_check_update") {
        // Without an update hook the page still gets an answer, with the outcome "failed".
        if (options_.updates.check_for_page) options_.updates.check_for_page(std::move(reply));
        else reply(true, R"({"outcome":"failed"})");
        return;
    }
    if (command == "oru_file_read" || command == "oru_file_write") {
        // File transfers may be large: off the main thread.
        std::thread([this, command, args_json, reply = std::move(reply)] {
            // The lambda holds its own copies of the command, arguments and reply because the
            // detached thread outlives this call.
            handle_file_command(files_, command, args_json, reply);
        }).detach();
        return;
    }
    // The command name is cut to 64 characters in the error text.
    reply(false, nlohmann::json("unknown command: " + command.substr(0, 64)).dump());
}

void delete_update_leftovers(const std::optional<fs::path>& executable) {
    if (!executable) return;
    for (const char* suffix : {".old", ".new"}) {
        fs::path p = *executable;
        // += appends to the whole name, so "/opt/app/oru" gives "/opt/app/oru.old" rather than a
        // replaced extension.
        p += suffix;
        std::error_code ignored;
        fs::remove(p, ignored);
    }
}

namespace {
struct ThreadJob {
    const std::function<void()>* fn;
    // An exception thrown on the worker, carried back to the calling thread.
    std::exception_ptr error;
};
void* thread_main(void* arg) {
    auto* job = static_cast<ThreadJob*>(arg);
    // No exception may leave a thread's start function, so it is caught here for
    // run_on_large_stack to rethrow.
    try {
        (*job->fn)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}
}  // namespace

bool run_on_large_stack(const std::function<void()>& fn) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    // 8u << 20 is 8 × 1048576 = 8388608 bytes.
    pthread_attr_setstacksize(&attr, 8u << 20);
    // job lives in this frame, which stays valid because the thread is joined before the function
    // returns.
    ThreadJob job{&fn, nullptr};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, thread_main, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return false;
    // Joining makes the call synchronous and makes the job's error visible on this thread.
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
    return true;
}

}  // namespace oru::shell
