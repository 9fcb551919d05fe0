#pragma once
// The front-end files compiled into the executable, each stored Brotli-compressed, and how the
// application origin serves them: only from this table (a request can never name a file on disk),
// decompressed, with the MIME type of the extension and the security headers on every response.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace oru::shell {

struct EmbeddedFile {
    std::string_view path;    // relative, "/"-separated: "index.html", "fonts/x.ttf"
    std::size_t offset = 0;   // of the compressed bytes in the blob
    std::size_t size = 0;     // compressed size
    std::size_t raw_size = 0; // size once decompressed
};

struct AssetTable {
    std::span<const EmbeddedFile> files;
    const std::uint8_t* blob = nullptr;
    // Base64 SHA-256 of each inline script of the index page (the policy allows exactly these).
    std::vector<std::string> inline_script_hashes;
    // The boot script the host injects (not served as a file).
    std::string_view boot_script;
};

// The table built into this executable (generated at build time).
const AssetTable& embedded_assets();

using Headers = std::vector<std::pair<std::string, std::string>>;

// The Content-Security-Policy of the application origin.
std::string content_security_policy(const std::vector<std::string>& inline_script_hashes);
// The headers attached to every response of the application origin.
Headers security_headers(const std::vector<std::string>& inline_script_hashes);

// MIME type by file extension (application/octet-stream for the unknown).
std::string mime_type(std::string_view path);

// Decompresses one file; throws std::runtime_error when the stored bytes are damaged.
Bytes decompress(const AssetTable& table, const EmbeddedFile& file);

// Serves the path part of an application-origin address ("/", "/index.html", "/fonts/a%20b.ttf"):
// the start page for the root, 404 for anything not in the table.
Response serve(const AssetTable& table, std::string_view path, const Headers& headers);

}  // namespace oru::shell
