/*
 * Parses semantic version strings, with an optional leading "v", into numeric core fields and
 * prerelease identifiers, and orders two parsed versions by SemVer precedence. Build metadata is
 * validated and then dropped, so it never affects the comparison.
 */
#include "update/semver.h"

#include "platform/text_file.h"

namespace oru::shell {
namespace {

bool is_number(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::uint64_t> core_number(std::string_view s) {
    // Leading zeros are refused in core numbers, as in "01", while a lone "0" passes; parse_u64
    // still rejects values beyond 64 bits.
    if (!is_number(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    return parse_u64(s);
}

bool valid_ident(std::string_view s, bool numeric_no_leading_zero) {
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok) return false;
    }
    return !(numeric_no_leading_zero && is_number(s) && s.size() > 1 && s[0] == '0');
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        auto at = s.find(sep);
        out.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
    // The "+" is cut off before any "-" is looked for, since metadata may hold hyphens: in
    // "1.0.0-rc.1+b-7" the dash of "b-7" goes with the metadata.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto id : split(text.substr(plus + 1), '.'))
            if (!valid_ident(id, false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    SemVer v;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto id : split(text.substr(dash + 1), '.')) {
            if (!valid_ident(id, true)) return std::nullopt;
            v.pre.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    auto parts = split(text, '.');
    if (parts.size() != 3) return std::nullopt;
    auto a = core_number(parts[0]), b = core_number(parts[1]), c = core_number(parts[2]);
    if (!a || !b || !c) return std::nullopt;
    v.major = *a;
    v.minor = *b;
    v.patch = *c;
    return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (int c = cmp(a.major, b.major)) return c;
    if (int c = cmp(a.minor, b.minor)) return c;
    if (int c = cmp(a.patch, b.patch)) return c;
    // A version without prerelease ranks above one with it: 1.0.0 against 1.0.0-rc gives cmp(true,
    // false), which is 1.
    if (a.pre.empty() || b.pre.empty()) return cmp(a.pre.empty(), b.pre.empty());
    for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        bool an = is_number(a.pre[i]), bn = is_number(b.pre[i]);
        int c = 0;
        // Numeric identifiers compare as numbers and rank below alphanumeric ones, which compare
        // as ASCII strings, so 2 < 10 < alpha; an overlong numeric one counts as UINT64_MAX.
        if (an && bn) c = cmp(parse_u64(a.pre[i]).value_or(UINT64_MAX), parse_u64(b.pre[i]).value_or(UINT64_MAX));
        else if (an != bn) c = an ? -1 : 1;
        else c = cmp(a.pre[i], b.pre[i]);
        if (c) return c;
    }
    // When all shared identifiers match, the longer list ranks higher: rc.1 < rc.1.1.
    return cmp(a.pre.size(), b.pre.size());
}

}  // namespace oru::shell
