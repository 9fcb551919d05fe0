#pragma once
// The documents named on the command line, and the store that lets the page reach them through
// opaque tokens: the page gets a token and a file name per file, never a path.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace oru::shell {

// The arguments after the program name that name existing regular files, as paths or as local
// "file://" addresses, made absolute and canonical, in order; nullopt when none remains.
std::optional<std::vector<std::filesystem::path>> collect_launch_files(const std::vector<std::string>& args);

// "\\?\C:\x" -> "C:\x" and "\\?\UNC\server\share" -> "\\server\share"; anything else unchanged.
std::string strip_extended_prefix(std::string path);

// Launched files the page may read and write, by token. Thread-safe.
class LaunchFileStore {
public:
    FileRef add(const std::filesystem::path& path);
    std::optional<std::filesystem::path> find(const std::string& token) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::filesystem::path> files_;
};

// The host commands behind the page's file handles, answered as JSON:
//   oru_file_read  {token}        -> {name, size, lastModified, data (Base64)}
//   oru_file_write {token, data}  -> {size}; the file is replaced whole, never left half-written
// Returns false when `command` is not one of them.
bool handle_file_command(const LaunchFileStore& store, const std::string& command, const std::string& args_json,
                         const InvokeReply& reply);

}  // namespace oru::shell
