/*
 * Stores the automatic-check flag and the last check time as a small tagged text file, and decides
 * when the start-up check is due. Reads fall back to defaults for a missing directory, a missing
 * file or a wrong first line. Writes report failure through diag and a false result.
 */
#include "update/update_state.h"

#include <chrono>

#include "platform/diag.h"
#include "platform/text_file.h"

namespace oru::shell {

std::string format_update_state(const UpdateState& s) {
    return std::string(kUpdateStateTag) + "\nautomatic " + (s.automatic ? "1" : "0") + "\nlast-check " +
           std::to_string(s.last_check) + "\n";
}

UpdateState parse_update_state(std::string_view text) {
    UpdateState s;
    auto lines = split_lines(text);
    // The first line must equal the tag exactly; otherwise every later line is ignored and the
    // defaults stand.
    if (lines.empty() || lines[0] != kUpdateStateTag) return s;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto sp = lines[i].find(' ');
        if (sp == std::string_view::npos) continue;
        std::string_view key = lines[i].substr(0, sp), value = lines[i].substr(sp + 1);
        // Any value other than "0" turns checks on. An unparsable last-check reads as 0, which
        // means never checked. Unknown keys and lines without a space are skipped.
        if (key == "automatic") s.automatic = value != "0";
        else if (key == "last-check") s.last_check = parse_u64(value).value_or(0);
    }
    return s;
}

UpdateState read_update_state(const std::optional<std::filesystem::path>& dir) {
    if (!dir) return {};
    auto text = read_small_file(*dir / kUpdateStateFile);
    return text ? parse_update_state(*text) : UpdateState{};
}

bool write_update_state(const std::optional<std::filesystem::path>& dir, const UpdateState& s) {
    if (!dir) {
        diag("the update state was not saved: ", "no local application-data folder");
        return false;
    }
    Status st = write_state_file(*dir / kUpdateStateFile, format_update_state(s));
    if (!st.ok()) diag("the update state was not saved: ", st.error);
    return st.ok();
}

bool automatic_check_due(const UpdateState& s, std::uint64_t now) {
    if (!s.automatic) return false;
    // A zero time, or a time later than now (for example after the clock was set back), makes the
    // check due at once. For example, with last_check 1000, now 87400 is due (86400 elapsed) and
    // now 87399 is not.
    return s.last_check == 0 || s.last_check > now || now - s.last_check >= kCheckInterval;
}

std::uint64_t now_seconds() {
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A clock before 1970 gives a negative count, clamped to 0.
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

}  // namespace oru::shell
