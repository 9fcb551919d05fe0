#pragma once
// What an address that comes from the page is: part of the application, or a link that leaves it
// (to open with the system, to keep inside, or to refuse).
#include <string>
#include <string_view>

namespace oru::shell {

struct UrlParts {
    std::string scheme;  // lower case, without the colon
    bool has_authority = false;
    std::string host;    // lower case, without user information and port
};

// Splits off the scheme and host; scheme is empty when the address has none.
UrlParts split_url(std::string_view url);

// The application origin: the shell's own scheme with host "localhost", or http(s) on the
// shell's local application host.
bool belongs_to_app(std::string_view url);

enum class LinkClass { open_outside, stay_inside, refuse };

// For an address that does not belong to the application.
LinkClass classify_link(std::string_view url);

}  // namespace oru::shell
