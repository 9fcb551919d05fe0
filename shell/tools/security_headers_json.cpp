// Build step: writes the security headers that the host attaches to every response of the
// application origin, computed by the host's own code over the page it embeds, to a JSON file:
//   {"format":"oru-security-headers/1","headers":[[name, value], ...]}
// The page's static server (tools/serve-lib.mjs) sends this table, so that the page tests and the
// web edition run under exactly the host's headers. The file is rewritten only when it changes.
//
// Usage: security_headers_json OUT_JSON
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/assets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: security_headers_json OUT_JSON\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : oru::shell::security_headers(oru::shell::embedded_assets().inline_script_hashes))
        headers.push_back({name, value});
    const std::string text =
        nlohmann::json{{"format", "oru-security-headers/1"}, {"headers", headers}}.dump(2) + "\n";

    std::ifstream old(out, std::ios::binary);
    std::ostringstream current;
    current << old.rdbuf();
    if (old && current.str() == text) return 0;

    std::filesystem::path tmp = out;
    tmp += ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) {
            std::cerr << "security_headers_json: cannot write " << tmp << "\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::cerr << "security_headers_json: cannot write " << out << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
