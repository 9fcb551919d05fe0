/*
 * Fetches the update manifest with libcurl, validates it, compares versions, and downloads and
 * verifies the signed package. Updater::check tries each endpoint in turn. It returns the offered
 * Update only when that version is newer than the running one. download_and_verify then fetches
 * that Update's url and checks its minisign signature against the configured public key, and
 * optionally checks the version the signature names. The HTTP function is passed into Updater, and
 * curl_http_get is one implementation of it.
 */
#include "update/updater.h"

#include <curl/curl.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "launch/links.h"
#include "update/minisign.h"
#include "update/semver.h"

namespace oru::shell {

// The defaults are one manifest endpoint and the embedded public key.
UpdaterSettings default_updater_settings() {
    UpdaterSettings s;
    // The maker's update-signing key (a minisign public-key file, Base64) and manifest.
    s.pubkey =
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMjYyQkVBQkUzNkU2QjlEQgpSV1RidWVZMnZ1b3JKakVWOVhmWU5mR2FH"
        "K3F6T0szRWY2akVYSEZjKy9mQnZwMkpMYzJ4eVJsMwo=";
    s.endpoints = {"https://updates.orucloud.com/apps/writer/latest.json"};
    return s;
}

namespace {

// The manifest is capped at 1 MiB and a download at 512 MiB; write_body enforces both.
constexpr std::size_t kMaxManifest = 1u << 20;
constexpr std::size_t kMaxDownload = 512u << 20;

struct Sink {
    Bytes* out;
    std::size_t max;
    bool too_large = false;
};

// Returning a count other than the bytes given makes libcurl abort the transfer. too_large lets
// the caller report the size limit instead of libcurl's generic write error.
size_t write_body(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t bytes = size * n;
    if (sink->out->size() + bytes > sink->max) {
        sink->too_large = true;
        return 0;
    }
    sink->out->insert(sink->out->end(), data, data + bytes);
    return bytes;
}

}  // namespace

HttpGet curl_http_get(const UpdaterSettings& settings) {
    static std::once_flag init;
    // curl_global_init runs once per process. The closure below copies the CA file and the
    // insecure flag, so it no longer depends on settings.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::string ca_file = settings.ca_file;
    bool insecure_ok = settings.dangerous_insecure_transport;
    return [ca_file, insecure_ok](const std::string& url, const std::vector<std::string>& headers, std::size_t max_bytes) {
        // The scheme is checked before libcurl runs. The two protocol options below also restrict
        // redirects, so plain HTTP, even after a redirect, is refused unless
        // dangerous_insecure_transport is set.
        if (split_url(url).scheme != "https" && !insecure_ok)
            throw std::runtime_error("refusing a request that is not HTTPS: " + url);
        CURL* curl = curl_easy_init();
        if (!curl) throw std::runtime_error("the HTTP client could not start");
        HttpResult result;
        Sink sink{&result.body, max_bytes};
        curl_slist* list = nullptr;
        for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, insecure_ok ? "https,http" : "https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, insecure_ok ? "https,http" : "https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        // Together with LOW_SPEED_TIME, a transfer slower than 1 byte/s for 60 s is aborted. No
        // overall timeout is set, so a large download may take as long as it keeps moving.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
        // NOSIGNAL keeps libcurl from using signals, which matters because requests run on worker
        // threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "oru-writer-updater/0.1.0");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        CURLcode rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
        // too_large is tested before rc, because a capped body also makes curl_easy_perform fail
        // with a write error.
        if (sink.too_large) throw std::runtime_error("the response is larger than " + std::to_string(max_bytes) + " bytes");
        if (rc != CURLE_OK) throw std::runtime_error(std::string("request failed: ") + curl_easy_strerror(rc));
        return result;
    };
}

// Checks the shape and the range of each field. The day may be up to 31 in any month, and the
// second up to 60 to allow a leap second.
bool is_rfc3339(const std::string& t) {
    // YYYY-MM-DDTHH:MM:SS[.frac](Z|±HH:MM)
    auto digits = [&](std::size_t at, std::size_t n) {
        if (at + n > t.size()) return false;
        for (std::size_t i = at; i < at + n; ++i)
            if (t[i] < '0' || t[i] > '9') return false;
        return true;
    };
    // The size of at least 20 guarantees a character after the seconds, where a fraction or zone
    // must start.
    if (!digits(0, 4) || t.size() < 20 || t[4] != '-' || !digits(5, 2) || t[7] != '-' || !digits(8, 2) ||
        (t[10] != 'T' && t[10] != 't' && t[10] != ' ') || !digits(11, 2) || t[13] != ':' || !digits(14, 2) ||
        t[16] != ':' || !digits(17, 2))
        return false;
    auto num = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    if (num(5) < 1 || num(5) > 12 || num(8) < 1 || num(8) > 31 || num(11) > 23 || num(14) > 59 || num(17) > 60) return false;
    std::size_t i = 19;
    if (i < t.size() && t[i] == '.') {
        ++i;
        std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == start) return false;
    }
    if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) return i + 1 == t.size();
    // A numeric offset must be exactly six characters, "+HH:MM", and must end the string.
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        return i + 6 == t.size() && digits(i + 1, 2) && t[i + 3] == ':' && digits(i + 4, 2) && num(i + 1) <= 23 &&
               num(i + 4) <= 59;
    return false;
}

