/*
 * Splits an address into a lower-cased scheme and host and uses them to tell the application's own
 * origin from outside links. belongs_to_app and classify_link both go through split_url, so hosts
 * are compared after user information, port and a trailing dot are removed.
 */
#include "launch/links.h"

#include "platform/identity.h"
#include "base/strings.h"

namespace oru::shell {
namespace {

bool is_scheme_char(char c, bool first) {
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

UrlParts split_url(std::string_view url) {
    UrlParts parts;
    auto colon = url.find(':');
    // With no colon, or a colon first, every field stays empty, and classify_link refuses such an
    // address.
    if (colon == std::string_view::npos || colon == 0) return parts;
    for (std::size_t i = 0; i < colon; ++i)
        if (!is_scheme_char(url[i], i == 0)) return parts;
    parts.scheme = ascii_lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return parts;
    parts.has_authority = true;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed IPv6 host keeps its colons; only a colon outside brackets starts the port.
    if (authority.starts_with("[")) {
        auto close = authority.find(']');
        authority = authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1);
    } else if (auto port = authority.find(':'); port != std::string_view::npos) {
        authority = authority.substr(0, port);
    }
    // A trailing dot names the same host.
    if (authority.ends_with(".")) authority.remove_suffix(1);
    parts.host = ascii_lower(authority);
    return parts;
}

bool belongs_to_app(std::string_view url) {
    UrlParts p = split_url(url);
    if (p.scheme == "http" || p.scheme == "https") return p.host == kLocalAppHost;
    return p.scheme == kAppScheme && p.has_authority && p.host == "localhost";
}

LinkClass classify_link(std::string_view url) {
    UrlParts p = split_url(url);
    if (p.scheme == "mailto") return LinkClass::open_outside;
    if (p.scheme == "http" || p.scheme == "https") return p.host.empty() ? LinkClass::refuse : LinkClass::open_outside;
    if (p.scheme == "about" || p.scheme == "blob" || p.scheme == "data") return LinkClass::stay_inside;
    return LinkClass::refuse;
}

}  // namespace oru::shell
