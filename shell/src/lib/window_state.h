#pragma once
// The main window's remembered place: "window-state.txt" in the state directory, saved when the
// user closes the main window and put back before the window is first shown, when it still fits.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace oru::shell {

inline constexpr std::string_view kWindowStateTag = "oru-window-state/1";
inline constexpr std::string_view kWindowStateFile = "window-state.txt";

struct WindowState {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    bool maximized = false;
    bool operator==(const WindowState&) const = default;
};

std::string format_window_state(const WindowState& s);
// nullopt for anything but the exact format (wrong tag, field count, number, flag, a zero size).
std::optional<WindowState> parse_window_state(std::string_view text);

// The rectangle to apply: the size clamped to the largest work area, at the saved place, when some
// monitor's work area overlaps it by more than 63 pixels both ways; nullopt otherwise.
std::optional<Rect> fit_to_monitors(const WindowState& s, const std::vector<Rect>& monitors);

// Restore (before the first show) and save (on the close request). Neither fails the window:
// a bad or stale file is ignored; only a failed write writes a diagnostic line.
void restore_window_state(Platform& platform, const std::string& label, const std::filesystem::path& file);
void save_window_state(Platform& platform, const std::string& label, const std::filesystem::path& file);

}  // namespace oru::shell
