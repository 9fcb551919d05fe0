#pragma once
// "update-state.txt": whether automatic update checks are on and when the last successful check
// ran, in whole seconds since 1970 (0 = never).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace oru::shell {

inline constexpr std::string_view kUpdateStateTag = "oru-update-state/1";
inline constexpr std::string_view kUpdateStateFile = "update-state.txt";
inline constexpr std::uint64_t kCheckInterval = 86400;

struct UpdateState {
    bool automatic = true;
    std::uint64_t last_check = 0;
    bool operator==(const UpdateState&) const = default;
};

std::string format_update_state(const UpdateState& s);
// Never fails: the defaults stand for a missing file or a wrong tag; bad values read as defaults.
UpdateState parse_update_state(std::string_view text);

// Reading and writing in the state directory (nullopt: no state directory, so the defaults and no write).
UpdateState read_update_state(const std::optional<std::filesystem::path>& dir);
// Writes the state; a failure writes the diagnostic line and returns false.
bool write_update_state(const std::optional<std::filesystem::path>& dir, const UpdateState& s);

// Whether the start-up check is due at `now`.
bool automatic_check_due(const UpdateState& s, std::uint64_t now);

// Seconds since 1970 from the system's UTC clock; 0 before 1970.
std::uint64_t now_seconds();

}  // namespace oru::shell
