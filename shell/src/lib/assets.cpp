/*
 * Serves the front-end files embedded in the executable. serve cuts the query, percent-decodes the
 * path, maps the root to index.html, finds the entry in the table and Brotli-decompresses it,
 * attaching the type from mime_type and the headers the caller passes in. security_headers builds
 * those headers from the inline script hashes, and content_security_policy lets scripts run only
 * from the origin plus exactly those hashes.
 */
#include "lib/assets.h"

#include <brotli/decode.h>

#include <stdexcept>

namespace oru::shell {

std::string content_security_policy(const std::vector<std::string>& inline_script_hashes) {
    // WebAssembly needs 'wasm-unsafe-eval': without it no engine compiles the core.
    std::string script_src = "script-src 'self' 'wasm-unsafe-eval'";
    // Each hash becomes a 'sha256-...' source, so only the index page's known inline scripts run.
    for (const auto& h : inline_script_hashes) script_src += " 'sha256-" + h + "'";
    return "default-src 'self'; " + script_src +
           "; style-src 'self'; img-src 'self' blob: data:; font-src 'self'; connect-src 'self' ipc:; "
           "worker-src 'self'; manifest-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
           "form-action 'none'; frame-ancestors 'none'";
}

Headers security_headers(const std::vector<std::string>& inline_script_hashes) {
    return {
        {"Content-Security-Policy", content_security_policy(inline_script_hashes)},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Permissions-Policy",
         "camera=(), microphone=(), geolocation=(), payment=(), usb=(), serial=(), hid=(), bluetooth=(), midi=(), "
         "display-capture=()"},
        {"X-Content-Type-Options", "nosniff"},
    };
}

std::string mime_type(std::string_view path) {
    static const std::pair<std::string_view, std::string_view> table[] = {
        {".html", "text/html; charset=utf-8"},   {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},           {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},           {".svg", "image/svg+xml"},
        {".png", "image/png"},                   {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},                    {".otf", "font/otf"},
        {".woff2", "font/woff2"},                {".woff", "font/woff"},
        {".txt", "text/plain; charset=utf-8"},   {".md", "text/markdown; charset=utf-8"},
        {".xml", "application/xml"},             {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},                 {".gif", "image/gif"},
        {".webp", "image/webp"},                 {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {".odt", "application/vnd.oasis.opendocument.text"},
    };
    // Only the last segment's extension counts, so a dot in a folder name such as "v1.2/app"
    // yields no type.
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string ext(name.substr(dot));
        // Extensions are lowered to match the table, so "LOGO.PNG" is served as image/png.
        for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        for (const auto& [e, m] : table)
            if (ext == e) return std::string(m);
    }
    return "application/octet-stream";
}

Bytes decompress(const AssetTable& table, const EmbeddedFile& file) {
    // The output is sized from the recorded raw size; a decoder failure, or output shorter than
    // that size, counts as damage.
    Bytes out(file.raw_size);
    std::size_t out_size = out.size();
    auto result = BrotliDecoderDecompress(file.size, table.blob + file.offset, &out_size, out.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.raw_size)
        throw std::runtime_error("embedded file " + std::string(file.path) + " is damaged");
    return out;
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decodes once; false on a malformed escape.
bool percent_decode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // An escape needs two characters after "%"; a trailing "%4" is malformed.
        if (i + 2 >= in.size()) return false;
        int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

Response status_only(int status, const Headers& headers) {
    Response r;
    r.status = status;
    r.mime = "text/plain; charset=utf-8";
    r.headers = headers;
    return r;
}

}  // namespace

Response serve(const AssetTable& table, std::string_view path, const Headers& headers) {
    // The query and fragment are cut before decoding, so an escaped "%3F" stays part of the file
    // name.
    path = path.substr(0, path.find_first_of("?#"));
    std::string decoded;
    // A malformed escape is answered as not found, not as a server error.
    if (!percent_decode(path, decoded)) return status_only(404, headers);
    std::string_view rel = decoded;
    while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    // The root, or a path of slashes only, serves the start page.
    if (rel.empty()) rel = "index.html";
    for (const auto& f : table.files) {
        // Matching is an exact, case-sensitive comparison in a linear pass over the table.
        if (f.path != rel) continue;
        Response r;
        r.mime = mime_type(f.path);
        r.headers = headers;
        try {
            r.body = decompress(table, f);
        } catch (const std::exception&) {
            // A damaged entry answers 500 with the headers and no body.
            return status_only(500, headers);
        }
        return r;
    }
    return status_only(404, headers);
}

}  // namespace oru::shell
