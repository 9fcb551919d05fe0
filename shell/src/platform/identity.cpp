/*
 * Supplies the build-time configuration: the fixed main window, a host description carrying the
 * compile-time platform word, the script line that publishes that description to the page once
 * each value passes the character rule, and the two folder lookups for state and per-user data.
 */
#include "platform/identity.h"

#include <cstdlib>
#include <stdexcept>

namespace oru::shell {

WindowConfig main_window_config() {
    return WindowConfig{"main", "ORU Writer", "index.html", 1200, 820, 560, 400};
}

HostDescription build_description(const AppIdentity& identity) {
#if defined(_WIN32)
    const char* platform = "windows";
#elif defined(__APPLE__)
    const char* platform = "macos";
#else
    const char* platform = "linux";
#endif
    // The shell field is a fixed "0.1.0" and the channel is "site" here, the value main() tests
    // before wiring up the host's own update check.
    return HostDescription{platform, identity.version, "0.1.0", "site"};
}

bool is_valid_description_value(std::string_view value) {
    if (value.empty() || value.size() > 64) return false;
    for (char c : value) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
                  c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string description_line(const HostDescription& d) {
    // Checked in the order platform, version, shell, channel, and the first failing value is named
    // in the exception; a version "1.0 beta" fails on its space.
    for (const std::string* v : {&d.platform, &d.version, &d.shell, &d.channel}) {
        if (!is_valid_description_value(*v))
            throw std::invalid_argument("oru-native-shell: unexpected host description value \"" + *v + "\"");
    }
    // The values were checked to need no escaping.
    return "Object.defineProperty(globalThis,'__oruNativeInfo',{value:Object.freeze({\"native\":true,\"platform\":\"" +
           d.platform + "\",\"version\":\"" + d.version + "\",\"shell\":\"" + d.shell + "\",\"channel\":\"" + d.channel +
           "\"}),writable:false,configurable:false,enumerable:false});\n";
}

std::optional<std::filesystem::path> state_dir(Platform& platform, const AppIdentity& identity) {
    auto base = platform.local_data_dir();
    // An empty or relative folder from the platform gives no state directory at all, rather than
    // one resolved against the working directory.
    if (!base || base->empty() || !base->is_absolute()) return std::nullopt;
    return *base / identity.identifier;
}

std::optional<std::filesystem::path> xdg_data_home() {
    // The XDG rule: a relative value is invalid and is ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/') return std::filesystem::path(x);
    if (const char* home = std::getenv("HOME"); home && *home && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

}  // namespace oru::shell
