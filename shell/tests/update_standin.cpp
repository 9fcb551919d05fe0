// A portable copy for the update end-to-end test. It runs the host's own update check (the same
// UpdateService, Updater, HTTPS client and minisign verification as oru-writer) on a headless
// platform whose user answers Yes, because the real window's question is a modal dialog that a
// test cannot answer without a hook that would accept installs by itself.
//
//   oru-writer check SETTINGS.json   one check in page mode; one JSON line on standard output per
//                                    dialog, then the outcome (or {"exit":0} when it installed)
//   oru-writer                       what a restart starts: deletes the leftovers of a portable
//                                    update as the host's start-up does, then writes
//                                    restarted.json beside itself
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "fake/fake_platform.h"
#include "lib/host.h"
#include "tests/process.h"
#include "update/update_service.h"

using namespace oru::shell;
namespace fs = std::filesystem;

namespace {

// Prints each dialog as it is shown; the user answers every question with Yes.
class HeadlessPlatform : public FakePlatform {
public:
    bool message_box(const std::string& owner, const std::string& caption, const std::string& text, DialogKind kind) override {
        const char* name = kind == DialogKind::question ? "question" : kind == DialogKind::information ? "information" : "error";
        std::cout << nlohmann::json{{"dialog", name}, {"caption", caption}, {"text", text}}.dump() << std::endl;
        return kind == DialogKind::question;
    }
};

// The updater settings, with the keys of the host's configuration, plus where to find the
// test's certificate authority and state folder.
UpdaterSettings read_settings(const nlohmann::json& j) {
    UpdaterSettings s;
    s.pubkey = j.at("pubkey").get<std::string>();
    s.endpoints = j.at("endpoints").get<std::vector<std::string>>();
    s.require_signed_version = j.at("requireSignedVersion").get<bool>();
    s.dangerous_insecure_transport = j.at("dangerousInsecureTransportProtocol").get<bool>();
    s.install_mode = j.at("windows").at("installMode").get<std::string>();
    s.ca_file = j.value("caFile", "");
    return s;
}

int restarted(const fs::path& exe, int argc) {
    delete_update_leftovers(exe);
    std::error_code ec;
    nlohmann::json report{{"arguments", argc - 1},
                          {"size", fs::file_size(exe, ec)},
                          {"leftovers", fs::exists(fs::path(exe.string() + ".old")) || fs::exists(fs::path(exe.string() + ".new"))}};
    std::ofstream(exe.parent_path() / "restarted.json") << report.dump();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return 3;
    if (argc == 1) return restarted(exe, argc);
    if (argc != 3 || std::string(argv[1]) != "check") {
        std::fprintf(stderr, "usage: %s [check SETTINGS.json]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2]);
    nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (!config.is_object()) return 2;

    HeadlessPlatform platform;
    platform.exe = exe;
    platform.loop_gone = true;  // no event loop: dialogs are shown from the checking thread
    UpdaterSettings settings = read_settings(config);
    UpdateEnv env;
    env.platform = &platform;
    env.state_dir = config.at("stateDir").get<std::string>();
    std::string version = env.identity.version;
    env.make_updater = [settings, version](const std::string& target) {
        return std::make_unique<Updater>(settings, version, target, curl_http_get(settings));
    };
    env.start_process = [](const fs::path& program, const std::vector<std::string>& args) {
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        return test::spawn_process(all) > 0 ? Status{} : Status::fail("cannot start " + program.string());
    };
    env.exit_process = [](int status) {
        std::cout << nlohmann::json{{"exit", status}}.dump() << std::endl;
        std::_Exit(status);
    };
    UpdateService service(env);
    UpdateOutcome outcome = service.check(UpdateMode::page);
    std::cout << outcome.json() << std::endl;
    return 0;
}
