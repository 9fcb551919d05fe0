#pragma once
// File access for the session on the command line: handles are paths; reading refuses what is not
// a regular file or is larger than the session's limit; "save as" writes one chosen path through
// write_file_atomically, so a failed write never leaves a partial file over a good one. The
// session reports a failed read or write by its reason (a file that does not exist, or memory
// that ran out, has its own); the device keeps the error behind it so that --verbose can show its
// code and the system's reason.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "session/ports.h"

namespace oru::cli {

class Device {
public:
    // Where the next save as writes.
    void set_target(std::filesystem::path target) { target_ = std::move(target); }
    const std::filesystem::path& target() const { return target_; }

    // The file to open: its name as the user wrote it, its size when known, its path as handle.
    static session::FileItem item(const std::string& path);

    session::Host host();

    // The error of the last failed read or write, if any.
    const std::optional<Error>& last_error() const { return last_error_; }
    // The bytes last read (the session does not hand them back on failure).
    const Bytes& last_read() const { return last_read_; }

private:
    std::filesystem::path target_;
    std::optional<Error> last_error_;
    Bytes last_read_;
};

}  // namespace oru::cli
