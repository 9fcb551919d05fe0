// Build step: turns the built page folder into the host's embedded file table. Writes a C++
// source with the table and a blob of the Brotli-compressed files that the source pulls in with
// .incbin. The boot script (boot.js) goes into the blob as it is, for injection, and is not served.
// Source maps and dot-files stay out. When the folder is unchanged since the last run (same names,
// sizes and times), nothing is rewritten, so the host is not rebuilt for nothing.
//
// Usage: embed_assets WEB_DIR OUT_CPP OUT_BLOB
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_all(const fs::path& p, const std::string& data) {
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

std::string compress(const std::string& raw) {
    std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 64, '\0');
    std::size_t out_size = out.size();
    // The best quality costs about six times the time of quality 9 for some 6 % on fonts and the
    // core: keep it for the smaller (text) files, where it pays.
    int quality = raw.size() > (256u << 10) ? 9 : BROTLI_MAX_QUALITY;
    if (!BrotliEncoderCompress(quality, 24, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &out_size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        std::cerr << "embed_assets: brotli failed\n";
        std::exit(1);
    }
    out.resize(out_size);
    return out;
}

// The inline scripts of a page: the text of each <script> element without a src attribute.
std::vector<std::string> inline_scripts(const std::string& html) {
    std::vector<std::string> found;
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t pos = 0;
    while ((pos = lower.find("<script", pos)) != std::string::npos) {
        std::size_t tag_end = lower.find('>', pos);
        if (tag_end == std::string::npos) break;
        std::string tag = lower.substr(pos, tag_end - pos);
        std::size_t close = lower.find("</script", tag_end);
        if (close == std::string::npos) break;
        bool has_src = tag.find(" src=") != std::string::npos || tag.find(" src ") != std::string::npos;
        if (!has_src) found.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        pos = close;
    }
    return found;
}

std::string sha256_base64(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return b64;
}

std::string cpp_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: embed_assets WEB_DIR OUT_CPP OUT_BLOB\n";
        return 2;
    }
    fs::path web = argv[1], out_cpp = argv[2], out_blob = argv[3];
    if (sodium_init() < 0) return 1;

    std::vector<std::string> names;
    std::string boot_name;
    std::error_code ec;
    if (fs::is_directory(web, ec)) {
        for (auto it = fs::recursive_directory_iterator(web, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::string rel = fs::relative(it->path(), web).generic_string();
            bool hidden = false;
            for (const auto& part : fs::path(rel)) hidden = hidden || part.string().starts_with(".");
            if (hidden || !it->is_regular_file()) continue;
            if (rel.ends_with(".map")) continue;
            if (rel == "boot.js") boot_name = rel;
            else names.push_back(rel);
        }
    }
    std::sort(names.begin(), names.end());

    // The fingerprint of the inputs, kept in the first line of the generated source.
    std::ostringstream fp;
    fp << "v1";
    auto stamp = [&](const std::string& rel) {
        fs::path p = web / rel;
        fp << '|' << rel << ':' << fs::file_size(p) << ':' << fs::last_write_time(p).time_since_epoch().count();
    };
    for (const auto& n : names) stamp(n);
    if (!boot_name.empty()) stamp(boot_name);
    std::string first_line = "// inputs " + std::to_string(std::hash<std::string>{}(fp.str())) + "\n";
    if (fs::exists(out_blob) && fs::exists(out_cpp)) {
        std::ifstream in(out_cpp);
        std::string line;
        std::getline(in, line);
        if (line + "\n" == first_line) return 0;
    }

    std::string blob, table;
    std::vector<std::string> hashes;
    for (const auto& n : names) {
        std::string raw = read_all(web / n);
        if (n == "index.html")
            for (const auto& s : inline_scripts(raw)) hashes.push_back(sha256_base64(s));
        std::string packed = compress(raw);
        table += "    {" + cpp_string(n) + ", " + std::to_string(blob.size()) + ", " + std::to_string(packed.size()) +
                 ", " + std::to_string(raw.size()) + "},\n";
        blob += packed;
    }
    std::size_t boot_offset = blob.size(), boot_size = 0;
    if (!boot_name.empty()) {
        std::string boot = read_all(web / boot_name);
        // The source-map comment points at a file the origin does not serve.
        if (auto at = boot.rfind("//# sourceMappingURL="); at != std::string::npos) boot.erase(at);
        // The bundle's top-level names must not become globals of the page: one function scope.
        boot = "(() => {\n" + boot + "\n})();\n";
        boot_size = boot.size();
        blob += boot;
    }
    blob += std::string(1, '\0');  // keeps the symbol valid for an empty table

    std::string src = first_line;
    src += "// Generated by shell/tools/embed_assets.cpp from the built page folder. Do not edit.\n";
    src += "#include \"lib/assets.h\"\n\n";
    src += "extern \"C\" const unsigned char oru_assets_blob[];\n";
    std::string blob_path = fs::absolute(out_blob).string();
    if (blob_path.find_first_of("\"\\\n") != std::string::npos) {
        std::cerr << "embed_assets: the output path cannot be quoted for the assembler\n";
        return 1;
    }
    src += "asm(\".section .rodata\\n.global oru_assets_blob\\n.balign 16\\noru_assets_blob:\\n.incbin \\\"" + blob_path +
           "\\\"\\n.previous\\n\");\n\n";
    src += "namespace oru::shell {\nnamespace {\nconst EmbeddedFile files[] = {\n" + table +
           "    {\"\", 0, 0, 0},\n};\n}  // namespace\n\n";
    src += "const AssetTable& embedded_assets() {\n    static const AssetTable table{\n";
    src += "        std::span<const EmbeddedFile>(files, " + std::to_string(names.size()) + "),\n";
    src += "        oru_assets_blob,\n        {";
    for (std::size_t i = 0; i < hashes.size(); ++i) src += (i ? ", " : "") + cpp_string(hashes[i]);
    src += "},\n        std::string_view(reinterpret_cast<const char*>(oru_assets_blob) + " +
           std::to_string(boot_offset) + ", " + std::to_string(boot_size) + "),\n    };\n    return table;\n}\n\n";
    src += "}  // namespace oru::shell\n";

    if (!write_all(out_blob, blob) || !write_all(out_cpp, src)) {
        std::cerr << "embed_assets: cannot write the outputs\n";
        return 1;
    }
    std::cout << "embed_assets: " << names.size() << " files, " << blob.size() << " bytes compressed"
              << (boot_size ? ", boot script" : ", no boot script") << "\n";
    return 0;
}
