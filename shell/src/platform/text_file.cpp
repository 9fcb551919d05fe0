/*
 * Implements the state-file helpers: line splitting, strict decimal parsing built on one
 * overflow-checked digit loop, a size-limited whole-file read, and a whole-file replace that first
 * creates the folder.
 */
#include "platform/text_file.h"

#include "base/error.h"
#include "base/atomic_file.h"

namespace oru::shell {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // An empty text gives no lines, and a final line feed adds no empty last line: "a\nb\n" gives
    // "a" and "b".
    while (!text.empty()) {
        auto lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

namespace {

// Magnitude of a run of digits, or nullopt for no digit, another character, or above `limit`.
std::optional<std::uint64_t> digits(std::string_view s, std::uint64_t limit) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Rejects before multiplying, so v*10+d never passes the limit or wraps: with limit
        // 2147483647, v 214748364 and d 8, (2147483647-8)/10 is 214748363, below v, so it fails.
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

std::optional<std::int32_t> parse_i32(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // The negative limit is one larger so "-2147483648" parses; its magnitude is negated in 64
    // bits because it does not fit a positive int32.
    auto v = digits(s, negative ? 2147483648u : 2147483647u);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*v) : static_cast<std::int64_t>(*v));
}

std::optional<std::uint32_t> parse_u32(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto v = digits(s, 4294967295u);
    if (!v) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<std::uint64_t> parse_u64(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    return digits(s, UINT64_MAX);
}

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
    try {
        // The read is given a 1 MiB limit, and anything read_file throws becomes nullopt.
        Bytes b = oru::read_file(path, 1u << 20);
        return std::string(b.begin(), b.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Status write_state_file(const std::filesystem::path& path, std::string_view text) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    try {
        oru::write_file_atomically(path, as_bytes(text));
        return {};
    } catch (const std::exception& e) {
        return Status::fail(e.what());
    }
}

}  // namespace oru::shell
