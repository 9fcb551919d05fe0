#pragma once
// Small helpers for the host's two state files: decimal fields and line splitting.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace oru::shell {

// Lines ended by a line feed, optionally preceded by a carriage return; a last line without
// a line feed counts too.
std::vector<std::string_view> split_lines(std::string_view text);

// Decimal integers: an optional leading "+" (and "-" for signed), at least one digit, nothing else.
std::optional<std::int32_t> parse_i32(std::string_view s);
std::optional<std::uint32_t> parse_u32(std::string_view s);
std::optional<std::uint64_t> parse_u64(std::string_view s);

// Reads a whole small file; nullopt when it cannot be read.
std::optional<std::string> read_small_file(const std::filesystem::path& path);

// Creates the folder (a failure is ignored and shows up in the write), then replaces the file
// whole; the error text on failure.
Status write_state_file(const std::filesystem::path& path, std::string_view text);

}  // namespace oru::shell