Update parse_manifest(const std::string& text, const std::string& target) {
    // Parsing with exceptions off yields a discarded value, which fails is_object below.
    nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
    if (!m.is_object()) throw std::runtime_error("the update manifest is not a JSON object");
    Update u;
    // The version comes from "version" and, only when that key is absent, from "name". The stored
    // string keeps its original form, such as a leading "v".
    const nlohmann::json* version = m.contains("version") ? &m["version"] : m.contains("name") ? &m["name"] : nullptr;
    if (!version || !version->is_string() || !parse_semver(version->get<std::string>()))
        throw std::runtime_error("the update manifest has no valid version");
    u.version = version->get<std::string>();
    // pub_date is optional, and null is accepted; only a present non-null value must be RFC 3339.
    if (m.contains("pub_date") && !m["pub_date"].is_null() &&
        (!m["pub_date"].is_string() || !is_rfc3339(m["pub_date"].get<std::string>())))
        throw std::runtime_error("the update manifest has an invalid pub_date");
    const nlohmann::json* entry = &m;
    // Without "platforms", the top-level object itself must hold url and signature. With it, the
    // target key is required.
    if (m.contains("platforms")) {
        if (!m["platforms"].is_object() || !m["platforms"].contains(target))
            throw std::runtime_error("the update manifest has no entry for " + target);
        entry = &m["platforms"][target];
    }
    if (!entry->is_object() || !entry->contains("url") || !(*entry)["url"].is_string())
        throw std::runtime_error("the update manifest has no download url");
    if (!entry->contains("signature") || !(*entry)["signature"].is_string())
        throw std::runtime_error("the update manifest has no signature");
    u.url = (*entry)["url"].get<std::string>();
    u.signature = (*entry)["signature"].get<std::string>();
    return u;
}

Updater::Updater(UpdaterSettings settings, std::string current_version, std::string target, HttpGet get)
    : settings_(std::move(settings)), current_(std::move(current_version)), target_(std::move(target)), get_(std::move(get)) {}

std::optional<Update> Updater::check() {
    if (settings_.endpoints.empty()) throw std::runtime_error("no update address is configured");
    std::string last_error;
    // Each endpoint's failure (status, manifest or version) is stored and the next endpoint tried.
    // Only the last error is thrown, and only once all endpoints have failed.
    for (const auto& endpoint : settings_.endpoints) {
        try {
            HttpResult r = get_(endpoint, {"Accept: application/json"}, kMaxManifest);
            if (r.status < 200 || r.status > 299) throw std::runtime_error("Update manifest request failed with status: " + std::to_string(r.status));
            Update u = parse_manifest(std::string(r.body.begin(), r.body.end()), target_);
            u.current_version = current_;
            auto offered = parse_semver(u.version), running = parse_semver(current_);
            if (!running) throw std::runtime_error("the running version is not a semantic version");
            // offered is set because parse_manifest already rejected a version that does not
            // parse. An equal version gives nullopt as well, so a failed running-version parse is
            // the only error here.
            if (compare_semver(*offered, *running) <= 0) return std::nullopt;  // no downgrades
            return u;
        } catch (const std::exception& e) {
            last_error = e.what();
        }
    }
    throw std::runtime_error(last_error);
}

Bytes Updater::download_and_verify(const Update& update) {
    // The key and signature are parsed before the download, so a malformed one fails without any
    // transfer.
    MinisignKey key = parse_minisign_key(settings_.pubkey);
    MinisignSignature sig = parse_minisign_signature(update.signature);
    HttpResult r = get_(update.url, {"Accept: application/octet-stream"}, kMaxDownload);
    if (r.status < 200 || r.status > 299) throw std::runtime_error("Download request failed with status: " + std::to_string(r.status));
    verify_minisign(key, sig, r.body);
    if (settings_.require_signed_version) {
        auto signed_for = signed_version(sig);
        if (!signed_for) throw std::runtime_error("the signature names no version");
        std::string a = update.version, b = *signed_for;
        auto pa = parse_semver(a), pb = parse_semver(b);
        // The versions are compared by meaning when both parse: a leading "v" and build metadata
        // do not count, so "v1.2.0+b5" matches "1.2.0". Otherwise the strings must match once any
        // leading "v" is stripped.
        bool same = pa && pb ? compare_semver(*pa, *pb) == 0 && pa->pre == pb->pre
                             : (a.starts_with("v") ? a.substr(1) : a) == (b.starts_with("v") ? b.substr(1) : b);
        if (!same) throw std::runtime_error("the signature is for version " + b + ", not " + a);
    }
    return std::move(r.body);
}

}  // namespace oru::shell
