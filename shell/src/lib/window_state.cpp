/*
 * Remembers the main window's position between runs as a two-line text file: a tag, then "x y
 * width height maximized". Restoring reads and parses that file, caps the size at the largest
 * monitor and keeps it only if it still overlaps a monitor; it then sets the placement and
 * maximizes afterwards. Saving reads the platform's placement back, checks it and writes it in the
 * same format.
 */
#include "lib/window_state.h"

#include <algorithm>
#include <limits>

#include "platform/diag.h"
#include "platform/text_file.h"

namespace oru::shell {

std::string format_window_state(const WindowState& s) {
    return std::string(kWindowStateTag) + "\n" + std::to_string(s.x) + " " + std::to_string(s.y) + " " +
           std::to_string(s.width) + " " + std::to_string(s.height) + " " + (s.maximized ? "1" : "0") + "\n";
}

std::optional<WindowState> parse_window_state(std::string_view text) {
    auto lines = split_lines(text);
    // Lines after the second are ignored; a different first line rejects the file.
    if (lines.size() < 2 || lines[0] != kWindowStateTag) return std::nullopt;
    std::vector<std::string_view> fields;
    std::string_view rest = lines[1];
    for (;;) {
        auto sp = rest.find(' ');
        fields.push_back(rest.substr(0, sp));
        // The split is on single spaces, so two spaces in a row give an empty field that fails to
        // parse.
        if (sp == std::string_view::npos) break;
        rest.remove_prefix(sp + 1);
    }
    if (fields.size() != 5) return std::nullopt;
    auto x = parse_i32(fields[0]), y = parse_i32(fields[1]);
    auto w = parse_u32(fields[2]), h = parse_u32(fields[3]);
    // A zero width or height is rejected, as is any field that does not parse.
    if (!x || !y || !w || !h || *w == 0 || *h == 0) return std::nullopt;
    if (fields[4] != "0" && fields[4] != "1") return std::nullopt;
    return WindowState{*x, *y, *w, *h, fields[4] == "1"};
}

std::optional<Rect> fit_to_monitors(const WindowState& s, const std::vector<Rect>& monitors) {
    if (monitors.empty()) return std::nullopt;
    std::int64_t max_w = 0, max_h = 0;
    for (const auto& m : monitors) {
        max_w = std::max(max_w, m.width);
        max_h = std::max(max_h, m.height);
    }
    // Width and height are capped separately by the largest monitor width and height, which may
    // come from different monitors; the position is kept.
    Rect r{s.x, s.y, std::min<std::int64_t>(s.width, max_w), std::min<std::int64_t>(s.height, max_h)};
    auto overlap = [](std::int64_t a, std::int64_t a_len, std::int64_t b, std::int64_t b_len) {
        return std::min(a + a_len, b + b_len) - std::max(a, b);
    };
    for (const auto& m : monitors) {
        // The window must share more than 63 pixels both across and down with one monitor: x 1900
        // and width 800 on a monitor spanning 0 to 1920 overlap by 20 and fail.
        if (overlap(r.x, r.width, m.x, m.width) > 63 && overlap(r.y, r.height, m.y, m.height) > 63) return r;
    }
    return std::nullopt;
}

namespace {
std::int32_t saturating_end(std::int32_t start, std::int64_t size) {
    // Adding in 64 bits and clamping to the int32 maximum keeps right and bottom from wrapping.
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{start} + size, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void restore_window_state(Platform& platform, const std::string& label, const std::filesystem::path& file) {
    auto text = read_small_file(file);
    if (!text) return;
    auto state = parse_window_state(*text);
    if (!state) return;
    auto rect = fit_to_monitors(*state, platform.monitors());
    if (!rect) return;
    Placement p = platform.placement(label).value_or(Placement{});
    p.left = rect->x;
    p.top = rect->y;
    p.right = saturating_end(rect->x, rect->width);
    p.bottom = saturating_end(rect->y, rect->height);
    // The rectangle is applied unmaximized first, so the normal size is the saved one, and
    // maximizing follows.
    p.maximized = false;
    (void)platform.set_placement(label, p);
    if (state->maximized) (void)platform.maximize(label);
}

void save_window_state(Platform& platform, const std::string& label, const std::filesystem::path& file) {
    auto p = platform.placement(label);
    if (!p) return;
    std::int64_t width = std::int64_t{p->right} - p->left, height = std::int64_t{p->bottom} - p->top;
    // Nothing is written for an empty, inverted or oversized rectangle, and any earlier file stays
    // in place.
    if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX) return;
    WindowState s{p->left, p->top, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), p->maximized};
    if (Status st = write_state_file(file, format_window_state(s)); !st.ok())
        diag("the window state was not saved: ", st.error);
}

}  // namespace oru::shell
