/*
 * Turns the command-line arguments into canonical paths of existing regular files and lets the
 * page reach them only through random tokens held in LaunchFileStore. collect_launch_files runs
 * first; the host then calls add for each path and hands the page the returned tokens and names.
 * handle_file_command resolves a token through find before touching the disk, so the page never
 * names a path itself. Reads answer with JSON carrying Base64 data, writes replace the whole file
 * through the atomic writer, and any failure is answered through the reply with the file's full
 * path cut to its name.
 */
#include "launch/launch_files.h"

#include <sodium.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/atomic_file.h"
#include "launch/file_uri.h"

namespace oru::shell {
namespace fs = std::filesystem;

namespace {
// The page refuses files above 100 MiB itself; the host stops well above that so that its
// answer stays within what one message can carry.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
}  // namespace

// The longer UNC form is tested first: "\\?\UNC\" is 8 characters, so "\\?\UNC\srv\share" keeps
// "srv\share" and gains "\\", giving "\\srv\share"; testing the 4-character "\\?\" first would
// leave "UNC\srv\share".
std::string strip_extended_prefix(std::string path) {
    if (path.starts_with("\\\\?\\UNC\\")) return "\\\\" + path.substr(8);
    if (path.starts_with("\\\\?\\")) return path.substr(4);
    return path;
}

std::optional<std::vector<fs::path>> collect_launch_files(const std::vector<std::string>& args) {
    std::vector<fs::path> files;
    for (const auto& given : args) {
        // File managers pass "file://" addresses as often as paths; any other address names
        // nothing this host opens.
        std::string arg = given;
        if (looks_like_uri(arg)) {
            auto path = path_from_file_uri(arg);
            if (!path) continue;
            arg = std::move(*path);
        }
        // An empty argument is skipped before any file-system call.
        if (arg.empty()) continue;
        std::error_code ec;
        // The error_code overloads keep a missing or unreadable entry, or one that is a folder or
        // device, from throwing; it is simply left out.
        if (!fs::is_regular_file(arg, ec)) continue;
        fs::path canonical = fs::canonical(arg, ec);
        // When canonicalisation fails the decoded argument is kept as it is, so an existing file
        // still reaches the page.
        files.emplace_back(ec ? fs::path(arg) : fs::path(strip_extended_prefix(canonical.string())));
    }
    // An empty list becomes nullopt, so callers test a single condition for nothing to open.
    if (files.empty()) return std::nullopt;
    return files;
}

FileRef LaunchFileStore::add(const fs::path& path) {
    // 16 random bytes give a 32-character hex token that cannot be derived from the path; the
    // buffer holds 33 to make room for the NUL that sodium_bin2hex writes.
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    // The token is made before locking; only the map update needs the mutex. Adding the same path
    // twice stores it under two tokens.
    std::lock_guard lock(mutex_);
    files_[hex] = path;
    // The page receives the token and the bare file name, never the folder.
    return FileRef{hex, path.filename().string()};
}

std::optional<fs::path> LaunchFileStore::find(const std::string& token) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(token);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

namespace {

std::string to_base64(ByteView bytes) {
    // sodium_base64_ENCODED_LEN counts the NUL that sodium_bin2base64 writes, so the string starts
    // one character longer than the text; 3 bytes give 4 characters plus 1.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::optional<Bytes> from_base64(const std::string& text) {
    // Every 4 characters decode to at most 3 bytes, so 8 characters need at most 6; the extra 3
    // leave slack for a trailing partial group, and len reports the bytes actually written.
    Bytes out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    // With no ignored characters and a null end pointer, the whole text must decode; any stray
    // character makes the call fail.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::int64_t modified_ms(const fs::path& path) {
    struct stat st;
    // 0 stands in for an unknown time when stat fails, so the read still answers.
    if (::stat(path.c_str(), &st) != 0) return 0;
    // Seconds and nanoseconds are joined into milliseconds: 12 s and 345678901 ns give 12345.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace

bool handle_file_command(const LaunchFileStore& store, const std::string& command, const std::string& args_json,
                         const InvokeReply& reply) {
    // False only for other commands, so a caller can tell the command was not handled; from here
    // on every outcome is answered through reply and the function returns true.
    if (command != "oru_file_read" && command != "oru_file_write") return false;
    // The non-throwing parse yields a discarded value on malformed JSON, which fails is_object and
    // gets the same answer as a missing token.
    nlohmann::json args = nlohmann::json::parse(args_json, nullptr, false);
    if (!args.is_object() || !args.contains("token") || !args["token"].is_string()) {
        reply(false, nlohmann::json(command + ": a file token is required").dump());
        return true;
    }
    // Only tokens handed out by the store resolve to a path.
    auto path = store.find(args["token"].get<std::string>());
    if (!path) {
        reply(false, nlohmann::json(command + ": unknown file").dump());
        return true;
    }
    // Errors while reading or writing arrive as exceptions and are answered in the catch below.
    try {
        if (command == "oru_file_read") {
            Bytes bytes = oru::read_file(*path, kMaxFileBytes);
            nlohmann::json out{{"name", path->filename().string()},
                               {"size", bytes.size()},
                               {"lastModified", modified_ms(*path)},
                               {"data", to_base64(bytes)}};
            reply(true, out.dump());
        } else {
            if (!args.contains("data") || !args["data"].is_string()) {
                reply(false, nlohmann::json(command + ": the file's bytes are required").dump());
                return true;
            }
            auto bytes = from_base64(args["data"].get<std::string>());
            if (!bytes) {
                reply(false, nlohmann::json(command + ": the file's bytes are not Base64").dump());
                return true;
            }
            oru::write_file_atomically(*path, *bytes);
            // The size answered is the decoded byte count, not the Base64 length.
            reply(true, nlohmann::json{{"size", bytes->size()}}.dump());
        }
    } catch (const std::exception& e) {
        // The page sees the file's name in errors, never its folder.
        std::string text = e.what();
        // Where the full path appears in the message it becomes the file name: "/home/u/a.txt:
        // denied" turns into "a.txt: denied".
        if (auto at = text.find(path->string()); at != std::string::npos)
            text.replace(at, path->string().size(), path->filename().string());
        reply(false, nlohmann::json(command + ": " + text).dump());
    }
    return true;
}

}  // namespace oru::shell
