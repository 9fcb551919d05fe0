// oru-writer: the desktop host. Builds its context on a large-stack thread, then hands the
// command line to the host, which opens the main window on the GTK platform.
#include <gtk/gtk.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <stdexcept>

#include "gtk/gtk_platform.h"
#include "gtk/probe.h"
#include "lib/assets.h"
#include "platform/diag.h"
#include "lib/host.h"
#include "update/update_service.h"
#include "update/update_state.h"

using namespace oru::shell;

extern char** environ;

namespace {

Status start_process(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv_ptrs;
    for (auto& a : argv_text) argv_ptrs.push_back(a.data());
    argv_ptrs.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv_ptrs.data(), environ);
    if (rc != 0) return Status::fail(std::strerror(rc));
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const AssetTable* assets = nullptr;
    try {
        bool started = run_on_large_stack([&] {
            const AssetTable& table = embedded_assets();
            // A table without the start page cannot show anything: stop like any broken context.
            bool has_index = false;
            for (const auto& f : table.files) has_index = has_index || f.path == "index.html";
            if (!has_index) throw std::runtime_error("the page files were not embedded");
            assets = &table;
        });
        if (!started) {
            std::fputs("unable to create thread with 8MiB stack\n", stderr);
            return 101;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oru-native-shell: the generated application context failed during creation: %s\n", e.what());
        return 101;
    }

#ifdef ORU_HOST_PROBE
    // The developer probe for end-to-end tests (gtk/probe.h): off unless its environment is set.
    // Read while this is the only thread, since reading it also takes it out of the environment.
    std::optional<ProbeRequest> probe = probe_from_environment();
#endif
    if (!gtk_init_check(&argc, &argv)) {
        diag("no display: ", "the window cannot be opened");
        return 1;
    }
    std::vector<std::string> args(argv + 1, argv + argc);

    HostOptions options;
    options.description = build_description(options.identity);
    GtkPlatformOptions gtk_options;
    if (auto base = xdg_data_home()) gtk_options.web_data_dir = *base / options.identity.identifier / "web";
#ifdef ORU_HOST_PROBE
    if (probe) gtk_options.after_page_load = probe_after_load(std::move(*probe), main_window_config().label);
#endif
    GtkPlatform platform(gtk_options);

    UpdateEnv env;
    env.platform = &platform;
    env.identity = options.identity;
    env.platform_word = options.description.platform;
    env.state_dir = state_dir(platform, options.identity);
    UpdaterSettings settings = default_updater_settings();
    std::string version = options.identity.version;
    env.make_updater = [settings, version](const std::string& target) {
        return std::make_unique<Updater>(settings, version, target, curl_http_get(settings));
    };
    env.start_process = start_process;
    env.exit_process = [](int status) {
        std::fflush(nullptr);
        _exit(status);  // from a worker thread: no static destructors under the running GUI
    };
    // Lives until the process ends: a check may still run on a worker thread when the loop stops.
    auto* updates = new UpdateService(env);
    // A copy that its store updates has no update check of its own.
    if (options.description.channel == "site") {
        options.updates.setup = [updates](const std::string& label) { updates->setup(label); };
        options.updates.check_for_page = [updates](InvokeReply reply) {
            updates->start(UpdateMode::page, [reply](UpdateOutcome o) { reply(true, o.json()); });
        };
    }
    Host host(platform, *assets, options);
    try {
        Status st = host.run(args);
        if (!st.ok()) {
            diag("start-up failed: ", st.error);
            return 1;
        }
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 101;
    }
    return 0;
}
