#pragma once
// The host's configuration, fixed at build time: who the application is, its main window, the
// description of the host that the page receives, and where the host keeps its state.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace oru::shell {

struct AppIdentity {
    std::string product_name = "ORU Writer";
    std::string package_name = "oru-writer";
    std::string version = "0.1.0";
    std::string identifier = "com.orucloud.writer";
};

// The application origin as this shell serves it: its own scheme, host "localhost".
inline constexpr std::string_view kAppScheme = "oru";
inline constexpr std::string_view kAppOrigin = "oru://localhost";
// The host name under which a shell serving over http(s) would put the application.
inline constexpr std::string_view kLocalAppHost = "oru.localhost";

// The only window entry of the configuration.
WindowConfig main_window_config();

// What the page learns about the host (__oruNativeInfo).
struct HostDescription {
    std::string platform;
    std::string version;
    std::string shell;
    std::string channel;
};

// This build's description: the platform word of the machine it was built for.
HostDescription build_description(const AppIdentity& identity);

// 1 to 64 characters from ASCII letters, digits and "+-._".
bool is_valid_description_value(std::string_view value);

// The line that defines __oruNativeInfo, ended by a line feed. Throws std::invalid_argument with
// "oru-native-shell: unexpected host description value \"...\"" for a value that fails the rule.
std::string description_line(const HostDescription& d);

// The state directory: the local application-data folder joined with the identifier.
std::optional<std::filesystem::path> state_dir(Platform& platform, const AppIdentity& identity);

// XDG's per-user data folder: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::optional<std::filesystem::path> xdg_data_home();

}  // namespace oru::shell
