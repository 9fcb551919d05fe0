#pragma once
// The updater: asks the manifest over HTTPS whether a newer version exists, downloads it, and
// verifies its minisign signature and signed version. Plain HTTP is refused; TLS certificates are
// always verified.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace oru::shell {

struct UpdaterSettings {
    std::string pubkey;                  // Base64 of a minisign public-key file
    std::vector<std::string> endpoints;  // the manifest addresses, https only
    bool require_signed_version = true;
    bool dangerous_insecure_transport = false;
    std::string install_mode = "passive";
    std::string ca_file;                 // extra trusted certificates (PEM); empty: the system's
};

// This build's settings: the maker's key and manifest address.
UpdaterSettings default_updater_settings();

struct Update {
    std::string version;          // as the manifest wrote it
    std::string current_version;
    std::string url;
    std::string signature;        // Base64 of a minisign signature file
};

// HTTP GET with the rules above. Throws std::runtime_error with the reason.
struct HttpResult {
    long status = 0;
    Bytes body;
};
using HttpGet = std::function<HttpResult(const std::string& url, const std::vector<std::string>& headers, std::size_t max_bytes)>;
HttpGet curl_http_get(const UpdaterSettings& settings);

class Updater {
public:
    Updater(UpdaterSettings settings, std::string current_version, std::string target, HttpGet get);

    // nullopt when the manifest offers no newer version. Throws std::runtime_error.
    std::optional<Update> check();
    // The verified bytes. Throws std::runtime_error.
    Bytes download_and_verify(const Update& update);

private:
    UpdaterSettings settings_;
    std::string current_;
    std::string target_;
    HttpGet get_;
};

// Reads a manifest for `target` (throws std::runtime_error); the caller compares versions.
Update parse_manifest(const std::string& json, const std::string& target);

// RFC 3339 date-time ("2026-01-02T03:04:05Z", fractions and offsets allowed).
bool is_rfc3339(const std::string& text);

}  // namespace oru::shell
