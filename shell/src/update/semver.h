#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]), compared by the precedence rules: build
// metadata ignored, a pre-release below its release, pre-release fields numeric before text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::shell {

struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;
};

// Accepts a leading "v"; nullopt for anything else that is not a semantic version.
std::optional<SemVer> parse_semver(std::string_view text);
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace oru::shell
